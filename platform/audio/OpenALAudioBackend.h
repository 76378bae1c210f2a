/*
 * Declares the OpenAL backend, which owns one device and its context. Both start null; openDevice
 * fills them, and closeDevice, which the destructor also runs, releases them.
 */
#pragma once

#include "platform/audio/AudioBackend.h"

#include <AL/alc.h>

namespace pf {

// OpenAL Soft: the default output device with one current context.
class OpenALAudioBackend final : public AudioBackend {
public:
    OpenALAudioBackend() = default;
    ~OpenALAudioBackend() override;
    // Not copyable, because two copies would close the same device and context twice.
    OpenALAudioBackend(const OpenALAudioBackend&) = delete;
    OpenALAudioBackend& operator=(const OpenALAudioBackend&) = delete;

    bool openDevice() override;
    void closeDevice() override;

    std::optional<SourceId> createSource() override;
    void deleteSource(SourceId source) override;

    std::optional<BufferId> createBuffer(const std::vector<int16_t>& interleavedStereo,
                                         int sampleRate, const std::string& label) override;
    void deleteBuffer(BufferId buffer) override;

    bool isPlaying(SourceId source) const override;
    void stop(SourceId source) override;
    void start(SourceId source, BufferId buffer, float gain, float pitch) override;

private:
    // Null until openDevice succeeds, and closed only after the context has been destroyed.
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

} // namespace pf
