#include "platform/foundation/HttpSession.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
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

std::string answer(const std::string& path) {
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
        return LocalHttpServer::response(302, "", "Location: /loop\r\n");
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
    bool called = false;
    const auto started = SteadyClock::now();
    {
        HttpSession::Options options = shortOptions();
        options.idleTimeout = 30;
        HttpSession session(options);
        session.get(server.url("/stall"), [&](HttpResponse) { called = true; });
        waitFor([&] { return server.requestCount() == 1; });
        EXPECT_EQ(server.requestCount(), 1);
    }
    EXPECT_LT(std::chrono::duration<double>(SteadyClock::now() - started).count(), 1.5);
    runLoop.runUntilIdle();
    EXPECT_FALSE(called);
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
