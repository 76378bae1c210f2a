/*
 * Tests the board controller and the application delegate on the headless screen. The BoardTest
 * cases create controllers directly and check orientation, the first-appearance flag and calls
 * made before any board exists. AppDelegateTest resets the shared application, social SDK and
 * analytics client around each case and launches through pf::Application with a new AppDelegate.
 * Those cases then check the started services, window and board, the SDK calls for activity
 * changes, the analytics hits written at quit and the exit status when the board list is missing.
 */
#include "game/app/AppDelegate.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/Window.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST_F(BoardTest, KeepsTheBoardInPortrait) {
    PawnfareViewController& board = build();
    // Checks the raw value as well as the named mask, which fixes the portrait mask at 2.
    EXPECT_EQ(board.supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(board.supportedInterfaceOrientations(), pf::InterfaceOrientationMaskPortrait);
    EXPECT_TRUE(board.shouldAutorotate());
}

TEST_F(BoardTest, OnlyTheFirstAppearanceCounts) {
    // Created without build(), so its view is not loaded and the defaults are seen before loadView
    // fills players.
    auto fresh = std::make_shared<PawnfareViewController>();
    EXPECT_TRUE(fresh->firstViewAppear);
    EXPECT_FALSE(fresh->waitingForAutoThrow);
    EXPECT_EQ(fresh->movePathIndex, -1);
    EXPECT_TRUE(fresh->movePath.empty());
    EXPECT_EQ(fresh->roundStartPlayer, 0);
    EXPECT_TRUE(fresh->players.empty()); // the board comes with the view

    PawnfareViewController& board = build();
    board.viewDidAppear(true);
    EXPECT_FALSE(board.firstViewAppear);
    // A second appearance must leave the flag false as well.
    board.viewDidAppear(true);
    EXPECT_FALSE(board.firstViewAppear);
}

TEST_F(BoardTest, DieAnimationCallsAreSafeBeforeTheBoardExists) {
    auto fresh = std::make_shared<PawnfareViewController>();
    // The view was never loaded, so these calls run with no board; the test passes by not
    // crashing.
    fresh->enableDice3DAnimation(false);
    fresh->enableDice3DAnimation(true);
    SUCCEED();
}

class AppDelegateTest : public BoardTest {
protected:
    AppDelegateTest() {
        // The shared singletons are reset both before and after each case, so one launch leaves no
        // calls, tracker or delegate for the next.
        pf::Application::resetSharedForTesting();
        pf::SocialSdk::resetForTesting();
        pf::AnalyticsClient::resetForTesting();
    }
    ~AppDelegateTest() override {
        pf::Application::resetSharedForTesting();
        pf::CrashReporter::shared().stopForTesting();
        pf::AnalyticsClient::resetForTesting();
    }
    // The application takes ownership of the delegate; status is where the delegate reports its
    // exit status, which the broken-list case reads as 1.
    AppDelegate* launch(std::shared_ptr<int> status = nullptr) {
        pf::Application& app = pf::Application::shared();
        app.launch(std::make_unique<AppDelegate>(std::move(status)));
        return static_cast<AppDelegate*>(app.delegate());
    }
};

TEST_F(AppDelegateTest, LaunchBringsUpServicesWindowAndBoard) {
    AppDelegate* delegate = launch();
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(pf::CrashReporter::shared().isStarted());

    const auto& calls = pf::SocialSdk::shared().calls();
    // Exactly two calls, launch then activate, in that order.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, pf::SocialSdk::CallKind::Launch);
    EXPECT_EQ(calls[1].kind, pf::SocialSdk::CallKind::Activate);

    pf::AnalyticsClient& analytics = pf::AnalyticsClient::shared();
    EXPECT_FALSE(analytics.trackUncaughtExceptions());
    EXPECT_DOUBLE_EQ(analytics.dispatchInterval(), 10);
    ASSERT_NE(analytics.defaultTracker(), nullptr);
    EXPECT_EQ(analytics.defaultTracker()->trackingId(), AppDelegate::kTrackingId);
    EXPECT_TRUE(analytics.defaultTracker()->allowIdfaCollection());

    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    ASSERT_NE(delegate->rootController, nullptr);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->rootController);
    EXPECT_TRUE(delegate->rootController->isViewLoaded());
    EXPECT_EQ(delegate->rootController->players.size(), 4u);
    EXPECT_EQ(delegate->window()->firstResponder(), nullptr); // keyboard preload left nothing
    // The first-appearance flag clears only once the run loop has drained.
    runLoop.runUntilIdle();
    EXPECT_FALSE(delegate->rootController->firstViewAppear);
}

