/*
 * Checks that parseJson gives an empty optional and never throws on malformed input, and that it
 * copes with nesting far deeper than recursion could. Also checks that dumpJson writes invalid
 * UTF-8 as the replacement character.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonTest, ParsesValidDocuments) {
    const auto value =
        pf::parseJson(R"({"button": 1, "url": "http://x/y", "list": [1, 2.5, null]})");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)["button"], 1);
    EXPECT_EQ((*value)["url"], "http://x/y");
    EXPECT_EQ((*value)["list"].size(), 3u);
    ASSERT_TRUE(pf::parseJson("  42  ").has_value());
    EXPECT_EQ(*pf::parseJson("\"\\u00fc\""), "\xC3\xBC");
}

TEST(JsonTest, RejectsBadInputWithoutThrowing) {
    // One entry holds an embedded NUL, kept by passing the length 7. Another holds a number whose
    // exponent is far beyond double range.
    const std::string bad[] = {
        "",
        "   ",
        "{",
        "{\"a\":}",
        "[1, 2,]",
        "{\"a\": 1} trailing",
        "nul",
        "\"\xFF\"", // invalid UTF-8 in a string
        "\"\xC3\"", // truncated UTF-8
        "{'a': 1}",
        "[1e99999999999]",
        std::string("[1,\0 2]", 7),
    };
    for (const std::string& text : bad) {
        EXPECT_NO_THROW({ EXPECT_FALSE(pf::parseJson(text).has_value()) << text; });
    }
}

TEST(JsonTest, DeepNestingDoesNotOverflowTheStack) {
    const int depth = 100000;
    // This is 100000 opening brackets followed by their closers. The unclosed form alone must
    // fail.
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    const auto value = pf::parseJson(deep);
    EXPECT_TRUE(value.has_value());
    EXPECT_FALSE(pf::parseJson(std::string(depth, '[')).has_value());
}

TEST(JsonTest, DumpReplacesInvalidUtf8InsteadOfThrowing) {
    const nlohmann::json value = {{"label", std::string("a\xFFz")}};
    // The stray 0xFF byte becomes the three-byte replacement character, and the output is compact,
    // with no spaces.
    EXPECT_EQ(pf::dumpJson(value), "{\"label\":\"a\xEF\xBF\xBDz\"}");
}

} // namespace
