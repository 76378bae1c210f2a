// Crafted binary lists, one row per check of the binary reader: what each
// reads to, or that it is refused.

#include "platform/foundation/PropertyList.h"

#include "tests/support/BinaryPlistBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pf {
namespace {

using test::BinaryPlistBuilder;
using Build = std::function<std::vector<uint8_t>(BinaryPlistBuilder&)>;

// The binary list ends in a fixed 32-byte trailer, so every trailer helper below counts back from
// the end by this size and never needs to know the objects' length.
constexpr size_t kTrailer = 32;

// One case: a label for the failure trace, a function that builds the bytes, and what parsing must
// give, where nullopt means the reader must refuse the list.
struct Row {
    const char* what;
    Build build;
    std::optional<PlistValue> expected; // nullopt: refused
};

// Each row gets a fresh builder, so object indexes start at zero in every case; since the whole
// optional is compared, a refused row passes only when parse returns nullopt.
void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BinaryPlistBuilder builder;
        EXPECT_EQ(PropertyList::parse(row.build(builder)), row.expected);
    }
}

// The trailer's fields, written over a built list.
void setTrailerByte(std::vector<uint8_t>& bytes, size_t at, uint8_t value) {
    // For a 100-byte list, at = 6 writes bytes[74], the seventh byte of the trailer.
    bytes[bytes.size() - kTrailer + at] = value;
}

// Writes eight bytes big-endian, most significant first: 0x0102 becomes 0,0,0,0,0,0,1,2 at trailer
// bytes at..at+7.
void setTrailerNumber(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
    for (size_t i = 0; i < 8; ++i)
        bytes[bytes.size() - kTrailer + at + i] = static_cast<uint8_t>(value >> (8 * (7 - i)));
}

// Where each trailer field starts, as the binary plist trailer lays them out: offset width,
// reference width, then the eight-byte object count, top object and table offset.
constexpr size_t kOffsetSize = 6, kReferenceSize = 7, kCount = 8, kTop = 16, kTableOffset = 24;

// Reads the table offset back big-endian, the inverse of setTrailerNumber, so tests can aim
// offsets at the table itself.
uint64_t tableOffsetOf(const std::vector<uint8_t>& bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
        value = value << 8 | bytes[bytes.size() - kTrailer + kTableOffset + i];
    return value;
}

// With the default four-byte offsets: the table entry of `object`.
void setOffset(std::vector<uint8_t>& bytes, size_t object, uint32_t offset) {
    // Entry `object` lies 4 * object bytes into the table; with other offset widths this would
    // write the wrong bytes.
    const uint64_t entry = tableOffsetOf(bytes) + 4 * object;
    for (size_t i = 0; i < 4; ++i)
        bytes[entry + i] = static_cast<uint8_t>(offset >> (8 * (3 - i)));
}

// A UID reads as a dictionary with the single key "CF$UID" holding its number.
PlistValue uidValue(int64_t n) {
    return PlistValue(PlistDictionary{{"CF$UID", n}});
}

// `levels` arrays inside one another, the innermost holding `inner` (or nothing).
Build nested(int levels, bool withInteger) {
    // The lambda captures by value because it is run after nested returns; objects are made
    // innermost first, so for 3 levels the arrays are 0 = [], 1 = [0], 2 = [1], and 2 is the top.
    return [=](BinaryPlistBuilder& b) {
        size_t below = withInteger ? b.array({b.integer(1)}) : b.array({});
        for (int i = 1; i < levels; ++i)
            below = b.array({below});
        return b.build(below);
    };
}

// Builds the matching value the same way, the innermost array counting as the first level, so
// nested(n, x) should read as nestedValue(n, x).
PlistValue nestedValue(int levels, bool withInteger) {
    PlistValue value = withInteger ? PlistValue(PlistArray{1}) : PlistValue(PlistArray{});
    for (int i = 1; i < levels; ++i)
        value = PlistValue(PlistArray{value});
    return value;
}

