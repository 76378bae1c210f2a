#pragma once

#include <algorithm>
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
// may expand to a multiple of its own size, so that reading it (and writing
// it out again) costs time and memory in proportion to the file, with a floor
// for small lists and a ceiling for all. A list past that is refused. The
// game's own file of a few kilobytes expands to about twice its size; no
// list without shared objects comes near the multiple.
constexpr uint64_t kExpansionFactor = 32;
constexpr uint64_t kMinimumExpandedBytes = uint64_t(64) << 10;
constexpr uint64_t kMaximumExpandedBytes = uint64_t(64) << 20;

constexpr uint64_t maximumExpandedBytes(uint64_t listBytes) {
    const uint64_t proportional = listBytes > kMaximumExpandedBytes / kExpansionFactor
                                      ? kMaximumExpandedBytes
                                      : listBytes * kExpansionFactor;
    return std::clamp(proportional, kMinimumExpandedBytes, kMaximumExpandedBytes);
}

// One value, before its text or bytes.
constexpr uint64_t kValueCost = 64;

// What a value with `contentBytes` of text or data counts for; a dictionary
// member's key counts as a string.
constexpr uint64_t valueCost(uint64_t contentBytes) {
    return kValueCost + contentBytes;
}

} // namespace pf::PlistReadLimits
