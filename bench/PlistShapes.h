#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf::bench {

// A kind of property-list file the settings reader must take (or refuse) in time and
// memory bounded by the file's size.
struct PlistShape {
    std::string name;   // "many keys"
    std::string format; // "binary" or "XML"
    // A file of this shape as large as fits in `bytes` (the smallest there is when
    // even that is larger).
    std::function<std::vector<uint8_t>(size_t bytes)> make;
};

// Binary: many keys, repeated key and value entries of the offset table, one string
// shared many times, deep nesting, many keys with a NUL inside. XML: many keys, deep
// nesting, long strings, many integers.
std::vector<PlistShape> plistShapes();

} // namespace pf::bench
