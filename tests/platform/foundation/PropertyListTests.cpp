/*
 * Checks PropertyList end to end: a sample dictionary of every value kind must come back equal
 * from toXml, and from a binary list that libplist makes out of that XML. Damaged and hostile
 * input, such as very deep nesting, subtrees shared until they multiply, a self-reference or an
 * offset table past the end, must not crash, and the hostile shapes must give no value. The file
 * calls are checked for leaving one finished file, failing on a missing folder or on a path that
 * is not a regular file, and removing only stale temporary copies of their own list.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>

namespace pf {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each kind of value appears once, with the int64 ends, a real with no exact binary form, text
// full of markup characters and a date of whole seconds, since XML keeps no fraction.
PlistValue sample() {
    return PlistValue(PlistDictionary{
        {"bool", true},
        {"false", false},
        {"negative", -5},
        {"largest", std::numeric_limits<int64_t>::max()},
        {"smallest", std::numeric_limits<int64_t>::min()},
        {"real", 0.1},
        {"whole real", 3.0},
        {"tiny", -2.5e-10},
        {"text", "a<b & \"c\" > d \xc3\xa9"},
        {"empty", ""},
        {"data", PlistValue::data({0, 1, 2, 255})},
        {"date", PlistValue::date(86400.0 * 365)},
        {"list", PlistArray{1, "x", PlistArray{}, PlistDictionary{}}},
        {"nested", PlistDictionary{{"inner", PlistDictionary{{"deep", 7}}}}},
    });
}

TEST(PropertyList, XmlRoundTripKeepsEveryTypeAndValue) {
    PlistValue original = sample();
    std::string xml = PropertyList::toXml(original);
    ASSERT_NE(xml.find("<plist"), std::string::npos);
    auto back = PropertyList::parse(bytesOf(xml));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original);
}

// libplist turns our XML into binary, so the binary reader is checked against another writer, and
// the sample must come through both steps unchanged.
TEST(PropertyList, ReadsBinaryPropertyLists) {
    PlistValue original = sample();
    std::string xml = PropertyList::toXml(original);
    plist_t node = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &node);
    ASSERT_NE(node, nullptr);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &binary, &length);
    plist_free(node);
    ASSERT_NE(binary, nullptr);
    std::vector<uint8_t> bytes(binary, binary + length);
    plist_to_bin_free(binary);
    // The first six bytes show libplist wrote binary, not XML.
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "bplist");

    auto back = PropertyList::parse(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original);
}

TEST(PropertyList, XmlDatesKeepWholeSecondsAndNullsAreLeftOut) {
    PlistValue original(PlistDictionary{{"when", PlistValue::date(12345.75)},
                                        {"nothing", PlistValue()},
                                        {"list", PlistArray{PlistValue(), 1}}});
    auto back = PropertyList::parse(bytesOf(PropertyList::toXml(original)));
    ASSERT_TRUE(back.has_value());
    // 12345.75 reads back as 12345: the fraction is cut off, not rounded up.
    EXPECT_DOUBLE_EQ(back->find("when")->dateValue(), 12345.0);
    EXPECT_EQ(back->find("nothing"), nullptr);
    // The null inside the array is dropped, so two elements become one and no hole is left.
    EXPECT_EQ(back->find("list")->array(), PlistArray{1});
}

TEST(PropertyList, ReadsAHandWrittenList) {
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>classic</string>
  <key>colour</key><array><integer>255</integer><integer>0</integer><real>12.5</real></array>
  <key>flag</key><false/>
</dict></plist>)";
    // White space between elements is taken; 255 is read by tag as an integer and 12.5 as a real.
    auto value = PropertyList::parse(bytesOf(text));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->find("name")->stringValue(), "classic");
    EXPECT_EQ(value->find("colour")->at(0)->integerValue(), 255);
    EXPECT_DOUBLE_EQ(value->find("colour")->at(2)->doubleValue(), 12.5);
    EXPECT_TRUE(value->find("flag")->isBool());
}

TEST(PropertyList, RejectsDamagedInputWithoutCrashing) {
    std::string good = PropertyList::toXml(sample());
    const std::string cases[] = {
        "",
        "hello",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        "<plist><dict><key>a</key><integer>1</integer>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><array><string>unterminated</array></plist>",
        "bplist00",
        std::string("bplist00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 18),
        good.substr(0, good.size() / 2),
        good.substr(0, good.size() - 12),
        std::string(1000, '<'),
    };
    for (const auto& text : cases) {
        auto value = PropertyList::parse(bytesOf(text));
        // Passes on a refusal or on any value that is not a non-empty dictionary; what it rules
        // out is a crash, or damaged text read as the whole sample.
        EXPECT_FALSE(value.has_value() && value->isDictionary() && !value->dictionary().empty())
            << "accepted: " << text.substr(0, 60);
    }
}

// Nests `depth` arrays inside plist, every one but the innermost holding just the next.
std::string nestedXml(int depth) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        text += "<array>";
    for (int i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</plist>";
}

// A binary list of `count` arrays; array i holds `fanOut` references to array
// i + 1 (a reference to itself when `cycle`), the last one is empty.
std::vector<uint8_t> chainedBinary(uint64_t count, int fanOut, bool cycle = false) {
    std::vector<uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    auto bigEndian = [&](uint64_t value, int size) {
        for (int i = size - 1; i >= 0; --i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < count; ++i) {
        offsets.push_back(bytes.size());
        if (i + 1 < count || cycle) {
            bytes.push_back(uint8_t(0xA0 | fanOut));
            for (int r = 0; r < fanOut; ++r)
                bigEndian(cycle ? i : i + 1, 4);
        } else {
            bytes.push_back(0xA0);
        }
    }
    // The 32-byte trailer follows the offset table: six unused bytes, offset size 4, reference
    // size 4, then object count, top object 0 and the table's position, eight bytes each. For
    // count 3 and fanOut 1 the arrays sit at 8, 13 and 18, the table at 19, the trailer at 31, 63
    // bytes in all.
    uint64_t table = bytes.size();
    for (uint64_t offset : offsets)
        bigEndian(offset, 4);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4);
    bytes.push_back(4);
    bigEndian(count, 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return bytes;
}

TEST(PropertyList, ReasonableNestingIsRead) {
    // 200 levels, in XML and in binary, stay within what the reader accepts.
    EXPECT_TRUE(PropertyList::parse(bytesOf(nestedXml(200))).has_value());
    EXPECT_TRUE(PropertyList::parse(chainedBinary(200, 1)).has_value());
}

TEST(PropertyList, HostileShapesAreRejectedWithoutCrashing) {
    // Each of these overflowed the stack or ran out of memory inside libplist.
    EXPECT_FALSE(PropertyList::parse(bytesOf(nestedXml(200000))).has_value());
    EXPECT_FALSE(PropertyList::parse(chainedBinary(200000, 1)).has_value());
    EXPECT_FALSE(PropertyList::parse(chainedBinary(60, 2)).has_value()); // 2^60 nodes once copied
    // Array 0 refers to itself, a path that never ends if followed.
    EXPECT_FALSE(PropertyList::parse(chainedBinary(1, 1, true)).has_value());
    auto badTrailer = chainedBinary(3, 1);
    // The last trailer byte is the low byte of the table's position; in this 63-byte file it goes
    // from 19 to 255, past the end.
    badTrailer[badTrailer.size() - 1] = 0xff; // offset table beyond the file
    EXPECT_FALSE(PropertyList::parse(badTrailer).has_value());
}

// The second write replaces the first; a single regular file afterwards means no temporary copy
// was left behind.
TEST(PropertyList, WritesAtomicallyAndLeavesNoTemporaryFiles) {
    test::TempXdgFolders folders;
    std::string path = folders.root() + "/list.plist";
    ASSERT_TRUE(PropertyList::writeFileAtomically(path, PlistValue(PlistDictionary{{"v", 1}})));
    ASSERT_TRUE(PropertyList::writeFileAtomically(path, sample()));
    auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sample());
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folders.root()))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST(PropertyList, ReadingSomethingOtherThanAFileFailsQuietly) {
    test::TempXdgFolders folders;
    const std::string fifo = folders.root() + "/fifo";
    // Opening a FIFO for reading blocks until a writer appears, and none does here, so a plain
    // blocking open would hang the test instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& path : {folders.root(), fifo, folders.root() + "/missing"}) {
        EXPECT_FALSE(PropertyList::readBytes(path).has_value()) << path;
        EXPECT_FALSE(PropertyList::readFile(path).has_value()) << path;
    }
}

// The write creates nothing when the folder is missing, so reading the same path afterwards gives
// no value either.
TEST(PropertyList, WriteFailsCleanlyWhenTheFolderIsMissing) {
    test::TempXdgFolders folders;
    EXPECT_FALSE(
        PropertyList::writeFileAtomically(folders.root() + "/no/such/list.plist", sample()));
    EXPECT_FALSE(PropertyList::readFile(folders.root() + "/no/such/list.plist").has_value());
}

TEST(PropertyList, StaleTemporaryFilesAreRemovedAndFreshOnesKept) {
    test::TempXdgFolders folders;
    const std::string path = folders.root() + "/defaults.plist";
    const std::string stale = folders.root() + "/.defaults.plist.AbC123";
    const std::string fresh = folders.root() + "/.defaults.plist.XyZ789";
    const std::string unrelated = folders.root() + "/.other.plist.AbC123";
    for (const auto& file : {stale, fresh, unrelated})
        std::ofstream(file) << "partial";
    // Stale and unrelated are set an hour back; only stale goes, since unrelated carries another
    // list's name and fresh keeps its just-written time.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(stale, old);
    std::filesystem::last_write_time(unrelated, old);
    PropertyList::removeStaleTemporaryFiles(path, 60.0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

} // namespace
} // namespace pf