TEST(PlistBinaryReader, CountsAfterTheFifteenNibble) {
    const std::vector<Row> rows = {
        {"a 1-byte count",
         [](BinaryPlistBuilder& b) {
             // Whatever width the count integer is given, the same value must come out; rows for
             // 2, 4 and 8 bytes follow.
             b.setCountWidth(1);
             return b.build(b.ascii("abc"));
         },
         PlistValue("abc")},
        {"a 2-byte count",
         [](BinaryPlistBuilder& b) {
             b.setCountWidth(2);
             return b.build(b.array({b.integer(7), b.integer(8)}));
         },
         PlistValue(PlistArray{7, 8})},
        {"a 4-byte count",
         [](BinaryPlistBuilder& b) {
             b.setCountWidth(4);
             return b.build(b.data({1, 2, 3}));
         },
         PlistValue::data({1, 2, 3})},
        {"an 8-byte count",
         [](BinaryPlistBuilder& b) {
             b.setCountWidth(8);
             return b.build(b.dictionary({{b.utf16(u"k"), b.ascii("v")}}));
         },
         PlistValue(PlistDictionary{{"k", "v"}})},
        {"a long string's count",
         [](BinaryPlistBuilder& b) { return b.build(b.ascii(std::string(300, 'x'))); },
         PlistValue(std::string(300, 'x'))},
        {"a 16-byte count",
         [](BinaryPlistBuilder& b) {
             // The count after the 0xF nibble is itself an integer object; 0x14 makes it a 16-byte
             // one, refused though its value is only 1.
             return b.build(
                 b.raw({0x5F, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a'}));
         },
         std::nullopt},
        {"a real after the nibble",
         [](BinaryPlistBuilder& b) {
             // The count's place holds a real (0x23, eight bytes) instead of an integer.
             return b.build(b.raw({0x5F, 0x23, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 'a'}));
         },
         std::nullopt},
        {"a string after the nibble",
         [](BinaryPlistBuilder& b) {
             // The count's place holds a one-character string, not an integer.
             return b.build(b.raw({0x5F, 0x51, 'a', 'a'}));
         },
         std::nullopt},
        {"the count's integer cut by the table",
         [](BinaryPlistBuilder& b) {
             // 0x11 announces a 2-byte count, but only one byte comes before the offset table.
             return b.build(b.raw({0x5F, 0x11, 0x00}));
         },
         std::nullopt},
        {"no room for the count's marker",
         [](BinaryPlistBuilder& b) { return b.build(b.raw({0x5F})); }, std::nullopt},
        {"a count past the bytes",
         [](BinaryPlistBuilder& b) {
             // A one-byte count of 200 with two characters behind it.
             return b.build(b.raw({0x5F, 0x10, 200, 'a', 'b'}));
         },
         std::nullopt},
        {"a huge 8-byte count",
         [](BinaryPlistBuilder& b) {
             // A UTF-16 string whose 8-byte count has its high bit set: negative if read signed
             // and far past the bytes if read unsigned, so both readings must be refused.
             return b.build(b.raw({0x6F, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 1, 0, 'a'}));
         },
         std::nullopt},
        {"an array's count past its references",
         [](BinaryPlistBuilder& b) {
             const size_t one = b.integer(1);
             // The array claims 40 references, while only two bytes follow its count before the
             // table.
             return b.build(b.raw({0xAF, 0x10, 40, 0, static_cast<uint8_t>(one)}));
         },
         std::nullopt},
        {"a dictionary's count past its references",
         [](BinaryPlistBuilder& b) {
             const size_t key = b.ascii("k");
             // 0xD2 is a dictionary of two pairs, needing two key and two value references; the
             // bytes written here do not hold them all.
             return b.build(
                 b.raw({0xD2, 0, static_cast<uint8_t>(key), 0, static_cast<uint8_t>(key)}));
         },
         std::nullopt},
    };
    // Each row is parsed on its own builder; see check.
    check(rows);
}

TEST(PlistBinaryReader, ReferencesAndOffsetsStayInsideTheList) {
    const std::vector<Row> rows = {
        {"an element past the object count",
         [](BinaryPlistBuilder& b) {
             // Objects are 0 (the integer) and 1 (the array), so reference 5 points at nothing.
             return b.build(b.array({b.integer(1), 5}));
         },
         std::nullopt},
        {"an element just past the last object",
         [](BinaryPlistBuilder& b) {
             // With two objects the valid references are 0 and 1; 2 is the first one out of range,
             // the off-by-one edge.
             return b.build(b.array({b.integer(1), 2}));
         },
         std::nullopt},
        {"a key past the object count",
         [](BinaryPlistBuilder& b) {
             // The key reference 9 is out of range while the value is sound, so keys are checked
             // apart from values.
             return b.build(b.dictionary({{9, b.integer(1)}}));
         },
         std::nullopt},
        {"a value past the object count",
         [](BinaryPlistBuilder& b) {
             return b.build(b.dictionary({{b.ascii("k"), 9}}));
         },
         std::nullopt},
        {"an offset into the header",
         [](BinaryPlistBuilder& b) {
             std::vector<uint8_t> bytes = b.build(b.array({b.integer(1)}));
             // Object 0, the integer, now starts at byte 3, inside the eight-byte header that
             // comes before every object.
             setOffset(bytes, 0, 3);
             return bytes;
         },
         std::nullopt},
        {"an offset at the table",
         [](BinaryPlistBuilder& b) {
             std::vector<uint8_t> bytes = b.build(b.array({b.integer(1)}));
             // The integer's offset now points at the first byte of the offset table, so its bytes
             // would be read out of the table.
             setOffset(bytes, 0, static_cast<uint32_t>(tableOffsetOf(bytes)));
             return bytes;
         },
         std::nullopt},
        {"an offset past the table",
         [](BinaryPlistBuilder& b) {
             std::vector<uint8_t> bytes = b.build(b.array({b.integer(1)}));
             // Four bytes before the end lies inside the trailer.
             setOffset(bytes, 0, static_cast<uint32_t>(bytes.size() - 4));
             return bytes;
         },
         std::nullopt},
        {"an offset past the file",
         [](BinaryPlistBuilder& b) {
             std::vector<uint8_t> bytes = b.build(b.array({b.integer(1)}));
             // An offset far beyond the end of a list of a few dozen bytes.
             setOffset(bytes, 0, 0xFFFFFFF0);
             return bytes;
         },
         std::nullopt},
    };
    check(rows);
}

// The last object's contents run into the offset table, which follows it.
TEST(PlistBinaryReader, ContentsThatRunIntoTheTableAreRefused) {
    const std::vector<Row> rows = {
        {"a string",
         [](BinaryPlistBuilder& b) {
             // 0x55 promises five characters but two are there; the object is last, so the rest
             // would be read from the table.
             return b.build(b.raw({0x55, 'a', 'b'}));
         },
         std::nullopt},
        {"a UTF-16 string",
         [](BinaryPlistBuilder& b) {
             // 0x62 promises two UTF-16 units, four bytes, and three follow.
             return b.build(b.raw({0x62, 0, 'a', 0}));
         },
         std::nullopt},
        {"data",
         [](BinaryPlistBuilder& b) {
             // Four data bytes promised, three given.
             return b.build(b.raw({0x44, 1, 2, 3}));
         },
         std::nullopt},
        {"an 8-byte integer",
         [](BinaryPlistBuilder& b) {
             // 0x13 is an 8-byte integer with four bytes behind it.
             return b.build(b.raw({0x13, 0, 0, 0, 1}));
         },
         std::nullopt},
        {"a 16-byte integer",
         [](BinaryPlistBuilder& b) {
             // 0x14 is a 16-byte integer with eight bytes behind it.
             return b.build(b.raw({0x14, 0, 0, 0, 0, 0, 0, 0, 1}));
         },
         std::nullopt},
        {"a double",
         [](BinaryPlistBuilder& b) {
             // 0x23 is an 8-byte double with two bytes behind it.
             return b.build(b.raw({0x23, 0x3F, 0xF0}));
         },
         std::nullopt},
        {"a float",
         [](BinaryPlistBuilder& b) {
             // 0x22 is a 4-byte float with one byte behind it.
             return b.build(b.raw({0x22, 0x3F}));
         },
         std::nullopt},
        {"a date",
         [](BinaryPlistBuilder& b) {
             // 0x33 is an 8-byte date with four bytes behind it.
             return b.build(b.raw({0x33, 0, 0, 0, 0}));
         },
         std::nullopt},
        {"a UID",
         [](BinaryPlistBuilder& b) {
             // 0x83 is a 4-byte UID with two bytes behind it.
             return b.build(b.raw({0x83, 0, 1}));
         },
         std::nullopt},
        {"an array's references",
         [](BinaryPlistBuilder& b) {
             // Three references promised, two bytes present.
             return b.build(b.raw({0xA3, 0, 0}));
         },
         std::nullopt},
        {"the same string, whole, reads",
         [](BinaryPlistBuilder& b) {
             // The same shape with exactly the bytes promised reads, so the refusals above come
             // from the shortfall alone.
             return b.build(b.raw({0x52, 'a', 'b'}));
         },
         PlistValue("ab")},
    };
    check(rows);
}

TEST(PlistBinaryReader, LoopsAreRefused) {
    const std::vector<Row> rows = {
        {"an array containing itself",
         [](BinaryPlistBuilder& b) {
             // The integer is object 0 and the array object 1, and reference 1 is the array
             // itself.
             return b.build(b.array({b.integer(1), 1}));
         },
         std::nullopt},
        {"a dictionary whose value is itself",
         [](BinaryPlistBuilder& b) {
             const size_t key = b.ascii("k");
             // The key is object `key` and the dictionary is made next as key + 1, so its value is
             // the dictionary.
             return b.build(b.dictionary({{key, key + 1}}));
         },
         std::nullopt},
        {"a cycle of three",
         [](BinaryPlistBuilder& b) {
             // 0 -> 1 -> 2 -> 0, each an array of one.
             b.array({1});
             // Objects are numbered as they are made, so these are 1 and 2 and the third closes
             // the ring at 0.
             b.array({2});
             b.array({0});
             return b.build(0);
         },
         std::nullopt},
        {"a cycle below a sound part",
         [](BinaryPlistBuilder& b) {
             const size_t leaf = b.ascii("leaf");
             // Leaf is 0 and a is 1; a's reference 2 is the dictionary made next.
             const size_t a = b.array({leaf, 2});
             b.dictionary({{leaf, a}}); // 2 -> a -> 2
             // The root, object 3, is not itself in the loop 1 -> 2 -> 1, so loops must be found
             // below the root, not only back to it.
             return b.build(b.array({leaf, a}));
         },
         std::nullopt},
    };
    check(rows);
}

TEST(PlistBinaryReader, SharedObjectsReadAsCopiesWithinTheBound) {
    // The value the inner dictionary reads as, once at each place it is reached.
    const PlistValue shared = PlistDictionary{{"k", PlistArray{1, "x"}}};
    const std::vector<Row> rows = {
        {"one string from many places",
         [](BinaryPlistBuilder& b) {
             const size_t text = b.ascii("same");
             // One object referenced 100 times reads as 100 equal strings: being reached again is
             // not a loop.
             return b.build(b.array(std::vector<size_t>(100, text)));
         },
         PlistValue(PlistArray(100, PlistValue("same")))},
        {"a shared dictionary",
         [](BinaryPlistBuilder& b) {
             const size_t inner =
                 b.dictionary({{b.ascii("k"), b.array({b.integer(1), b.ascii("x")})}});
             const size_t middle = b.dictionary({{b.ascii("a"), inner}, {b.ascii("b"), inner}});
             // Inner is reached five times, three straight from the root and twice through middle,
             // and must read in full each time, never being taken for a loop.
             return b.build(b.array({inner, middle, inner}));
         },
         PlistValue(PlistArray{shared, PlistDictionary{{"a", shared}, {"b", shared}}, shared})},
        {"an object aliased by two table entries",
         [](BinaryPlistBuilder& b) {
             const size_t text = b.ascii("t");
             // alias adds a second table entry with the same offset, so two entries reach the same
             // bytes.
             return b.build(b.array({text, b.alias(text)}));
         },
         PlistValue(PlistArray{"t", "t"})},
        {"an array aliased to one that holds the alias",
         [](BinaryPlistBuilder& b) {
             // Entry 1 is entry 0's array, which holds entry 1: a loop by the table.
             b.array({1});
             // Entry 0 holds 1, entry 1 has the same bytes as 0 and so also holds 1, and reading
             // never ends.
             b.alias(0);
             return b.build(0);
         },
         std::nullopt},
    };
    check(rows);
}

// Each level holds the one below twice: 2^levels copies of the string.
std::vector<uint8_t> doubling(int levels, size_t textBytes) {
    BinaryPlistBuilder b;
    size_t below = b.ascii(std::string(textBytes, 'x'));
    for (int i = 0; i < levels; ++i)
        below = b.array({below, below});
    return b.build(below);
}

TEST(PlistBinaryReader, ASharedObjectExpandingPastTheBoundIsRefused) {
    // 8 levels of an 8-byte string: 256 strings, about 2 kB once read, well within the bound.
    const std::optional<PlistValue> small = PropertyList::parse(doubling(8, 8));
    ASSERT_TRUE(small);
    size_t leaves = 0;
    // Counts only leaves equal to the 8-byte string; any other leaf adds 0, so a wrong leaf would
    // leave the total short of 256.
    std::function<void(const PlistValue&)> count = [&](const PlistValue& value) {
        if (value.isArray())
            for (const PlistValue& element : value.array())
                count(element);
        else
            leaves += value == PlistValue(std::string(8, 'x'));
    };
    count(*small);
    // 2^8 = 256 leaves, each a full copy of the shared string.
    EXPECT_EQ(leaves, 256u);
    // 2^20 strings of 100 bytes: about 170 MB in values from a list of a few hundred bytes.
    EXPECT_FALSE(PropertyList::parse(doubling(20, 100)));
    // 2^62 copies: the count must not wrap.
    EXPECT_FALSE(PropertyList::parse(doubling(62, 1)));
    // A list expands to 32 times its size at the most: a string of 100 kB in 30 places
    // reads, in 40 it is refused.
    auto sharedText = [](size_t places) {
        BinaryPlistBuilder b;
        // One 100,000-byte string, so the list is a little over 100 kB.
        const size_t text = b.ascii(std::string(100000, 'x'));
        return b.build(b.array(std::vector<size_t>(places, text)));
    };
    // 30 × 100,000 = 3,000,000 bytes of values, under 32 times a list of about 100 kB (about 3.2
    // MB).
    EXPECT_TRUE(PropertyList::parse(sharedText(30)));
    // 40 × 100,000 = 4,000,000 bytes, past 32 times the list's size.
    EXPECT_FALSE(PropertyList::parse(sharedText(40)));
}

TEST(PlistBinaryReader, UidsOfOneToEightBytes) {
    std::vector<Row> rows;
    // 9 for width 1, since 0x0102 needs two bytes; wider UIDs pad 0x0102 with leading zeros and
    // must read the same number.
    for (size_t width = 1; width <= 8; ++width)
        rows.push_back({"a UID",
                        [width](BinaryPlistBuilder& b) {
                            return b.build(b.uidOfWidth(width == 1 ? 9 : 0x0102, width));
                        },
                        uidValue(width == 1 ? 9 : 0x0102)});
    // 2^32 + 5 = 4294967301 in five bytes: the reader must not stop at 32 bits.
    rows.push_back(
        {"a UID above 2^32",
         [](BinaryPlistBuilder& b) { return b.build(b.uidOfWidth((uint64_t(1) << 32) + 5, 5)); },
         uidValue((int64_t(1) << 32) + 5)});
    // Unlike an 8-byte integer, which reads all ones as -1, a UID is unsigned: 2^64 − 1 does not
    // fit a signed 64-bit value and is kept as its decimal text.
    rows.push_back({"a UID of 8 bytes all set",
                    [](BinaryPlistBuilder& b) { return b.build(b.uidOfWidth(~uint64_t(0), 8)); },
                    PlistValue(PlistDictionary{
                        {"CF$UID", *PlistValue::outOfRangeInteger("18446744073709551615")}})});
    // Widths of 9, 12 and 16 bytes are refused even for the value 1.
    for (size_t width : {9u, 12u, 16u})
        rows.push_back({"a UID of 9 bytes or more",
                        [width](BinaryPlistBuilder& b) { return b.build(b.uidOfWidth(1, width)); },
                        std::nullopt});
    check(rows);
}

TEST(PlistBinaryReader, Utf16SurrogatesMustPair) {
    const std::vector<Row> rows = {
        {"a high surrogate alone",
         [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"a\xD800z")); }, std::nullopt},
        {"a low surrogate alone",
         [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"a\xDC00z")); }, std::nullopt},
        {"two high surrogates",
         [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"\xD800\xD800")); }, std::nullopt},
        {"a high surrogate at the end",
         [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"a\xD83D")); }, std::nullopt},
        {"a lone surrogate in a key",
         [](BinaryPlistBuilder& b) {
             // A key goes through the same surrogate check as any string.
             return b.build(b.dictionary({{b.utf16(u"\xDFFF"), b.integer(1)}}));
         },
         std::nullopt},
        {"a proper pair", [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"a\xD83D\xDE00z")); },
         PlistValue("a\xF0\x9F\x98\x80z")},
        {"the highest character",
         [](BinaryPlistBuilder& b) { return b.build(b.utf16(u"\xDBFF\xDFFF")); },
         PlistValue("\xF4\x8F\xBF\xBF")},
    };
    check(rows);
}

