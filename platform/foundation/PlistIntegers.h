#pragma once

#include "platform/foundation/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pf::PlistIntegers {

// libplist misreads integers: in XML it takes "0x6" and "6abc" as 6, "010" as 8,
// a character reference or a number beyond 64 bits as 0 or -1; in a binary list
// it keeps only the low 64 bits of a 16-byte integer. So before a list goes to
// libplist, every integer it would misread is swapped for a <data> marker that
// names its place in `values`, holding the value as it should read: the number,
// an out-of-range integer, or a malformed one. A marker starts with a random key
// made once per process, so no file can pass off data of its own as one.
struct Marked {
    std::vector<uint8_t> bytes;     // the document with the markers in place
    std::vector<PlistValue> values; // what each marker stands for
};

// The integer an <integer> element's text is, after the XML's own decoding:
// an optional sign and decimal digits, nothing else, within 64 bits; an
// out-of-range integer when the digits go beyond; a malformed one otherwise.
PlistValue integerFromText(std::string text);

// XML: nullopt when every integer of the document is written as libplist reads
// it right (the usual case; nothing is copied then).
std::optional<Marked> markXml(const std::vector<uint8_t>& bytes);
// Binary ("bplist00"): the same for 16-byte integers. A 16-byte integer that
// fits in 64 bits is rewritten in place as an 8-byte one instead.
std::optional<Marked> markBinary(const std::vector<uint8_t>& bytes);

// The value a marker stands for; nullptr when the data is not one of `marked`'s markers.
const PlistValue* valueForMarker(const Marked& marked, const uint8_t* data, size_t length);

} // namespace pf::PlistIntegers
