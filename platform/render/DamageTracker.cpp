#include "platform/render/DamageTracker.h"

#include "platform/ui/View.h"

#include <cmath>

namespace pf {

namespace {

// Text shadows, strokes and antialiasing may reach a little past what a view reports.
constexpr double kOverflowMargin = 8.0;

PixelRect toPixels(const Rect& r, double scale, const PixelRect& canvas) {
    if (r.isEmpty() || !std::isfinite(r.x()) || !std::isfinite(r.y()) ||
        !std::isfinite(r.width()) || !std::isfinite(r.height())) {
        return r.isEmpty() ? PixelRect{} : canvas; // unbounded: everything
    }
    const auto clampTo = [](double v, int lo, int hi) {
        return static_cast<int>(std::fmin(std::fmax(v, lo), hi));
    };
    return PixelRect{clampTo(std::floor(r.minX() * scale), canvas.x0, canvas.x1),
                     clampTo(std::floor(r.minY() * scale), canvas.y0, canvas.y1),
                     clampTo(std::ceil(r.maxX() * scale), canvas.x0, canvas.x1),
                     clampTo(std::ceil(r.maxY() * scale), canvas.y0, canvas.y1)};
}

bool isAxisAligned(const AffineTransform& t) {
    constexpr double kEps = 1e-9;
    return (std::fabs(t.b) < kEps && std::fabs(t.c) < kEps) ||
           (std::fabs(t.a) < kEps && std::fabs(t.d) < kEps);
}

} // namespace

void DamageTracker::collect(View* root, double scale, const PixelRect& canvas,
                            DamageRegion& region) {
    if (scale != scale_ || canvas != canvas_) {
        drawn_.clear(); // the caller draws in full after such a change
    }
    scale_ = scale;
    canvas_ = canvas;
    ++pass_;
    wholeOnly_.clear();
    if (root) {
        visit(*root, AffineTransform(), 1.0, false, region);
    }
    // Views not drawn any more (removed, hidden, faded out, gone) leave their old place.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
        if (it->second.seen != pass_) {
            region.add(it->second.own); // each subview has its own record
            it = drawn_.erase(it);
        } else {
            ++it;
        }
    }
    // Views that must be drawn whole once any of it is; each may reach more of them.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Drawn* d : wholeOnly_) {
            const PixelRect& own = d->own;
            if (region.intersects(own) && !region.contains(own)) {
                region.add(own);
                grew = true;
            }
        }
    }
}

PixelRect DamageTracker::visit(View& view, const AffineTransform& parentToCanvas,
                               double parentOpacity, bool ancestorChanged, DamageRegion& region) {
    // What the renderer leaves out draws nothing.
    if (view.isHidden()) {
        return {};
    }
    const double alpha = view.presentationAlpha();
    if (alpha <= 0.0) {
        return {};
    }
    const AffineTransform toCanvas = view.transformToSuperview(true).concat(parentToCanvas);
    Drawn now;
    now.version = view.displayVersion();
    now.opacity = parentOpacity * alpha;
    now.backdrop = view.drawsFromBackdrop();
    now.animating = view.hasRunningAnimations();
    now.wholeOnly = now.backdrop || !view.drawIsRectilinear() || view.cornerRadius() > 0 ||
                    !isAxisAligned(toCanvas);
    const Rect extent =
        view.drawingExtent(view.presentationBounds()).insetBy(-kOverflowMargin, -kOverflowMargin);
    now.own = toPixels(toCanvas.applyToRect(extent), scale_, canvas_);

    bool versionChanged = ancestorChanged;
    bool changed = ancestorChanged || now.animating;
    auto [slot, added] = drawn_.try_emplace(&view);
    Drawn& record = slot->second; // last frame's until overwritten below
    if (!added) {                 // records of views gone last frame were dropped then
        versionChanged = versionChanged || record.version != now.version;
        // An animation that just ended jumps to its model value.
        changed = changed || versionChanged || record.animating || record.own != now.own ||
                  record.opacity != now.opacity;
        if (changed) {
            region.add(record.own);
        }
    } else {
        changed = true;
        versionChanged = true;
    }
    const Rect dirty = view.takeDirtyRect();
    if (changed) {
        region.add(now.own);
    } else if (!dirty.isEmpty()) {
        // A pixel more all round: the picture may be sampled between pixels.
        region.add(toPixels(toCanvas.applyToRect(dirty.insetBy(-1, -1)), scale_, canvas_));
    }
    now.tree = now.own;
    now.seen = pass_;
    // The map keeps its elements in place while the subviews add theirs.
    record = now;
    if (now.wholeOnly) {
        wholeOnly_.push_back(&record);
    }
    PixelRect tree = now.own;
    // Index loop, as the renderer: stay safe should a subview go during the walk.
    for (size_t i = 0; i < view.subviews().size(); ++i) {
        View& sub = *view.subviews()[i];
        tree = tree.unionWith(visit(sub, toCanvas, now.opacity, versionChanged, region));
    }
    record.tree = tree;
    return tree;
}

bool DamageTracker::treeOutside(const View& view, const DamageRegion& region) const {
    const auto it = drawn_.find(&view);
    return it != drawn_.end() && !region.intersects(it->second.tree);
}

} // namespace pf