TEST(PlistBinaryReader, EveryScalarKind) {
    // All 64 bits set; as a low word it reads -1 when signed and 2^64 − 1 when not.
    constexpr uint64_t kAll = ~uint64_t(0);
    const std::vector<Row> rows = {
        {"a 1-byte integer is unsigned",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(0, 0xFF, 1)); },
         PlistValue(255)},
        {"a 2-byte integer is unsigned",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(0, 0xFFFF, 2)); },
         PlistValue(65535)},
        {"a 4-byte integer is unsigned",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(0, 0xFFFFFFFF, 4)); },
         PlistValue(int64_t(4294967295))},
        {"an 8-byte integer is signed",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(0, kAll, 8)); },
         PlistValue(-1)},
        {"the smallest 8-byte integer",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(0, uint64_t(1) << 63, 8)); },
         PlistValue(std::numeric_limits<int64_t>::min())},
        {"a 16-byte integer within 64 bits",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(kAll, kAll - 4, 16)); },
         PlistValue(-5)},
        {"a 16-byte integer beyond 64 bits",
         [](BinaryPlistBuilder& b) { return b.build(b.integerOfWidth(1, 6, 16)); },
         PlistValue::outOfRangeInteger("18446744073709551622")},
        {"a 32-byte integer",
         [](BinaryPlistBuilder& b) {
             // 0x15 announces a 32-byte integer; it is refused even though all its bytes are zero.
             std::vector<uint8_t> object(33, 0);
             object[0] = 0x15;
             return b.build(b.raw(object));
         },
         std::nullopt},
        {"a float", [](BinaryPlistBuilder& b) { return b.build(b.realFloat(1.5f)); },
         PlistValue(1.5)},
        {"a double", [](BinaryPlistBuilder& b) { return b.build(b.real(0.1)); }, PlistValue(0.1)},
        {"a 2-byte real",
         [](BinaryPlistBuilder& b) {
             // Reals of 2 bytes are refused; only the 4- and 8-byte forms read, as the two rows
             // above show.
             return b.build(b.raw({0x21, 0x3C, 0x00}));
         },
         std::nullopt},
        {"a date", [](BinaryPlistBuilder& b) { return b.build(b.date(-86400.5)); },
         PlistValue::date(-86400.5)},
        {"a date of 4 bytes",
         [](BinaryPlistBuilder& b) {
             // A date must be 8 bytes; 0x32 announces 4.
             return b.build(b.raw({0x32, 0, 0, 0, 0}));
         },
         std::nullopt},
        {"data",
         [](BinaryPlistBuilder& b) {
             return b.build(b.data({0, 255, 7}));
         },
         PlistValue::data({0, 255, 7})},
        {"empty data", [](BinaryPlistBuilder& b) { return b.build(b.data({})); },
         PlistValue::data({})},
        {"an empty string", [](BinaryPlistBuilder& b) { return b.build(b.ascii("")); },
         PlistValue("")},
        {"true", [](BinaryPlistBuilder& b) { return b.build(b.boolean(true)); }, PlistValue(true)},
        {"false", [](BinaryPlistBuilder& b) { return b.build(b.boolean(false)); },
         PlistValue(false)},
        {"a null", [](BinaryPlistBuilder& b) { return b.build(b.raw({0x00})); }, std::nullopt},
        {"a null in an array",
         [](BinaryPlistBuilder& b) { return b.build(b.array({b.raw({0x00})})); }, std::nullopt},
        {"a fill byte", [](BinaryPlistBuilder& b) { return b.build(b.raw({0x0F})); }, std::nullopt},
        {"a set reads as an array",
         [](BinaryPlistBuilder& b) {
             // 0xC1 is a set of one reference; it reads the same as an array of that element.
             const size_t one = b.integer(1);
             return b.build(b.raw({0xC1, 0, static_cast<uint8_t>(one)}));
         },
         PlistValue(PlistArray{1})},
    };
    check(rows);
    // Markers the reader must refuse, each followed by eight zero bytes so no refusal can come
    // from a shortfall; the trace prints the marker as a number.
    for (uint8_t marker : {0x70, 0x90, 0xB0, 0xE0, 0xF0, 0x0C, 0x24}) {
        SCOPED_TRACE(static_cast<int>(marker));
        BinaryPlistBuilder b;
        EXPECT_FALSE(PropertyList::parse(b.build(b.raw({marker, 0, 0, 0, 0, 0, 0, 0, 0}))));
    }
}

