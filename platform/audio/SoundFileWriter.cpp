/*
 * Writes 16-bit samples in whole frames to a little-endian CAF file through libsndfile, and
 * refuses bad parameters before opening anything.
 */
#include "platform/audio/SoundFileWriter.h"

#include <sndfile.h>

namespace pf {

bool SoundFileWriter::writeCaf(const std::string& path, const std::vector<int16_t>& interleaved,
                               int channels, int sampleRate) {
    // The samples must split into whole frames, so 5 samples in 2 channels are refused.
    if (channels <= 0 || sampleRate <= 0 || interleaved.size() % static_cast<size_t>(channels)) {
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_short(file, interleaved.data(), frames) == frames;
    // The file is closed even after a short write, and success needs both the write and the close.
    return sf_close(file) == 0 && written;
}

} // namespace pf
