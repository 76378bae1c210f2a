#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// Writes interleaved signed 16-bit samples as a little-endian CAF file, the
// format the game's sounds are shipped in.
class SoundFileWriter {
public:
    static bool writeCaf(const std::string& path, const std::vector<int16_t>& interleaved,
                         int channels, int sampleRate);
};

} // namespace pf