TEST(PlistBinaryReader, KeysMustBeStrings) {
    const std::vector<Row> rows = {
        {"an integer key",
         [](BinaryPlistBuilder& b) {
             // Only strings, ASCII or UTF-16, may be keys; an integer, data and an empty array are
             // each refused.
             return b.build(b.dictionary({{b.integer(1), b.integer(2)}}));
         },
         std::nullopt},
        {"a data key",
         [](BinaryPlistBuilder& b) {
             return b.build(b.dictionary({{b.data({'k'}), b.integer(2)}}));
         },
         std::nullopt},
        {"an array key",
         [](BinaryPlistBuilder& b) {
             return b.build(b.dictionary({{b.array({}), b.integer(2)}}));
         },
         std::nullopt},
        {"a UTF-16 key",
         [](BinaryPlistBuilder& b) {
             // A UTF-16 key is turned into UTF-8, here "k" followed by the two-byte form of the
             // accented letter.
             return b.build(b.dictionary({{b.utf16(u"k\u00e9"), b.integer(2)}}));
         },
         PlistValue(PlistDictionary{{"k\xC3\xA9", 2}})},
    };
    check(rows);
}

std::string withNul(const char* before, const char* after) {
    // The NUL is appended as a char because a literal containing it would end there when turned
    // into a std::string.
    return std::string(before) + '\0' + after;
}

