/*
 * Holds the one shared Application, drives its lifecycle states through the delegate, and opens
 * URLs by starting an external opener. run takes the first URL-like argument, opens the host and
 * posts launch to the main run loop. It then runs the host's event loop, terminates and releases
 * the shared instance. States move from NotRunning to Inactive and Active, between Active,
 * Inactive and Background, and on to Terminated; each transition method returns early from the
 * wrong state, so a repeated call sends no second callback. openURL filters the address, checks
 * its scheme, then calls a test opener or spawns xdg-open, whose children a repeating timer reaps.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlParts.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pf {

namespace {

// The slot is a function-local static that exists from its first use. releaseShared can empty it,
// so the next shared() builds a fresh Application.
std::unique_ptr<Application>& sharedSlot() {
    static std::unique_ptr<Application> slot;
    return slot;
}

// The scheme of an absolute URL, lower-cased; empty when there is none.
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) {
        return {};
    }
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

bool hasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL count. The unsigned cast keeps bytes of 0x80 and above, as in
        // UTF-8 text, from counting.
        return u < 0x20 || u == 0x7f;
    });
}

// An argument that names a URL to open rather than an option.
bool looksLikeURL(const char* argument) {
    // A leading '-' marks an option, and the "://" test means a bare "mailto:x" argument is not
    // taken as a URL.
    const std::string text(argument);
    return !text.empty() && text[0] != '-' && !schemeOf(text).empty() &&
           text.find("://") != std::string::npos;
}

} // namespace

Application& Application::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<Application>();
    }
    return *slot;
}

void Application::resetSharedForTesting() {
    releaseShared();
}

void Application::releaseShared() {
    // Alerts belong to this application's windows; none may greet the next test.
    AlertPresenter::resetSharedForTesting();
    AlertController::setAvailableForTesting(true);
    auto& slot = sharedSlot();
    if (slot) {
        // Windows owned by the delegate unregister themselves from this object
        // as they go, so it must still be the shared one meanwhile.
        slot->delegate_.reset();
        slot.reset();
    }
}

Application::~Application() {
    delegate_.reset();
    if (reaper_) {
        reaper_->invalidate();
    }
}

int Application::run(int argc, char** argv, std::unique_ptr<ApplicationDelegate> delegate,
                     std::unique_ptr<ApplicationHost> host) {
    Application& app = shared();
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        // Only the first URL-like argument is used.
        if (argv[i] && looksLikeURL(argv[i])) {
            options[LaunchOptionsURLKey] = argv[i];
            break;
        }
    }
    // Without a host, or when the host fails to open, nothing launches and the status is 1.
    if (!host || !host->open(app)) {
        return 1;
    }
    // Launch inside the first pass, so that what launching schedules and the
    // end-of-pass work (first drawing, defaults) follow it as in any pass.
    auto pending = std::make_shared<std::unique_ptr<ApplicationDelegate>>(std::move(delegate));
    // The delegate is moved out of pending only when launch runs. app stays valid because the
    // shared slot is emptied only after the event loop returns.
    RunLoop::main().post([&app, pending, options] { app.launch(std::move(*pending), options); });
    const int status = host->runEventLoop(app);
    // terminate returns at once if the application is already Terminated.
    app.terminate();
    host.reset();
    releaseShared(); // while the rest of the process is still standing
    return status;
}

bool Application::launch(std::unique_ptr<ApplicationDelegate> delegate,
                         const LaunchOptions& options) {
    // A second launch, or one after terminate, is refused and returns false without touching the
    // delegate.
    if (state_ != ApplicationState::NotRunning) {
        return false;
    }
    delegate_ = std::move(delegate);
    state_ = ApplicationState::Inactive;
    bool launched = true;
    if (delegate_) {
        launched = delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    }
    // The application becomes Active even when the delegate reports failure; only the launch URL
    // is skipped then.
    becomeActive();
    const auto url = options.find(LaunchOptionsURLKey);
    if (launched && url != options.end()) {
        const auto source = options.find(LaunchOptionsSourceApplicationKey);
        handleOpenURL(url->second, source == options.end() ? "" : source->second);
    }
    return launched;
}

void Application::resignActive() {
    // Only an Active application resigns; from any other state no callback is sent.
    if (state_ != ApplicationState::Active) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (delegate_) {
        delegate_->applicationWillResignActive(*this);
    }
}

void Application::becomeActive() {
    // From Background this goes through enterForeground first, so the delegate hears
    // willEnterForeground and then didBecomeActive.
    if (state_ == ApplicationState::Background) {
        enterForeground();
    }
    if (state_ != ApplicationState::Inactive) {
        return;
    }
    state_ = ApplicationState::Active;
    if (delegate_) {
        delegate_->applicationDidBecomeActive(*this);
    }
}

void Application::enterBackground() {
    // An Active application resigns first, so willResignActive comes before didEnterBackground.
    // NotRunning, Background and Terminated stop here.
    resignActive();
    if (state_ != ApplicationState::Inactive) {
        return;
    }
    state_ = ApplicationState::Background;
    if (delegate_) {
        delegate_->applicationDidEnterBackground(*this);
    }
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) {
        return;
    }
    state_ = ApplicationState::Inactive;
    if (delegate_) {
        delegate_->applicationWillEnterForeground(*this);
    }
}

void Application::terminate() {
    if (state_ == ApplicationState::Terminated) {
        return;
    }
    // An application that never launched ends without an applicationWillTerminate call.
    const bool wasRunning = state_ != ApplicationState::NotRunning;
    resignActive();
    state_ = ApplicationState::Terminated;
    if (wasRunning && delegate_) {
        delegate_->applicationWillTerminate(*this);
    }
    reapChildren();
    RunLoop::main().stop();
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                const std::string& annotation) {
    if (!delegate_) {
        return false;
    }
    return delegate_->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication,
                                                                    annotation);
}

bool Application::canOpenURL(const std::string& url) const {
    if (hasControlCharacters(url)) {
        return false;
    }
    const std::string scheme = schemeOf(url);
    // Only http, https and mailto pass. "mailto:" alone fails the length test, since 7 is not more
    // than 6 + 1.
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        return false;
    }
    return url.size() > scheme.size() + 1; // something after "scheme:"
}

bool Application::openURL(const std::string& address) {
    // A mail program is told one plain address, subject, cc and body, or nothing.
    const std::optional<std::string> safe =
        hasControlCharacters(address) ? std::optional(address) : safeMailtoURL(address);
    if (!safe) {
        return false;
    }
    const std::string& url = *safe;
    if (!canOpenURL(url)) {
        return false;
    }
    if (urlOpener_) {
        return urlOpener_(url);
    }
    return spawnOpener(url);
}

void Application::setURLOpenerForTesting(std::function<bool(const std::string&)> opener) {
    urlOpener_ = std::move(opener);
}

bool Application::spawnOpener(const std::string& url) {
    reapChildren();
    // No shell: the URL is one argument vector entry and nothing interprets it.
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes non-const char pointers, so the program name and the URL are copied into
    // strings whose buffers can be lent.
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno, which is
    // why strerror takes its result.
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        std::fprintf(stderr, "pawnfare: cannot start xdg-open: %s\n", std::strerror(error));
        return false;
    }
    children_.push_back(pid);
    if (!reaper_ || !reaper_->isValid()) {
        // One repeating timer polls every second while children remain. It captures this, and the
        // destructor invalidates it.
        reaper_ = RunLoop::main().scheduleTimer(1.0, true, [this](Timer&) { reapChildren(); });
    }
    return true;
}

void Application::reapChildren() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        // WNOHANG keeps the poll from blocking. A running child returns 0 and stays in the list;
        // one that has exited, or is no longer a child (ECHILD), is dropped.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
    // The timer stops once no children are left, and the next spawn starts a new one.
    if (children_.empty() && reaper_) {
        reaper_->invalidate();
        reaper_.reset();
    }
}

void Application::setApplicationIconBadgeNumber(int number) {
    if (number < 0) {
        // Negative numbers clamp to 0, so setting -3 on a badge of 0 changes nothing and the
        // observer is not called.
        number = 0;
    }
    if (number == badgeNumber_) {
        return;
    }
    badgeNumber_ = number;
    if (badgeObserver_) {
        badgeObserver_(badgeNumber_);
    }
}

void Application::setIconBadgeObserver(std::function<void(int)> observer) {
    badgeObserver_ = std::move(observer);
}

void Application::windowWillGoAway(Window* window) {
    // Clearing keyWindow_ here keeps it from pointing at a window that is going away.
    if (keyWindow_ == window) {
        keyWindow_ = nullptr;
    }
}

} // namespace pf
