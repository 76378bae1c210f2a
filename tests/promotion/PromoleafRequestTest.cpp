#include "tests/promotion/PromoleafTestSupport.h"

#include "platform/foundation/HttpSession.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "promotion/PromoleafSDCont.h"
#include "promotion/PromoleafSettings.h"

#include <chrono>
#include <memory>
#include <optional>

namespace promoleaf_test {
namespace {

// What the fixed facts give, in the order the server expects them.
const std::string kFixedParams =
    "m=iPhone%205%20(GSM+CDMA)&v=10.21&u=1B4E28BA-2FA1-41D2-883F-0016D3CCA427&l=de-AT&r=AT"
    "&ai=com.example.Pawn.Fare&av=2.00&cs=&jb=0&ver=2.31&uv=0F1E2D3C-4B5A-4697-8877-665544332211"
    "&k=d925bd2dc2bfd77e16f033e6e34e8ffe";

struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string error;
    bool calledBack() const { return successes + failures > 0; }
};

class PromoleafRequestTest : public PromoleafTest {
protected:
    PromoleafRequestTest() {
        configureServer(answers.address());
        page = Promoleaf::initWithDelegate({});
    }

    // Sends the request and waits until a call-back came, or until the server
    // has answered and the loop is idle (for answers that call neither).
    // The call-backs share the outcome: one that comes after the wait gave up has it still.
    Outcome send(bool afterClosed = false, bool expectCallBack = true) {
        auto outcome = std::make_shared<Outcome>();
        const int before = answers.server().requestCount();
        page->sendPromoleafRequestwithSuccessFailureCalledAfterClosed(
            [outcome](Promoleaf&) { ++outcome->successes; },
            [outcome](const std::string& error) {
                ++outcome->failures;
                outcome->error = error;
            },
            afterClosed);
        if (expectCallBack) {
            waitFor([&] { return outcome->calledBack(); });
        } else {
            // Give the answer time to arrive and be handled.
            waitFor([&] { return answers.server().requestCount() > before; });
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            waitFor([&] { return std::chrono::steady_clock::now() > until; });
        }
        return *outcome;
    }

    std::string lastRequestLine() {
        const auto lines = answers.server().requestLines();
        return lines.empty() ? "" : lines.back();
    }

