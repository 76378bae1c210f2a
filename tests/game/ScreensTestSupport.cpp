/*
 * Sets up and tears down board tests in a key window. The constructor clears the in-memory
 * settings, the shared application and analytics, then installs a recording sink and a default
 * tracker. launch() builds the window and controller, hands the window to the headless harness and
 * runs the loop until idle. The destructor cancels touches and releases these before resetting the
 * shared state again. analytics() renders the recorded hits as strings.
 */
#include "tests/game/ScreensTestSupport.h"

#include "shared/SDC.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

WindowedBoardTest::WindowedBoardTest() {
    // The settings kept in memory would outlive the defaults of an earlier test.
    SDC::resetForTesting();
    pf::Application::resetSharedForTesting();
    pf::AnalyticsClient::resetForTesting();
    sink = pf::test::RecordingAnalyticsSink::installOnSharedClient();
    pf::AnalyticsClient& client = pf::AnalyticsClient::shared();
    client.setDefaultTracker(&client.trackerWithTrackingId("UA-test"));
}

WindowedBoardTest::~WindowedBoardTest() {
    harness.dispatcher().cancelAllTouches();
    // A plain view replaces the harness root before the window and controller are released, so the
    // harness no longer holds the board.
    harness.setRoot(std::make_shared<pf::View>(pf::Rect{0, 0, 768, 1024}));
    window.reset();
    controller.reset();
    pf::Application::resetSharedForTesting();
    pf::AnalyticsClient::resetForTesting();
    SDC::resetForTesting();
}

PawnfareViewController& WindowedBoardTest::launch(bool firstRun) {
    if (!firstRun) {
        // Setting runAlready first makes the first appearance skip the settings screen.
        pf::UserDefaults::standard().setBool(true, "runAlready");
    }
    window = std::make_shared<pf::Window>(pf::Rect{0, 0, 768, 1024});
    controller = std::make_shared<PawnfareViewController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    harness.setRoot(window);
    runUntilIdle();
    return *controller;
}

pf::Point WindowedBoardTest::onCanvas(const pf::View& view, pf::Point inView) {
    return view.convertPointToView(inView, nullptr);
}

pf::Point WindowedBoardTest::centreOnCanvas(const pf::View& view) {
    return onCanvas(view, view.bounds().center());
}

std::vector<std::string> WindowedBoardTest::analytics() {
    // Dispatching first moves queued hits into the sink.
    pf::AnalyticsClient::shared().dispatch();
    std::vector<std::string> said;
    for (const pf::AnalyticsHit& hit : sink->hits()) {
        if (hit.type == pf::AnalyticsHit::Type::ScreenView) {
            said.push_back("screen:" + hit.screen);
        } else {
            said.push_back("event:" + hit.category + "/" + hit.action + "/" + hit.label);
        }
    }
    return said;
}
