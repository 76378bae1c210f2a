/*
 * Checks pf::percentEncodeHost case by case: letters, digits and the punctuation in the third case
 * pass through unchanged, while the other bytes tried, including space, '%', NUL, control and high
 * bytes, each become '%' and two upper-case hex digits.
 */
#include "platform/foundation/UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlEncodingTest, PercentEncodeHost) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"-._~!$&'()*+,;=:[]", "-._~!$&'()*+,;=:[]"},
        {"iPad3,4", "iPad3,4"},
        {"a b", "a%20b"},
        {"50%", "50%25"},
        {"a/b?c#d@e", "a%2Fb%3Fc%23d%40e"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\xC3\xBC", "%C3%BC"},            // UTF-8 bytes, upper-case hex
        {"\xE2\x82\xAC", "%E2%82%AC"},     // euro sign
        {std::string("a\0b", 3), "a%00b"}, // an embedded NUL is a byte like any other
        {"\x7F\x01\n", "%7F%01%0A"},
        {"\xFF", "%FF"},
    };
    for (const Case& c : cases) {
        // Streaming c.text after the check puts the failing input into the failure message.
        EXPECT_EQ(pf::percentEncodeHost(c.text), c.encoded) << c.text;
    }
}

} // namespace