    AnswerServer answers;
    std::shared_ptr<Promoleaf> page;
};

TEST_F(PromoleafRequestTest, SendsTheFixedFactsInOrderWithTheirDigest) {
    answers.setBody(">PL>|{}");
    EXPECT_EQ(send().successes, 1);
    EXPECT_EQ(lastRequestLine(), "GET /pl_q.php?" + kFixedParams + " HTTP/1.1");
}

TEST_F(PromoleafRequestTest, TheRequestAfterAVisitEndsInTheClosedFlag) {
    answers.setBody(">PL>|{}");
    EXPECT_EQ(send(true).successes, 1);
    EXPECT_EQ(lastRequestLine(), "GET /pl_q.php?" + kFixedParams + "&plclosed=1 HTTP/1.1");
}

TEST_F(PromoleafRequestTest, TheWholeQueryIsEncodedInOnePass) {
    struct Case {
        std::string custom;
        std::string encoded;
    };
    const Case cases[] = {
        {"a b", "cs=a%20b&"},
        {"x/y", "cs=x%2Fy&"},
        {"50%", "cs=50%25&"},
        {"p+q&r=s", "cs=p+q&r=s&"}, // separators and plus signs stay as they are
        {"\xC3\xBC", "cs=%C3%BC&"},
        {"#?\"<>", "cs=%23%3F%22%3C%3E&"},
    };
    answers.setBody("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        page->setPLCustomAppString(c.custom);
        send();
        EXPECT_NE(lastRequestLine().find("&" + c.encoded + "jb=0&"), std::string::npos)
            << lastRequestLine();
    }
}

TEST_F(PromoleafRequestTest, CannedAnswersSetTheAnswerState) {
    struct Case {
        const char* name;
        std::string body;
        uint32_t mode;
        uint32_t style;
        std::optional<std::string> url;
        bool hasObject;
    };
    const Case cases[] = {
        {"marker alone", ">PL>|", 0, 0, "", false},
        {"mode as text", ">PL>|{\"PLbuttonMode\":\"2\",\"PLbuttonURL\":\"https://p.example/x\"}", 2,
         0, "https://p.example/x", true},
        {"style", ">PL>|{\"PLbuttonMode\":1,\"PLbuttonStyle\":7}", 1, 7, std::nullopt, true},
        {"no marker", "<html>503</html>", 0, 0, "", false},
        {"empty body", "", 0, 0, "", false},
        {"not JSON", ">PL>|{oops", 0, 0, std::nullopt, false},
        {"array, not object", ">PL>|[1,2,3]", 0, 0, std::nullopt, false},
        {"string, not object", ">PL>|\"PLbuttonMode\"", 0, 0, std::nullopt, false},
        {"float truncated", ">PL>|{\"PLbuttonMode\":4.9}", 4, 0, std::nullopt, true},
        {"leading digits", ">PL>|{\"PLbuttonMode\":\" 3abc\"}", 3, 0, std::nullopt, true},
        {"boolean", ">PL>|{\"PLbuttonMode\":true}", 1, 0, std::nullopt, true},
        {"null", ">PL>|{\"PLbuttonMode\":null}", 0, 0, std::nullopt, true},
        {"object", ">PL>|{\"PLbuttonMode\":{\"a\":1}}", 0, 0, std::nullopt, true},
        {"negative", ">PL>|{\"PLbuttonMode\":-1}", 4294967295u, 0, std::nullopt, true},
        {"huge", ">PL>|{\"PLbuttonMode\":1e300}", 4294967295u, 0, std::nullopt, true},
        {"wide integer", ">PL>|{\"PLbuttonMode\":4294967298}", 2, 0, std::nullopt, true},
        {"address not text", ">PL>|{\"PLbuttonMode\":2,\"PLbuttonURL\":42}", 2, 0, std::nullopt,
         true},
        {"nested too deep", ">PL>|{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
         0, 0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->setLastResponse(std::nullopt);
        answers.setBody(c.body);
        const Outcome outcome = send();
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(outcome.failures, 0);
        EXPECT_EQ(page->PLbuttonMode(), c.mode);
        EXPECT_EQ(page->PLbuttonStyle(), c.style);
        EXPECT_EQ(page->PLbuttonURL(), c.url);
        EXPECT_EQ(page->lastResponse().has_value(), c.hasObject);
    }
}

TEST_F(PromoleafRequestTest, AnUnmarkedAnswerKeepsTheLastObject) {
    answers.setBody(">PL>|{\"PLbuttonMode\":\"2\",\"PLbuttonURL\":\"https://p.example/x\"}");
    send();
    ASSERT_EQ(page->PLbuttonMode(), 2u);
    answers.setBody("Service unavailable");
    EXPECT_EQ(send().successes, 1);
    EXPECT_EQ(page->PLbuttonMode(), 0u);
    EXPECT_EQ(page->PLbuttonURL(), std::optional<std::string>(""));
    ASSERT_TRUE(page->lastResponse().has_value());
    EXPECT_EQ((*page->lastResponse())["PLbuttonURL"], "https://p.example/x");
}

TEST_F(PromoleafRequestTest, ATransportErrorCallsTheFailureAndLeavesTheStateReset) {
    answers.setBody(">PL>|{\"PLbuttonMode\":2,\"PLbuttonURL\":\"https://p.example/x\"}");
    send();
    ASSERT_EQ(page->PLbuttonMode(), 2u);
    configureServer("http://127.0.0.1:" + std::to_string(pf::test::LocalHttpServer::unusedPort()));
    pf::Application::shared().setApplicationIconBadgeNumber(1);
    const Outcome outcome = send();
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(page->PLbuttonMode(), 0u);
    EXPECT_EQ(page->PLbuttonURL(), std::optional<std::string>(""));
    EXPECT_EQ(pf::Application::shared().applicationIconBadgeNumber(), 1);
}

TEST_F(PromoleafRequestTest, ABodyThatIsNotUtf8CallsNeither) {
    answers.setBody(">PL>|{\"PLbuttonMode\":2,\"x\":\"\xC3\x28\"}");
    const Outcome outcome = send(false, false);
    EXPECT_EQ(answers.server().requestCount(), 1);
    EXPECT_EQ(outcome.successes + outcome.failures, 0);
    EXPECT_EQ(page->PLbuttonMode(), 0u);
}

TEST_F(PromoleafRequestTest, TheStatusIsNotLookedAt) {
    answers.setBody(">PL>|{\"PLbuttonMode\":4}", 500);
    EXPECT_EQ(send().successes, 1);
    EXPECT_EQ(page->PLbuttonMode(), 4u);
}

TEST_F(PromoleafRequestTest, TheBadgeFollowsShowBadge) {
    pf::Application& app = pf::Application::shared();
    int badgeChanges = 0;
    app.setIconBadgeObserver([&](int) { ++badgeChanges; });
    answers.setBody(">PL>|{\"PLbuttonMode\":1}");
    send();
    EXPECT_EQ(badgeChanges, 0); // nothing to clear
    answers.setBody(">PL>|{\"showBadge\":false}");
    send();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
    EXPECT_EQ(app.currentUserNotificationTypes(),
              unsigned(pf::UserNotificationTypeBadge | pf::UserNotificationTypeSound |
                       pf::UserNotificationTypeAlert));
    answers.setBody(">PL>|{oops");
    send();
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(badgeChanges, 2);
}

TEST_F(PromoleafRequestTest, RedirectsAreFollowedOnlyOnTheServersHost) {
    using pf::test::LocalHttpServer;
    const std::string marked = ">PL>|{\"PLbuttonMode\":2,\"PLbuttonURL\":\"https://p.example/x\"}";
    LocalHttpServer elsewhere(
        [&](const std::string&) { return LocalHttpServer::response(200, marked); }, "127.0.0.2");
    std::mutex mutex;
    std::string target;
    LocalHttpServer promotion([&](const std::string& path) {
        if (path.rfind("/pl_q.php?", 0) == 0) {
            std::lock_guard lock(mutex);
            return LocalHttpServer::redirect(302, target);
        }
        return LocalHttpServer::response(200, marked);
    });
    configureServer(promotion.url(""));
    struct Case {
        std::string target;
        bool followed;
    };
    const Case cases[] = {
        {"/moved", true},
        {promotion.url("/moved"), true},
        {elsewhere.url("/pl_q.php"), false},
        {"http://localhost:" + std::to_string(promotion.port()) + "/moved", false},
        {"https://promo.example/pl_q.php", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        {
            std::lock_guard lock(mutex);
            target = c.target;
        }
        page->setPLbuttonMode(7);
        const Outcome outcome = send();
        ASSERT_TRUE(outcome.calledBack());
        EXPECT_EQ(outcome.successes, c.followed ? 1 : 0);
        EXPECT_EQ(outcome.failures, c.followed ? 0 : 1);
        EXPECT_EQ(page->PLbuttonMode(), c.followed ? 2u : 0u);
    }
    EXPECT_EQ(elsewhere.requestCount(), 0);
}

TEST_F(PromoleafRequestTest, AServerThatDripsItsAnswerFailsQuietlyAtTheDeadline) {
    using pf::test::LocalHttpServer;
    LocalHttpServer dripping([](const std::string&) {
        return LocalHttpServer::drip(LocalHttpServer::endlessAnswer(100000), 0.02);
    });
    configureServer(dripping.url(""));
    // The request's own deadline is never longer than the session's; shorten that.
    pf::HttpSession::shared().setTotalTimeout(0.3);
    pf::HttpSession::shared().setIdleTimeout(5);
    pf::Application::shared().setApplicationIconBadgeNumber(1);
    page->setPLbuttonMode(2);
    const Outcome outcome = send();
    ASSERT_TRUE(outcome.calledBack());
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_NE(outcome.error.find("within 0.3 s"), std::string::npos) << outcome.error;
    EXPECT_EQ(page->PLbuttonMode(), 0u);
    EXPECT_EQ(page->PLbuttonURL(), std::optional<std::string>(""));
    EXPECT_EQ(pf::Application::shared().applicationIconBadgeNumber(), 1);
}

TEST_F(PromoleafRequestTest, ThePagesDocumentAndImagesDoNotFollowRedirectsElsewhere) {
    using pf::test::LocalHttpServer;
    LocalHttpServer elsewhere(
        [](const std::string&) { return LocalHttpServer::response(200, "<p>elsewhere</p>"); },
        "127.0.0.2");
    LocalHttpServer pages([&](const std::string& path) {
        if (path == "/away") {
            return LocalHttpServer::redirect(302, elsewhere.url("/page"));
        }
        if (path == "/image-away") {
            return LocalHttpServer::redirect(302, elsewhere.url("/image.png"));
        }
        return LocalHttpServer::response(200, "<body><p>here</p><img src='/image-away'></body>");
    });
    pf::test::HeadlessHarness harness;
    for (const char* path : {"/away", "/page"}) {
        SCOPED_TRACE(path);
        auto shown = Promoleaf::initWithDelegate({});
        harness.root().addSubview(shown);
        shown->setPLbuttonURL(pages.url(path));
        shown->show();
        ASSERT_TRUE(shown->webView);
        EXPECT_TRUE(waitFor([&] { return !shown->webView->isLoading(); }));
        shown->close();
        runLoop.advance(1.3);
        shown->removeFromSuperview();
    }
    EXPECT_EQ(pages.requestCount(), 3); // "/away", "/page" and its image
    EXPECT_EQ(elsewhere.requestCount(), 0);
}

TEST_F(PromoleafRequestTest, APageWhoseImageDripsFailsAtThePagesDeadline) {
    using pf::test::LocalHttpServer;
    LocalHttpServer pages([](const std::string& path) -> LocalHttpServer::Reply {
        if (path == "/drip.png") {
            return LocalHttpServer::drip(LocalHttpServer::endlessAnswer(100000), 0.05);
        }
        return LocalHttpServer::response(200, "<body><p>here</p><img src='/drip.png'></body>");
    });
    pf::test::HeadlessHarness harness;
    auto shown = Promoleaf::initWithDelegate({});
    harness.root().addSubview(shown);
    shown->setPLbuttonURL(pages.url("/page"));
    shown->show();
    ASSERT_TRUE(waitFor([&] { return pages.requestCount() == 2; }));
    // The page's deadline runs on the main loop, the image included.
    runLoop.advance(59.9);
    EXPECT_TRUE(shown->webView->isLoading());
    runLoop.advance(0.2);
    EXPECT_FALSE(shown->webView->isLoading());
    runLoop.advance(2);
    EXPECT_FALSE(shown->isOpen()); // a failed load leaves the cover shut
}

TEST_F(PromoleafRequestTest, NothingIsSentWithoutAServerAddress) {
    pf::UserDefaults::standard().removeObjectForKey(PromoleafSettings::kServerURLKey);
    page->setPLbuttonMode(2);
    int calls = 0;
    page->sendPromoleafRequestwithSuccessFailureCalledAfterClosed(
        [&](Promoleaf&) { ++calls; }, [&](const std::string&) { ++calls; }, false);
    runLoop.runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(page->PLbuttonMode(), 0u);
    EXPECT_EQ(answers.server().requestCount(), 0);
}

TEST_F(PromoleafRequestTest, AGoalIsReportedOnce) {
    Promoleaf::promoleafGoalActionLabel(std::string("won"), std::string("com.x.Game"),
                                        std::nullopt);
    Promoleaf::promoleafGoalActionLabel(std::string("won"), std::string("com.x.Game"),
                                        std::nullopt);
    Promoleaf::promoleafGoalActionLabel(std::string(""), std::string("a"), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return answers.server().requestCount() >= 1; }));
    runLoop.runUntilIdle();
    const auto lines = answers.server().requestLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("GET /pl_event.php?u=1B4E28BA-2FA1-41D2-883F-0016D3CCA427"
                             "&ai=com.example.Pawn.Fare&ver=2.31&aet=won&aei=com.x.Game&aep=&k=",
                             0),
              0u)
        << lines[0];
    EXPECT_TRUE(pf::UserDefaults::standard().boolForKey("plg-won_com.x.Game"));
}

