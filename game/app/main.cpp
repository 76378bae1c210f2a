#include "game/app/AppDelegate.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/gl/OffscreenContext.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <cstdlib>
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

} // namespace

int main(int argc, char** argv) {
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
