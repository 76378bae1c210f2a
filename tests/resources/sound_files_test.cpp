// Checks the synthesised sounds in the built resource folder: the sample player hands their
// data to the audio library as 16-bit little-endian stereo at 44,100 Hz without conversion.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The six files every theme bundle must contain.
const std::vector<std::string> kThemeSounds = {"moveSound.caf",    "toStartSound.caf",
                                               "kickoffSound.caf", "throwDice.caf",
                                               "noMovesSound.caf", "wonSound.caf"};

fs::path resourceFolder() {
    const char* folder = std::getenv("PAWNFARE_RESOURCES");
    return folder ? fs::path(folder) : fs::path();
}

// A missing folder sets the error code instead of throwing, so the list is just empty and the size
// assertions fail; sorting makes bundles[0] stable between runs.
std::vector<fs::path> themeBundles() {
    std::vector<fs::path> bundles;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(resourceFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.ends_with(".theme.bundle")) {
            bundles.push_back(entry.path());
        }
    }
    std::sort(bundles.begin(), bundles.end());
    return bundles;
}

// The root Dice.caf comes first, then six paths per bundle, so two bundles give thirteen paths;
// existence is checked by the callers.
std::vector<fs::path> everySound() {
    std::vector<fs::path> sounds = {resourceFolder() / "Dice.caf"};
    for (const auto& bundle : themeBundles()) {
        for (const auto& name : kThemeSounds) {
            sounds.push_back(bundle / name);
        }
    }
    return sounds;
}

// A missing file yields an empty string rather than an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads count bytes, most significant first; count must be at most eight for the result to hold
// them.
uint64_t bigEndian(const std::string& bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The CAF audio description, read straight from the file rather than through a library.
struct CafDescription {
    bool found = false;
    double sampleRate = 0;
    std::string formatId;
    uint32_t flags = 0;
    uint32_t channels = 0;
    uint32_t bitsPerChannel = 0;
};

// Walks the chunks after the eight-byte file header; each has a four-character type, an eight-byte
// big-endian size and its data, so the next starts 12 + size bytes on. Returns found = false when
// the file is not CAF or has no complete description chunk.
CafDescription readCafDescription(const std::string& bytes) {
    CafDescription description;
    if (bytes.size() < 8 || bytes.compare(0, 4, "caff") != 0) {
        return description;
    }
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::string type = bytes.substr(at, 4);
        const auto size = static_cast<int64_t>(bigEndian(bytes, at + 4, 8));
        // The data starts at at + 12: rate in eight bytes, format id at +20, flags at +24,
        // channels at +36 and bits at +40, so 32 data bytes must be present.
        if (type == "desc" && size >= 32 && at + 12 + 32 <= bytes.size()) {
            // The big-endian bits are assembled into an integer and copied unchanged into the
            // double, independent of the machine's byte order.
            const uint64_t rateBits = bigEndian(bytes, at + 12, 8);
            std::memcpy(&description.sampleRate, &rateBits, sizeof rateBits);
            description.formatId = bytes.substr(at + 20, 4);
            description.flags = static_cast<uint32_t>(bigEndian(bytes, at + 24, 4));
            description.channels = static_cast<uint32_t>(bigEndian(bytes, at + 36, 4));
            description.bitsPerChannel = static_cast<uint32_t>(bigEndian(bytes, at + 40, 4));
            description.found = true;
            return description;
        }
        // A negative size leaves no way to locate the next chunk, so the walk stops.
        if (size < 0) {
            break;
        }
        at += 12 + static_cast<std::size_t>(size);
    }
    return description;
}

struct Samples {
    SF_INFO info{};
    std::vector<short> frames; // interleaved
};

// Sizes the buffer as frames times channels for interleaved samples and succeeds only when every
// frame was read; a file libsndfile cannot open gives false.
bool readSamples(const fs::path& path, Samples& samples) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &samples.info);
    if (!file) {
        return false;
    }
    samples.frames.resize(static_cast<std::size_t>(samples.info.frames * samples.info.channels));
    const sf_count_t read = sf_readf_short(file, samples.frames.data(), samples.info.frames);
    sf_close(file);
    return read == samples.info.frames;
}

