// An integer beyond 64 bits in a file reads as out of range, not as the wrong
// number libplist makes of it.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace pf {
namespace {

std::string document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

std::optional<PlistValue> parse(const std::string& body) {
    const std::string text = document(body);
    return PropertyList::parse(std::vector<uint8_t>(text.begin(), text.end()));
}

struct Written {
    const char* element;
    const char* digits; // nullptr: fits in 64 bits
    int64_t value;      // what integerValue() gives
};

class PlistIntegerRange : public ::testing::TestWithParam<Written> {};

TEST_P(PlistIntegerRange, ReadsAsTheNumberOrAsOutOfRange) {
    const Written& w = GetParam();
    auto value = parse(std::string("<array><true/>") + w.element + "<false/></array>");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->array().size(), 3u);
    const PlistValue& number = value->array()[1];
    EXPECT_TRUE(number.isInteger());
    EXPECT_EQ(number.isOutOfRangeInteger(), w.digits != nullptr);
    EXPECT_EQ(number.integerValue(), w.value);
    if (w.digits) {
        EXPECT_EQ(number.stringValue(), w.digits);
    }
    // Its neighbours are untouched.
    EXPECT_TRUE(value->array()[0].boolValue());
    EXPECT_FALSE(value->array()[2].boolValue());
}

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Table, PlistIntegerRange,
    ::testing::Values(
        Written{"<integer>99999999999999999999</integer>", "99999999999999999999", kMax},
        Written{"<integer>-99999999999999999999</integer>", "-99999999999999999999", kMin},
        Written{"<integer>9223372036854775807</integer>", nullptr, kMax},
        Written{"<integer>9223372036854775808</integer>", "9223372036854775808", kMax},
        Written{"<integer>-9223372036854775808</integer>", nullptr, kMin},
        Written{"<integer>-9223372036854775809</integer>", "-9223372036854775809", kMin},
        Written{"<integer>18446744073709551615</integer>", "18446744073709551615", kMax},
        Written{"<integer> 123456789012345678901234567890 </integer>",
                "123456789012345678901234567890", kMax},
        Written{"<integer>0x1FFFFFFFFFFFFFFFF</integer>", "0x1FFFFFFFFFFFFFFFF", kMax},
        Written{"<integer>-42</integer>", nullptr, -42},
        Written{"<integer>0</integer>", nullptr, 0}),
    [](const ::testing::TestParamInfo<Written>& w) { return "Case" + std::to_string(w.index); });

TEST(PlistIntegerRangeShapes, EveryOutOfRangeIntegerIsFoundWhereverItStands) {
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
    EXPECT_EQ(value->find("list")->at(1)->find("deep")->stringValue(), "-88888888888888888888");
    EXPECT_EQ(value->find("dice")->integerValue(), 6);
    // Text that only looks like one stays text; twenty bytes of data stay data.
    EXPECT_EQ(value->find("text")->stringValue(), "<integer>99999999999999999999</integer>");
    EXPECT_TRUE(value->find("data")->isData());
    EXPECT_EQ(value->find("data")->dataValue().size(), 20u);
}

TEST(PlistIntegerRangeShapes, OnlyDigitsMakeAnOutOfRangeInteger) {
    EXPECT_TRUE(PlistValue::outOfRangeInteger("-123456789012345678901").has_value());
    EXPECT_TRUE(PlistValue::outOfRangeInteger("0xFFFFFFFFFFFFFFFFFF").has_value());
    for (const char* bad : {"", "-", "12a", "0x", "1</integer><string>", " 1", "+1", "0xG"})
        EXPECT_FALSE(PlistValue::outOfRangeInteger(bad).has_value()) << bad;
}

class PlistIntegerRangeDefaults : public test::FoundationTest {};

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

    defaults.setInteger(4, "dice");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_NE(text.find("<integer>99999999999999999999</integer>"), std::string::npos) << text;
    EXPECT_EQ(PropertyList::readFile(xdg.defaultsPath())->find("dice")->integerValue(), 4);
}

} // namespace
} // namespace pf
