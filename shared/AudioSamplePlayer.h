#pragma once

#include "platform/audio/AudioBackend.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Low-latency player of short sound files: each file is read once into a
// buffer kept under its full path, and a play takes one of 32 sources so that
// up to 32 sounds overlap. One shared player per process.
class AudioSamplePlayer {
public:
    using SourceId = pf::AudioBackend::SourceId;
    using BufferId = pf::AudioBackend::BufferId;

    static constexpr size_t kSourceCount = 32;
    // A new path is refused only once the table already holds more than 256.
    static constexpr size_t kMaxBuffers = 257;

    // Created with the default (OpenAL) device on the first call; nullptr when
    // no device could be opened, and then every sound request is silent.
    static AudioSamplePlayer* sharedInstance();
    // The next sharedInstance() builds a new player on `backend` (the default
    // device when null); the current shared player is shut down.
    static void resetSharedInstanceForTesting(std::shared_ptr<pf::AudioBackend> backend = nullptr);

    // A player of its own on `backend`; nullptr when the device does not open.
    static std::unique_ptr<AudioSamplePlayer> create(std::shared_ptr<pf::AudioBackend> backend);

    ~AudioSamplePlayer();
    AudioSamplePlayer(const AudioSamplePlayer&) = delete;
    AudioSamplePlayer& operator=(const AudioSamplePlayer&) = delete;

    // Loads the file at `path` unless it is loaded already or the table is full.
    void preloadAudioSample(const std::string& path);
    void playAudioSampleGainPitch(const std::string& path, float gain, float pitch);
    void playAudioSampleGain(const std::string& path, float gain);
    void playAudioSample(const std::string& path);

    // The first source that is not playing; when all play, the first one, stopped.
    std::optional<SourceId> getNextAvailableSource();

    // Releases sources, buffers and the device; the player plays nothing afterwards.
    void shutdownAudioSamplePlayer();

    bool isLoaded(const std::string& path) const;
    size_t bufferCount() const { return buffers_.size(); }
    const std::vector<SourceId>& sources() const { return sources_; }

private:
    explicit AudioSamplePlayer(std::shared_ptr<pf::AudioBackend> backend);
    bool initOpenAL();

    std::shared_ptr<pf::AudioBackend> backend_;
    bool deviceOpen_ = false;
    std::vector<SourceId> sources_;
    std::map<std::string, BufferId> buffers_;
    std::set<std::string> refused_; // readable files in a format we cannot play
};