TEST(SoundFilesTest, EveryThemeBundleAndTheRootHoldTheirSounds) {
    ASSERT_FALSE(resourceFolder().empty()) << "PAWNFARE_RESOURCES is not set";
    const auto bundles = themeBundles();
    ASSERT_GE(bundles.size(), 2u);
    EXPECT_NE(std::find(bundles.begin(), bundles.end(), resourceFolder() / "classic.theme.bundle"),
              bundles.end());
    for (const auto& sound : everySound()) {
        EXPECT_TRUE(fs::is_regular_file(sound)) << sound;
    }
}

TEST(SoundFilesTest, FilesAreLittleEndianSixteenBitStereoCaf) {
    for (const auto& sound : everySound()) {
        SCOPED_TRACE(sound.string());
        Samples samples;
        ASSERT_TRUE(readSamples(sound, samples)) << sf_strerror(nullptr);
        // The library's report and the header bytes read directly below must both agree on the
        // format.
        EXPECT_EQ(samples.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
        EXPECT_EQ(samples.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        EXPECT_EQ(samples.info.channels, 2);
        EXPECT_EQ(samples.info.samplerate, 44100);

        const CafDescription description = readCafDescription(readBytes(sound));
        ASSERT_TRUE(description.found) << "no CAF audio description";
        EXPECT_EQ(description.formatId, "lpcm");
        EXPECT_NE(description.flags & 2u, 0u) << "samples are not little-endian";
        EXPECT_EQ(description.flags & 1u, 0u) << "samples are floating point";
        EXPECT_EQ(description.bitsPerChannel, 16u);
        EXPECT_EQ(description.channels, 2u);
        EXPECT_EQ(description.sampleRate, 44100.0);
    }
}

TEST(SoundFilesTest, SoundsAreShortAudibleAndEndWithoutAClick) {
    for (const auto& sound : everySound()) {
        SCOPED_TRACE(sound.string());
        Samples samples;
        ASSERT_TRUE(readSamples(sound, samples));
        // Duration uses the fixed rate: 22,050 frames is 0.5 s, inside the allowed 0.1 to 1.5 s.
        const double seconds = static_cast<double>(samples.info.frames) / 44100.0;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, 1.5);
        int peak = 0;
        double energy = 0;
        for (const short s : samples.frames) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            energy += static_cast<double>(s) * s;
        }
        // The RMS covers all interleaved samples of both channels; a peak at full scale, 32767,
        // counts as clipped.
        const double rms = std::sqrt(energy / static_cast<double>(samples.frames.size()));
        EXPECT_GT(peak, 8000) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(rms, 200) << "nearly silent";
        ASSERT_GE(samples.frames.size(), 8u);
        // The last eight samples are the last four stereo frames.
        for (std::size_t i = samples.frames.size() - 8; i < samples.frames.size(); ++i) {
            EXPECT_LT(std::abs(static_cast<int>(samples.frames[i])), 300) << "ends abruptly";
        }
        // Both channels carry the sound.
        double left = 0;
        double right = 0;
        // Even indices are left and odd are right; the quieter channel's summed magnitude must
        // exceed 30% of the louder's, so 400 against 1000 passes and 250 fails.
        for (std::size_t i = 0; i + 1 < samples.frames.size(); i += 2) {
            left += std::abs(static_cast<double>(samples.frames[i]));
            right += std::abs(static_cast<double>(samples.frames[i + 1]));
        }
        EXPECT_GT(std::min(left, right), 0.3 * std::max(left, right));
    }
}

TEST(SoundFilesTest, ThemesSoundDifferent) {
    const auto bundles = themeBundles();
    ASSERT_GE(bundles.size(), 2u);
    for (const auto& name : kThemeSounds) {
        std::vector<std::string> contents;
        for (const auto& bundle : bundles) {
            contents.push_back(readBytes(bundle / name));
        }
        // Each bundle is compared only with the first; a missing file reads as empty, so two
        // bundles both lacking a file also fail as equal.
        for (std::size_t i = 1; i < contents.size(); ++i) {
            EXPECT_NE(contents[0], contents[i])
                << name << " is the same in " << bundles[0] << " and " << bundles[i];
        }
    }
}

} // namespace