TEST(PlistBinaryReader, KeysAndStringsWithANulAreLeftOutAndCountedOnce) {
    BinaryPlistBuilder b;
    // Three distinct left-out objects: nulText, nulKey and wide; every other use refers to them
    // again.
    const size_t nulText = b.ascii(withNul("x", "y"));
    const size_t nulKey = b.ascii(withNul("a", "b"));
    const size_t wide = b.utf16(std::u16string(u"w\0w", 3));
    const size_t list = b.array({nulText, nulText, b.ascii("fine"), wide, wide});
    const size_t inner = b.dictionary({{nulKey, b.integer(3)}, {b.ascii("kept"), nulText}});
    // Walking the root in member order: nulKey's member goes, "ok", "also" and "wide" lose their
    // values, "list" keeps only "fine", and "inner" keeps nothing, since its one key and its one
    // value both carry a NUL.
    const std::vector<uint8_t> bytes = b.build(b.dictionary({{nulKey, b.integer(1)},
                                                             {b.ascii("ok"), nulText},
                                                             {b.ascii("also"), nulText},
                                                             {b.ascii("list"), list},
                                                             {b.ascii("inner"), inner},
                                                             {b.ascii("wide"), wide},
                                                             {b.ascii("fine"), b.integer(2)}}));
    PropertyList::LeftOut leftOut;
    const std::optional<PlistValue> read = PropertyList::parse(bytes, &leftOut);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, PlistValue(PlistDictionary{
                         {"fine", 2}, {"inner", PlistDictionary{}}, {"list", PlistArray{"fine"}}}));
    // Counted per object, not per place: nulKey, nulText and wide give 3 though they stand eight
    // times.
    EXPECT_EQ(leftOut.count, 3u) << "one key and two strings, however often each stands";
    // Only root members whose value went, in member order; nulKey's own member is absent since its
    // key itself is left out.
    EXPECT_EQ(leftOut.rootKeysWithoutValue, (std::vector<std::string>{"ok", "also", "wide"}));
    ASSERT_EQ(leftOut.first.size(), 3u);
    EXPECT_TRUE(leftOut.first[0].isKey);
    // The first met is the root key with a NUL, at the root, so its path is empty.
    EXPECT_EQ(leftOut.first[0].text, withNul("a", "b"));
    EXPECT_EQ(leftOut.first[0].where, std::vector<std::string>{});
    EXPECT_FALSE(leftOut.first[1].isKey);
    EXPECT_EQ(leftOut.first[1].text, withNul("x", "y"));
    // nulText is first met as the value of "ok", and later sightings do not replace that path.
    EXPECT_EQ(leftOut.first[1].where, std::vector<std::string>{"ok"});
    EXPECT_EQ(leftOut.first[2].text, std::string("w\0w", 3));
    // wide is first met in "list", which comes before the "wide" member, so its path names "list".
    EXPECT_EQ(leftOut.first[2].where, std::vector<std::string>{"list"});
}

