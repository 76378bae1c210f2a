// Lists that property-list readers take as they are, though they are rare: a
// byte-order mark before XML, a binary UID, binary keys with a NUL inside.

#include "platform/foundation/PropertyList.h"

#include "tests/support/BinaryPlistBuilder.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace pf {
namespace {

using test::BinaryPlistBuilder;
using KeyPaths = std::vector<std::vector<std::string>>;

// Keeps every byte, NULs included, so text rows reach the reader unchanged.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Flattens each left-out key into one path: the keys leading to its dictionary, then the key
// itself. A key dropped inside outer's array gives {outer, k\0x}; the array position adds nothing
// to the path.
KeyPaths pathsOf(const PropertyList::LeftOut& leftOut) {
    KeyPaths paths;
    for (const auto& item : leftOut.first) {
        paths.push_back(item.where);
        paths.back().push_back(item.text);
    }
    return paths;
}

// The XML comes from toXml, so the outcome depends on the mark alone, not on hand-written text.
TEST(PropertyListShapes, AByteOrderMarkBeforeXmlIsReadAsTheSameList) {
    const std::string xml =
        PropertyList::toXml(PlistValue(PlistDictionary{{"dice", 3}, {"name", "Ana"}}));
    const std::optional<PlistValue> plain = PropertyList::parse(bytesOf(xml));
    ASSERT_TRUE(plain);
    // A single mark before XML changes nothing, just as a leading space changes nothing.
    EXPECT_EQ(PropertyList::parse(bytesOf(kByteOrderMark + xml)), plain);
    EXPECT_EQ(PropertyList::parse(bytesOf(" " + xml)), plain) << "as a space is";
    // One mark, and only before XML: no reader takes two, or one before a binary list.
    EXPECT_FALSE(PropertyList::parse(bytesOf(kByteOrderMark + kByteOrderMark + xml)));
    BinaryPlistBuilder list;
    const std::vector<uint8_t> binary =
        list.build(list.dictionary({{list.ascii("a"), list.integer(1)}}));
    // The unmarked binary must read, so the refusal below comes from the mark alone.
    ASSERT_TRUE(PropertyList::parse(binary));
    std::vector<uint8_t> markedBinary = bytesOf(kByteOrderMark);
    markedBinary.insert(markedBinary.end(), binary.begin(), binary.end());
    EXPECT_FALSE(PropertyList::parse(markedBinary));
    // A mark with nothing after it is no list.
    EXPECT_FALSE(PropertyList::parse(bytesOf(kByteOrderMark)));
}

// A binary UID reads as a one-key dictionary under CF$UID, the form libplist's XML gives it, so it
// can never pass for the integer 3.
TEST(PropertyListShapes, ABinaryUidIsNoIntegerAndIsWrittenAsLibplistWritesIt) {
    BinaryPlistBuilder list;
    const std::vector<uint8_t> binary = list.build(list.dictionary(
        {{list.ascii("dice"), list.uid(3)}, {list.ascii("gameState"), list.integer(4)}}));
    const std::optional<PlistValue> read = PropertyList::parse(binary);
    ASSERT_TRUE(read);
    ASSERT_NE(read->find("dice"), nullptr);
    EXPECT_FALSE(read->find("dice")->isInteger());
    EXPECT_EQ(*read->find("dice"), PlistValue(PlistDictionary{{"CF$UID", 3}}));
    EXPECT_EQ(*read->find("gameState"), PlistValue(4));

    // libplist builds the same list with a real UID node; its XML is the reference that toXml of
    // what was read must match byte for byte.
    plist_t tree = plist_new_dict();
    plist_dict_set_item(tree, "dice", plist_new_uid(3));
    plist_dict_set_item(tree, "gameState", plist_new_uint(4));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(tree, &xml, &length);
    plist_free(tree);
    ASSERT_NE(xml, nullptr);
    const std::string libplistXml(xml, length);
    std::free(xml);
    EXPECT_EQ(PropertyList::toXml(*read), libplistXml);
    // Reading libplist's XML must give the same value, closing the loop from binary to XML and
    // back.
    EXPECT_EQ(PropertyList::parse(bytesOf(libplistXml)), read) << "the XML form reads the same";
}

// One binary list with NUL keys, the value the reader must give, and the path of every key it must
// report as left out.
struct NulKey {
    const char* what;
    std::function<std::vector<uint8_t>(BinaryPlistBuilder&)> build;
    PlistValue expected;
    KeyPaths dropped;
};

// A key cut at its NUL would read as another key, perhaps one already present; each row checks
// that the key is dropped whole, wherever it sits, whatever its encoding or depth, and that the
// rest is kept.
TEST(PropertyListShapes, ABinaryKeyWithANulInsideIsNeverAnotherKeyAndIsDropped) {
    using B = BinaryPlistBuilder;
    // The explicit length keeps the NUL and the Q; from the char pointer alone the string would be
    // plain dice.
    const std::string cut("dice\0Q", 6);
    const std::vector<NulKey> table = {
        {"after the key it is cut to",
         [&](B& b) {
             return b.build(
                 b.dictionary({{b.ascii("dice"), b.integer(3)}, {b.ascii(cut), b.integer(6)}}));
         },
         PlistDictionary{{"dice", 3}},
         {{cut}}},
        {"before the key it is cut to",
         [&](B& b) {
             return b.build(
                 b.dictionary({{b.ascii(cut), b.integer(6)}, {b.ascii("dice"), b.integer(3)}}));
         },
         PlistDictionary{{"dice", 3}},
         {{cut}}},
        {"alone",
         [](B& b) {
             return b.build(b.dictionary({{b.ascii(std::string("gameState\0", 10)), b.integer(2)},
                                          {b.ascii("runAlready"), b.boolean(true)}}));
         },
         PlistDictionary{{"runAlready", true}},
         {{std::string("gameState\0", 10)}}},
        {"a NUL alone",
         [](B& b) {
             // Even a key that is nothing but a NUL is dropped and reported.
             return b.build(b.dictionary({{b.ascii(std::string(1, '\0')), b.integer(1)}}));
         },
         PlistDictionary{},
         {{std::string(1, '\0')}}},
        {"in UTF-16",
         [](B& b) {
             // The dropped UTF-16 key is reported in UTF-8, seven bytes, since its accented
             // character takes two.
             return b.build(
                 b.dictionary({{b.utf16(std::u16string(u"d\u00efce\0Q", 6)), b.integer(6)},
                               {b.utf16(u"d\u00efce"), b.integer(3)}}));
         },
         PlistDictionary{{"d\xC3\xAF"
                          "ce",
                          3}},
         {{std::string("d\xC3\xAF"
                       "ce\0Q",
                       7)}}},
        {"inside a dictionary inside an array",
         [](B& b) {
             const size_t inner = b.dictionary(
                 {{b.ascii(std::string("k\0x", 3)), b.integer(1)}, {b.ascii("k"), b.integer(2)}});
             return b.build(b.dictionary({{b.ascii("outer"), b.array({inner})}}));
         },
         PlistDictionary{{"outer", PlistArray{PlistDictionary{{"k", 2}}}}},
         {{"outer", std::string("k\0x", 3)}}},
        {"whose string is a value too, left out there as well and counted once",
         [](B& b) {
             // One object is both a key and the value of v; dropping it as a key drops v as well,
             // LeftOut counts it once, and the dictionary ends empty.
             const size_t key = b.ascii(std::string("a\0b", 3));
             return b.build(b.dictionary({{key, b.integer(1)}, {b.ascii("v"), key}}));
         },
         PlistDictionary{},
         {{std::string("a\0b", 3)}}},
        {"none: UTF-16 and plain keys read whole",
         [](B& b) {
             return b.build(b.dictionary(
                 {{b.utf16(u"d\u00efce"), b.integer(4)}, {b.ascii("dice"), b.integer(5)}}));
         },
         PlistDictionary{{"d\xC3\xAF"
                          "ce",
                          4},
                         {"dice", 5}},
         {}},
    };
    for (const NulKey& row : table) {
        SCOPED_TRACE(row.what);
        // A fresh builder per row, so one row's objects never end up in another row's list.
        BinaryPlistBuilder builder;
        PropertyList::LeftOut leftOut;
        const std::optional<PlistValue> read = PropertyList::parse(row.build(builder), &leftOut);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, row.expected);
        EXPECT_EQ(pathsOf(leftOut), row.dropped);
        // The count must equal the number of paths, so each dropped key is counted exactly once.
        EXPECT_EQ(leftOut.count, row.dropped.size());
    }
}

