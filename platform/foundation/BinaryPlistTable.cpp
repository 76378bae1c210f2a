/*
 * Reads the big-endian fields of a binary property list's trailer and keeps them only when they
 * describe an offset table that fits inside the file.
 */
#include "platform/foundation/BinaryPlistTable.h"

namespace pf {

// Folds in the bytes most significant first, so the bytes 0x01 0x02 give 258.
uint64_t readBigEndian(std::span<const uint8_t> bytes, uint64_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

std::optional<BinaryPlistTable> BinaryPlistTable::read(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeader + kTrailer)
        return std::nullopt;
    BinaryPlistTable table;
    const uint64_t trailer = bytes.size() - kTrailer;
    table.offsetSize_ = bytes[trailer + 6];
    table.referenceSize_ = bytes[trailer + 7];
    table.count_ = readBigEndian(bytes, trailer + 8, 8);
    table.top_ = readBigEndian(bytes, trailer + 16, 8);
    table.tableOffset_ = readBigEndian(bytes, trailer + 24, 8);
    auto widthOk = [](size_t width) { return width >= 1 && width <= 8; };
    // The count check divides rather than multiplies, so a huge count cannot overflow; for
    // example, a 40-byte table of 2-byte offsets holds at most 20 entries.
    if (!widthOk(table.offsetSize_) || !widthOk(table.referenceSize_) || table.count_ == 0 ||
        table.top_ >= table.count_ || table.tableOffset_ < kHeader ||
        table.tableOffset_ >= trailer ||
        table.count_ > (trailer - table.tableOffset_) / table.offsetSize_)
        return std::nullopt;
    return table;
}

} // namespace pf
