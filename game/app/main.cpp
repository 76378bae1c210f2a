#include "game/app/AppDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// PAWNFARE_EXIT_AFTER=seconds ends the program by itself (for scripted runs
// such as the window test); unset, the game runs until its window is closed.
void scheduleExitFromEnvironment() {
    const char* text = std::getenv("PAWNFARE_EXIT_AFTER");
    if (!text || !*text) {
        return;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || !(seconds >= 0) || seconds > 24 * 3600) {
        return;
    }
    pf::RunLoop::main().performAfter(seconds, [] { pf::Application::shared().terminate(); });
}

// Beside the defaults: two copies would write one defaults file, and the last
// one to save would throw away the other's game.
std::string instanceLockPath() {
    const std::string defaults = pf::UserDefaults::standardPath();
    return defaults.substr(0, defaults.rfind('/') + 1) + "pawnfare.lock";
}

} // namespace

int main(int argc, char** argv) {
    // Static, so that it is let go only after the defaults' last write at exit.
    static const pf::InstanceLock lock(instanceLockPath());
    if (lock.state() == pf::InstanceLock::State::HeldElsewhere) {
        std::fputs("pawnfare: the game is already running\n", stderr);
        return 1;
    }
    if (lock.state() == pf::InstanceLock::State::Failed) {
        std::fprintf(stderr, "pawnfare: cannot lock %s (%s); not checking for another copy\n",
                     lock.path().c_str(), std::strerror(lock.error()));
    }
    pf::gl::OffscreenContext::preferDrawingOnTheCallingThread();
    if (!pf::Bundle::main().isValid()) {
        return 1; // the bundle has said where it looked
    }
    scheduleExitFromEnvironment();
    auto boardStatus = std::make_shared<int>(0);
    const int status = pf::Application::run(argc, argv, std::make_unique<AppDelegate>(boardStatus),
                                            std::make_unique<pf::SdlHost>());
    return status != 0 ? status : *boardStatus;
}
