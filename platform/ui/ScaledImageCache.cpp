/*
 * Keeps scaled copies of pictures in a list ordered from most to least recently used, keyed by the
 * source picture's address and the pixel size. scaled either finds a match and moves it to the
 * front, or scales the picture and inserts the copy at the front. After an insert it evicts from
 * the tail through dropOldest until both the byte budget and kMaxEntries hold again.
 */
#include "platform/ui/ScaledImageCache.h"

#include "platform/ui/Image.h"

namespace pf {

namespace {

// Counts four bytes per pixel, so 100 x 50 pixels costs 20000 bytes; widening to size_t before
// multiplying keeps large sizes from overflowing int.
size_t bytesOf(int pixelWidth, int pixelHeight) {
    return size_t(pixelWidth) * size_t(pixelHeight) * 4;
}

} // namespace

ScaledImageCache::ScaledImageCache(size_t maxBytes) : maxBytes_(maxBytes) {}

ScaledImageCache::~ScaledImageCache() = default;

std::shared_ptr<const Image> ScaledImageCache::scaled(const Image& image, int pixelWidth,
                                                      int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || bytesOf(pixelWidth, pixelHeight) > maxBytes_) {
        return nullptr;
    }
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->source == &image && it->pixelWidth == pixelWidth &&
            it->pixelHeight == pixelHeight) {
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().copy;
        }
    }
    std::shared_ptr<const Image> copy = image.scaledToPixels(pixelWidth, pixelHeight);
    if (!copy) {
        return nullptr;
    }
    bytes_ += bytesOf(pixelWidth, pixelHeight);
    entries_.push_front(Entry{&image, pixelWidth, pixelHeight, copy});
    // The new copy alone never exceeds maxBytes_ (checked on entry), so eviction by bytes stops
    // before it reaches the front entry.
    while (bytes_ > maxBytes_ || entries_.size() > kMaxEntries) {
        dropOldest();
    }
    return copy;
}

void ScaledImageCache::dropOldest() {
    const Entry& last = entries_.back();
    bytes_ -= bytesOf(last.pixelWidth, last.pixelHeight);
    entries_.pop_back();
}

} // namespace pf