TEST_F(PromoleafRequestTest, TheAffiliateTokenUsesTheSeparatorSetting) {
    EXPECT_EQ(Promoleaf::affiliateToken(), "bc6e052ce57f299877c7613a6a7a9cd3");
}

TEST_F(PromoleafRequestTest, PageAddressesGetTheParametersOnlyOnTheServerOverHttps) {
    configureServer("https://promo.example:8443/base/");
    struct Case {
        std::string address;
        std::string expected; // "P" stands for the parameters
    };
    const Case cases[] = {
        {"https://promo.example:8443/page", "https://promo.example:8443/page?P"},
        {"https://PROMO.example:8443/page?x=1", "https://PROMO.example:8443/page?x=1&P"},
        {"https://promo.example:8443/p#top", "https://promo.example:8443/p?P#top"},
        {"http://promo.example:8443/page", "http://promo.example:8443/page"},
        {"https://promo.example/page", "https://promo.example/page"},
        {"https://other.example:8443/page", "https://other.example:8443/page"},
        {"https://promo.example:8443@evil.example/", "https://promo.example:8443@evil.example/"},
        {"file:///etc/passwd", "file:///etc/passwd"},
    };
    const std::optional<PromoleafServer> server = PromoleafSettings::server();
    ASSERT_TRUE(server.has_value());
    const std::string params = Promoleaf::getAppParamsForServer(std::nullopt, *server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string expected = c.expected;
        if (const size_t p =
                expected.find('P', expected.find('?') == std::string::npos ? std::string::npos
                                                                           : expected.find('?'));
            p != std::string::npos) {
            expected.replace(p, 1, params);
        }
        EXPECT_EQ(page->appendParamsToURL(c.address), expected);
    }
}

