#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationHost.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pf {

class Timer;
class Window;

enum class ApplicationState { NotRunning, Inactive, Active, Background, Terminated };

// Notification types the application may ask to use, as a mask.
enum UserNotificationType : unsigned {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

// The one application object: owns the delegate, walks it through the life
// cycle that the host reports, and holds the key window.
class Application {
public:
    static Application& shared();
    // A fresh application object for the next test; the old one's delegate is destroyed
    // and every alert, shown or waiting, is forgotten.
    static void resetSharedForTesting();

    // The program's entry: launches the delegate on the host and runs until quit.
    static int run(int argc, char** argv, std::unique_ptr<ApplicationDelegate> delegate,
                   std::unique_ptr<ApplicationHost> host);

    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launch without a host (tests, or a host that has opened already): the
    // delegate finishes launching, then the application becomes active, then a
    // URL given in the options is handed to openURL.
    bool launch(std::unique_ptr<ApplicationDelegate> delegate, const LaunchOptions& options = {});
    ApplicationDelegate* delegate() const { return delegate_.get(); }
    ApplicationState applicationState() const { return state_; }

    // Life-cycle events from the host. Each one brings in the steps before it
    // that were skipped (entering the background resigns active first, ...),
    // and repeats of the current state are ignored.
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    // Tells the delegate, then stops the main run loop.
    void terminate();

    // A request from outside to open a URL in this application: the delegate's answer.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "",
                       const std::string& annotation = "");

    // Opening URLs outside the application, with the desktop's opener. Only
    // web and mail addresses are handed on.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    void setURLOpenerForTesting(std::function<bool(const std::string&)> opener);

    int applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int number);
    // The host shows the badge where it can (the window title).
    void setIconBadgeObserver(std::function<void(int)> observer);

    void registerUserNotificationSettings(unsigned types) { notificationTypes_ = types; }
    unsigned currentUserNotificationTypes() const { return notificationTypes_; }

    Window* keyWindow() const { return keyWindow_; }
    // Called by Window.
    void setKeyWindow(Window* window) { keyWindow_ = window; }
    void windowWillGoAway(Window* window);

private:
    static void releaseShared();
    bool spawnOpener(const std::string& url);
    void reapChildren();

    std::unique_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::NotRunning;
    Window* keyWindow_ = nullptr;
    int badgeNumber_ = 0;
    unsigned notificationTypes_ = UserNotificationTypeNone;
    std::function<void(int)> badgeObserver_;
    std::function<bool(const std::string&)> urlOpener_;
    std::vector<pid_t> children_;
    std::shared_ptr<Timer> reaper_;
};

} // namespace pf
