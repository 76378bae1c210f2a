/*
 * Prepares the process for a headless simulation and undoes it when destroyed. Settings go to a
 * fresh temporary folder through XDG_CONFIG_HOME, and the main run loop is swapped for one driven
 * by a manual clock. Randomness is seeded, audio is silenced, animation frames stop and dice are
 * made as SimDice3D. The destructor puts these back and deletes the folder.
 */
#include "game/sim/SimEnvironment.h"

#include "game/sim/SimDice3D.h"

#include "platform/audio/AudioBackend.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "shared/AudioSamplePlayer.h"
#include "shared/SDC.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Plays nothing; every source is done at once.
class SilentAudioBackend final : public pf::AudioBackend {
public:
    bool openDevice() override { return true; }
    void closeDevice() override {}
    // Ids start at 1 and increase, so every create succeeds.
    std::optional<SourceId> createSource() override { return nextSource_++; }
    void deleteSource(SourceId) override {}
    std::optional<BufferId> createBuffer(const std::vector<int16_t>&, int,
                                         const std::string&) override {
        return nextBuffer_++;
    }
    void deleteBuffer(BufferId) override {}
    bool isPlaying(SourceId) const override { return false; }
    void stop(SourceId) override {}
    void start(SourceId, BufferId, float, float) override {}

private:
    SourceId nextSource_ = 1;
    BufferId nextBuffer_ = 1;
};

// Every game step saves the game and waits for the disk; a memory-backed folder keeps
// simulations fast.
std::string temporaryBase() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (base && *base) {
        return base;
    }
    std::error_code error;
    // /dev/shm is chosen only when it exists as a directory. Any error in the check means /tmp.
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

std::string makeFolder() {
    std::string pattern = temporaryBase() + "/pawnfare-sim-XXXXXX";
    // mkdtemp replaces XXXXXX in place, so pattern becomes the path it created. Failure throws
    // while folder_ is still being initialized, before the constructor body changes any global
    // state.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    return pattern;
}

} // namespace

SimEnvironment::SimEnvironment(uint64_t seed) : folder_(makeFolder()) {
    // Keeps the previous value to restore later. If the variable was unset, it is unset again on
    // teardown.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome_ = true;
        savedConfigHome_ = configHome;
    }
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // Called after XDG_CONFIG_HOME points at the new folder.
    pf::UserDefaults::resetStandardForTesting();

    clock_ = std::make_shared<pf::ManualClock>(0.0);
    auto loop = std::make_unique<pf::RunLoop>(clock_);
    // Keeps a raw pointer before ownership moves into the main slot. The old main loop is held so
    // it can be put back.
    loop_ = loop.get();
    previousLoop_ = pf::RunLoop::exchangeMain(std::move(loop));

    pf::Random::seedForTesting(seed);
    pf::Screen::setScale(1.0);
    AudioSamplePlayer::resetSharedInstanceForTesting(std::make_shared<SilentAudioBackend>());
    SDC::resetForTesting();
    pf::Animation::setFrameTimerEnabled(false);
    Dice3D::setFactory(
        [](const pf::Rect& frame) { return std::make_shared<SimDice3D>(frame); });
}

SimEnvironment::~SimEnvironment() {
    pf::Animation::setFrameTimerEnabled(true);
    Dice3D::setFactory(nullptr);
    SDC::resetForTesting();
    pf::AlertPresenter::resetSharedForTesting();
    AudioSamplePlayer::resetSharedInstanceForTesting();
    // Restores the main loop that was in place before the constructor ran.
    pf::RunLoop::exchangeMain(std::move(previousLoop_));
    pf::Random::useSystemSource();
    pf::UserDefaults::resetStandardForTesting();
    if (hadConfigHome_) {
        ::setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code error;
    // The error_code form means a failed removal is ignored instead of throwing from the
    // destructor.
    std::filesystem::remove_all(folder_, error);
}
