/*
 * Keeps one file's theme image for its holder and asks SDC::themeImage again only when the file
 * changes, the theme generation or named-image cache state moves, or no image was found.
 */
#include "shared/ThemeImageRef.h"

#include "shared/SDC.h"

void ThemeImageRef::setFile(std::string file) {
    if (file != file_) {
        file_ = std::move(file);
        image_.reset();
    }
}

std::shared_ptr<pf::Image> ThemeImageRef::image() {
    const uint64_t generation = SDC::themeImagesGeneration();
    const pf::Image::NamedCacheState now = pf::Image::namedCacheState();
    if (!image_ || generation != themeGeneration_ || now != resolvedUnder_) {
        image_ = SDC::themeImage(file_);
        themeGeneration_ = generation;
        resolvedUnder_ = now;
    }
    return image_;
}
