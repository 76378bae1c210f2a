#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pf {

// Big-endian unsigned integer of `size` bytes (at most 8) at `at`; the caller has checked
// that they lie inside `bytes`.
uint64_t readBigEndian(std::span<const uint8_t> bytes, uint64_t at, size_t size);

// The layout of a binary property list ("bplist00") as its 32-byte trailer gives it:
// the widths of offsets and references, the objects' count, the root and the offset
// table, which lies whole between the objects and the trailer.
class BinaryPlistTable {
public:
    static constexpr size_t kHeader = 8;
    static constexpr size_t kTrailer = 32;

    // nullopt unless offsets and references are 1 to 8 bytes wide, there is at least
    // one object, the root is one of them and the table fits after the header and
    // before the trailer.
    static std::optional<BinaryPlistTable> read(std::span<const uint8_t> bytes);

    size_t offsetSize() const { return offsetSize_; }
    size_t referenceSize() const { return referenceSize_; }
    uint64_t count() const { return count_; }
    uint64_t top() const { return top_; }
    uint64_t tableOffset() const { return tableOffset_; }

    // The offset the table gives for `object` (below count()), in range or not.
    uint64_t rawOffsetOf(std::span<const uint8_t> bytes, uint64_t object) const {
        return readBigEndian(bytes, tableOffset_ + object * offsetSize_, offsetSize_);
    }

private:
    BinaryPlistTable() = default;

    size_t offsetSize_ = 0;
    size_t referenceSize_ = 0;
    uint64_t count_ = 0;
    uint64_t top_ = 0;
    uint64_t tableOffset_ = 0;
};

} // namespace pf
