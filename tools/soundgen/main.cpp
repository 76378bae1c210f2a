// soundgen: synthesises the sounds of a recipe file into CAF files (16-bit little-endian
// stereo PCM at 44,100 Hz, the format the sample player hands to the audio library unchanged).
//   soundgen RECIPES OUTPUT_FOLDER

#include "tools/soundgen/SoundRecipe.h"
#include "tools/soundgen/Synthesiser.h"

#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Writes to a ".tmp" file beside the path and renames it into place only after every frame is
// written, so a failed write leaves no partial CAF at the final path; returns false after
// reporting to stderr.
bool writeCaf(const std::string& path, const std::vector<int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = pf::soundgen::sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    const std::string temporary = path + ".tmp";
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::cerr << "soundgen: cannot write " << temporary << ": " << sf_strerror(nullptr) << "\n";
        return false;
    }
    // Each frame holds two interleaved samples, so an odd trailing sample is dropped.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / 2);
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    sf_close(file);
    // The file is closed before the rename, and the temporary is removed on a short write or a
    // failed rename.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << "soundgen: cannot write " << path << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 marks a usage error, and 1 marks an unreadable or unparsable recipe file or a
    // failed write.
    if (argc != 3) {
        std::cerr << "usage: soundgen RECIPES OUTPUT_FOLDER\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string folder = argv[2];
    std::ifstream in(source);
    if (!in) {
        std::cerr << "soundgen: cannot read " << source << "\n";
        return 1;
    }
    std::string error;
    const auto recipes = pf::soundgen::parseSoundRecipes(in, error);
    if (!recipes) {
        std::cerr << source << ": " << error << "\n";
        return 1;
    }
    for (const auto& recipe : *recipes) {
        // Stops at the first sound that cannot be written, and sounds written earlier stay in the
        // folder.
        if (!writeCaf(folder + "/" + recipe.fileName, pf::soundgen::synthesise(recipe))) {
            return 1;
        }
    }
    return 0;
}
