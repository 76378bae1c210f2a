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

} // namespace

void DamageTracker::collect(View* root, double scale, const PixelRect& canvas,
                            DamageRegion& region) {
    if (scale != scale_ || canvas != canvas_) {
        drawn_.clear(); // the caller draws in full after such a change
    }
    scale_ = scale;
    canvas_ = canvas;
    previous_.swap(drawn_);
    drawn_.clear();
    drawn_.reserve(previous_.size());
    if (root) {
        visit(*root, AffineTransform(), 1.0, false, region);
    }
    // Views not drawn any more (removed, hidden, faded out, gone) leave their old place.
    for (const auto& [view, old] : previous_) {
        region.add(old.own); // each subview has its own record
    }
    previous_.clear();
    // A view that reads what lies behind it must be drawn whole once any of it is.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [view, d] : drawn_) {
            if (d.backdrop && region.intersects(d.own) && !region.contains(d.own)) {
                region.add(d.own);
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
    const Rect extent =
        view.drawingExtent(view.presentationBounds()).insetBy(-kOverflowMargin, -kOverflowMargin);
    now.own = toPixels(toCanvas.applyToRect(extent), scale_, canvas_);

    bool versionChanged = ancestorChanged;
    bool changed = ancestorChanged || view.hasRunningAnimations();
    if (auto old = previous_.find(&view); old != previous_.end()) {
        versionChanged = versionChanged || old->second.version != now.version;
        changed = changed || versionChanged || old->second.own != now.own ||
                  old->second.opacity != now.opacity;
        if (changed) {
            region.add(old->second.own);
        }
        previous_.erase(old);
    } else {
        changed = true;
        versionChanged = true;
    }
    if (changed) {
        region.add(now.own);
    }
    now.tree = now.own;
    // Index loop, as the renderer: stay safe should a subview go during the walk.
    for (size_t i = 0; i < view.subviews().size(); ++i) {
        View& sub = *view.subviews()[i];
        now.tree = now.tree.unionWith(visit(sub, toCanvas, now.opacity, versionChanged, region));
    }
    drawn_[&view] = now;
    return now.tree;
}

bool DamageTracker::treeOutside(const View& view, const DamageRegion& region) const {
    const auto it = drawn_.find(&view);
    return it != drawn_.end() && !region.intersects(it->second.tree);
}

} // namespace pf