// Thousands of members sharing one long key, each with a left-out value: the
// key is named once, not copied for every member.
TEST(PlistBinaryReader, ARootKeySharedByManyLeftOutMembersIsNamedOnce) {
    BinaryPlistBuilder b;
    // Four-byte offsets and references leave room for the 64 kB key and 8000 references.
    b.setWidths(4, 4);
    const size_t key = b.ascii(std::string(size_t(64) << 10, 'k'));
    const size_t nulText = b.ascii(withNul("x", "y"));
    // All 4000 members share one key object and one NUL value object.
    const std::vector<std::pair<size_t, size_t>> members(4000, {key, nulText});
    PropertyList::LeftOut leftOut;
    ASSERT_EQ(PropertyList::parse(b.build(b.dictionary(members)), &leftOut),
              PlistValue(PlistDictionary{}));
    EXPECT_EQ(leftOut.count, 1u);
    // Copying the key for each member would take 4000 × 65,536 = 262,144,000 bytes; it is named
    // once, and the left-out count is 1 since one object is left out.
    EXPECT_EQ(leftOut.rootKeysWithoutValue, std::vector<std::string>{std::string(64 << 10, 'k')});
}

TEST(PlistBinaryReader, OnlyTheFirstFewLeftOutAreKeptEachCut) {
    BinaryPlistBuilder b;
    std::vector<size_t> strings;
    for (int i = 0; i < 5; ++i)
        strings.push_back(b.ascii(std::string(50, char('a' + i)) + '\0' + "tail"));
    const std::vector<uint8_t> bytes = b.build(b.array(strings));
    PropertyList::LeftOut leftOut;
    ASSERT_EQ(PropertyList::parse(bytes, &leftOut), PlistValue(PlistArray{}));
    // All five count, though only kKept are kept in first.
    EXPECT_EQ(leftOut.count, 5u);
    ASSERT_EQ(leftOut.first.size(), PropertyList::LeftOut::kKept);
    // The third kept string, 50 'c's and the rest, is cut to its first 40 characters and "...".
    EXPECT_EQ(leftOut.first[2].text, std::string(40, 'c') + "...");
}

