/*
 * Tests AudioSamplePlayer against a recording audio backend that logs devices, sources, buffers,
 * plays and stops. Each test writes CAF files into a fresh temporary directory, creates a player
 * on the backend and checks what the backend recorded. TearDown drops the player, resets the
 * shared instance and then deletes the directory. The tests cover the 32-source pool and the order
 * it hands out and steals sources, and the buffer cache keyed by path string and capped at 257
 * entries. They also cover the refusal of unusable or cut-off files, the clamping of gain and
 * pitch, and shutdown.
 */
#include "shared/AudioSamplePlayer.h"

#include "platform/audio/SoundFileWriter.h"
#include "tests/support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;
using pf::test::RecordingAudioBackend;

namespace {

class AudioSamplePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string. dir_ is
        // set only after it succeeds.
        std::string pattern = (fs::temp_directory_path() / "pf-player-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        backend_ = std::make_shared<RecordingAudioBackend>();
        player_ = AudioSamplePlayer::create(backend_);
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override {
        // The player goes first so its sources and buffers are released on the backend before the
        // shared instance is reset and the files are removed.
        player_.reset();
        AudioSamplePlayer::resetSharedInstanceForTesting();
        fs::remove_all(dir_);
    }

    // The defaults, four stereo samples at 44100 Hz, are a format the player accepts. The unusable
    // cases change only the channels or the rate.
    std::string writeSound(const std::string& name, std::vector<int16_t> samples = {1, -1, 2, -2},
                           int channels = 2, int rate = 44100) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(pf::SoundFileWriter::writeCaf(path, samples, channels, rate));
        return path;
    }

    // Loads `count` sounds and returns their paths.
    std::vector<std::string> loadSounds(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            // Each sound gets its own file name, so each preload makes a separate buffer.
            paths.push_back(writeSound("s" + std::to_string(i) + ".caf"));
            player_->preloadAudioSample(paths.back());
        }
        return paths;
    }

    fs::path dir_;
    std::shared_ptr<RecordingAudioBackend> backend_;
    std::unique_ptr<AudioSamplePlayer> player_;
};

TEST_F(AudioSamplePlayerTest, CreatesThirtyTwoSourcesOnTheOpenedDevice) {
    EXPECT_TRUE(backend_->deviceOpen());
    // The player makes 32 sources, all still alive on the backend.
    EXPECT_EQ(player_->sources().size(), 32u);
    EXPECT_EQ(backend_->liveSourceCount(), 32u);
}

TEST_F(AudioSamplePlayerTest, WithoutADeviceThereIsNoPlayer) {
    auto silent = std::make_shared<RecordingAudioBackend>();
    silent->setDeviceAvailable(false);
    // With no device available, create gives no player at all.
    EXPECT_EQ(AudioSamplePlayer::create(silent), nullptr);

    AudioSamplePlayer::resetSharedInstanceForTesting(silent);
    EXPECT_EQ(AudioSamplePlayer::sharedInstance(), nullptr);
    // A repeated call still gives null after the first failure.
    EXPECT_EQ(AudioSamplePlayer::sharedInstance(), nullptr);
}

TEST_F(AudioSamplePlayerTest, SharedInstanceIsCreatedOnceOnTheInstalledBackend) {
    auto shared = std::make_shared<RecordingAudioBackend>();
    AudioSamplePlayer::resetSharedInstanceForTesting(shared);
    AudioSamplePlayer* first = AudioSamplePlayer::sharedInstance();
    ASSERT_NE(first, nullptr);
    // A second call returns the same player, so only 32 sources exist on the backend.
    EXPECT_EQ(AudioSamplePlayer::sharedInstance(), first);
    EXPECT_EQ(shared->liveSourceCount(), 32u);

    AudioSamplePlayer::resetSharedInstanceForTesting();
    // Resetting the shared instance closes its device and frees all its sources.
    EXPECT_FALSE(shared->deviceOpen());
    EXPECT_EQ(shared->liveSourceCount(), 0u);
}

TEST_F(AudioSamplePlayerTest, HandsTheFileSamplesToTheBufferUnchanged) {
    // Extreme values such as 32767 and -32768 must reach the buffer exactly as they are stored in
    // the file.
    const std::vector<int16_t> samples{100, -100, 32767, -32768, 5, 6};
    const std::string path = writeSound("tone.caf", samples);
    player_->preloadAudioSample(path);
    player_->playAudioSample(path);

    ASSERT_EQ(backend_->plays().size(), 1u);
    EXPECT_EQ(backend_->samplesOf(backend_->plays()[0].buffer), samples);
    // Each play is labelled with the path it was asked for.
    EXPECT_EQ(backend_->plays()[0].label, path);
}

