#pragma once

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pf::PlistBinaryReader {

// A binary property list ("bplist00"), read object by object in two passes.
// The first looks at each object reachable from the root once: its marker,
// its length and references against the bytes before the offset table, loops,
// nesting, and the size the value expands to where objects are shared. Only a
// list that passes is built, so a hostile one costs no more than its size.
// nullopt when the list is damaged, nested or expanding past PlistReadLimits,
// or holds what no property list may (an unpaired UTF-16 surrogate, a key that
// is no string). Keys and strings with a NUL inside are left out, in `leftOut`.
std::optional<PlistValue> read(std::span<const uint8_t> bytes, PropertyList::LeftOut* leftOut);

} // namespace pf::PlistBinaryReader
