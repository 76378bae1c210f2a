/*
 * PixelRect gives half-open rectangle tests on whole pixels, and DamageRegion uses them to build a
 * short list of disjoint damage rectangles. add merges a new rectangle with every one it overlaps.
 * When the list outgrows maxRects_, add joins the pair that wastes the least area and adds the
 * result again. Because the rectangles never overlap, area can simply sum them.
 */
#include "platform/render/DamageRegion.h"

#include <algorithm>
#include <limits>

namespace pf {

bool PixelRect::intersects(const PixelRect& o) const {
    // The edges are exclusive, so rectangles that only touch, such as x1 == o.x0, do not
    // intersect.
    return !isEmpty() && !o.isEmpty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
}

bool PixelRect::contains(const PixelRect& o) const {
    // An empty rectangle counts as contained by any rectangle, even an empty one.
    return o.isEmpty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
}

PixelRect PixelRect::unionWith(const PixelRect& o) const {
    // An empty side is passed over, so a zero rectangle at the origin never stretches the union.
    if (isEmpty()) {
        return o;
    }
    if (o.isEmpty()) {
        return *this;
    }
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersectionWith(const PixelRect& o) const {
    const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1),
                      std::min(y1, o.y1)};
    // Every empty result comes back as the all-zero rectangle, so == compares them equal.
    return r.isEmpty() ? PixelRect{} : r;
}

void DamageRegion::add(PixelRect rect) {
    if (rect.isEmpty()) {
        return;
    }
    // Swallow every rectangle the new one meets; the grown one may meet more.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (it->intersects(rect)) {
                rect = rect.unionWith(*it);
                rects_.erase(it);
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(rect);
    if (rects_.size() <= maxRects_) {
        return;
    }
    // Since the rectangles are disjoint, growth is never negative; two 10 x 10 squares side by
    // side grow by 0 and are chosen first.
    size_t bestA = 0;
    size_t bestB = 1;
    int64_t bestGrowth = std::numeric_limits<int64_t>::max();
    for (size_t a = 0; a < rects_.size(); ++a) {
        for (size_t b = a + 1; b < rects_.size(); ++b) {
            const int64_t growth =
                rects_[a].unionWith(rects_[b]).area() - rects_[a].area() - rects_[b].area();
            if (growth < bestGrowth) {
                bestGrowth = growth;
                bestA = a;
                bestB = b;
            }
        }
    }
    const PixelRect joined = rects_[bestA].unionWith(rects_[bestB]);
    // The higher index is erased first, since erasing bestA first would shift bestB down by one.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
    // After removing two and re-adding one, the list has at most maxRects_ rectangles, so this
    // call never reaches the merge again.
    add(joined); // may meet others now
}

bool DamageRegion::intersects(const PixelRect& rect) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const PixelRect& r) { return r.intersects(rect); });
}

bool DamageRegion::contains(const PixelRect& rect) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const PixelRect& r) { return r.contains(rect); });
}

int64_t DamageRegion::area() const {
    int64_t total = 0;
    for (const auto& r : rects_) {
        total += r.area();
    }
    return total;
}

} // namespace pf
