// Opens the real SDL window with a button and a text field, clicks the button
// through SDL's event queue at its position in the (deliberately letterboxed)
// window, then types into the field through SDL's text and key events, then
// posts from another thread, and exits 0 once all three arrived. While the window is at rest it
// must present nothing and use little CPU. With --idle=SECONDS it only shows the window for that
// long, for measuring what an idle window costs.

#include "platform/foundation/RunLoop.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

// Generous: a loaded machine draws the first pictures late.
constexpr double kGiveUpAfter = 120.0;
// How often the test looks whether pictures still come, and how many looks without one
// tell that the window is at rest.
constexpr double kLook = 0.1;
constexpr int kQuietLooks = 5;
// A post from another thread must wake the sleeping loop well before that.
constexpr double kWakeWithin = 5.0;
// The process's CPU time while at rest, as a share of that rest's wall time: a wait that
// wakes at once over and over takes a whole core; a loaded machine only slows the rest.
constexpr double kIdleCpuShare = 0.25;

struct Outcome {
    bool pressed = false;
    bool clicked = false;
    std::string typed;
    uint64_t idlePresents = 0;
    double idleCpuSeconds = 0;
    double idleWallSeconds = 0;
    double wakeDelay = -1; // seconds from the other thread's post to its running
};

// Of all the process's threads, so far.
double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void pushKey(SDL_Window* window, SDL_Keycode key) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushText(SDL_Window* window, const char* text) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window);
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

void pushButtonEvent(SDL_Window* window, Uint32 type, int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

class WindowTestDelegate : public pf::ApplicationDelegate {
public:
    WindowTestDelegate(pf::SdlHost& host, Outcome& outcome, double idleSeconds)
        : host_(host), outcome_(outcome), idleSeconds_(idleSeconds) {}

    bool applicationDidFinishLaunchingWithOptions(pf::Application&,
                                                  const pf::LaunchOptions&) override {
        window_ = std::make_shared<pf::Window>();
        auto root = std::make_shared<pf::ViewController>();
        window_->setRootViewController(root);
        window_->makeKeyAndVisible();
        root->view()->setBackgroundColor(pf::Color::colorWithWhite(0.3));

        // Off-centre, so that a wrong letterbox offset or scale misses it.
        button_ = std::make_shared<pf::Button>(pf::Rect{560, 80, 160, 60});
        button_->setBackgroundColor(pf::Color::colorWithRGBA(0.9, 0.6, 0.1));
        button_->setTitle("Press", pf::ControlStateNormal);
        button_->addTarget(
            [this] {
                outcome_.pressed = true;
                type();
            },
            pf::ControlEventTouchUpInside);
        root->view()->addSubview(button_);

        field_ = std::make_shared<pf::TextField>(pf::Rect{50, 900, 300, 40});
        field_->setBorderStyle(pf::TextBorderStyle::RoundedRect);
        field_->addTarget(
            [this] {
                outcome_.typed = field_->text();
                postFromAnotherThread();
            },
            pf::ControlEventEditingDidEndOnExit);
        root->view()->addSubview(field_);

        pf::RunLoop& loop = pf::RunLoop::main();
        if (idleSeconds_ > 0) {
            loop.performAfter(idleSeconds_, [] { pf::Application::shared().terminate(); });
            return true;
        }
        // Bars on both sides and a scale well below 1.
        SDL_SetWindowSize(host_.window(), 600, 500);
        waitForFirstPictures();
        loop.performAfter(kGiveUpAfter, [] { pf::Application::shared().terminate(); });
        return true;
    }

    ~WindowTestDelegate() override {
        if (poster_.joinable()) {
            poster_.join();
        }
    }

private:
    // The window's first pictures (and the resize's) come as soon as the machine gets to
    // them: once a while has passed without one, nothing changes any more, so nothing may
    // be drawn over the next while either (a stray expose event from the X server may
    // cost one picture). Then the click.
    void waitForFirstPictures() {
        pf::RunLoop::main().performAfter(kLook, [this] {
            const uint64_t presents = host_.presentCount();
            quietLooks_ = presents > 0 && presents == presentsBefore_ ? quietLooks_ + 1 : 0;
            presentsBefore_ = presents;
            if (quietLooks_ < kQuietLooks) {
                waitForFirstPictures();
                return;
            }
            const double cpuBefore = processCpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            pf::RunLoop::main().performAfter(kQuietLooks * kLook, [this, cpuBefore, wallBefore] {
                outcome_.idlePresents = host_.presentCount() - presentsBefore_;
                outcome_.idleCpuSeconds = processCpuSeconds() - cpuBefore;
                outcome_.idleWallSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore)
                        .count();
                click();
            });
        });
    }

    // Nothing is due on the run loop until the give-up timer, so only a wake-up
    // from the posting thread can bring the loop round in time.
    void postFromAnotherThread() {
        poster_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto posted = std::chrono::steady_clock::now();
            pf::RunLoop::main().post([this, posted] {
                outcome_.wakeDelay =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - posted)
                        .count();
                pf::Application::shared().terminate();
            });
        });
    }

    void type() {
        field_->becomeFirstResponder();
        pushText(host_.window(), "pawn");
        pushKey(host_.window(), SDLK_BACKSPACE);
        pushKey(host_.window(), SDLK_RETURN);
    }

    void click() {
        const pf::Rect frame = button_->frame();
        const pf::Point at = host_.canvasToWindow(frame.center());
        std::printf("window test: clicking canvas (%.0f, %.0f) at window (%.1f, %.1f)\n",
                    frame.midX(), frame.midY(), at.x, at.y);
        pushButtonEvent(host_.window(), SDL_MOUSEBUTTONDOWN, static_cast<int>(at.x),
                        static_cast<int>(at.y));
        pushButtonEvent(host_.window(), SDL_MOUSEBUTTONUP, static_cast<int>(at.x),
                        static_cast<int>(at.y));
        outcome_.clicked = true;
    }

    pf::SdlHost& host_;
    Outcome& outcome_;
    double idleSeconds_;
    std::shared_ptr<pf::Window> window_;
    std::shared_ptr<pf::Button> button_;
    std::shared_ptr<pf::TextField> field_;
    uint64_t presentsBefore_ = 0;
    int quietLooks_ = 0;
    std::thread poster_;
};

} // namespace

