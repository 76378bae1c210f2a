/*
 * Tests AnalyticsClient and its trackers, using a recording sink and FoundationTest's advance,
 * which moves the test's clock forward. Hits sent through a tracker are queued and handed to the
 * sink as one batch per dispatch, either when the dispatch interval elapses or when dispatch is
 * called. SetUp and TearDown reset the shared client and unset the log variable, so each test
 * starts from a fresh client. The tests cover launch defaults, batching and its timing, tracker
 * lookup by id, the bound on the queue, interval changes, reset, the default of having no sink,
 * and the JSON-lines file sink chosen through an environment variable.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/foundation/Json.h"
#include "platform/services/JsonLinesAnalyticsSink.h"
#include "tests/support/FoundationTest.h"
#include "tests/support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pf::AnalyticsClient;
using pf::AnalyticsHit;

// Builds the screen-view hit the sink is expected to receive, with the same tracker id the tests
// use throughout.
AnalyticsHit screenView(const std::string& screen, double time) {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::ScreenView;
    hit.trackerId = "PF-TEST-1";
    hit.screen = screen;
    hit.time = time;
    return hit;
}

AnalyticsHit event(const std::string& screen, const std::string& category,
                   const std::string& action, const std::string& label, double time) {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::Event;
    hit.trackerId = "PF-TEST-1";
    hit.screen = screen;
    hit.category = category;
    hit.action = action;
    hit.label = label;
    hit.time = time;
    return hit;
}

// A missing file yields no lines.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

class AnalyticsClientTest : public pf::test::FoundationTest {
protected:
    // The variable is unset before the reset so the fresh client does not choose a log file; the
    // recording sink is then installed on that fresh shared client.
    void SetUp() override {
        unsetenv("PAWNFARE_ANALYTICS_LOG");
        AnalyticsClient::resetForTesting();
        sink = pf::test::RecordingAnalyticsSink::installOnSharedClient();
    }
    void TearDown() override {
        AnalyticsClient::resetForTesting();
        unsetenv("PAWNFARE_ANALYTICS_LOG");
    }

    AnalyticsClient& client() { return AnalyticsClient::shared(); }
    std::shared_ptr<pf::test::RecordingAnalyticsSink> sink;
};

// The launch defaults: uncaught exceptions are not tracked, the interval is 10 s, the new tracker
// becomes the default, and IDFA collection is allowed.
TEST_F(AnalyticsClientTest, LaunchConfiguration) {
    pf::AnalyticsTracker& tracker = client().configureAtLaunch("PF-TEST-1");
    EXPECT_FALSE(client().trackUncaughtExceptions());
    EXPECT_EQ(client().dispatchInterval(), 10.0);
    EXPECT_EQ(client().defaultTracker(), &tracker);
    EXPECT_EQ(tracker.trackingId(), "PF-TEST-1");
    EXPECT_TRUE(tracker.allowIdfaCollection());
}

// Hits are queued at 0, 2.5 and 9.75 s; none may leave until the clock reaches 10 s, and then all
// three go as a single batch.
TEST_F(AnalyticsClientTest, QueuedHitsWaitForTheDispatchIntervalThenGoInOrder) {
    pf::AnalyticsTracker& tracker = client().configureAtLaunch("PF-TEST-1");
    tracker.setScreenName("board");
    tracker.sendScreenView();
    advance(2.5);
    tracker.sendEvent("board", "startGame", "startGame");
    advance(7.25);
    tracker.setScreenName("settings");
    tracker.sendScreenView();
    EXPECT_TRUE(sink->hits().empty()) << "nothing may leave before 10 s";
    EXPECT_EQ(client().queuedHitCount(), 3u);

    // This brings the clock to 10.0 s, when the first dispatch is due.
    advance(0.25);
    const std::vector<AnalyticsHit> expected = {
        screenView("board", 0.0),
        event("board", "board", "startGame", "startGame", 2.5),
        screenView("settings", 9.75),
    };
    ASSERT_EQ(sink->hits().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink->hits()[i], expected[i]) << "hit " << i;
        EXPECT_NEAR(sink->hits()[i].time, expected[i].time, 1e-9);
    }
    EXPECT_EQ(sink->batchSizes(), std::vector<size_t>{3});
    EXPECT_EQ(client().queuedHitCount(), 0u);

    // The next batch goes at 20 s, an empty period sends nothing.
    tracker.sendEvent("settings", "playerType", "human");
    // The event was sent at 10 s; 9.75 s later, at 19.75 s, nothing more has gone, and at 20 s it
    // leaves alone; the 30 s that follow add no batches.
    advance(9.75);
    EXPECT_EQ(sink->hits().size(), 3u);
    advance(0.25);
    ASSERT_EQ(sink->hits().size(), 4u);
    EXPECT_EQ(sink->hits()[3].screen, "settings");
    advance(30);
    EXPECT_EQ(sink->batchSizes(), (std::vector<size_t>{3, 1}));
}

TEST_F(AnalyticsClientTest, TrackersByIdentifierAndTheFirstIsDefault) {
    EXPECT_EQ(client().defaultTracker(), nullptr);
    pf::AnalyticsTracker& first = client().trackerWithTrackingId("A");
    pf::AnalyticsTracker& second = client().trackerWithTrackingId("B");
    EXPECT_EQ(&client().trackerWithTrackingId("A"), &first);
    EXPECT_EQ(client().defaultTracker(), &first);
    client().setDefaultTracker(&second);
    EXPECT_EQ(client().defaultTracker()->trackingId(), "B");
}

TEST_F(AnalyticsClientTest, WithoutAnIntervalHitsWaitForDispatchAndTheQueueIsBounded) {
    // No interval is configured, so 100 s pass without any hit being sent. With five hits too
    // many, the queue drops the five oldest (labels 0 to 4), so the first hit kept is "5" and the
    // last is total - 1.
    pf::AnalyticsTracker& tracker = client().trackerWithTrackingId("PF-TEST-1");
    const size_t total = AnalyticsClient::maxQueuedHits + 5;
    for (size_t i = 0; i < total; ++i) {
        tracker.sendEvent("c", "a", std::to_string(i));
    }
    advance(100);
    EXPECT_TRUE(sink->hits().empty());
    EXPECT_EQ(client().queuedHitCount(), AnalyticsClient::maxQueuedHits);
    client().dispatch();
    ASSERT_EQ(sink->hits().size(), AnalyticsClient::maxQueuedHits);
    EXPECT_EQ(sink->hits().front().label, "5");
    EXPECT_EQ(sink->hits().back().label, std::to_string(total - 1));
}

// The view is queued at 0 s and the interval is set again at 6 s. Because this restarts the timer,
// nothing goes at 15 s and the hit leaves at 16 s. An interval of 0 then stops timed dispatch.
TEST_F(AnalyticsClientTest, ChangingTheIntervalRestartsTheTimer) {
    pf::AnalyticsTracker& tracker = client().configureAtLaunch("PF-TEST-1");
    tracker.sendScreenView();
    advance(6);
    client().setDispatchInterval(10);
    advance(9);
    EXPECT_TRUE(sink->hits().empty());
    advance(1);
    EXPECT_EQ(sink->hits().size(), 1u);
    client().setDispatchInterval(0);
    tracker.sendScreenView();
    advance(60);
    EXPECT_EQ(sink->hits().size(), 1u);
}

// The hit queued on the old client must never reach the sink, even after 30 s.
TEST_F(AnalyticsClientTest, ResetStopsTheOldClientsTimer) {
    client().configureAtLaunch("PF-TEST-1").sendScreenView();
    AnalyticsClient::resetForTesting();
    // The old client is gone; its timer must not fire into it.
    advance(30);
    EXPECT_TRUE(sink->hits().empty());
    EXPECT_EQ(AnalyticsClient::shared().defaultTracker(), nullptr);
}

// After this reset no recording sink is installed, so the sink is null; the hit is still taken off
// the queue at 10 s and dropped.
TEST_F(AnalyticsClientTest, DefaultSinkKeepsNothing) {
    AnalyticsClient::resetForTesting();
    EXPECT_EQ(client().sink(), nullptr);
    client().configureAtLaunch("PF-TEST-1").sendScreenView();
    advance(10);
    EXPECT_EQ(client().queuedHitCount(), 0u);
}

TEST_F(AnalyticsClientTest, EnvironmentPointsTheClientAtAJsonLinesFile) {
    const std::string path = xdg.root() + "/analytics.jsonl";
    setenv("PAWNFARE_ANALYTICS_LOG", path.c_str(), 1);
    AnalyticsClient::resetForTesting();
    pf::AnalyticsTracker& tracker = client().configureAtLaunch("PF-TEST-1");
    tracker.setScreenName("editPlayer");
    tracker.sendScreenView();
    advance(1);
    // The 0xFF byte is not valid UTF-8; the expected line holds U+FFFD (EF BF BD) in its place,
    // with the quotes kept.
    tracker.sendEvent("settings", "playerType", std::string("bad \xFF byte \"quoted\""));
    advance(9);

    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    const auto first = pf::parseJson(lines[0]);
    const auto second = pf::parseJson(lines[1]);
    ASSERT_TRUE(first && second) << lines[0] << "\n" << lines[1];
    EXPECT_EQ((*first)["type"], "screenview");
    EXPECT_EQ((*first)["screen"], "editPlayer");
    EXPECT_EQ((*first)["tracker"], "PF-TEST-1");
    // Times are seconds on the test clock: the view was sent at 0 and the event one second later.
    EXPECT_EQ((*first)["time"], 0.0);
    EXPECT_EQ((*second)["type"], "event");
    EXPECT_EQ((*second)["category"], "settings");
    EXPECT_EQ((*second)["action"], "playerType");
    EXPECT_EQ((*second)["label"], "bad \xEF\xBF\xBD byte \"quoted\"");
    EXPECT_EQ((*second)["time"], 1.0);

    // Later batches are appended.
    tracker.sendScreenView();
    advance(10);
    EXPECT_EQ(readLines(path).size(), 3u);
}

TEST_F(AnalyticsClientTest, UnwritableLogFileLosesHitsQuietly) {
    // The folders on this path do not exist; deliver must neither create the file nor fail loudly.
    pf::JsonLinesAnalyticsSink sinkInMissingFolder(xdg.root() + "/missing/folder/a.jsonl");
    sinkInMissingFolder.deliver({screenView("board", 0)});
    EXPECT_FALSE(std::ifstream(sinkInMissingFolder.path()).good());
}

} // namespace
