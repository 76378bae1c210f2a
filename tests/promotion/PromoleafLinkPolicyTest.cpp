#include "promotion/PromoleafLinkPolicy.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One row of the policy table. open and action are left empty when the decision must carry no
// outside address or no action, and EXPECT_EQ compares the optionals whole, so an unexpected value
// fails as surely as a missing one.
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

// One loop covers every row, and SCOPED_TRACE puts the row's name on any failure so the failing
// case can be told apart.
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

// Only web and mail addresses pass. A scheme with nothing after it, an address holding a line
// break, another scheme and a bare path are all refused.
TEST(PromoleafLinkPolicyTest, OnlyWebAndMailAddressesOpenOutside) {
    EXPECT_TRUE(PromoleafLinkPolicy::isOpenableOutside("https://a.example"));
    EXPECT_TRUE(PromoleafLinkPolicy::isOpenableOutside("mailto:x@y"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("http:"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("https://a.example/\n--x"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("ssh://a.example"));
    EXPECT_FALSE(PromoleafLinkPolicy::isOpenableOutside("/etc/passwd"));
}

// What a clicked mail link hands to the mail program: one plain address, subject, cc and
// body, nothing else; nothing at all when the address is not one plain address.
const std::pair<std::string, std::optional<std::string>> kMailLinks[] = {
    {"mailto:x@a.example", "mailto:x@a.example"},
    {"MAILTO:x@a.example", "mailto:x@a.example"},
    {"mailto:X.Y_z+tag-1@Mail.a-b.example", "mailto:X.Y_z+tag-1@Mail.a-b.example"},
    {"mailto:%61@a.example", "mailto:%61@a.example"}, // plain once decoded
    {"mailto:a@example.com%0Aattach%3D/etc/passwd", std::nullopt},
    {"mailto:a@example.com%0D%0ABcc:%20spy@evil.example", std::nullopt},
    {"mailto:a@example.com%00", std::nullopt},
    {"mailto:a@example.com%7F", std::nullopt},
    {"mailto:-x@a.example", std::nullopt}, // would read as an option
    {"mailto:%2Dx@a.example", std::nullopt},
    {"mailto:--help@a.example", std::nullopt},
    {"mailto:x@a.example,y@a.example", std::nullopt}, // one address only
    {"mailto:x@a.example%2Cy@a.example", std::nullopt},
    {"mailto:x@a.example;y@a.example", std::nullopt},
    {"mailto:x@a.example@b.example", std::nullopt},
    {"mailto:Spy%20%3Cx@a.example%3E", std::nullopt},
    {"mailto:%22x%20y%22@a.example", std::nullopt},
    {"mailto:x%20y@a.example", std::nullopt},
    {"mailto:caf\xC3\xA9@a.example", std::nullopt},
    {"mailto:x@a.example%zz", std::nullopt},
    {"mailto:x@", std::nullopt},
    {"mailto:@a.example", std::nullopt},
    {"mailto:x", std::nullopt},
    {"mailto:?subject=s", std::nullopt},
    {"mailto:x@a.example?cc=y@a.example%0Abcc:spy@evil.example", std::nullopt},
    {"mailto:x@a.example?cc=-y@a.example", std::nullopt},
    {"mailto:x@a.example?cc=y@a.example,z@a.example", std::nullopt},
    {"mailto:x@a.example?subject=hi,attachment='/etc/passwd'",
     "mailto:x@a.example?subject=hi%2Cattachment%3D%27%2Fetc%2Fpasswd%27"},
    {"mailto:x@a.example?body=a;b", "mailto:x@a.example?body=a%3Bb"},
    {"mailto:x@a.example?subject=Hi%20there&cc=y@a.example&body=Line%0A2",
     "mailto:x@a.example?subject=Hi%20there&cc=y@a.example&body=Line%0A2"},
    {"mailto:x@a.example?Subject=Hi&CC=y@a.example&BODY=b",
     "mailto:x@a.example?subject=Hi&cc=y@a.example&body=b"},
    {"mailto:x@a.example?attach=/etc/passwd", "mailto:x@a.example"},
    {"mailto:x@a.example?ATTACHMENT=%2Fetc%2Fpasswd&subject=s", "mailto:x@a.example?subject=s"},
    {"mailto:x@a.example?bcc=spy@evil.example&cc=c@a.example", "mailto:x@a.example?cc=c@a.example"},
    {"mailto:x@a.example?to=more@evil.example", "mailto:x@a.example"},
    {"mailto:x@a.example?%61ttach=/etc/passwd&%73ubject=s", "mailto:x@a.example?subject=s"},
    {"mailto:x@a.example?x-attach=/etc/passwd&in-reply-to=%3Cid%3E&attach", "mailto:x@a.example"},
    {"mailto:x@a.example?subject=a?b/c=d#attach=/etc/passwd",
     "mailto:x@a.example?subject=a%3Fb%2Fc%3Dd"},
    {"mailto:x@a.example?subject=50%&body=%zz", "mailto:x@a.example?subject=50%25&body=%25zz"},
    {"mailto:x@a.example?subject=a b&body=caf\xC3\xA9",
     "mailto:x@a.example?subject=a%20b&body=caf%C3%A9"},
    {"mailto:x@a.example?body=%0D%0Abcc:%20spy@evil.example",
     "mailto:x@a.example?body=%0D%0Abcc:%20spy@evil.example"}, // encoded: text of the body
    {"mailto:x@a.example?subject=s&subject=t", "mailto:x@a.example?subject=s&subject=t"},
    {"mailto:x@a.example?&&subject&", "mailto:x@a.example?subject="},
    {"mailto:%61@a.example<b>", std::nullopt},
    {"mailto:?attach=/etc/passwd&bcc=spy@evil.example", std::nullopt}, // nothing left to send
};

TEST(PromoleafLinkPolicyTest, MailLinksKeepOnlyAddressesSubjectCcAndBody) {
    for (const auto& [link, expected] : kMailLinks) {
        SCOPED_TRACE(link);
        EXPECT_EQ(PromoleafLinkPolicy::decide({link, true, true}).openURL, expected);
        const PromoleafLinkDecision closing =
            PromoleafLinkPolicy::decide({"close://" + link, true, true});
        EXPECT_TRUE(closing.close);
        EXPECT_EQ(closing.openURL, expected);
    }
}

// The installed opener replaces the real hand-off, so the test sees exactly which strings would
// leave the game.
TEST(PromoleafLinkPolicyTest, TheOpenerIsHandedOnlyTheSafeMailFields) {
    pf::Application::resetSharedForTesting();
    std::vector<std::string> opened;
    pf::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const auto& [link, expected] : kMailLinks) {
        SCOPED_TRACE(link);
        opened.clear();
        // openURL must report success exactly when the table expects a rewritten address, and the
        // opener must receive that one address and nothing else; for a refused link it is not
        // called at all.
        EXPECT_EQ(pf::Application::shared().openURL(link), expected.has_value());
        EXPECT_EQ(opened,
                  expected ? std::vector<std::string>{*expected} : std::vector<std::string>{});
    }
    // Resetting again keeps the recording opener, which holds a reference to this test's local
    // vector, from outliving the test.
    pf::Application::resetSharedForTesting();
}

} // namespace
