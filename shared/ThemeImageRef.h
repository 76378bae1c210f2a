#pragma once

#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <string>

// A theme image that one view asks for again and again (a token's blink, a circle's
// glow): it keeps the image SDC::themeImage gave and asks again only when the theme
// or the screen's named-image cache changed since, or while the file is missing.
class ThemeImageRef {
public:
    ThemeImageRef() = default;
    explicit ThemeImageRef(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // Another file forgets the image kept for the old one.
    void setFile(std::string file);

    // What SDC::themeImage(file()) gives now.
    std::shared_ptr<pf::Image> image();

private:
    std::string file_;
    std::shared_ptr<pf::Image> image_;
    uint64_t themeGeneration_ = 0;
    pf::Image::NamedCacheState resolvedUnder_;
};
