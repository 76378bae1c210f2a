#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(DigestTest, Md5HexMatchesKnownVectors) {
    struct Case {
        std::string text;
        std::string hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // UTF-8 bytes of "ü" (C3 BC), not a Latin-1 byte.
        {"\xC3\xBC", "c03410a5204b21cd8229ff754688d743"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pf::md5Hex(c.text), c.hex) << c.text;
    }
}

} // namespace
