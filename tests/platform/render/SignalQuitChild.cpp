// An application in SDL's offscreen window that, once launched, saves a value to its
// defaults and at once sends itself a signal, as a closed terminal or `kill` would. Its disk
// is slow: each write waits a fifth of a second first, so the quit comes while the save is
// still on its way. Usage: signal_quit_child SIGNAL VALUE; exits with the run's status.

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/SdlHost.h"
#include "platform/ui/Application.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

class SaveThenSignal final : public pf::ApplicationDelegate {
public:
    SaveThenSignal(int signal, int64_t value) : signal_(signal), value_(value) {}

    bool applicationDidFinishLaunchingWithOptions(pf::Application&,
                                                  const pf::LaunchOptions&) override {
        pf::UserDefaults& defaults = pf::UserDefaults::standard();
        defaults.setInteger(value_, "saved");
        defaults.synchronize();
        ::kill(::getpid(), signal_);
        return true;
    }

private:
    int signal_;
    int64_t value_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    pf::BackgroundFileWriter::setBeforeWriteForTesting(
        [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    pf::SdlHost::Options options;
    options.hidden = true;
    return pf::Application::run(
        1, argv,
        std::make_unique<SaveThenSignal>(std::atoi(argv[1]), std::strtoll(argv[2], nullptr, 10)),
        std::make_unique<pf::SdlHost>(options));
}
