#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pf::test {

// Lays out a binary property list ("bplist00") object by object, for lists no
// writer makes: keys with a NUL inside, UTF-16 keys, UIDs, damaged objects.
// Each add returns the object's number, to refer to it from a dictionary or
// array added later (or earlier: references are only numbers).
class BinaryPlistBuilder {
public:
    size_t integer(int64_t value);
    // An integer of `width` bytes (1, 2, 4, 8 or 16), high half first.
    size_t integerOfWidth(uint64_t high, uint64_t low, size_t width);
    size_t uid(uint32_t value);
    // A UID of `width` bytes (its marker says width - 1, whatever the width).
    size_t uidOfWidth(uint64_t value, size_t width);
    size_t boolean(bool value);
    size_t real(double value);
    size_t realFloat(float value);
    size_t date(double secondsSince2001);
    size_t data(const std::vector<uint8_t>& bytes);
    // ASCII text, NULs included.
    size_t ascii(const std::string& text);
    // Big-endian UTF-16 code units.
    size_t utf16(const std::u16string& text);
    size_t array(const std::vector<size_t>& elements);
    size_t dictionary(const std::vector<std::pair<size_t, size_t>>& keysAndValues);
    // Any bytes as an object of their own.
    size_t raw(std::vector<uint8_t> bytes);
    // A table entry holding `object`'s offset: another number for the same object.
    size_t alias(size_t object);

    // Offsets and references of 1 to 8 bytes (4 and 2 unless set).
    void setWidths(size_t offsetSize, size_t referenceSize);
    // Counts of objects added from now on follow the marker as an integer of
    // `width` bytes (1, 2, 4 or 8), however small; 0 for the usual form.
    void setCountWidth(size_t width) { countWidth_ = width; }

    // The whole list, with `top` as its root.
    std::vector<uint8_t> build(size_t top) const;

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        size_t aliasOf = SIZE_MAX; // an alias has no bytes of its own
    };

    size_t add(std::vector<uint8_t> object);
    void appendHead(std::vector<uint8_t>& out, uint8_t kind, size_t count) const;
    void appendReference(std::vector<uint8_t>& out, size_t object) const;

    std::vector<Entry> objects_;
    size_t offsetSize_ = 4;
    size_t referenceSize_ = 2;
    size_t countWidth_ = 0;
};

} // namespace pf::test
