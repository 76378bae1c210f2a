#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pf::test {

// Lays out a binary property list ("bplist00") object by object, for lists no
// writer makes: keys with a NUL inside, UTF-16 keys, UIDs. Each add returns the
// object's number, to refer to it from a dictionary or array added later.
class BinaryPlistBuilder {
public:
    size_t integer(int64_t value);
    size_t uid(uint32_t value);
    size_t boolean(bool value);
    // ASCII text, NULs included.
    size_t ascii(const std::string& text);
    // Big-endian UTF-16 code units.
    size_t utf16(const std::u16string& text);
    size_t array(const std::vector<size_t>& elements);
    size_t dictionary(const std::vector<std::pair<size_t, size_t>>& keysAndValues);
    // An object as the bytes give it, marker first: for objects no writer makes.
    size_t raw(std::vector<uint8_t> object);

    // The whole list, with `top` as its root.
    std::vector<uint8_t> build(size_t top) const;

private:
    size_t add(std::vector<uint8_t> object);
    static void appendHead(std::vector<uint8_t>& out, uint8_t kind, size_t count);

    std::vector<std::vector<uint8_t>> objects_;
};

} // namespace pf::test
