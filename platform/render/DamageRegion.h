#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

// A rectangle of whole surface pixels, x0/y0 inclusive, x1/y1 exclusive.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return isEmpty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
    bool intersects(const PixelRect& o) const;
    bool contains(const PixelRect& o) const;
    PixelRect unionWith(const PixelRect& o) const;
    PixelRect intersectionWith(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

// The part of a picture that must be drawn again: a few disjoint rectangles. Rectangles
// that overlap are merged; past the limit the two whose union grows least are merged, so
// the list stays short for a cheap clip while far-apart changes stay apart.
class DamageRegion {
public:
    explicit DamageRegion(size_t maxRects = 8) : maxRects_(maxRects < 1 ? 1 : maxRects) {}

    void add(PixelRect rect);
    void clear() { rects_.clear(); }
    bool isEmpty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    bool intersects(const PixelRect& rect) const;
    bool contains(const PixelRect& rect) const;
    int64_t area() const; // the rectangles never overlap

private:
    size_t maxRects_;
    std::vector<PixelRect> rects_;
};

} // namespace pf
