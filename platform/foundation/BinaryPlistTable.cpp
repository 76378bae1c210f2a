#include "platform/foundation/BinaryPlistTable.h"

namespace pf {

uint64_t readBigEndian(const std::vector<uint8_t>& bytes, uint64_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

std::optional<BinaryPlistTable> BinaryPlistTable::read(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kHeader + kTrailer)
        return std::nullopt;
    BinaryPlistTable table;
    table.trailerOffset_ = bytes.size() - kTrailer;
    const uint64_t trailer = table.trailerOffset_;
    table.offsetSize_ = bytes[trailer + 6];
    table.referenceSize_ = bytes[trailer + 7];
    table.count_ = readBigEndian(bytes, trailer + 8, 8);
    table.top_ = readBigEndian(bytes, trailer + 16, 8);
    table.tableOffset_ = readBigEndian(bytes, trailer + 24, 8);
    if (table.offsetSize_ < 1 || table.offsetSize_ > 8 || table.tableOffset_ >= trailer ||
        table.count_ > (trailer - table.tableOffset_) / table.offsetSize_)
        return std::nullopt;
    return table;
}

} // namespace pf
