/*
 * Plays short sound files through a backend, which is OpenAL unless another is supplied. A player
 * opens the device and creates up to 32 sources; preloadAudioSample then reads each file into a
 * buffer keyed by its path. A play needs a loaded buffer and takes a free source, or takes over
 * the first one. The shared instance is built under a mutex on first request and rebuilt after
 * resetSharedInstanceForTesting. Shutdown, which the destructor also runs, frees sources, buffers
 * and the device in that order.
 */
#include "shared/AudioSamplePlayer.h"

#include "platform/audio/AudioSession.h"
#include "platform/audio/OpenALAudioBackend.h"
#include "platform/audio/SoundFileReader.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

namespace {

struct SharedPlayer {
    std::mutex mutex;
    bool created = false;
    std::unique_ptr<AudioSamplePlayer> player;
    std::shared_ptr<pf::AudioBackend> backend;
};

SharedPlayer& sharedPlayer() {
    static SharedPlayer shared;
    return shared;
}

// OpenAL refuses a negative gain or a non-positive pitch (the call fails and
// the source keeps its last values); a gain above 1 is capped by the source's
// maximum gain anyway.
float validGain(float gain) {
    if (std::isnan(gain)) {
        return 0.0f;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

float validPitch(float pitch) {
    if (std::isnan(pitch)) {
        return 1.0f;
    }
    return std::clamp(pitch, 0.5f, 2.0f);
}

} // namespace

AudioSamplePlayer* AudioSamplePlayer::sharedInstance() {
    SharedPlayer& shared = sharedPlayer();
    std::lock_guard lock(shared.mutex);
    if (!shared.created) {
        // The flag is set before creating, so a device that fails to open is not tried again:
        // every later call returns nullptr until a reset.
        shared.created = true;
        std::shared_ptr<pf::AudioBackend> backend = shared.backend;
        if (!backend) {
            backend = std::make_shared<pf::OpenALAudioBackend>();
        }
        shared.player = create(std::move(backend));
    }
    return shared.player.get();
}

void AudioSamplePlayer::resetSharedInstanceForTesting(std::shared_ptr<pf::AudioBackend> backend) {
    SharedPlayer& shared = sharedPlayer();
    std::lock_guard lock(shared.mutex);
    // Destroying the player shuts it down and closes its device before the next one can be opened.
    shared.player.reset();
    shared.created = false;
    shared.backend = std::move(backend);
}

std::unique_ptr<AudioSamplePlayer>
AudioSamplePlayer::create(std::shared_ptr<pf::AudioBackend> backend) {
    if (!backend) {
        return nullptr;
    }
    std::unique_ptr<AudioSamplePlayer> player(new AudioSamplePlayer(std::move(backend)));
    // On failure the player is destroyed here; its shutdown finds no sources and deviceOpen_
    // false, so it closes nothing.
    if (!player->initOpenAL()) {
        return nullptr;
    }
    return player;
}

AudioSamplePlayer::AudioSamplePlayer(std::shared_ptr<pf::AudioBackend> backend)
    : backend_(std::move(backend)) {}

AudioSamplePlayer::~AudioSamplePlayer() {
    shutdownAudioSamplePlayer();
}

bool AudioSamplePlayer::initOpenAL() {
    pf::AudioSession::activatePlaybackMixingWithOthers();
    if (!backend_->openDevice()) {
        return false;
    }
    deviceOpen_ = true;
    for (size_t i = 0; i < kSourceCount; ++i) {
        // A source the backend cannot create is skipped, so a player may end up with fewer than 32
        // sources, or none, and then plays nothing.
        if (auto source = backend_->createSource()) {
            sources_.push_back(*source);
        }
    }
    return true;
}

void AudioSamplePlayer::preloadAudioSample(const std::string& path) {
    // kMaxBuffers is 257 and the test is >=, so new paths stop loading once 257 are held.
    if (!deviceOpen_ || buffers_.count(path) != 0 || buffers_.size() >= kMaxBuffers ||
        refused_.count(path) != 0) {
        return;
    }
    pf::SoundFileReader::Result sound = pf::SoundFileReader::read(path);
    if (!sound.ok()) {
        // A missing file stays quiet and is tried again later; a file that is
        // there but unusable is a broken resource that someone has to replace.
        if (sound.status != pf::SoundFileReader::Status::CannotOpen) {
            std::cerr << "pawnfare: sound not loaded: " << sound.message << '\n';
            refused_.insert(path);
        }
        return;
    }
    // A buffer the backend fails to make is not marked as refused, so a later preload tries the
    // file again.
    if (auto buffer =
            backend_->createBuffer(sound.samples, pf::SoundFileReader::kSampleRate, path)) {
        buffers_.emplace(path, *buffer);
    }
}

void AudioSamplePlayer::playAudioSampleGainPitch(const std::string& path, float gain, float pitch) {
    // Without a buffer there is nothing to hear, and taking a source could cut a real sound.
    const auto buffer = buffers_.find(path);
    if (buffer == buffers_.end()) {
        return;
    }
    const std::optional<SourceId> source = getNextAvailableSource();
    if (!source) {
        return;
    }
    // Out-of-range values are clamped first: gain 1.5 plays at 1 and pitch 4 at 2; a NaN gain
    // plays at 0 and a NaN pitch at 1.
    backend_->start(*source, buffer->second, validGain(gain), validPitch(pitch));
}

void AudioSamplePlayer::playAudioSampleGain(const std::string& path, float gain) {
    playAudioSampleGainPitch(path, gain, 1.0f);
}

void AudioSamplePlayer::playAudioSample(const std::string& path) {
    playAudioSampleGainPitch(path, 1.0f, 1.0f);
}

std::optional<AudioSamplePlayer::SourceId> AudioSamplePlayer::getNextAvailableSource() {
    if (sources_.empty()) {
        return std::nullopt;
    }
    for (SourceId source : sources_) {
        if (!backend_->isPlaying(source)) {
            return source;
        }
    }
    // When every source is busy, the first source in the list is cut and reused.
    backend_->stop(sources_.front());
    return sources_.front();
}

void AudioSamplePlayer::shutdownAudioSamplePlayer() {
    for (SourceId source : sources_) {
        backend_->stop(source);
        backend_->deleteSource(source);
    }
    // Clearing both tables and the flag makes a second shutdown do nothing, such as the
    // destructor's after an explicit call.
    sources_.clear();
    for (const auto& [path, buffer] : buffers_) {
        backend_->deleteBuffer(buffer);
    }
    buffers_.clear();
    if (deviceOpen_) {
        backend_->closeDevice();
        deviceOpen_ = false;
    }
}

bool AudioSamplePlayer::isLoaded(const std::string& path) const {
    return buffers_.count(path) != 0;
}
