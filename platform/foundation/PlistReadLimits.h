#pragma once

#include <cstddef>
#include <cstdint>

namespace pf::PlistReadLimits {

// Both readers hold to these, so that reading a list costs time and memory
// bounded by its size, whatever it holds.

// Arrays and dictionaries inside one another.
constexpr int kMaximumDepth = 512;

// The values a list expands to, in about the bytes they take in memory: a
// binary list may refer to one object from many places, and each place gets
// a copy of its own, which the settings file then writes out in full. A list
// past this is refused. The game's own file takes a few kilobytes.
constexpr uint64_t kMaximumExpandedBytes = uint64_t(64) << 20;

// One value, before its text or bytes.
constexpr uint64_t kValueCost = 64;

// What a value with `contentBytes` of text or data counts for; a dictionary
// member's key counts as a string.
constexpr uint64_t valueCost(uint64_t contentBytes) {
    return kValueCost + contentBytes;
}

} // namespace pf::PlistReadLimits
