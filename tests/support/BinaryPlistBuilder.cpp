#include "tests/support/BinaryPlistBuilder.h"

namespace pf::test {

namespace {

void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    for (size_t i = size; i-- > 0;)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

void BinaryPlistBuilder::appendHead(std::vector<uint8_t>& out, uint8_t kind, size_t count) {
    if (count < 0xF) {
        out.push_back(static_cast<uint8_t>(kind << 4 | count));
        return;
    }
    out.push_back(static_cast<uint8_t>(kind << 4 | 0xF));
    out.push_back(0x13); // the count as an eight-byte integer
    appendBigEndian(out, count, 8);
}

size_t BinaryPlistBuilder::add(std::vector<uint8_t> object) {
    objects_.push_back(std::move(object));
    return objects_.size() - 1;
}

size_t BinaryPlistBuilder::integer(int64_t value) {
    std::vector<uint8_t> object{0x13};
    appendBigEndian(object, static_cast<uint64_t>(value), 8);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::uid(uint32_t value) {
    std::vector<uint8_t> object{0x83};
    appendBigEndian(object, value, 4);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::boolean(bool value) {
    return add({static_cast<uint8_t>(value ? 0x09 : 0x08)});
}

size_t BinaryPlistBuilder::ascii(const std::string& text) {
    std::vector<uint8_t> object;
    appendHead(object, 0x5, text.size());
    object.insert(object.end(), text.begin(), text.end());
    return add(std::move(object));
}

size_t BinaryPlistBuilder::utf16(const std::u16string& text) {
    std::vector<uint8_t> object;
    appendHead(object, 0x6, text.size());
    for (char16_t unit : text)
        appendBigEndian(object, unit, 2);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::array(const std::vector<size_t>& elements) {
    std::vector<uint8_t> object;
    appendHead(object, 0xA, elements.size());
    for (size_t element : elements)
        appendBigEndian(object, element, 2);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::dictionary(const std::vector<std::pair<size_t, size_t>>& keysAndValues) {
    std::vector<uint8_t> object;
    appendHead(object, 0xD, keysAndValues.size());
    for (const auto& member : keysAndValues)
        appendBigEndian(object, member.first, 2);
    for (const auto& member : keysAndValues)
        appendBigEndian(object, member.second, 2);
    return add(std::move(object));
}

size_t BinaryPlistBuilder::raw(std::vector<uint8_t> object) {
    return add(std::move(object));
}

std::vector<uint8_t> BinaryPlistBuilder::build(size_t top) const {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (const auto& object : objects_) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    const uint64_t tableOffset = out.size();
    for (uint64_t offset : offsets)
        appendBigEndian(out, offset, 4);
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(2); // reference size
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace pf::test
