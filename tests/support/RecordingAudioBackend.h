#pragma once

#include "platform/audio/AudioBackend.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pf::test {

// A mixer that plays nothing and remembers everything it was asked. A started
// source counts as playing until the test says its sound has ended.
class RecordingAudioBackend final : public AudioBackend {
public:
    struct Play {
        SourceId source = 0;
        BufferId buffer = 0;
        std::string label; // the buffer's file path
        float gain = 0;
        float pitch = 0;
    };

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

    // Test controls.
    void setDeviceAvailable(bool available) { deviceAvailable_ = available; }
    void finish(SourceId source) { playing_.erase(source); }
    void finishAll() { playing_.clear(); }
    void clearRecord();

    // What happened.
    bool deviceOpen() const { return deviceOpen_; }
    const std::vector<Play>& plays() const { return plays_; }
    std::vector<std::string> playedLabels() const;
    const std::vector<SourceId>& stops() const { return stops_; } // stops of playing sources
    size_t liveSourceCount() const { return liveSources_.size(); }
    size_t liveBufferCount() const { return buffers_.size(); }
    size_t createdBufferCount() const { return nextBuffer_ - 1; }
    // Samples handed over for a buffer (empty when unknown).
    std::vector<int16_t> samplesOf(BufferId buffer) const;

private:
    struct Buffer {
        std::string label;
        std::vector<int16_t> samples;
    };

    bool deviceAvailable_ = true;
    bool deviceOpen_ = false;
    SourceId nextSource_ = 1;
    BufferId nextBuffer_ = 1;
    std::set<SourceId> liveSources_;
    std::set<SourceId> playing_;
    std::map<BufferId, Buffer> buffers_;
    std::vector<Play> plays_;
    std::vector<SourceId> stops_;
};

} // namespace pf::test
