// The real SDL window host and run loop with threads that post to the main loop without
// pause, each as soon as its last post has run, so that wake-ups keep crossing from them into
// SDL's event wait. Once they run it prints the window's X id on a line of its own and waits
// to be closed by its close request or a signal; with no posters it is idle, nothing scheduled.
// HOLD_MS holds its loop that long between its last look at the queues and its wait, where a
// signal must still end the wait. Usage: close_posting_child POSTERS [HOLD_MS]; exits with the
// run's status.

#include "platform/foundation/RunLoop.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Stops and joins its threads when it goes.
class Posters {
public:
    explicit Posters(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] { postWithoutPause(); });
        }
    }
    ~Posters() {
        stopping_ = true;
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    Posters(const Posters&) = delete;
    Posters& operator=(const Posters&) = delete;

private:
    void postWithoutPause() {
        auto ran = std::make_shared<std::atomic<bool>>(true);
        while (!stopping_) {
            if (ran->exchange(false)) {
                pf::RunLoop::main().post([ran] { *ran = true; });
            } else {
                std::this_thread::yield();
            }
        }
    }

    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

class StartPosting final : public pf::ApplicationDelegate {
public:
    StartPosting(const pf::SdlHost& host, int posters) : host_(host), posterCount_(posters) {}

    bool applicationDidFinishLaunchingWithOptions(pf::Application&,
                                                  const pf::LaunchOptions&) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(host_.window(), &info) || info.subsystem != SDL_SYSWM_X11) {
            std::fputs("close_posting_child: not an X11 window\n", stderr);
            std::exit(3);
        }
        posters_ = std::make_unique<Posters>(posterCount_);
        std::printf("%lu\n", static_cast<unsigned long>(info.info.x11.window));
        std::fflush(stdout);
        return true;
    }

private:
    const pf::SdlHost& host_;
    int posterCount_;
    // The application lets go of its delegate only after the host has gone, so they post on
    // while the host lets go of its waker and destroys the window.
    std::unique_ptr<Posters> posters_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return 2;
    }
    pf::SdlHost::Options options;
    options.title = "close posting child";
    if (const int holdMs = argc == 3 ? std::atoi(argv[2]) : 0; holdMs > 0) {
        options.beforeWaitForTesting = [holdMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        };
    }
    auto host = std::make_unique<pf::SdlHost>(std::move(options));
    auto delegate = std::make_unique<StartPosting>(*host, std::atoi(argv[1]));
    return pf::Application::run(1, argv, std::move(delegate), std::move(host));
}
