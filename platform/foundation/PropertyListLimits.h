#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf::PropertyListLimits {

// libplist builds and frees trees recursively, and a binary list may share
// one object many times over; so before handing it bytes we check, without
// recursion, that the nesting and the expanded size stay reasonable.
constexpr int kMaximumDepth = 512;
constexpr size_t kMaximumNodes = size_t(1) << 20;

// XML: the nesting of <array> and <dict> elements.
bool xmlWithinLimits(const std::vector<uint8_t>& bytes);
// Binary ("bplist00"): well-formed trailer and offsets, nesting and the
// number of nodes once shared objects are copied out.
bool binaryWithinLimits(const std::vector<uint8_t>& bytes);

} // namespace pf::PropertyListLimits
