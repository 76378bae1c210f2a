/*
 * Exercises the OpenAL backend on a null output device: opening it, creating 32 sources and a long
 * buffer, starting and stopping a source, and cleaning up. It also checks that calls made before
 * the device is open return nothing or do nothing, and that opening twice leaves a working device.
 */
#include "platform/audio/OpenALAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tests run with OpenAL Soft's null output (ALSOFT_DRIVERS=null): a real
// device and mixer that send their output nowhere.
TEST(OpenALAudioBackendTest, PlaysAndStopsOnTheNullDevice) {
    pf::OpenALAudioBackend backend;
    ASSERT_TRUE(backend.openDevice());

    std::vector<pf::AudioBackend::SourceId> sources;
    for (int i = 0; i < 32; ++i) {
        auto source = backend.createSource();
        ASSERT_TRUE(source.has_value());
        sources.push_back(*source);
    }
    // 882,000 samples, all 1000, at 44100 Hz. The buffer is long enough that the source is still
    // playing when it is checked straight after start.
    const std::vector<int16_t> tenSeconds(44100 * 2 * 10, 1000);
    const auto buffer = backend.createBuffer(tenSeconds, 44100, "tone");
    ASSERT_TRUE(buffer.has_value());

    EXPECT_FALSE(backend.isPlaying(sources[0]));
    backend.start(sources[0], *buffer, 0.3f, 0.9f);
    EXPECT_TRUE(backend.isPlaying(sources[0]));
    // Starting one source leaves the others idle.
    EXPECT_FALSE(backend.isPlaying(sources[1]));
    backend.stop(sources[0]);
    EXPECT_FALSE(backend.isPlaying(sources[0]));

    for (auto source : sources) {
        backend.deleteSource(source);
    }
    backend.deleteBuffer(*buffer);
    backend.closeDevice();
}

TEST(OpenALAudioBackendTest, DoesNothingBeforeTheDeviceIsOpen) {
    pf::OpenALAudioBackend backend;
    EXPECT_FALSE(backend.createSource().has_value());
    EXPECT_FALSE(backend.createBuffer({0, 0}, 44100, "x").has_value());
    // The ids here are arbitrary; the calls must return empty or false, or do nothing, without a
    // device.
    EXPECT_FALSE(backend.isPlaying(1));
    backend.start(1, 1, 1.0f, 1.0f);
    backend.closeDevice();
}

TEST(OpenALAudioBackendTest, OpeningTwiceKeepsOneDevice) {
    pf::OpenALAudioBackend backend;
    ASSERT_TRUE(backend.openDevice());
    // A second open still reports success, and sources can still be created afterwards.
    EXPECT_TRUE(backend.openDevice());
    EXPECT_TRUE(backend.createSource().has_value());
}

} // namespace