TEST(PromoleafSettingsTest, OnlyHttpsOrLoopbackHttpAddressesAreUsed) {
    struct Case {
        std::string address;
        bool used;
    };
    const Case cases[] = {
        {"https://promo.example", true},
        {"https://promo.example/api/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:1", true},
        {"http://[::1]:9/", true},
        {"http://promo.example", false},
        {"http://127.0.0.1.example.com", false},
        {"ftp://127.0.0.1", false},
        {"file:///tmp/x", false},
        {"https://promo.example/?q=1", false},
        {"https://user@promo.example", false},
        {"https://promo .example", false},
        {"promo.example", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(PromoleafSettings::serverForAddress(c.address).has_value(), c.used);
    }
    EXPECT_EQ(PromoleafSettings::serverForAddress("https://promo.example/api/")->address,
              "https://promo.example/api");
}

TEST_F(PromoleafRequestTest, TextsOfTheFacts) {
    const std::pair<const char*, const char*> versions[] = {
        {"10.2.1", "10.21"}, {"9.3", "9.3"}, {"10", "10"}, {"", ""}};
    for (const auto& [system, text] : versions) {
        pf::DeviceFacts facts = pf::Device::facts();
        facts.systemVersion = system;
        pf::Device::setFacts(facts);
        EXPECT_EQ(Promoleaf::getSystemVersion(), text) << system;
    }
    EXPECT_EQ(Promoleaf::versionParameter("2.0.1"), "2.00");
    EXPECT_EQ(Promoleaf::versionParameter("1.5"), "1.50");
    EXPECT_EQ(Promoleaf::versionParameter("beta"), "0.00");
    EXPECT_EQ(Promoleaf::getMD5FromString(std::string("abc\0def", 7)),
              Promoleaf::getMD5FromString("abc"));
    EXPECT_EQ(PromoleafSDCont::deviceNameForModel("iPad3,5"), "iPad 3 (GSM+CDMA)");
    EXPECT_EQ(PromoleafSDCont::deviceNameForModel("iPhone9,1"), "Unknown");
    EXPECT_EQ(PromoleafSDCont::deviceName(), "iPhone 5 (GSM+CDMA)");
}

TEST_F(PromoleafRequestTest, StandByIdentifiersAreMadeOnceAndKept) {
    pf::UserDefaults::standard().removeObjectForKey("identifierForVendor");
    const std::string first = Promoleaf::getIdentifierForVendor();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(Promoleaf::getIdentifierForVendor(), first);
    EXPECT_EQ(pf::UserDefaults::standard().stringForKey("identifierForVendor"), first);
    EXPECT_EQ(first, [&] {
        std::string upper = first;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    }());
}

} // namespace
} // namespace promoleaf_test
