#include "game/app/AppDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// PAWNFARE_EXIT_AFTER=seconds ends the program by itself (for scripted runs
// such as the window test); unset or empty, the game runs until its window is
// closed. Any other value stops the start: taken as unset, it would leave a
// scripted run waiting for ever.
constexpr double kLongestExitAfter = 24 * 3600;

// False, after saying why, when the variable holds something else than a number of seconds.
bool readExitAfter(std::optional<double>& seconds) {
    const char* text = std::getenv("PAWNFARE_EXIT_AFTER");
    if (!text || !*text) {
        return true;
    }
    seconds = pf::parseSeconds(text);
    if (!seconds) {
        std::fprintf(stderr,
                     "pawnfare: PAWNFARE_EXIT_AFTER must be a number of seconds, not \"%s\"\n",
                     text);
        return false;
    }
    if (*seconds > kLongestExitAfter) {
        std::fprintf(stderr,
                     "pawnfare: PAWNFARE_EXIT_AFTER must be at most %.0f seconds (a day), not "
                     "\"%s\"\n",
                     kLongestExitAfter, text);
        return false;
    }
    return true;
}

// Beside the defaults: two copies would write one defaults file, and the last
// one to save would throw away the other's game.
std::string instanceLockPath() {
    const std::string defaults = pf::UserDefaults::standardPath();
    return defaults.substr(0, defaults.rfind('/') + 1) + "pawnfare.lock";
}

constexpr const char* kUsage =
    "usage: pawnfare [URL]\n"
    "Starts the game; a URL is handed to the game as the one it was asked to open.\n"
    "PAWNFARE_RESOURCES=FOLDER reads the resources from FOLDER; PAWNFARE_EXIT_AFTER=SECONDS\n"
    "quits after that long; PAWNFARE_ANALYTICS_LOG=FILE writes the analytics hits there.\n";

// The game takes no options: nothing starting with "-" is a URL, and a mistyped
// option must not start a game as if it were not there.
std::optional<int> readOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument.starts_with("-")) {
            std::fprintf(stderr, "pawnfare: unknown option %s\n%s", argument.c_str(), kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> stop = readOptions(argc, argv)) {
        return *stop;
    }
    std::optional<double> exitAfter;
    if (!readExitAfter(exitAfter)) {
        return 2;
    }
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
    if (exitAfter) {
        pf::RunLoop::main().performAfter(*exitAfter, [] { pf::Application::shared().terminate(); });
    }
    auto boardStatus = std::make_shared<int>(0);
    const int status = pf::Application::run(argc, argv, std::make_unique<AppDelegate>(boardStatus),
                                            std::make_unique<pf::SdlHost>());
    return status != 0 ? status : *boardStatus;
}
