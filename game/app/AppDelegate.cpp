/*
 * Sets up the game's services and root controller at launch and forwards application lifecycle
 * events. On launch it starts crash reporting, the social SDK and analytics. It then builds a
 * screen-sized window around a PawnfareViewController and lays it out at once, so a board that
 * failed to build can be reported. On failure it terminates with exit status 1. Becoming active
 * and resigning active turn the die animation on and off.
 */
#include "game/app/AppDelegate.h"

#include "game/controller/PawnfareViewController.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/SocialSdk.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <iostream>

AppDelegate::AppDelegate(std::shared_ptr<int> exitStatus) : exitStatus_(std::move(exitStatus)) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunchingWithOptions(pf::Application& application,
                                                           const pf::LaunchOptions& options) {
    // Crash reporting starts first, so any later launch step is covered.
    pf::CrashReporter::shared().start();
    pf::SocialSdk::shared().applicationDidFinishLaunching(options);

    pf::AnalyticsClient& analytics = pf::AnalyticsClient::shared();
    analytics.setTrackUncaughtExceptions(false);
    analytics.setDispatchInterval(10);
    pf::AnalyticsTracker& tracker = analytics.trackerWithTrackingId(kTrackingId);
    analytics.setDefaultTracker(&tracker);
    tracker.setAllowIdfaCollection(true);

    setWindow(std::make_shared<pf::Window>(pf::Screen::main().bounds()));
    rootController = std::make_shared<PawnfareViewController>();
    window_->setRootViewController(rootController);
    window_->makeKeyAndVisible();
    // Layout runs now so the board is built before boardLoadError is checked below.
    window_->layoutIfNeeded();

    if (!rootController->boardLoadError().empty()) {
        std::cerr << "pawnfare: cannot build the board: " << rootController->boardLoadError()
                  << "\n";
        // exitStatus_ may be null, and then only the message and termination happen.
        if (exitStatus_) {
            *exitStatus_ = 1;
        }
        application.terminate();
        // This still returns true; termination is left to application.terminate.
        return true;
    }

    preloadKeyboard();
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(
    pf::Application&, const std::string& url, const std::string& sourceApplication,
    const std::string& annotation) {
    return pf::SocialSdk::shared().applicationOpenUrl(url, sourceApplication, annotation);
}

void AppDelegate::applicationWillResignActive(pf::Application&) {
    if (rootController) {
        // The die animation stops while the app is inactive and resumes in
        // applicationDidBecomeActive.
        rootController->enableDice3DAnimation(false);
    }
}

void AppDelegate::applicationDidBecomeActive(pf::Application&) {
    pf::SocialSdk::shared().activateApp();
    if (rootController) {
        rootController->enableDice3DAnimation(true);
    }
}

void AppDelegate::applicationWillTerminate(pf::Application&) {
    // Sends any analytics still queued before the process ends.
    pf::AnalyticsClient::shared().dispatch();
}

void AppDelegate::preloadKeyboard() {
    // The field lives only for this call. It is added, made first responder, resigned and removed
    // again, leaving the window as it was.
    auto field = std::make_shared<pf::TextField>();
    window_->addSubview(field);
    field->becomeFirstResponder();
    field->resignFirstResponder();
    field->removeFromSuperview();
}
