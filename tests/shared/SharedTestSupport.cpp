/*
 * Implements TempResourceFolder, a unique folder made under the system temp directory and deleted,
 * with everything in it, by the destructor. Its write helpers first create any missing parent
 * folders, then write text, a PNG whose width tells files apart, or a short CAF at a relative
 * path.
 */
#include "tests/shared/SharedTestSupport.h"

#include "platform/audio/SoundFileWriter.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

TempResourceFolder::TempResourceFolder() {
    std::string pattern = (fs::temp_directory_path() / "pf-resources-XXXXXX").string();
    // mkdtemp replaces XXXXXX in the buffer itself, so afterwards pattern holds the path of the
    // folder it made.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    path_ = pattern;
}

TempResourceFolder::~TempResourceFolder() {
    std::error_code error;
    // The error_code overload reports failure into `error` instead of throwing, so destruction
    // does not throw.
    fs::remove_all(path_, error);
}

void TempResourceFolder::makeFolder(const std::string& relative) const {
    fs::create_directories(file(relative));
}

void TempResourceFolder::writeText(const std::string& relative, const std::string& text) const {
    fs::create_directories(fs::path(file(relative)).parent_path());
    std::ofstream(file(relative)) << text;
}

void TempResourceFolder::writePng(const std::string& relative, int width) const {
    fs::create_directories(fs::path(file(relative)).parent_path());
    const int height = 2;
    // 4 bytes per pixel, all 0xff, with a row stride of width × 4. For width 3 that is 24 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xff);
    const auto image = pf::Image::fromARGB32(width, height, pixels.data(), width * 4, 1.0);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->writePNG(file(relative)));
}

void TempResourceFolder::writeSound(const std::string& relative) const {
    fs::create_directories(fs::path(file(relative)).parent_path());
    // Four 16-bit samples over 2 channels: two frames at 44100 Hz.
    ASSERT_TRUE(pf::SoundFileWriter::writeCaf(file(relative), {10, -10, 20, -20}, 2, 44100));
}
