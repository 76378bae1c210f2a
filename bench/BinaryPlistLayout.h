#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pf::bench {

// Lays out a binary property list ("bplist00") object by object, so that a bench can
// make files no writer makes: several offset-table entries for one object, one object
// referred to from thousands of places, nesting as deep as the file allows.
class BinaryPlistLayout {
public:
    using Ref = uint64_t; // an entry of the offset table

    // 1, 2, 4 or 8 bytes, whichever holds the value.
    Ref integer(uint64_t value);
    // 0x5n: one byte per character, NULs included.
    Ref ascii(std::string_view text);
    Ref array(std::vector<Ref> elements);
    Ref dictionary(const std::vector<Ref>& keys, const std::vector<Ref>& values);
    // One more table entry, holding the offset of the object `of` names.
    Ref alias(Ref of);

    // References and offsets take the fewest bytes that hold them.
    std::vector<uint8_t> finish(Ref top) const;

private:
    struct Object {
        std::vector<uint8_t> head; // the marker, then a leaf's bytes or a container's count
        std::vector<Ref> refs;     // a container's references, keys first
        bool isAlias = false;      // refs[0] is the entry whose offset this one repeats
    };
    Ref add(Object object);

    std::vector<Object> objects_;
};

} // namespace pf::bench