TEST(PlistBinaryReader, ANulStringAtTheRootIsRefused) {
    BinaryPlistBuilder b;
    // The root is a single NUL byte; leaving it out would leave no value, so the list is refused
    // instead.
    EXPECT_FALSE(PropertyList::parse(b.build(b.ascii(withNul("", "")))));
}

// What a member with a NUL key refers to is checked as any other object is:
// the key is left out, the list is not thereby let pass unchecked.
TEST(PlistBinaryReader, AMemberWithANulKeyStillHasItsValueChecked) {
    const std::vector<Row> rows = {
        {"its value past the object count",
         [](BinaryPlistBuilder& b) {
             // The value reference 99 is out of range; leaving the member out must not skip that
             // check.
             return b.build(b.dictionary({{b.ascii(withNul("a", "b")), 99}}));
         },
         std::nullopt},
        {"its value running into the table",
         [](BinaryPlistBuilder& b) {
             const size_t key = b.ascii(withNul("a", "b"));
             const size_t top = b.dictionary({{key, key + 2}});
             // The key is 0 and top is 1, so key + 2 is this string, whose count of 200 runs into
             // the table.
             b.raw({0x5F, 0x10, 200});
             return b.build(top);
         },
         std::nullopt},
        {"its value containing the dictionary",
         [](BinaryPlistBuilder& b) {
             const size_t key = b.ascii(withNul("a", "b"));
             const size_t top = b.dictionary({{key, key + 2}});
             // Object key + 2 is this array holding the dictionary, making a loop through the
             // member that is left out.
             b.array({top});
             return b.build(top);
         },
         std::nullopt},
    };
    check(rows);
}