int main(int argc, char** argv) {
    double idleSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle=", 7) == 0) {
            idleSeconds = std::atof(argv[i] + 7);
        }
    }
    Outcome outcome;
    auto host = std::make_unique<pf::SdlHost>();
    pf::SdlHost& hostRef = *host;
    const int status = pf::Application::run(
        argc, argv, std::make_unique<WindowTestDelegate>(hostRef, outcome, idleSeconds),
        std::move(host));
    if (status != 0) {
        return status;
    }
    if (idleSeconds > 0) {
        std::printf("window test: idle for %.1f s\n", idleSeconds);
        return 0;
    }
    if (!outcome.pressed) {
        std::fprintf(stderr, "window test: the click %s did not reach the button\n",
                     outcome.clicked ? "was sent but" : "was never sent and");
        return 1;
    }
    if (outcome.wakeDelay < 0 || outcome.wakeDelay > kWakeWithin) {
        std::fprintf(stderr, "window test: a post from another thread ran after %.2f s\n",
                     outcome.wakeDelay);
        return 1;
    }
    if (outcome.idlePresents > 1) {
        std::fprintf(stderr, "window test: %llu pictures presented while nothing changed\n",
                     static_cast<unsigned long long>(outcome.idlePresents));
        return 1;
    }
    if (outcome.idleCpuSeconds > kIdleCpuShare * outcome.idleWallSeconds) {
        std::fprintf(stderr, "window test: %.3f s of CPU over %.3f s at rest\n",
                     outcome.idleCpuSeconds, outcome.idleWallSeconds);
        return 1;
    }
    if (outcome.typed != "Paw") {
        std::fprintf(stderr, "window test: the field got \"%s\" instead of \"Paw\"\n",
                     outcome.typed.c_str());
        return 1;
    }
    std::printf("window test: the button was pressed, the field got \"%s\", %llu pictures and "
                "%.3f s of CPU over %.3f s at rest\n",
                outcome.typed.c_str(), static_cast<unsigned long long>(outcome.idlePresents),
                outcome.idleCpuSeconds, outcome.idleWallSeconds);
    return 0;
}
