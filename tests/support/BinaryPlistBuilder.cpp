/*
 * Assembles a binary property list in memory, one object at a time. Each builder method encodes
 * one object into its own byte vector, stores it in objects_ and returns its index; later
 * containers write that index as a reference of referenceSize_ bytes. Nothing is checked:
 * references may point forward, backward or nowhere, and widths are used as given. Reference and
 * count widths apply to objects added after they are set, while the offset width is read only by
 * build(), so a list whose widths change midway can disagree with its own trailer. build() writes
 * the header, the objects in the order added, an offset table and a trailer.
 */
#include "tests/support/BinaryPlistBuilder.h"

#include <bit>

namespace pf::test {

namespace {

// Writes the lowest `size` bytes of value, most significant first: value 0x0102 with size 3 gives
// 00 01 02. Positions past the eighth byte are written as zeros, since shifting by 64 or more is
// undefined.
void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    for (size_t i = size; i-- > 0;)
        out.push_back(static_cast<uint8_t>(i >= 8 ? 0 : value >> (8 * i)));
}

// Base-2 logarithm of a power-of-two width: 1, 2, 4, 8 and 16 give 0 to 4.
uint8_t widthCode(size_t width) {
    return static_cast<uint8_t>(std::countr_zero(width));
}

} // namespace

// The kind sits in the high nibble. A count under 15 fits in the low nibble, so a 3-character
// ascii string starts 0x53, unless a count width forces the long form even for count 0.
void BinaryPlistBuilder::appendHead(std::vector<uint8_t>& out, uint8_t kind, size_t count) const {
    if (count < 0xF && countWidth_ == 0) {
        out.push_back(static_cast<uint8_t>(kind << 4 | count));
        return;
    }
    // The long form is 0xF in the low nibble followed by an integer object. With no count width
    // set, a count of 20 becomes 5F 13 and then eight bytes ending in 14.
    const size_t width = countWidth_ == 0 ? 8 : countWidth_;
    out.push_back(static_cast<uint8_t>(kind << 4 | 0xF));
    out.push_back(static_cast<uint8_t>(0x10 | widthCode(width)));
    appendBigEndian(out, count, width);
}

// The reference width is the one current when the container is added, not when it is built.
void BinaryPlistBuilder::appendReference(std::vector<uint8_t>& out, size_t object) const {
    appendBigEndian(out, object, referenceSize_);
}

// The returned index is the object's number, because build() writes offsets in objects_ order.
size_t BinaryPlistBuilder::add(std::vector<uint8_t> object) {
    objects_.push_back({std::move(object)});
    return objects_.size() - 1;
}

void BinaryPlistBuilder::setWidths(size_t offsetSize, size_t referenceSize) {
    offsetSize_ = offsetSize;
    referenceSize_ = referenceSize;
}

size_t BinaryPlistBuilder::integer(int64_t value) {
    // The cast keeps two's complement, so -1 becomes eight 0xFF bytes.
    return integerOfWidth(0, static_cast<uint64_t>(value), 8);
}

// Only width 16 uses high; every other width writes just the lowest `width` bytes of low.
size_t BinaryPlistBuilder::integerOfWidth(uint64_t high, uint64_t low, size_t width) {
    std::vector<uint8_t> object{static_cast<uint8_t>(0x10 | widthCode(width))};
    if (width == 16)
        appendBigEndian(object, high, 8);
    appendBigEndian(object, low, width == 16 ? 8 : width);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::uid(uint32_t value) {
    return uidOfWidth(value, 4);
}

size_t BinaryPlistBuilder::uidOfWidth(uint64_t value, size_t width) {
    // The width is masked to four bits, so width 4 gives 0x83 and width 17 wraps to 0x80.
    std::vector<uint8_t> object{static_cast<uint8_t>(0x80 | ((width - 1) & 0xF))};
    appendBigEndian(object, value, width);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::boolean(bool value) {
    return add({static_cast<uint8_t>(value ? 0x09 : 0x08)});
}

size_t BinaryPlistBuilder::real(double value) {
    std::vector<uint8_t> object{0x23};
    // bit_cast takes the IEEE bit pattern, so the bytes come out big-endian on any host.
    appendBigEndian(object, std::bit_cast<uint64_t>(value), 8);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::realFloat(float value) {
    std::vector<uint8_t> object{0x22};
    appendBigEndian(object, std::bit_cast<uint32_t>(value), 4);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::date(double secondsSince2001) {
    std::vector<uint8_t> object{0x33};
    appendBigEndian(object, std::bit_cast<uint64_t>(secondsSince2001), 8);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::data(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> object;
    appendHead(object, 0x4, bytes.size());
    object.insert(object.end(), bytes.begin(), bytes.end());
    return add(std::move(object));
}

size_t BinaryPlistBuilder::ascii(const std::string& text) {
    std::vector<uint8_t> object;
    appendHead(object, 0x5, text.size());
    object.insert(object.end(), text.begin(), text.end());
    return add(std::move(object));
}

size_t BinaryPlistBuilder::utf16(const std::u16string& text) {
    std::vector<uint8_t> object;
    // The count is in code units, not bytes: "ab" gives count 2 followed by four bytes.
    appendHead(object, 0x6, text.size());
    for (char16_t unit : text)
        appendBigEndian(object, unit, 2);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::array(const std::vector<size_t>& elements) {
    std::vector<uint8_t> object;
    appendHead(object, 0xA, elements.size());
    for (size_t element : elements)
        appendReference(object, element);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::dictionary(const std::vector<std::pair<size_t, size_t>>& keysAndValues) {
    std::vector<uint8_t> object;
    // The count is the number of pairs. All key references come first, then all values in the same
    // order, so key i goes with value i.
    appendHead(object, 0xD, keysAndValues.size());
    for (const auto& member : keysAndValues)
        appendReference(object, member.first);
    for (const auto& member : keysAndValues)
        appendReference(object, member.second);
    return add(std::move(object));
}

// The bytes are stored verbatim: no marker and no count are added.
size_t BinaryPlistBuilder::raw(std::vector<uint8_t> bytes) {
    return add(std::move(bytes));
}

size_t BinaryPlistBuilder::alias(size_t object) {
    // An empty byte vector, so it adds nothing to the object area.
    objects_.push_back({{}, object});
    return objects_.size() - 1;
}

std::vector<uint8_t> BinaryPlistBuilder::build(size_t top) const {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (const Entry& object : objects_) {
        // An alias's offset recorded here is where the next object starts; the loop below replaces
        // it.
        offsets.push_back(out.size());
        out.insert(out.end(), object.bytes.begin(), object.bytes.end());
    }
    // Aliases are resolved only after every offset is known, so an alias may name a later object.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].aliasOf != SIZE_MAX)
            offsets[i] = offsets[objects_[i].aliasOf];
    const uint64_t tableOffset = out.size();
    for (uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize_);
    // Trailer of 32 bytes: six zero bytes, both widths, then the object count (aliases included),
    // the root and the table's position, eight bytes each.
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<uint8_t>(offsetSize_));
    out.push_back(static_cast<uint8_t>(referenceSize_));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace pf::test