TEST_F(AudioSamplePlayerTest, LoadsAPathOnceButEachSpellingOfItSeparately) {
    const std::string path = writeSound("tone.caf");
    player_->preloadAudioSample(path);
    player_->preloadAudioSample(path);
    EXPECT_EQ(player_->bufferCount(), 1u);
    EXPECT_EQ(backend_->createdBufferCount(), 1u);

    // A different spelling of the same file is a different cache key, so it loads a second buffer.
    const std::string sameFile = (dir_ / "." / "tone.caf").string();
    player_->preloadAudioSample(sameFile);
    EXPECT_EQ(player_->bufferCount(), 2u);
    EXPECT_TRUE(player_->isLoaded(sameFile));
}

TEST_F(AudioSamplePlayerTest, BufferTableHoldsAtMost257Paths) {
    const std::string file = writeSound("tone.caf");
    // spelling(i) inserts i "/." segments, giving a distinct string for the same file each time.
    auto spelling = [&](int i) {
        std::string path = dir_.string();
        for (int k = 0; k < i; ++k) {
            path += "/.";
        }
        return path + "/tone.caf";
    };
    for (int i = 0; i < 257; ++i) {
        player_->preloadAudioSample(spelling(i));
    }
    EXPECT_EQ(player_->bufferCount(), 257u);

    // The 258th distinct path is refused, and playing it records nothing.
    player_->preloadAudioSample(spelling(257));
    EXPECT_EQ(player_->bufferCount(), 257u);
    EXPECT_FALSE(player_->isLoaded(spelling(257)));
    player_->playAudioSample(spelling(257));
    EXPECT_TRUE(backend_->plays().empty());

    // A path already cached still plays once the table is full.
    player_->playAudioSample(spelling(256));
    EXPECT_EQ(backend_->plays().size(), 1u);
}

TEST_F(AudioSamplePlayerTest, PlaysTakeSourcesInCreationOrderAndStealTheFirst) {
    const std::string path = loadSounds(1)[0];
    const std::vector<AudioSamplePlayer::SourceId> sources = player_->sources();

    for (int i = 0; i < 32; ++i) {
        player_->playAudioSample(path);
    }
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(backend_->plays()[i].source, sources[i]) << i;
    }
    EXPECT_TRUE(backend_->stops().empty());

    // All 32 busy: the first of the list is cut and reused.
    player_->playAudioSample(path);
    ASSERT_EQ(backend_->plays().size(), 33u);
    EXPECT_EQ(backend_->plays()[32].source, sources[0]);
    EXPECT_EQ(backend_->stops(), std::vector<AudioSamplePlayer::SourceId>{sources[0]});

    // A source that has finished meanwhile is taken before any is cut.
    backend_->finish(sources[7]);
    backend_->finish(sources[20]);
    // Finished sources are reused in creation order, 7 and then 20, before any busy source is cut,
    // so the stop count stays 1.
    player_->playAudioSample(path);
    player_->playAudioSample(path);
    EXPECT_EQ(backend_->plays()[33].source, sources[7]);
    EXPECT_EQ(backend_->plays()[34].source, sources[20]);
    EXPECT_EQ(backend_->stops().size(), 1u);
}

TEST_F(AudioSamplePlayerTest, PlayingAPathWithoutABufferTakesNoSource) {
    const std::string path = loadSounds(1)[0];
    for (int i = 0; i < 32; ++i) {
        player_->playAudioSample(path);
    }
    // An unknown path is rejected before a source is chosen, so no busy source is stopped.
    player_->playAudioSample((dir_ / "never-loaded.caf").string());
    EXPECT_EQ(backend_->plays().size(), 32u);
    EXPECT_TRUE(backend_->stops().empty());
    for (auto source : player_->sources()) {
        EXPECT_TRUE(backend_->isPlaying(source));
    }
}

TEST_F(AudioSamplePlayerTest, MissingFileIsNotRecordedAndIsTriedAgain) {
    const std::string path = (dir_ / "later.caf").string();
    // A failed load is not cached, so the same path is tried again on the next preload.
    player_->preloadAudioSample(path);
    EXPECT_FALSE(player_->isLoaded(path));

    writeSound("later.caf");
    player_->preloadAudioSample(path);
    EXPECT_TRUE(player_->isLoaded(path));
}

struct UnusableSound {
    const char* name;
    int channels;
    int rate;
};

// Lets gtest print the case by its file name.
void PrintTo(const UnusableSound& c, std::ostream* out) {
    *out << c.name;
}

class UnusableSoundTest : public AudioSamplePlayerTest,
                          public ::testing::WithParamInterface<UnusableSound> {};

