// An integer beyond 64 bits in a file reads as out of range, and one that is
// no number as malformed: never as some other number.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace pf {
namespace {

// Wraps a body in the XML declaration and a version 1.0 plist root, so each test writes only the
// value it is about.
std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// Gives nullopt when the reader refuses the whole document, which the tests treat as a failure
// rather than as a reading.
std::optional<PlistValue> parse(const std::string& body) {
    const std::string text = document(body);
    return PropertyList::parse(std::vector<uint8_t>(text.begin(), text.end()));
}

// The three ways an integer element can read; each test row names exactly one.
enum class Reads { Number, OutOfRange, Malformed };

// One table row: the element as written, how it must read, and what the two accessors must then
// return.
struct Written {
    const char* element;
    Reads reads;
    const char* text; // stringValue(): the digits or the text as decoded
    int64_t value;    // what integerValue() gives
};

class PlistIntegerRange : public ::testing::TestWithParam<Written> {};

TEST_P(PlistIntegerRange, ReadsStrictlyAsTheNumberOrAsOutOfRangeOrMalformed) {
    const Written& w = GetParam();
    // The <true/> before and <false/> after catch any parse that lets the integer's text spill
    // into its neighbours or swallow them.
    auto value = parse(std::string("<array><true/>") + w.element + "<false/></array>");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->array().size(), 3u);
    const PlistValue& number = value->array()[1];
    // Even a malformed or out-of-range element stays an integer, so callers asking isInteger()
    // still see one.
    EXPECT_TRUE(number.isInteger());
    // At most one of the two flags is set per row, matching Reads.
    EXPECT_EQ(number.isOutOfRangeInteger(), w.reads == Reads::OutOfRange);
    EXPECT_EQ(number.isMalformedInteger(), w.reads == Reads::Malformed);
    EXPECT_EQ(number.integerValue(), w.value);
    EXPECT_EQ(number.stringValue(), w.text);
    // Its neighbours are untouched.
    EXPECT_TRUE(value->array()[0].boolValue());
    EXPECT_FALSE(value->array()[2].boolValue());
}

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// One-letter aliases keep the long table rows to a single line each.
constexpr Reads N = Reads::Number, R = Reads::OutOfRange, M = Reads::Malformed;

// Each row is embedded between other elements and read. Digits past the int64 range read as out of
// range: integerValue() clamps by sign to kMax or kMin, and the text keeps the digits. Any other
// text reads as malformed, with 0 and the raw text. A leading '+' or zeros drop from the text
// ("+5" gives "5", "010" gives "10", "-0" gives "0"). Spaces count as malformed. Character
// references, CDATA and comments are resolved before the check. So 18446744073709551615 clamps to
// kMax rather than wrapping to -1.
INSTANTIATE_TEST_SUITE_P(
    Table, PlistIntegerRange,
    ::testing::Values(
        Written{"<integer>99999999999999999999</integer>", R, "99999999999999999999", kMax},
        Written{"<integer>-99999999999999999999</integer>", R, "-99999999999999999999", kMin},
        Written{"<integer>9223372036854775807</integer>", N, "9223372036854775807", kMax},
        Written{"<integer>9223372036854775808</integer>", R, "9223372036854775808", kMax},
        Written{"<integer>-9223372036854775808</integer>", N, "-9223372036854775808", kMin},
        Written{"<integer>-9223372036854775809</integer>", R, "-9223372036854775809", kMin},
        Written{"<integer>18446744073709551615</integer>", R, "18446744073709551615", kMax},
        Written{"<integer>-42</integer>", N, "-42", -42},
        Written{"<integer>0</integer>", N, "0", 0},
        Written{"<integer>6abc</integer>", M, "6abc", 0},
        Written{"<integer>0x6</integer>", M, "0x6", 0},
        // One character after the digits, and one before.
        Written{"<integer>6a</integer>", M, "6a", 0},
        Written{"<integer>12x</integer>", M, "12x", 0},
        Written{"<integer>-6a</integer>", M, "-6a", 0},
        Written{"<integer>x6</integer>", M, "x6", 0},
        Written{"<integer>010</integer>", N, "10", 10},
        Written{"<integer>&#54;</integer>", N, "6", 6},
        Written{"<integer>0x1FFFFFFFFFFFFFFFF</integer>", M, "0x1FFFFFFFFFFFFFFFF", 0},
        // The element's text is what XML makes of it.
        Written{"<integer><![CDATA[99999999999999999999]]></integer>", R, "99999999999999999999",
                kMax},
        Written{"<integer>9999999999<!-- split -->9999999999</integer>", R, "99999999999999999999",
                kMax},
        Written{"<integer>&#57;9999999999999999999</integer>", R, "99999999999999999999", kMax},
        Written{"<integer> 123 </integer>", M, " 123 ", 0},
        Written{"<integer>+5</integer>", N, "5", 5}, Written{"<integer>-0</integer>", N, "0", 0},
        Written{"<integer>1&amp;2</integer>", M, "1&2", 0},
        Written{"<integer>- 5</integer>", M, "- 5", 0}, Written{"<integer></integer>", M, "", 0},
        Written{"<integer/>", M, "", 0}, Written{"<integer kind=\"x>\">7</integer >", N, "7", 7}),
    [](const ::testing::TestParamInfo<Written>& w) { return "Case" + std::to_string(w.index); });