TEST(PlistBinaryReader, OffsetAndReferenceWidthsOfOneToEightBytes) {
    const PlistValue expected(PlistDictionary{{"a", PlistArray{1, "x"}}, {"b", true}});
    // Every pair of widths from 1 to 8 bytes, 64 lists in all, must read as the same value.
    for (size_t offsetSize = 1; offsetSize <= 8; ++offsetSize) {
        for (size_t referenceSize = 1; referenceSize <= 8; ++referenceSize) {
            SCOPED_TRACE(std::to_string(offsetSize) + " " + std::to_string(referenceSize));
            BinaryPlistBuilder b;
            b.setWidths(offsetSize, referenceSize);
            const size_t list = b.array({b.integer(1), b.ascii("x")});
            const std::vector<uint8_t> bytes =
                b.build(b.dictionary({{b.ascii("a"), list}, {b.ascii("b"), b.boolean(true)}}));
            EXPECT_EQ(PropertyList::parse(bytes), expected);
        }
    }
    BinaryPlistBuilder b;
    const std::vector<uint8_t> good = b.build(b.array({b.integer(1)}));
    ASSERT_TRUE(PropertyList::parse(good));
    // Both width fields are refused at 0 and at any width above 8.
    for (size_t field : {kOffsetSize, kReferenceSize}) {
        for (uint8_t width : {0, 9, 16, 255}) {
            SCOPED_TRACE(std::to_string(field) + " " + std::to_string(width));
            std::vector<uint8_t> bytes = good;
            setTrailerByte(bytes, field, width);
            EXPECT_FALSE(PropertyList::parse(bytes));
        }
    }
}

TEST(PlistBinaryReader, TheTrailerMustDescribeTheFile) {
    BinaryPlistBuilder b;
    // Objects 0 and 1 are the integers and 2 the array, so the count is 3 and the top is 2.
    const std::vector<uint8_t> good = b.build(b.array({b.integer(1), b.integer(2)}));
    ASSERT_TRUE(PropertyList::parse(good));
    // Table start of the sound list, used to shift the table by four bytes below.
    const uint64_t table = tableOffsetOf(good);
    const struct {
        const char* what;
        size_t field;
        uint64_t value;
    } rows[] = {
        {"a count whose table runs into the trailer", kCount, 4},
        {"a count whose table runs past the file", kCount, uint64_t(1) << 40},
        {"a count that wraps the table's size", kCount, uint64_t(1) << 62},
        {"no objects", kCount, 0},
        {"the top object just out of range", kTop, 3},
        {"the top object far out of range", kTop, ~uint64_t(0)},
        {"a table in the header", kTableOffset, 4},
        {"a table at the trailer", kTableOffset, good.size() - kTrailer},
        {"a table past the file", kTableOffset, good.size() + 100},
        {"a table whose entries run into the trailer", kTableOffset, table + 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = good;
        setTrailerNumber(bytes, row.field, row.value);
        EXPECT_FALSE(PropertyList::parse(bytes));
    }
    // Another top object that is there reads.
    std::vector<uint8_t> bytes = good;
    // The top may be any object, not only the last made: object 1 is the integer 2.
    setTrailerNumber(bytes, kTop, 1);
    EXPECT_EQ(PropertyList::parse(bytes), PlistValue(2));
    // Too short for header and trailer.
    EXPECT_FALSE(PropertyList::parse(std::vector<uint8_t>(good.begin(), good.begin() + 39)));
    // Dropping the last byte shifts the trailer one byte earlier, so every field is read from the
    // wrong place.
    EXPECT_FALSE(PropertyList::parse(std::vector<uint8_t>(good.begin(), good.end() - 1)));
}

TEST(PlistBinaryReader, NestingOf512ReadsAnd513IsRefused) {
    const std::vector<Row> rows = {
        {"512 arrays", nested(512, false), nestedValue(512, false)},
        {"512 arrays around an integer", nested(512, true), nestedValue(512, true)},
        {"513 arrays", nested(513, false), std::nullopt},
        {"100000 arrays", nested(100000, false), std::nullopt},
        {"a shallow object reached again deep down",
         [](BinaryPlistBuilder& b) {
             // 300 arrays, reached from the root directly and again under 300 more.
             size_t deep = b.array({});
             // deep is a chain of 300 arrays; chain puts 300 more above it.
             for (int i = 1; i < 300; ++i)
                 deep = b.array({deep});
             size_t chain = deep;
             for (int i = 0; i < 300; ++i)
                 chain = b.array({chain});
             // deep sits at depth 301 under the root but at 601 through chain, so depth is counted
             // along each path, not once per object.
             return b.build(b.array({deep, chain}));
         },
         std::nullopt},
    };
    check(rows);
}

} // namespace
} // namespace pf
