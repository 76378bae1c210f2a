#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The mixer below the sample player: a device with sources (voices) and
// buffers of 16-bit interleaved stereo samples. OpenAL in the program, a
// recording fake in tests.
class AudioBackend {
public:
    using SourceId = unsigned;
    using BufferId = unsigned;

    virtual ~AudioBackend() = default;

    // Opens the output device and makes a context current; false when there is none.
    virtual bool openDevice() = 0;
    virtual void closeDevice() = 0;

    virtual std::optional<SourceId> createSource() = 0;
    virtual void deleteSource(SourceId source) = 0;

    // `label` names the buffer's origin (its file path) for diagnostics and tests.
    virtual std::optional<BufferId> createBuffer(const std::vector<int16_t>& interleavedStereo,
                                                 int sampleRate, const std::string& label) = 0;
    virtual void deleteBuffer(BufferId buffer) = 0;

    virtual bool isPlaying(SourceId source) const = 0;
    virtual void stop(SourceId source) = 0;
    // Sets pitch, then gain, attaches the buffer and starts the source from the beginning.
    virtual void start(SourceId source, BufferId buffer, float gain, float pitch) = 0;
};

} // namespace pf
