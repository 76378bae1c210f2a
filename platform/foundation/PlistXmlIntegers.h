#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf::PlistXmlIntegers {

// libplist reads an <integer> beyond 64 bits as a wrong number (-1 for
// 99999999999999999999, 1 for its negative). Before an XML list goes to
// libplist, each such element is swapped for a <data> marker that names its
// place in `digits`. A marker starts with a random key made once per process,
// so no file can pass off data of its own as one.
struct Marked {
    std::vector<uint8_t> bytes;      // the document with the markers in place
    std::vector<std::string> digits; // each integer as written: "-" and digits
};

// nullopt when every integer of the document fits in 64 bits (the usual case;
// nothing is copied then).
std::optional<Marked> markOutOfRange(const std::vector<uint8_t>& bytes);

// The digits a marker stands for; nullptr when the data is not one of `marked`'s markers.
const std::string* digitsForMarker(const Marked& marked, const uint8_t* data, size_t length);

} // namespace pf::PlistXmlIntegers
