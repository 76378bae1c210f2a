/*
 * Drives the default OpenAL device through one context that it makes current, turning each backend
 * call into OpenAL source and buffer calls. Every source and buffer call checks context_ first and
 * returns nullopt, false or nothing while it is null, so openDevice must succeed before they act.
 * Errors are read through alGetError, which is cleared before a call whose failure is checked and
 * after calls whose errors are dropped, so a stale error never fails a later check.
 */
#include "platform/audio/OpenALAudioBackend.h"

#include <AL/al.h>

namespace pf {

OpenALAudioBackend::~OpenALAudioBackend() {
    closeDevice();
}

bool OpenALAudioBackend::openDevice() {
    // A second open keeps the device and context already open.
    if (device_ != nullptr) {
        return true;
    }
    device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr) {
        return false;
    }
    context_ = alcCreateContext(device_, nullptr);
    // If the context cannot be created or made current, whatever was opened is torn down, leaving
    // both pointers null so a later open can try again.
    if (context_ == nullptr || alcMakeContextCurrent(context_) != ALC_TRUE) {
        closeDevice();
        return false;
    }
    alGetError(); // start with a clean error state
    return true;
}

void OpenALAudioBackend::closeDevice() {
    if (context_ != nullptr) {
        // Unbinds the context only when it is the current one, and destroys it before closing the
        // device it belongs to.
        if (alcGetCurrentContext() == context_) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
}

std::optional<AudioBackend::SourceId> OpenALAudioBackend::createSource() {
    if (context_ == nullptr) {
        return std::nullopt;
    }
    // Clears earlier errors so the check below reports only alGenSources.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return std::nullopt;
    }
    return source;
}

void OpenALAudioBackend::deleteSource(SourceId source) {
    if (context_ == nullptr) {
        return;
    }
    ALuint id = source;
    alSourceStop(id);
    // Detaches the buffer first, since OpenAL refuses to delete a buffer while a source still
    // holds it.
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    alGetError();
}

std::optional<AudioBackend::BufferId>
OpenALAudioBackend::createBuffer(const std::vector<int16_t>& interleavedStereo, int sampleRate,
                                 const std::string& /*label*/) {
    if (context_ == nullptr) {
        return std::nullopt;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return std::nullopt;
    }
    // The size is in bytes: 1,000 stereo frames are 2,000 samples, or 4,000 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, interleavedStereo.data(),
                 static_cast<ALsizei>(interleavedStereo.size() * sizeof(int16_t)), sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        // A buffer that rejected its data is deleted, so a failure leaves no buffer behind.
        alDeleteBuffers(1, &buffer);
        alGetError();
        return std::nullopt;
    }
    return buffer;
}

void OpenALAudioBackend::deleteBuffer(BufferId buffer) {
    if (context_ == nullptr) {
        return;
    }
    ALuint id = buffer;
    alDeleteBuffers(1, &id);
    alGetError();
}

bool OpenALAudioBackend::isPlaying(SourceId source) const {
    if (context_ == nullptr) {
        return false;
    }
    // AL_INITIAL stays if the query fails, so an unknown source reports not playing.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALAudioBackend::stop(SourceId source) {
    if (context_ != nullptr) {
        alSourceStop(source);
    }
}

void OpenALAudioBackend::start(SourceId source, BufferId buffer, float gain, float pitch) {
    if (context_ == nullptr) {
        return;
    }
    alSourcef(source, AL_PITCH, pitch);
    alSourcef(source, AL_GAIN, gain);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
    // Errors from these calls are dropped, and cleared so that they do not reach the next checked
    // call.
    alGetError();
}

} // namespace pf
