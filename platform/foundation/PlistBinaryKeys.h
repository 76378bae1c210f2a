#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::PlistBinaryKeys {

// libplist hands a binary list's keys over as C strings: a key with a NUL
// inside comes back cut at the NUL, taken for another key ("dice\0Q" as
// "dice"), and a UTF-16 one aborts libplist outright. So before a binary list
// goes to libplist, every string used as a key that holds a NUL is swapped for
// a marker string naming its place in `keys`, holding the key whole. A marker
// starts with a random key made once per process, so no file can pass off a
// key of its own as one.
struct Marked {
    std::vector<uint8_t> bytes;    // the list with the markers in place
    std::vector<std::string> keys; // each marker's key, whole, in UTF-8
};

// nullopt when no key holds a NUL (the usual case; nothing is copied then) or
// when the list is not one libplist takes either.
std::optional<Marked> markBinary(const std::vector<uint8_t>& bytes);

// The whole string a marker stands for; nullptr when `text` is not one of `marked`'s markers.
const std::string* textForMarker(const Marked& marked, std::string_view text);

} // namespace pf::PlistBinaryKeys