// A binary list of an array of 16-byte integers, each high and low half.
std::vector<uint8_t> binaryWideIntegers(const std::vector<std::pair<uint64_t, uint64_t>>& values) {
    std::vector<uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint8_t> offsets;
    offsets.push_back(static_cast<uint8_t>(bytes.size()));
    // The array marker carries the count in its low nibble, so this holds only for fewer than
    // fifteen values.
    bytes.push_back(static_cast<uint8_t>(0xA0 | values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bytes.push_back(static_cast<uint8_t>(i + 1));
    for (const auto& [high, low] : values) {
        offsets.push_back(static_cast<uint8_t>(bytes.size()));
        bytes.push_back(0x14);
        for (uint64_t half : {high, low})
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<uint8_t>(half >> shift));
    }
    // Only the low byte of each offset is kept. Everything must end before byte 256: six values
    // put the table at 8 + 7 + 6 × 17 = 117.
    const auto table = static_cast<uint8_t>(bytes.size());
    bytes.insert(bytes.end(), offsets.begin(), offsets.end());
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 1; // offset size
    trailer[7] = 1; // reference size
    // The trailer's object count and table offset are 8-byte big-endian fields; only their last
    // byte is set. The top-object field stays 0, so the array is the root.
    trailer[15] = static_cast<uint8_t>(offsets.size());
    trailer[31] = table;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

// A 16-byte integer reads whole: 2^64 + 6 is not the 6 of its low half.
TEST(PlistIntegerRangeShapes, ABinarySixteenByteIntegerReadsWhole) {
    constexpr uint64_t kAll = ~uint64_t(0);
    // Each pair is one 128-bit two's-complement value. For example, {kAll, 0} is -2^64 and {kAll,
    // 1 << 63} is -2^63, the smallest value that still fits.
    const auto value = PropertyList::parse(binaryWideIntegers({
        {1, 6},                     // 2^64 + 6
        {0, uint64_t(1) << 63 | 5}, // 2^63 + 5
        {0, 5},                     // fits
        {kAll, kAll},               // -1
        {kAll, 0},                  // -2^64
        {kAll, uint64_t(1) << 63},  // -2^63, fits
    }));
    ASSERT_TRUE(value && value->isArray());
    ASSERT_EQ(value->array().size(), 6u);
    const PlistArray& numbers = value->array();
    EXPECT_TRUE(numbers[0].isOutOfRangeInteger());
    // 2^64 + 6 = 18446744073709551616 + 6, so reading only the low half would have given 6.
    EXPECT_EQ(numbers[0].stringValue(), "18446744073709551622");
    EXPECT_EQ(numbers[1].stringValue(), "9223372036854775813");
    EXPECT_TRUE(numbers[1].isOutOfRangeInteger());
    // An in-range wide integer compares equal to a plain integer value, so it carries no
    // out-of-range flag.
    EXPECT_EQ(numbers[2], PlistValue(5));
    EXPECT_EQ(numbers[3], PlistValue(-1));
    EXPECT_EQ(numbers[4].stringValue(), "-18446744073709551616");
    // Negative out-of-range values clamp to kMin, as in the XML table.
    EXPECT_EQ(numbers[4].integerValue(), kMin);
    EXPECT_EQ(numbers[5], PlistValue(kMin));
}

TEST(PlistIntegerRangeShapes, EveryOutOfRangeIntegerIsFoundWhereverItStands) {
    // Out-of-range integers sit at the root, inside an array, and inside a dictionary within that
    // array. Others appear only inside CDATA and a comment, which must yield no integer at all.
    auto value = parse("<dict><key>gameState</key><integer>99999999999999999999</integer>"
                       "<key>list</key><array><integer>1</integer>"
                       "<dict><key>deep</key><integer>-88888888888888888888</integer></dict>"
                       "</array><key>dice</key><integer>6</integer>"
                       "<key>text</key><string><![CDATA[<integer>99999999999999999999</integer>]]>"
                       "</string><!-- <integer>77777777777777777777</integer> -->"
                       "<key>data</key><data>AAECAwQFBgcICQoLDA0ODxAREhM=</data></dict>");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->find("gameState")->stringValue(), "99999999999999999999");
    EXPECT_TRUE(value->find("gameState")->isOutOfRangeInteger());
    EXPECT_EQ(value->find("list")->at(0)->integerValue(), 1);
    // at(1) is the inner dictionary, after the array's plain 1 at index 0.
    EXPECT_EQ(value->find("list")->at(1)->find("deep")->stringValue(), "-88888888888888888888");
    EXPECT_EQ(value->find("dice")->integerValue(), 6);
    // Text that only looks like one stays text; twenty bytes of data stay data.
    EXPECT_EQ(value->find("text")->stringValue(), "<integer>99999999999999999999</integer>");
    EXPECT_TRUE(value->find("data")->isData());
    // The base64 text decodes to twenty bytes, more than the sixteen of a wide integer, yet it
    // stays data.
    EXPECT_EQ(value->find("data")->dataValue().size(), 20u);
}

TEST(PlistIntegerRangeShapes, OnlyDigitsMakeAnOutOfRangeInteger) {
    // The factory builds an out-of-range integer from text only when that text is an optional sign
    // followed by digits alone.
    EXPECT_TRUE(PlistValue::outOfRangeInteger("-123456789012345678901").has_value());
    EXPECT_TRUE(PlistValue::outOfRangeInteger("+123456789012345678901").has_value());
    // Hex, surrounding spaces, an empty string, a bare sign and text holding markup are all
    // refused. The last hex string is refused even though its value is too large, because it is
    // not decimal digits.
    for (const char* bad :
         {"", "-", "12a", "0x", "1</integer><string>", " 1", "0xFFFFFFFFFFFFFFFFFF"})
        EXPECT_FALSE(PlistValue::outOfRangeInteger(bad).has_value()) << bad;
}

// Whatever a file holds under an integer element is written back as it read.
TEST(PlistIntegerRangeShapes, OutOfRangeAndMalformedIntegersAreWrittenBackAsRead) {
    // One row of each kind: out of range, trailing letters, hex and surrounding spaces, all kept
    // byte for byte.
    for (const char* body : {"99999999999999999999", "6abc", "0x6", " 7 "}) {
        const std::string element = std::string("<integer>") + body + "</integer>";
        const auto value = parse("<array>" + element + "</array>");
        ASSERT_TRUE(value);
        const std::string xml = PropertyList::toXml(*value);
        // The writer puts each array element on its own line after a tab, so this finds the exact
        // element text, spaces included.
        EXPECT_NE(xml.find("\t" + element + "\n"), std::string::npos) << xml;
        const auto again = PropertyList::parse(std::vector<uint8_t>(xml.begin(), xml.end()));
        ASSERT_TRUE(again);
        // Reading the written form again gives a value equal to the first reading, flags and text
        // included.
        EXPECT_EQ(*again, *value);
    }
    // The decoded text holds a raw '<', which the writer must escape back as &lt; to keep the XML
    // readable.
    const auto escaped = parse("<array><integer>1&lt;2</integer></array>");
    ASSERT_TRUE(escaped);
    EXPECT_NE(PropertyList::toXml(*escaped).find("<integer>1&lt;2</integer>"), std::string::npos);
}

class PlistIntegerRangeDefaults : public test::FoundationTest {};

// A binary defaults file: {"gameState": 2^64 + 6} as a 16-byte integer.
std::vector<uint8_t> binaryDefaultsWithWideState() {
    std::vector<uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    const std::vector<uint8_t> offsets = {8, 11, 21};
    bytes.insert(bytes.end(), {0xD1, 1, 2}); // a dictionary of one member
    bytes.push_back(0x59);                   // a string of nine characters
    for (char c : std::string("gameState"))
        bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0x14); // a 16-byte integer
    for (int i = 0; i < 16; ++i)
        bytes.push_back(i == 7 ? 1 : i == 15 ? 6 : 0);
    const auto table = static_cast<uint8_t>(bytes.size());
    bytes.insert(bytes.end(), offsets.begin(), offsets.end());
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 3;
    trailer[31] = table;
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

// The defaults read a binary file through the same reader: the game sees the
// number whole, not the 6 of its low half.
TEST_F(PlistIntegerRangeDefaults, ABinaryFilesWideIntegerReadsAsTooLarge) {
    // The defaults file's folder may not exist yet, and ofstream does not create folders.
    std::filesystem::create_directories(std::filesystem::path(xdg.defaultsPath()).parent_path());
    const std::vector<uint8_t> bytes = binaryDefaultsWithWideState();
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the defaults read the file.
    std::ofstream(xdg.defaultsPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    auto& defaults = UserDefaults::standard();
    const PlistValue* state = defaults.objectForKey("gameState");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isOutOfRangeInteger());
    EXPECT_EQ(state->stringValue(), "18446744073709551622");
    // integerForKey() gives the clamped value; the full number is only in stringValue().
    EXPECT_EQ(defaults.integerForKey("gameState"), kMax);
}

// The saved game's keys read it as too large, and a save keeps it as written.
TEST_F(PlistIntegerRangeDefaults, AFileWithAHugeIntegerReadsAsTooLargeAndIsKept) {
    std::filesystem::create_directories(std::filesystem::path(xdg.defaultsPath()).parent_path());
    std::ofstream(xdg.defaultsPath())
        << document("<dict><key>gameState</key><integer>99999999999999999999</integer>"
                    "<key>dice</key><integer>3</integer></dict>");
    auto& defaults = UserDefaults::standard();
    const PlistValue* state = defaults.objectForKey("gameState");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isInteger());
    EXPECT_TRUE(state->isOutOfRangeInteger());
    EXPECT_EQ(defaults.integerForKey("gameState"), kMax);
    EXPECT_NE(defaults.integerForKey("gameState"), -1);

    // Setting an unrelated key makes the defaults write the whole file again.
    defaults.setInteger(4, "dice");
    // Blocks until that write has finished, so the file read next is the new one.
    ASSERT_TRUE(defaults.waitUntilSaved());
    const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
    const std::string text(bytes->begin(), bytes->end());
    // The untouched huge integer is written back as its original digits, not as the clamped kMax.
    EXPECT_NE(text.find("<integer>99999999999999999999</integer>"), std::string::npos) << text;
    // The change that caused the save is in the file too.
    EXPECT_EQ(PropertyList::readFile(xdg.defaultsPath())->find("dice")->integerValue(), 4);
}

} // namespace
} // namespace pf
