#include "shared/AudioSamplePlayer.h"

#include "platform/audio/SoundFileWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A real OpenAL Soft device whose output goes to a WAV file instead of a sound
// card. The configuration must be in place before the first OpenAL call in this
// process, which is why this test has an executable of its own.
TEST(WaveOutputTest, ToneReachesTheOutput) {
    std::string pattern = (fs::temp_directory_path() / "pf-wave-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path wav = dir / "out.wav";
    const fs::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    // A quarter second of 440 Hz at half scale, both channels.
    std::vector<int16_t> tone;
    for (int i = 0; i < 44100 / 4; ++i) {
        const auto value =
            static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0));
        tone.push_back(value);
        tone.push_back(value);
    }
    const fs::path caf = dir / "tone.caf";
    ASSERT_TRUE(pf::SoundFileWriter::writeCaf(caf.string(), tone, 2, 44100));

    AudioSamplePlayer* player = AudioSamplePlayer::sharedInstance();
    ASSERT_NE(player, nullptr);
    player->preloadAudioSample(caf.string());
    ASSERT_TRUE(player->isLoaded(caf.string()));
    player->playAudioSampleGainPitch(caf.string(), 1.0f, 1.0f);

    // The wave writer mixes in real time on its own thread: give it the tone's length.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    AudioSamplePlayer::resetSharedInstanceForTesting(); // shuts down and closes the file

    SF_INFO info{};
    SNDFILE* out = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(out, samples.data(), info.frames);
    sf_close(out);

    float peak = 0;
    for (float sample : samples) {
        peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_GT(info.frames, 0);
    EXPECT_GT(peak, 0.05f);
    fs::remove_all(dir);
}

} // namespace
