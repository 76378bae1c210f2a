// The real SDL window host on X11, whose loop ends by a quit or by an exception out of a
// run-loop item. Once Application::run has returned, and the host with its wake counter and
// its window has gone, another thread posts to the main run loop: a waker left behind would
// reach the freed counter, which the address sanitizer reports. Usage:
// loop_exit_posting_child quit|throw; exits 0 once the loop ended as asked and the posts went.

#include "platform/foundation/RunLoop.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

// Long enough for the loop to have slept in its wait at least once.
constexpr double kEndAfter = 0.05;
constexpr int kLatePosts = 100;

struct ItemFailed : std::runtime_error {
    ItemFailed() : std::runtime_error("a run-loop item failed") {}
};

class EndTheLoop final : public pf::ApplicationDelegate {
public:
    EndTheLoop(const pf::SdlHost& host, bool byException)
        : host_(host), byException_(byException) {}

    bool applicationDidFinishLaunchingWithOptions(pf::Application&,
                                                  const pf::LaunchOptions&) override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(host_.window(), &info) || info.subsystem != SDL_SYSWM_X11) {
            std::fputs("loop_exit_posting_child: not an X11 window\n", stderr);
            std::exit(3);
        }
        const bool byException = byException_;
        pf::RunLoop::main().performAfter(kEndAfter, [byException] {
            if (byException) {
                throw ItemFailed();
            }
            pf::Application::shared().terminate();
        });
        return true;
    }

private:
    const pf::SdlHost& host_;
    bool byException_;
};

// Returns whether the loop ended as asked.
bool runTheProgram(char** argv, bool byException) {
    pf::SdlHost::Options options;
    options.hidden = true;
    auto host = std::make_unique<pf::SdlHost>(options);
    auto delegate = std::make_unique<EndTheLoop>(*host, byException);
    try {
        const int status = pf::Application::run(1, argv, std::move(delegate), std::move(host));
        return !byException && status == 0;
    } catch (const ItemFailed&) {
        pf::Application::resetSharedForTesting();
        return byException;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "quit" && mode != "throw") {
        std::fputs("usage: loop_exit_posting_child quit|throw\n", stderr);
        return 2;
    }
    if (!runTheProgram(argv, mode == "throw")) {
        std::fprintf(stderr, "loop_exit_posting_child: the loop did not end by %s\n", argv[1]);
        return 1;
    }
    std::thread late([] {
        for (int i = 0; i < kLatePosts; ++i) {
            pf::RunLoop::main().post([] {});
        }
    });
    late.join();
    return 0;
}