// A NUL key changes nothing of how the rest of the list is checked.
TEST(PropertyListShapes, AListWithANulKeyAndABadOffsetIsStillRefused) {
    BinaryPlistBuilder builder;
    const size_t top =
        builder.dictionary({{builder.ascii(std::string("a\0b", 3)), builder.integer(1)},
                            {builder.ascii("c"), builder.integer(2)}});
    std::vector<uint8_t> bytes = builder.build(top);
    // The list as built must read, so the refusal at the end comes from the changed offset alone.
    ASSERT_TRUE(PropertyList::parse(bytes));
    // The last object's offset (four bytes before the trailer) points at the trailer.
    const size_t entry = bytes.size() - 32 - 4;
    const size_t trailer = bytes.size() - 32;
    for (size_t i = 0; i < 4; ++i)
        bytes[entry + i] = static_cast<uint8_t>(trailer >> (8 * (3 - i)));
    EXPECT_FALSE(PropertyList::parse(bytes));
}

// Damage anywhere in a list with such keys is refused or read, never read out of bounds.
TEST(PropertyListShapes, DamagedListsWithNulKeysAreReadSafely) {
    // The inner dictionary with a UTF-16 NUL key sits twice in outer's array, so damage to it
    // reaches two places.
    BinaryPlistBuilder builder;
    const size_t inner =
        builder.dictionary({{builder.utf16(std::u16string(u"k\0x", 3)), builder.integer(1)}});
    const std::vector<uint8_t> good = builder.build(
        builder.dictionary({{builder.ascii(std::string("dice\0Q", 6)), builder.integer(6)},
                            {builder.ascii("dice"), builder.integer(3)},
                            {builder.ascii("outer"), builder.array({inner, inner})}}));
    // A fixed seed makes every run damage the same bytes, so a failure repeats.
    std::mt19937 random(20240611);
    int read = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c)
            bytes[8 + random() % (bytes.size() - 8)] = static_cast<uint8_t>(random());
        PropertyList::LeftOut leftOut;
        // A damaged list may still read; if so, every key it reports as left out must hold a NUL,
        // never a key dropped for some other reason.
        if (const auto value = PropertyList::parse(bytes, &leftOut)) {
            ++read;
            for (const auto& item : leftOut.first)
                EXPECT_NE(item.text.find('\0'), std::string::npos);
        }
    }
    // At least one damaged list must read, or the check on left-out keys would never have run.
    EXPECT_GT(read, 0);
}

} // namespace
} // namespace pf
