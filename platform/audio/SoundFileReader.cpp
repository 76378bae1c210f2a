/*
 * Opens a sound file with libsndfile and checks that it is 16-bit stereo at 44,100 Hz with at
 * least one frame. It then reads every frame into one interleaved sample vector. Each failure
 * becomes a Status with a message naming the path.
 */
#include "platform/audio/SoundFileReader.h"

#include <sndfile.h>

#include <memory>

namespace pf {

namespace {

// Lets unique_ptr close the file on every return path, the early refusals included.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

SoundFileReader::Result refuse(SoundFileReader::Status status, std::string message) {
    SoundFileReader::Result result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

} // namespace

SoundFileReader::Result SoundFileReader::read(const std::string& path) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // With no handle, sf_error(nullptr) reports why the last open failed: a system error means
        // the file could not be opened, and anything else means libsndfile could not parse it.
        const int error = sf_error(nullptr);
        return refuse(error == SF_ERR_SYSTEM ? Status::CannotOpen : Status::Malformed,
                      path + ": " + sf_error_number(error));
    }
    const int subformat = info.format & SF_FORMAT_SUBMASK;
    if (info.channels != kChannels || info.samplerate != kSampleRate ||
        subformat != SF_FORMAT_PCM_16) {
        return refuse(Status::WrongFormat, path + ": not 16-bit stereo at 44100 Hz (" +
                                               std::to_string(info.channels) + " channels, " +
                                               std::to_string(info.samplerate) + " Hz)");
    }
    if (info.frames <= 0) {
        return refuse(Status::Incomplete, path + ": holds no sound");
    }

    Result result;
    result.samples.resize(static_cast<size_t>(info.frames) * kChannels);
    const sf_count_t framesRead = sf_readf_short(file.get(), result.samples.data(), info.frames);
    if (framesRead != info.frames || sf_error(file.get()) != SF_ERR_NO_ERROR) {
        return refuse(Status::Incomplete, path + ": cannot be read whole");
    }
    result.status = Status::Ok;
    return result;
}

} // namespace pf
