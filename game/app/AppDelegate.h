#pragma once

#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string>

namespace pf {
class Window;
}
class PawnfareViewController;

// Brings up the outside services, the window and the game controller, and
// follows the application's activity with the 3D die's animation.
class AppDelegate : public pf::ApplicationDelegate {
public:
    // exitStatus, when given, receives 1 if the board cannot be built.
    explicit AppDelegate(std::shared_ptr<int> exitStatus = nullptr);
    ~AppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(pf::Application& application,
                                                  const pf::LaunchOptions& options) override;
    bool applicationOpenURLSourceApplicationAnnotation(pf::Application& application,
                                                       const std::string& url,
                                                       const std::string& sourceApplication,
                                                       const std::string& annotation) override;
    void applicationWillResignActive(pf::Application& application) override;
    void applicationDidBecomeActive(pf::Application& application) override;
    // Nothing is saved here: the turn engine saves at every step.
    void applicationDidEnterBackground(pf::Application&) override {}
    void applicationWillEnterForeground(pf::Application&) override {}
    // Hands the analytics hits still queued to the sink: they go only every 10 s.
    void applicationWillTerminate(pf::Application& application) override;

    const std::shared_ptr<pf::Window>& window() const { return window_; }
    void setWindow(std::shared_ptr<pf::Window> window) { window_ = std::move(window); }

    std::shared_ptr<PawnfareViewController> rootController;

    static constexpr const char* kTrackingId = "UA-PAWNFARE-1";

private:
    void preloadKeyboard();

    std::shared_ptr<pf::Window> window_;
    std::shared_ptr<int> exitStatus_;
};
