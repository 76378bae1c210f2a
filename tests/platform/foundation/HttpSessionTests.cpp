#include "platform/foundation/HttpSession.h"
#include "platform/foundation/UrlParts.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

using pf::HttpResponse;
using pf::HttpSession;
using pf::test::LocalHttpServer;
using SteadyClock = std::chrono::steady_clock;

std::string bodyText(const HttpResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

std::string percentDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

std::string percentEncoded(const std::string& text) {
    std::string encoded;
    char escape[4];
    for (const unsigned char c : text) {
        if (std::isalnum(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

// "/go?to=..." redirects to the decoded rest with the status given by "/goNNN?to=".
std::string go(const std::string& target, int status = 302) {
    return "/go" + std::to_string(status) + "?to=" + percentEncoded(target);
}

LocalHttpServer::Reply answer(const std::string& path) {
    if (path.rfind("/go", 0) == 0 && path.find("?to=") == 6) {
        return LocalHttpServer::redirect(std::stoi(path.substr(3, 3)),
                                         percentDecoded(path.substr(10)));
    }
    if (path == "/drip") {
        // Always a byte on the way, never the whole answer.
        return LocalHttpServer::drip(LocalHttpServer::endlessAnswer(100000), 0.02);
    }
    if (path == "/choices") {
        return LocalHttpServer::response(300, "choose", "Location: /ok\r\n");
    }
    if (path == "/ok") {
        return LocalHttpServer::response(200, "hello");
    }
    if (path == "/missing") {
        return LocalHttpServer::response(404, "not here");
    }
    if (path == "/stall") {
        return "";
    }
    if (path == "/redirect") {
        return LocalHttpServer::response(302, "", "Location: /ok\r\n");
    }
    if (path == "/loop") {
        return LocalHttpServer::redirect(302, "/loop");
    }
    // "/hops/N" redirects N times before it answers.
    if (path.rfind("/hops/", 0) == 0) {
        const int hops = std::stoi(path.substr(6));
        return hops > 0 ? LocalHttpServer::redirect(302, "/hops/" + std::to_string(hops - 1))
                        : LocalHttpServer::response(200, "arrived");
    }
    if (path == "/to-file") {
        return LocalHttpServer::response(302, "", "Location: file:///etc/passwd\r\n");
    }
    if (path == "/big") {
        return LocalHttpServer::response(200, std::string(5000, 'x'));
    }
    if (path == "/big-chunked") {
        std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 10; ++i) {
            chunked += "3e8\r\n" + std::string(1000, 'y') + "\r\n";
        }
        return chunked + "0\r\n\r\n";
    }
    if (path == "/declares-huge") {
        return "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\nabc";
    }
    return LocalHttpServer::response(500, "unexpected path " + path);
}

class HttpSessionTest : public ::testing::Test {
protected:
    static HttpSession::Options shortOptions() {
        HttpSession::Options options;
        options.connectTimeout = 1.0;
        options.idleTimeout = 0.3;
        options.maxBodyBytes = 2000;
        return options;
    }

    // Runs the main loop until the completion has come, for at most two seconds of real time.
    std::optional<HttpResponse> fetch(HttpSession& session, const std::string& url) {
        std::optional<HttpResponse> result;
        const auto testThread = std::this_thread::get_id();
        session.get(url, [&](HttpResponse response) {
            EXPECT_EQ(std::this_thread::get_id(), testThread) << "completion off the main loop";
            result = std::move(response);
        });
        waitFor([&] { return result.has_value(); });
        return result;
    }

    template <typename Done> void waitFor(Done done) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
        while (!done() && SteadyClock::now() < deadline) {
            runLoop.loop().runOnePass();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    pf::test::ManualRunLoop runLoop;
    LocalHttpServer server{answer};
};

TEST_F(HttpSessionTest, AnswersCarryBodyAndStatus) {
    HttpSession session(shortOptions());
    struct Case {
        std::string path;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {"/ok", 200, "hello"},
        {"/missing", 404, "not here"}, // an HTTP error status is still an answer
        {"/redirect", 200, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = fetch(session, server.url(c.path));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->error, "");
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(bodyText(*response), c.body);
    }
}

TEST_F(HttpSessionTest, FailuresComeBackAsErrorsWithoutABody) {
    HttpSession session(shortOptions());
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort()) + "/ok";
    struct Case {
        std::string url;
        std::string errorPart;
    };
    const Case cases[] = {
        {refused, "connect"},
        {server.url("/loop"), "redirects"},          // more redirects than allowed
        {server.url("/to-file"), "file"},            // redirect away from http(s)
        {server.url("/big"), "larger than 2000"},    // body over the limit, declared
        {server.url("/big-chunked"), "larger than"}, // body over the limit, undeclared
        {server.url("/declares-huge"), "larger than"},
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/ok", ""}, // no TLS there
        {"file:///etc/passwd", "file"},
        {"ftp://127.0.0.1/", "ftp"},
        {"not a url", "URL"},
        {"", "URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto response = fetch(session, c.url);
        ASSERT_TRUE(response.has_value());
        EXPECT_FALSE(response->error.empty());
        EXPECT_NE(response->error.find(c.errorPart), std::string::npos) << response->error;
        EXPECT_TRUE(response->body.empty());
    }
}

TEST_F(HttpSessionTest, FiveRedirectsAreFollowedAndASixthIsRefused) {
    ASSERT_EQ(HttpSession::Options().maxRedirects, 5);
    HttpSession session(shortOptions());
    struct Case {
        int hops;
        bool arrives;
    };
    const Case cases[] = {{4, true}, {5, true}, {6, false}, {7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hops);
        const int before = server.requestCount();
        const auto response = fetch(session, server.url("/hops/" + std::to_string(c.hops)));
        ASSERT_TRUE(response.has_value());
        if (c.arrives) {
            EXPECT_EQ(response->error, "");
            EXPECT_EQ(bodyText(*response), "arrived");
        } else {
            EXPECT_NE(response->error.find("too many redirects (more than 5)"), std::string::npos)
                << response->error;
            EXPECT_TRUE(response->body.empty());
        }
        // The first request and one per followed redirect; a refused one is not fetched.
        EXPECT_EQ(server.requestCount() - before, std::min(c.hops, 5) + 1);
    }
}

TEST_F(HttpSessionTest, StalledServerIsCutByTheIdleTimeoutWhileOthersProceed) {
    HttpSession session(shortOptions());
    std::optional<HttpResponse> stalled;
    const auto started = SteadyClock::now();
    session.get(server.url("/stall"),
                [&](HttpResponse response) { stalled = std::move(response); });
    // Requests run side by side: the stall does not hold up the next one.
    const auto quick = fetch(session, server.url("/ok"));
    ASSERT_TRUE(quick.has_value());
    EXPECT_EQ(bodyText(*quick), "hello");
    EXPECT_FALSE(stalled.has_value());

    waitFor([&] { return stalled.has_value(); });
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - started).count();
    ASSERT_TRUE(stalled.has_value());
    EXPECT_NE(stalled->error.find("no data"), std::string::npos) << stalled->error;
    EXPECT_TRUE(stalled->body.empty());
    EXPECT_GE(elapsed, 0.25);
    EXPECT_LT(elapsed, 1.5);
}

TEST_F(HttpSessionTest, DestructionCancelsWhatIsInFlightWithoutCompletions) {
    for (const char* path : {"/stall", "/drip"}) {
        SCOPED_TRACE(path);
        bool called = false;
        const int before = server.requestCount();
        const auto started = SteadyClock::now();
        {
            HttpSession::Options options = shortOptions();
            options.idleTimeout = 30;
            HttpSession session(options);
            session.get(server.url(path), [&](HttpResponse) { called = true; });
            waitFor([&] { return server.requestCount() == before + 1; });
            EXPECT_EQ(server.requestCount(), before + 1);
        }
        EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - started).count(), 1.5);
        runLoop.runUntilIdle();
        EXPECT_FALSE(called);
    }
}

TEST_F(HttpSessionTest, RedirectsAreFollowedOnlyToTheHostAskedFirst) {
    LocalHttpServer otherHost(
        [](const std::string&) { return LocalHttpServer::response(200, "other host"); },
        "127.0.0.2");
    LocalHttpServer otherPort(
        [](const std::string&) { return LocalHttpServer::response(200, "other port"); });
    HttpSession session(shortOptions());
    const std::string port = std::to_string(server.port());
    const std::string elsewhere = "127.0.0.2:" + std::to_string(otherHost.port());
    struct Case {
        std::string path;
        long status;
        std::string body; // "" with status 0: refused
    };
    const Case cases[] = {
        {"/redirect", 200, "hello"},
        {go(server.url("/ok")), 200, "hello"},
        {go("HTTP://127.0.0.1:" + port + "/ok"), 200, "hello"},
        {go("//127.0.0.1:" + port + "/ok"), 200, "hello"},
        {go(go("/ok"), 301), 200, "hello"}, // two hops
        {go("/ok", 303), 200, "hello"},
        {go("/ok", 307), 200, "hello"},
        {go("/ok", 308), 200, "hello"},
        {"/choices", 300, "choose"}, // not a redirect to follow
        // Another host, port or scheme, or credentials: refused, nothing fetched there.
        {go("http://" + elsewhere + "/ok"), 0, ""},
        {go("//" + elsewhere + "/ok"), 0, ""},
        {go("http://localhost:" + port + "/ok"), 0, ""}, // the same machine by another name
        {go(otherPort.url("/ok")), 0, ""},
        {go("http://127.0.0.1:" + port + "@" + elsewhere + "/ok"), 0, ""},
        {go("http://user:secret@127.0.0.1:" + port + "/ok"), 0, ""},
        {go("https://promo.example/ok"), 0, ""},
        {go("ftp://127.0.0.1:" + port + "/ok"), 0, ""},
        {go(go("http://" + elsewhere + "/ok")), 0, ""}, // leaves on the second hop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = fetch(session, server.url(c.path));
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(bodyText(*response), c.body);
        if (c.status == 0) {
            EXPECT_NE(response->error.find("redirect refused"), std::string::npos)
                << response->error;
        } else {
            EXPECT_EQ(response->error, "");
            EXPECT_EQ(response->status, c.status);
        }
    }
    EXPECT_EQ(otherHost.requestCount(), 0);
    EXPECT_EQ(otherPort.requestCount(), 0);
}

TEST(HttpRedirectRuleTest, SameHostAndPortOverHttpsOrLoopbackHttp) {
    struct Case {
        std::string from;
        std::string to;
        std::optional<std::string> next;
    };
    const Case cases[] = {
        {"https://promo.example/a", "https://promo.example/b?x=1", "https://promo.example/b?x=1"},
        {"https://promo.example/a", "https://PROMO.example:443/b", "https://PROMO.example:443/b"},
        {"https://promo.example:8443/a", "https://promo.example:8443/b",
         "https://promo.example:8443/b"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", "http://127.0.0.1:8080/b"},
        {"http://localhost/a", "https://localhost:80/b", "https://localhost:80/b"},
        {"http://[::1]:9/a", "http://[::1]:9/b", "http://[::1]:9/b"},
        {"https://promo.example/a", "http://promo.example/b", std::nullopt}, // plain http
        {"http://promo.example/a", "http://promo.example/b", std::nullopt},
        {"https://promo.example/a", "https://promo.example:444/b", std::nullopt},
        {"https://promo.example/a", "https://other.example/b", std::nullopt},
        {"https://promo.example/a", "https://promo.example.evil.example/", std::nullopt},
        {"https://promo.example/a", "https://evil.example/promo.example", std::nullopt},
        {"https://promo.example/a", "https://promo.example@evil.example/", std::nullopt},
        {"https://promo.example/a", "https://u:p@promo.example/", std::nullopt},
        {"https://promo.example/a", "https://promo.example./b", std::nullopt},
        {"http://127.0.0.1:8080/a", "http://127.0.0.2:8080/b", std::nullopt},
        {"http://127.0.0.1:8080/a", "http://localhost:8080/b", std::nullopt},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/b", std::nullopt},
        {"https://promo.example/a", "file:///etc/passwd", std::nullopt},
        {"https://promo.example/a", "javascript:alert(1)", std::nullopt},
        {"https://promo.example/a", "/relative", std::nullopt}, // targets come resolved
        {"https://promo.example/a", "https://promo.example/a b", std::nullopt},
        {"https://promo.example/a", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(pf::allowedRedirectTarget(c.from, c.to), c.next);
    }
}

TEST_F(HttpSessionTest, ADeadlineEndsAnAnswerThatDrips) {
    struct Case {
        double sessionDeadline;
        double requestDeadline; // 0: none of its own
        std::string path;
    };
    const Case cases[] = {
        {0.3, 0, "/drip"},
        {0.3, 0, go("/drip")}, // redirects count towards the same deadline
        {0.3, 20, "/drip"},    // a request cannot outlast its session
        {30, 0.3, "/drip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.requestDeadline));
        HttpSession::Options options = shortOptions();
        options.idleTimeout = 5; // a byte comes every 20 ms: never idle
        options.maxBodyBytes = 1u << 20;
        options.totalTimeout = c.sessionDeadline;
        HttpSession session(options);
        std::optional<HttpResponse> dripped;
        const auto started = SteadyClock::now();
        auto completion = [&](HttpResponse response) { dripped = std::move(response); };
        if (c.requestDeadline > 0) {
            session.get(server.url(c.path), c.requestDeadline, completion);
        } else {
            session.get(server.url(c.path), completion);
        }
        // Other requests go on meanwhile.
        const auto quick = fetch(session, server.url("/ok"));
        ASSERT_TRUE(quick.has_value());
        EXPECT_EQ(bodyText(*quick), "hello");
        waitFor([&] { return dripped.has_value(); });
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - started).count();
        ASSERT_TRUE(dripped.has_value());
        EXPECT_NE(dripped->error.find("no complete answer within 0.3 s"), std::string::npos)
            << dripped->error;
        EXPECT_TRUE(dripped->body.empty());
        EXPECT_GE(elapsed, 0.25);
        EXPECT_LT(elapsed, 1.5);
    }
}

TEST_F(HttpSessionTest, SharedSessionWorksAndResets) {
    HttpSession::shared().setIdleTimeout(0.5);
    EXPECT_EQ(HttpSession::shared().options().idleTimeout, 0.5);
    const auto response = fetch(HttpSession::shared(), server.url("/ok"));
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(bodyText(*response), "hello");
    HttpSession::resetSharedForTesting();
    EXPECT_EQ(HttpSession::shared().options().idleTimeout, HttpSession::Options{}.idleTimeout);
    HttpSession::resetSharedForTesting();
}

} // namespace
