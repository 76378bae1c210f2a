/*
 * Builds a binary property list in memory, one object at a time. Each builder call appends an
 * Object holding its encoded head bytes and its references, and returns that object's index, which
 * is also its offset-table entry. finish writes the magic and then the head of every non-alias
 * object, each followed by its references at one shared width. It then gives each alias entry the
 * offset of its target and writes the offset table and a 32-byte trailer. An alias's target must
 * already exist when alias is called, so references to earlier objects can be built in any order.
 */
#include "bench/BinaryPlistLayout.h"

#include <utility>

namespace pf::bench {

namespace {

// log2 of the fewest bytes (1, 2, 4 or 8) that hold `value`.
unsigned widthPower(uint64_t value) {
    // Picks the smallest width that fits, as a power of two. For example, 300 is above 0xFF but
    // within 0xFFFF, so it gives 1, which means two bytes.
    if (value <= 0xFF) {
        return 0;
    }
    if (value <= 0xFFFF) {
        return 1;
    }
    return value <= 0xFFFFFFFF ? 2 : 3;
}

void appendBigEndian(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    // `i-- > 0` counts from size-1 down to 0 without unsigned wraparound, so the most significant
    // byte comes first: 0x1234 at size 2 gives 0x12, 0x34.
    for (size_t i = size; i-- > 0;) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void appendInteger(std::vector<uint8_t>& out, uint64_t value) {
    const unsigned power = widthPower(value);
    // The low nibble records the width's power. For 300 this writes 0x11, then 0x01 0x2C.
    out.push_back(static_cast<uint8_t>(0x10 | power));
    appendBigEndian(out, value, size_t(1) << power);
}

// A marker's high nibble and its count: in the low nibble, or 0xF and an integer object.
std::vector<uint8_t> head(uint8_t kind, uint64_t count) {
    std::vector<uint8_t> out;
    // Counts 0 to 14 fit in the low nibble. From 15 on, the nibble is 0xF and an integer object
    // follows: a count of 20 gives kind<<4|0xF, then 0x10 0x14.
    if (count < 0xF) {
        out.push_back(static_cast<uint8_t>(kind << 4 | count));
    } else {
        out.push_back(static_cast<uint8_t>(kind << 4 | 0xF));
        appendInteger(out, count);
    }
    return out;
}

size_t bytesFor(uint64_t largest) {
    return size_t(1) << widthPower(largest);
}

} // namespace

// The new object's position in objects_ is its Ref. Refs therefore run 0, 1, 2… in call order.
BinaryPlistLayout::Ref BinaryPlistLayout::add(Object object) {
    objects_.push_back(std::move(object));
    return objects_.size() - 1;
}

BinaryPlistLayout::Ref BinaryPlistLayout::integer(uint64_t value) {
    Object object;
    appendInteger(object.head, value);
    return add(std::move(object));
}

BinaryPlistLayout::Ref BinaryPlistLayout::ascii(std::string_view text) {
    // A string has no references. Its characters follow the marker inside head.
    Object object{head(0x5, text.size()), {}, false};
    object.head.insert(object.head.end(), text.begin(), text.end());
    return add(std::move(object));
}

BinaryPlistLayout::Ref BinaryPlistLayout::array(std::vector<Ref> elements) {
    const uint64_t count = elements.size();
    return add({head(0xA, count), std::move(elements), false});
}

BinaryPlistLayout::Ref BinaryPlistLayout::dictionary(const std::vector<Ref>& keys,
                                                     const std::vector<Ref>& values) {
    // Keys go first and values after. The count written into the marker is the number of keys.
    std::vector<Ref> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    return add({head(0xD, keys.size()), std::move(refs), false});
}

BinaryPlistLayout::Ref BinaryPlistLayout::alias(Ref of) {
    // Follows any chain of aliases, so refs[0] always names a non-alias entry with a smaller
    // index. finish can then copy a real offset in one step.
    while (objects_[of].isAlias) {
        of = objects_[of].refs[0];
    }
    return add({{}, {of}, true});
}

std::vector<uint8_t> BinaryPlistLayout::finish(Ref top) const {
    // The reference width comes from the largest index. With 300 objects the largest is 299, so
    // each reference takes 2 bytes. With no objects it takes 1.
    const size_t refSize = bytesFor(objects_.empty() ? 0 : objects_.size() - 1);
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets(objects_.size());
    for (size_t i = 0; i < objects_.size(); ++i) {
        const Object& object = objects_[i];
        // An alias writes no bytes here. Its table entry is filled by the next loop.
        if (object.isAlias) {
            continue;
        }
        offsets[i] = out.size();
        out.insert(out.end(), object.head.begin(), object.head.end());
        for (Ref ref : object.refs) {
            appendBigEndian(out, ref, refSize);
        }
    }
    // An alias names an entry made before it, whose offset is known by now.
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i].isAlias) {
            offsets[i] = offsets[objects_[i].refs[0]];
        }
    }
    // Every object lies before the table, so the table's own offset is the largest value the table
    // holds, and its width fits every entry.
    const uint64_t tableOffset = out.size();
    const size_t offsetSize = bytesFor(tableOffset);
    for (uint64_t offset : offsets) {
        appendBigEndian(out, offset, offsetSize);
    }
    // The trailer is six zero bytes, the offset width, the reference width, then the object count,
    // the top reference and the table offset at 8 bytes each: 32 bytes in all.
    out.insert(out.end(), 6, 0);
    out.push_back(static_cast<uint8_t>(offsetSize));
    out.push_back(static_cast<uint8_t>(refSize));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace pf::bench