TEST_P(UnusableSoundTest, IsNotLoadedAndPlaysNothing) {
    const std::string path = writeSound(GetParam().name, std::vector<int16_t>(1200, 300),
                                        GetParam().channels, GetParam().rate);
    testing::internal::CaptureStderr();
    // Two preloads of the same file must still give a single message.
    player_->preloadAudioSample(path);
    player_->preloadAudioSample(path);
    const std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(player_->isLoaded(path));
    EXPECT_EQ(backend_->createdBufferCount(), 0u);
    player_->playAudioSample(path);
    EXPECT_TRUE(backend_->plays().empty());
    // Said once, naming the file, however often it is asked for.
    EXPECT_NE(messages.find(path), std::string::npos);
    // find and rfind agree only if the path appears exactly once.
    EXPECT_EQ(messages.find(path), messages.rfind(path));
}

INSTANTIATE_TEST_SUITE_P(Formats, UnusableSoundTest,
                         ::testing::Values(UnusableSound{"mono.caf", 1, 44100},
                                           UnusableSound{"slow.caf", 2, 22050},
                                           UnusableSound{"fast.caf", 2, 48000}));

TEST_F(AudioSamplePlayerTest, CutOffFileIsNotLoaded) {
    const std::string path = writeSound("cut.caf", std::vector<int16_t>(40000, 7));
    // Cutting 5001 bytes from a 40000-sample file leaves the data shorter than its header states.
    // The captured stderr is only there to keep the output quiet.
    fs::resize_file(path, fs::file_size(path) - 5001);
    testing::internal::CaptureStderr();
    player_->preloadAudioSample(path);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player_->isLoaded(path));
}

struct GainPitchCase {
    float gain;
    float pitch;
    float expectedGain;
    float expectedPitch;
};

void PrintTo(const GainPitchCase& c, std::ostream* out) {
    *out << "gain " << c.gain << " pitch " << c.pitch;
}

class GainPitchTest : public AudioSamplePlayerTest,
                      public ::testing::WithParamInterface<GainPitchCase> {};

TEST_P(GainPitchTest, ReachesTheMixerWithinItsValidRange) {
    const std::string path = loadSounds(1)[0];
    player_->playAudioSampleGainPitch(path, GetParam().gain, GetParam().pitch);
    ASSERT_EQ(backend_->plays().size(), 1u);
    EXPECT_FLOAT_EQ(backend_->plays()[0].gain, GetParam().expectedGain);
    EXPECT_FLOAT_EQ(backend_->plays()[0].pitch, GetParam().expectedPitch);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gain is clamped to [0, 1] and pitch to [0.5, 2], so -0.5 gives gain 0, pitch 0 or -3 gives 0.5,
// and infinity gives 1 and 2. NaN gives gain 0 and pitch 1.
INSTANTIATE_TEST_SUITE_P(
    Values, GainPitchTest,
    ::testing::Values(GainPitchCase{0.3f, 0.9f, 0.3f, 0.9f}, GainPitchCase{1.0f, 1.0f, 1.0f, 1.0f},
                      GainPitchCase{0.0f, 2.0f, 0.0f, 2.0f}, GainPitchCase{-0.5f, 0.0f, 0.0f, 0.5f},
                      GainPitchCase{4.0f, -3.0f, 1.0f, 0.5f}, GainPitchCase{kInf, kInf, 1.0f, 2.0f},
                      GainPitchCase{kNaN, kNaN, 0.0f, 1.0f}));

TEST_F(AudioSamplePlayerTest, ShorterFormsPlayAtFullGainAndNormalPitch) {
    const std::string path = loadSounds(1)[0];
    // The gain-only form keeps pitch 1, and the plain form also plays at gain 1.
    player_->playAudioSampleGain(path, 0.4f);
    player_->playAudioSample(path);
    ASSERT_EQ(backend_->plays().size(), 2u);
    EXPECT_FLOAT_EQ(backend_->plays()[0].gain, 0.4f);
    EXPECT_FLOAT_EQ(backend_->plays()[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(backend_->plays()[1].gain, 1.0f);
}

TEST_F(AudioSamplePlayerTest, ShutdownReleasesEverythingAndSilencesThePlayer) {
    const std::vector<std::string> paths = loadSounds(3);
    player_->playAudioSample(paths[0]);
    player_->shutdownAudioSamplePlayer();

    // Shutdown frees every source and buffer, closes the device and empties the cache.
    EXPECT_EQ(backend_->liveSourceCount(), 0u);
    EXPECT_EQ(backend_->liveBufferCount(), 0u);
    EXPECT_FALSE(backend_->deviceOpen());
    EXPECT_EQ(player_->bufferCount(), 0u);

    backend_->clearRecord();
    player_->preloadAudioSample(paths[1]);
    player_->playAudioSample(paths[1]);
    EXPECT_FALSE(player_->getNextAvailableSource().has_value());
    EXPECT_TRUE(backend_->plays().empty());
    // After shutdown, preload creates no buffer, so the count stays at the 3 from loadSounds, and
    // play finds no source.
    EXPECT_EQ(backend_->createdBufferCount(), 3u);
}

} // namespace
