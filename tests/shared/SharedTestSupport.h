#pragma once

#include <string>

// A temporary resource folder for one test, removed again afterwards.
class TempResourceFolder {
public:
    TempResourceFolder();
    ~TempResourceFolder();
    TempResourceFolder(const TempResourceFolder&) = delete;
    TempResourceFolder& operator=(const TempResourceFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }

    void makeFolder(const std::string& relative) const;
    void writeText(const std::string& relative, const std::string& text) const;
    // A PNG `width` pixels wide and 2 high, so that a test can tell files apart by width.
    void writePng(const std::string& relative, int width) const;
    // A short 16-bit stereo 44.1 kHz CAF.
    void writeSound(const std::string& relative) const;

private:
    std::string path_;
};
