#include "platform/audio/SoundFileReader.h"
#include "platform/audio/SoundFileWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using pf::SoundFileReader;

namespace {

class SoundFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pf-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes `frames` frames of a rising ramp in the given container and sample format.
    std::string writeFile(const std::string& name, int format, int channels, int rate,
                          int frames = 100) const {
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = rate;
        info.format = format;
        const std::string file = path(name);
        SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
        EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
        std::vector<short> samples(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<short>(i * 7);
        }
        sf_writef_short(sound, samples.data(), frames);
        sf_close(sound);
        return file;
    }

    fs::path dir_;
};

constexpr int kCaf16 = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;

TEST_F(SoundFileReaderTest, ReadsWholeStereo16CafSamplesUnchanged) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 2000; ++i) {
        samples.push_back(static_cast<int16_t>(i * 13 - 9000));
    }
    ASSERT_TRUE(pf::SoundFileWriter::writeCaf(path("tone.caf"), samples, 2, 44100));

    const SoundFileReader::Result result = SoundFileReader::read(path("tone.caf"));

    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.samples, samples);
    EXPECT_TRUE(result.message.empty());
}

TEST_F(SoundFileReaderTest, ReadsOtherContainersWithTheRightSampleFormat) {
    const std::string wav = writeFile("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
    const SoundFileReader::Result result = SoundFileReader::read(wav);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.samples.size(), 200u);
}

struct RefusedFormat {
    const char* name;
    int format;
    int channels;
    int rate;
};

void PrintTo(const RefusedFormat& c, std::ostream* out) {
    *out << c.name;
}

class RefusedFormatTest : public SoundFileReaderTest,
                          public ::testing::WithParamInterface<RefusedFormat> {};

TEST_P(RefusedFormatTest, IsRefusedAsWrongFormat) {
    const RefusedFormat& param = GetParam();
    const std::string file = writeFile(param.name, param.format, param.channels, param.rate);

    const SoundFileReader::Result result = SoundFileReader::read(file);

    EXPECT_EQ(result.status, SoundFileReader::Status::WrongFormat);
    EXPECT_TRUE(result.samples.empty());
    EXPECT_NE(result.message.find(file), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RefusedFormatTest,
    ::testing::Values(RefusedFormat{"mono.caf", kCaf16, 1, 44100},
                      RefusedFormat{"rate22k.caf", kCaf16, 2, 22050},
                      RefusedFormat{"rate48k.caf", kCaf16, 2, 48000},
                      RefusedFormat{"quad.caf", kCaf16, 4, 44100},
                      RefusedFormat{"pcm24.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 2, 44100},
                      RefusedFormat{"float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 2, 44100},
                      RefusedFormat{"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 44100}));

TEST_F(SoundFileReaderTest, MissingFileCannotBeOpened) {
    const SoundFileReader::Result result = SoundFileReader::read(path("absent.caf"));
    EXPECT_EQ(result.status, SoundFileReader::Status::CannotOpen);
    EXPECT_FALSE(result.ok());
}

TEST_F(SoundFileReaderTest, TextFileIsMalformed) {
    std::ofstream(path("notes.caf")) << "this is not a sound\n";
    const SoundFileReader::Result result = SoundFileReader::read(path("notes.caf"));
    EXPECT_EQ(result.status, SoundFileReader::Status::Malformed);
    EXPECT_NE(result.message.find("notes.caf"), std::string::npos);
}

TEST_F(SoundFileReaderTest, EmptySoundIsRefused) {
    ASSERT_TRUE(pf::SoundFileWriter::writeCaf(path("empty.caf"), {}, 2, 44100));
    const SoundFileReader::Result result = SoundFileReader::read(path("empty.caf"));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.samples.empty());
}

TEST_F(SoundFileReaderTest, CutOffCafIsRefused) {
    std::vector<int16_t> samples(20000, 1234);
    ASSERT_TRUE(pf::SoundFileWriter::writeCaf(path("cut.caf"), samples, 2, 44100));
    fs::resize_file(path("cut.caf"), fs::file_size(path("cut.caf")) - 10001);

    const SoundFileReader::Result result = SoundFileReader::read(path("cut.caf"));

    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.status, SoundFileReader::Status::CannotOpen);
    EXPECT_TRUE(result.samples.empty());
}

TEST_F(SoundFileReaderTest, WriterRefusesSamplesThatDoNotFillWholeFrames) {
    EXPECT_FALSE(pf::SoundFileWriter::writeCaf(path("odd.caf"), {1, 2, 3}, 2, 44100));
    EXPECT_FALSE(pf::SoundFileWriter::writeCaf(path("bad.caf"), {1, 2}, 0, 44100));
}

} // namespace
