#pragma once

#include <cstddef>
#include <list>
#include <memory>

namespace pf {

class Image;

// Pictures scaled to the pixel sizes they are drawn at, so that every tile of a background
// shares one scaled copy instead of scaling the whole picture again. Kept within a budget of
// bytes and entries; the copies used longest ago go first. The pictures scaled must outlive
// the cache (their addresses are its keys).
class ScaledImageCache {
public:
    static constexpr size_t kMaxEntries = 256;

    explicit ScaledImageCache(size_t maxBytes);
    ~ScaledImageCache();
    ScaledImageCache(const ScaledImageCache&) = delete;
    ScaledImageCache& operator=(const ScaledImageCache&) = delete;

    // The picture at exactly pixelWidth x pixelHeight pixels; nullptr when that copy alone
    // would pass the budget.
    std::shared_ptr<const Image> scaled(const Image& image, int pixelWidth, int pixelHeight);
    size_t bytes() const { return bytes_; }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        const Image* source;
        int pixelWidth;
        int pixelHeight;
        std::shared_ptr<const Image> copy;
    };
    void dropOldest();

    std::list<Entry> entries_; // the one used last first
    size_t bytes_ = 0;
    size_t maxBytes_;
};

} // namespace pf
