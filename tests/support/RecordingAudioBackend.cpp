/*
 * Fakes an audio backend in memory. Source and buffer ids come from counters that start at 1, live
 * sources and buffers sit in a set and a map, and every start, plus every stop of a playing
 * source, is logged. Creating a source or buffer fails while the device is closed. Closing clears
 * the playing set but keeps live sources and buffers.
 */
#include "tests/support/RecordingAudioBackend.h"

namespace pf::test {

bool RecordingAudioBackend::openDevice() {
    // Opening succeeds only when the test has left the device available; otherwise the device
    // stays closed and later creation calls return nothing.
    deviceOpen_ = deviceAvailable_;
    return deviceOpen_;
}

void RecordingAudioBackend::closeDevice() {
    deviceOpen_ = false;
    playing_.clear();
}

std::optional<AudioBackend::SourceId> RecordingAudioBackend::createSource() {
    if (!deviceOpen_) {
        return std::nullopt;
    }
    // Ids are never reused: create source 1, delete it, and the next create still yields 2.
    const SourceId source = nextSource_++;
    liveSources_.insert(source);
    return source;
}

void RecordingAudioBackend::deleteSource(SourceId source) {
    liveSources_.erase(source);
    playing_.erase(source);
}

std::optional<AudioBackend::BufferId>
RecordingAudioBackend::createBuffer(const std::vector<int16_t>& interleavedStereo,
                                    int /*sampleRate*/, const std::string& label) {
    if (!deviceOpen_) {
        return std::nullopt;
    }
    const BufferId buffer = nextBuffer_++;
    buffers_[buffer] = Buffer{label, interleavedStereo};
    return buffer;
}

void RecordingAudioBackend::deleteBuffer(BufferId buffer) {
    buffers_.erase(buffer);
}

bool RecordingAudioBackend::isPlaying(SourceId source) const {
    return playing_.count(source) != 0;
}

void RecordingAudioBackend::stop(SourceId source) {
    // Only a source that was playing leaves a record, so stopping an idle or finished source is
    // not logged.
    if (playing_.erase(source) != 0) {
        stops_.push_back(source);
    }
}

void RecordingAudioBackend::start(SourceId source, BufferId buffer, float gain, float pitch) {
    const auto found = buffers_.find(buffer);
    // Every start is logged, even one for an unknown buffer (which gets an empty label) or a
    // deleted source; only a live source becomes playing.
    plays_.push_back(Play{source, buffer,
                          found == buffers_.end() ? std::string() : found->second.label, gain,
                          pitch});
    if (liveSources_.count(source) != 0) {
        playing_.insert(source);
    }
}

void RecordingAudioBackend::clearRecord() {
    plays_.clear();
    stops_.clear();
}

std::vector<std::string> RecordingAudioBackend::playedLabels() const {
    std::vector<std::string> labels;
    labels.reserve(plays_.size());
    for (const Play& play : plays_) {
        labels.push_back(play.label);
    }
    return labels;
}

std::vector<int16_t> RecordingAudioBackend::samplesOf(BufferId buffer) const {
    const auto found = buffers_.find(buffer);
    return found == buffers_.end() ? std::vector<int16_t>() : found->second.samples;
}

} // namespace pf::test