TEST_F(AppDelegateTest, ActivityChangesReachTheSdkAndAreHarmless) {
    launch();
    pf::Application& app = pf::Application::shared();
    app.resignActive();
    app.becomeActive();
    app.enterBackground();
    app.enterForeground();
    const auto& calls = pf::SocialSdk::shared().calls();
    // After the four state changes, the last thing the SDK saw is an activation.
    EXPECT_EQ(calls.back().kind, pf::SocialSdk::CallKind::Activate);
    // The URL is not handled (false), yet it is still forwarded to the SDK.
    EXPECT_EQ(app.handleOpenURL("https://example.org/x", "someone"), false);
    EXPECT_EQ(pf::SocialSdk::shared().calls().back().kind, pf::SocialSdk::CallKind::OpenUrl);
}

TEST_F(AppDelegateTest, ActivityBeforeTheControllerExistsDoesNothing) {
    // This delegate was never launched, so rootController stays null; the calls must not reach
    // into it, yet activation still goes to the SDK.
    AppDelegate delegate;
    delegate.applicationWillResignActive(pf::Application::shared());
    delegate.applicationDidBecomeActive(pf::Application::shared());
    EXPECT_EQ(delegate.rootController, nullptr);
    EXPECT_EQ(pf::SocialSdk::shared().calls().back().kind, pf::SocialSdk::CallKind::Activate);
}

TEST_F(AppDelegateTest, HitsStillQueuedAtQuitAreWrittenToTheAnalyticsLog) {
    const std::string path = xdg.root() + "/analytics.jsonl";
    pf::test::ScopedEnvironment environment;
    environment.set("PAWNFARE_ANALYTICS_LOG", path);
    // The reset is done after setting the variable so the client picks up the log path.
    pf::AnalyticsClient::resetForTesting(); // reads the variable again
    launch();
    // 4 s is under the 10 s dispatch interval checked above, so the launch hit is queued but not
    // yet written.
    advance(4);
    ASSERT_GT(pf::AnalyticsClient::shared().queuedHitCount(), 0u) << "the launch sends a hit";
    EXPECT_FALSE(std::filesystem::exists(path)) << "hits go every 10 s, none before";

    // Quitting must flush the queue into the log file and leave the queue empty.
    pf::Application::shared().terminate();
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty()) << "the hits of a run shorter than 10 s went missing";
    EXPECT_NE(lines.front().find("\"screen\":\"board\""), std::string::npos) << lines.front();
    EXPECT_EQ(pf::AnalyticsClient::shared().queuedHitCount(), 0u);
}

TEST_F(AppDelegateTest, ABrokenBoardListEndsTheLaunchWithStatusOne) {
    ScratchResources resources;
    // Empty text removes krogci.plist from the scratch folder, so the launch finds no board list.
    resources.replaceFile("krogci.plist", "");
    resources.install();
    auto status = std::make_shared<int>(0);
    // stderr is captured so the error can be checked for the missing file's name.
    testing::internal::CaptureStderr();
    launch(status);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(*status, 1);
    EXPECT_NE(said.find("krogci.plist"), std::string::npos) << said;
    EXPECT_EQ(pf::Application::shared().applicationState(), pf::ApplicationState::Terminated);
}

} // namespace
