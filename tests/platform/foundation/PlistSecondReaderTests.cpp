// Every list these tests know, read by our reader and by libplist, the second
// reader, in its XML form and in libplist's binary form: both must read the
// same value. Only what libplist is exact about is used (see LibplistReader.h):
// no integers past 63 bits, no NUL, no lone surrogates, no UIDs past 32 bits,
// dates of whole seconds.

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/FoundationTest.h"
#include "tests/support/LibplistReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace pf {
namespace {

using test::libplistBinary;
using test::libplistRead;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Both readers read `xml` and its binary form to one value; the binary form is
// libplist's own, so it is no copy of our writer's mistakes.
void expectBothReadTheSame(const std::vector<uint8_t>& xml) {
    const std::optional<PlistValue> ours = PropertyList::parse(xml);
    ASSERT_TRUE(ours) << "our reader refuses it";
    const std::optional<PlistValue> theirs = libplistRead(xml);
    ASSERT_TRUE(theirs) << "libplist refuses it";
    EXPECT_TRUE(*ours == *theirs) << "read differently:\n"
                                  << PropertyList::toXml(*ours) << "\nlibplist:\n"
                                  << PropertyList::toXml(*theirs);
    const std::vector<uint8_t> binary = libplistBinary(xml);
    ASSERT_FALSE(binary.empty());
    const std::optional<PlistValue> oursBinary = PropertyList::parse(binary);
    ASSERT_TRUE(oursBinary) << "our reader refuses libplist's binary form";
    EXPECT_TRUE(*oursBinary == *ours) << "the binary form reads as\n"
                                      << PropertyList::toXml(*oursBinary);
    EXPECT_EQ(libplistRead(binary), theirs);
}

// A value of every type, with the texts writers get wrong.
PlistValue everyType() {
    return PlistValue(PlistDictionary{
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -5},
        {"largest", std::numeric_limits<int64_t>::max()},
        {"smallest", std::numeric_limits<int64_t>::min()},
        {"real", 0.1},
        {"whole real", 3.0},
        {"tiny", -2.5e-310},
        {"huge", 1.7976931348623157e308},
        {"negative zero", -0.0},
        {"text", "a<b & \"c\" > d ]]> 'e'"},
        {"carriage returns", "a\rb\r\nc\r"},
        {"tabs and line feeds", "\ta\n\tb\n"},
        {"spaces around", "  both  "},
        {"non-ASCII", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"empty", ""},
        {"", "an empty key"},
        {"key with <&> and \xC3\xA9", 1},
        {"data", PlistValue::data({0, 1, 2, 255, '<', '&'})},
        {"empty data", PlistValue::data({})},
        {"long data", PlistValue::data(PlistData(1000, 0xA5))},
        {"date", PlistValue::date(86400.0 * 365)},
        {"date before 2001", PlistValue::date(-978307200.0)},
        {"list", PlistArray{1, "x", PlistArray{}, PlistDictionary{}, true, 2.5}},
        {"nested", PlistDictionary{{"inner", PlistDictionary{{"deep", PlistArray{7}}}}}},
        {"empty list", PlistArray{}},
        {"empty dictionary", PlistDictionary{}},
    });
}

TEST(PlistSecondReader, ASampleOfEveryType) {
    expectBothReadTheSame(bytesOf(PropertyList::toXml(everyType())));
    for (const PlistValue& root :
         {PlistValue(PlistArray{}), PlistValue("alone"), PlistValue(42), PlistValue(false)}) {
        SCOPED_TRACE(PropertyList::toXml(root));
        expectBothReadTheSame(bytesOf(PropertyList::toXml(root)));
    }
}

// Our writer writes a carriage return as a reference, as a raw one would be
// read as a line feed; libplist reads the reference as the return it is.
TEST(PlistSecondReader, CarriageReturnsAreWrittenAsReferencesThatLibplistReadsBack) {
    const std::string xml = PropertyList::toXml(PlistValue(PlistDictionary{{"k", "a\rb"}}));
    EXPECT_NE(xml.find("a&#13;b"), std::string::npos) << xml;
    EXPECT_EQ(xml.find('\r'), std::string::npos);
    EXPECT_EQ(libplistRead(bytesOf(xml)), PlistValue(PlistDictionary{{"k", "a\rb"}}));
}

TEST(PlistSecondReader, TheBuiltResourceFoldersLists) {
    const char* resources = std::getenv("PAWNFARE_RESOURCES");
    ASSERT_NE(resources, nullptr) << "set PAWNFARE_RESOURCES to the built resource folder";
    size_t lists = 0;
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".plist")
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::optional<std::vector<uint8_t>> bytes =
            PropertyList::readBytes(entry.path().string());
        ASSERT_TRUE(bytes);
        expectBothReadTheSame(*bytes);
        ++lists;
    }
    // The board's two lists, the bundle's and a theme's at the least.
    EXPECT_GE(lists, 4u);
}

class PlistSecondReaderDefaults : public test::FoundationTest {};

TEST_F(PlistSecondReaderDefaults, AFileTheGamesDefaultsWroteWithEveryType) {
    UserDefaults& defaults = UserDefaults::standard();
    const PlistValue values = everyType();
    for (const auto& [key, value] : values.dictionary())
        defaults.setObject(value, key);
    defaults.setBool(true, "runAlready");
    defaults.setInteger(-3, "integer");
    defaults.setDouble(1.0 / 3.0, "double");
    defaults.setString("p1 \xC3\xA9\r\n", "string");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const std::optional<std::vector<uint8_t>> bytes = PropertyList::readBytes(xdg.defaultsPath());
    ASSERT_TRUE(bytes);
    expectBothReadTheSame(*bytes);
    const std::optional<PlistValue> read = PropertyList::parse(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dictionary(), defaults.storedValues());
}

} // namespace
} // namespace pf
