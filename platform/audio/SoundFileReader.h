#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// Reads a whole sound file of interleaved signed 16-bit stereo samples at
// 44,100 Hz (the format every sound of the game is made in). Any other
// format is refused rather than played at the wrong speed or as noise.
class SoundFileReader {
public:
    static constexpr int kChannels = 2;
    static constexpr int kSampleRate = 44100;

    // CannotOpen: no such file or no permission. Malformed: there, but not a
    // sound file we can parse (a cut-off file among them).
    enum class Status { Ok, CannotOpen, Malformed, WrongFormat, Incomplete };

    struct Result {
        Status status = Status::CannotOpen;
        std::vector<int16_t> samples; // interleaved, left then right; empty unless Ok
        std::string message;          // why it was refused; empty when Ok
        bool ok() const { return status == Status::Ok; }
    };

    static Result read(const std::string& path);
};

} // namespace pf
