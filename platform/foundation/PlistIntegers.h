#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <string>

namespace pf::PlistIntegers {

// The integer an <integer> element's text is, after the XML's own decoding:
// an optional sign and decimal digits, nothing else, within 64 bits; an
// out-of-range integer when the digits go beyond; a malformed one otherwise.
PlistValue fromText(std::string text);

// A binary list's 16-byte integer (two's complement, high half first): the
// number when it fits in 64 bits, an out-of-range integer beyond.
PlistValue fromSixteenBytes(uint64_t high, uint64_t low);

// An unsigned number (a binary UID): the number up to the largest int64_t,
// an out-of-range integer beyond.
PlistValue fromUnsigned(uint64_t value);

} // namespace pf::PlistIntegers
