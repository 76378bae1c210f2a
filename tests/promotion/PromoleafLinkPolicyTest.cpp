#include "promotion/PromoleafLinkPolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string url;
    bool mainFrame;
    bool clicked;
    bool load;
    bool close;
    std::optional<std::string> open;
    std::optional<std::string> action;
};

const Case kCases[] = {
    // Web addresses load in the page, however they come.
    {"http click", "http://a.example/x", true, true, true, false, {}, {}},
    {"https first load", "https://a.example/", true, false, true, false, {}, {}},
    {"https sub-frame", "https://ads.example/", false, false, true, false, {}, {}},
    {"scheme case", "HTTPS://a.example/", true, true, true, false, {}, {}},
    // close
    {"close alone", "close://", true, true, false, true, {}, {}},
    {"close opens web",
     "close://https|a.example/p",
     true,
     true,
     false,
     true,
     "https://a.example/p",
     {}},
    {"close encoded bar",
     "close://http%7Ca.example",
     true,
     true,
     false,
     true,
     "http://a.example",
     {}},
    {"close to mail",
     "close://mailto:x@a.example",
     true,
     true,
     false,
     true,
     "mailto:x@a.example",
     {}},
    {"close to file", "close://file|/etc/passwd", true, true, false, true, {}, {}},
    {"close to desktop file",
     "close://file|/usr/share/applications/x.desktop",
     true,
     true,
     false,
     true,
     {},
     {}},
    {"close to javascript", "close://javascript:alert(1)", true, true, false, true, {}, {}},
    {"close upper case", "CLOSE://https|a.example", true, true, false, true, {}, {}},
    {"close from sub-frame", "close://https|a.example", false, false, false, false, {}, {}},
    {"close by redirect", "close://https|a.example", true, false, false, false, {}, {}},
    // safari, safaris
    {"safari", "safari://a.example/p?q=1", true, true, false, false, "http://a.example/p?q=1", {}},
    {"safaris", "safaris://a.example/p", true, true, false, false, "https://a.example/p", {}},
    {"safari without host", "safari://", true, true, false, false, {}, {}},
    {"safari sub-frame", "safari://a.example", false, false, false, false, {}, {}},
    {"safari redirect", "safari://a.example", true, false, false, false, {}, {}},
    // dialog
    {"dialog bare", "dialog://", true, true, false, true, {}, {}},
    {"dialog action", "dialog://share%20it", true, true, false, true, {}, "share%20it"},
    {"dialog sub-frame", "dialog://x", false, false, false, false, {}, {}},
    // mail
    {"mailto click", "mailto:x@a.example", true, true, false, false, "mailto:x@a.example", {}},
    {"mailto redirect", "mailto:x@a.example", true, false, false, false, {}, {}},
    // Everything else is cancelled and nothing leaves the game.
    {"file", "file:///etc/passwd", true, true, false, false, {}, {}},
    {"desktop file",
     "file:///usr/share/applications/firefox.desktop",
     true,
     true,
     false,
     false,
     {},
     {}},
    {"javascript", "javascript:alert(1)", true, true, false, false, {}, {}},
    {"data", "data:text/html,<b>x</b>", true, true, false, false, {}, {}},
    {"custom app", "itms-apps://app/1", true, true, false, false, {}, {}},
    {"sub-frame file", "file:///etc/passwd", false, false, false, false, {}, {}},
    {"redirect to file", "file:///etc/passwd", true, false, false, false, {}, {}},
    {"no scheme", "just text", true, true, false, false, {}, {}},
    {"empty", "", true, true, false, false, {}, {}},
};

TEST(PromoleafLinkPolicyTest, EachSchemeAndCase) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PromoleafNavigation navigation{c.url, c.mainFrame, c.clicked};
        const PromoleafLinkDecision decision = PromoleafLinkPolicy::decide(navigation);
        EXPECT_EQ(decision.load, c.load);
        EXPECT_EQ(decision.close, c.close);
        EXPECT_EQ(decision.openURL, c.open);
        EXPECT_EQ(decision.action, c.action);
    }
}

TEST(PromoleafLinkPolicyTest, OnlyWebAndMailAddressesOpenOutside) {
    EXPECT_TRUE(PromoleafLinkPolicy::isOpenableOutside("https://a.example"));
    EXPECT_TRUE(PromoleafLinkPolicy::isOpenableOutside("mailto:x@y"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("http:"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("https://a.example/\n--x"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("ssh://a.example"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("/etc/passwd"));
}

} // namespace
