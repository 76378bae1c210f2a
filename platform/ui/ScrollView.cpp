/*
 * Turns one finger's movement into changes of the bounds origin, deciding per touch whether it
 * belongs to a content view or to scrolling. touchesBegan records the start point and the content
 * view under the finger, and hands the touch on to it. touchesMoved keeps handing the touch on
 * until the finger passes kDragThreshold, then cancels the content's touch and scrolls.
 * touchesEnded and touchesCancelled either settle an overscrolled offset back inside with
 * animation, or finish the handed-on touch. forwarding_ keeps a touch the content passes back up
 * from being handled a second time.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Past the edge a bouncing view follows the finger at this rate.
constexpr double kRubberBand = 0.5;

} // namespace

// Calls step only on a content view that still exists; while it runs, touches coming back from the
// content are dropped by the forwarding_ checks in the touch handlers.
template <typename Step> void ScrollView::forward(Step step) {
    // Content that does not handle a touch passes it back up to us.
    if (auto target = contentTarget_.lock(); target && !forwarding_) {
        forwarding_ = true;
        step(*target);
        forwarding_ = false;
    }
}

ScrollView::ScrollView() {
    setClipsToBounds(true);
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    markDisplayDirty();
}

// Example: content 300 x 1000 in bounds 320 x 480 gives (0, 520); content smaller than the bounds
// gives 0, never a negative value.
Point ScrollView::maximumContentOffset() const {
    const Size visible = bounds().size;
    return {std::max(0.0, contentSize_.width - visible.width),
            std::max(0.0, contentSize_.height - visible.height)};
}

Point ScrollView::clamped(Point offset) const {
    const Point most = maximumContentOffset();
    return {std::clamp(offset.x, 0.0, most.x), std::clamp(offset.y, 0.0, most.y)};
}

// With bouncing on, even content that fits can be dragged, only to spring back.
bool ScrollView::canScroll() const {
    if (!scrollEnabled_) {
        return false;
    }
    const Point most = maximumContentOffset();
    return bounces_ || most.x > 0 || most.y > 0;
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    const Rect b = bounds();
    if (offset == b.origin) {
        return;
    }
    if (animated) {
        animate(0.3, [&] { setBounds({offset, b.size}); });
    } else {
        performWithoutAnimation([&] { setBounds({offset, b.size}); });
    }
}

View* ScrollView::hitTest(Point point) {
    // The base hit test only decides whether the point is inside; any hit, even one on content, is
    // claimed by the scroll view.
    View* hit = View::hitTest(point);
    // Content only sees the touches the scroll view hands on.
    return hit ? this : nullptr;
}

void ScrollView::touchesBegan(Touch& touch) {
    if (touchId_ >= 0 || forwarding_) {
        return; // one finger scrolls; others are ignored
    }
    touchId_ = touch.identifier();
    dragging_ = false;
    // Measured in the superview, so the start point stays fixed while the bounds origin moves
    // under the finger.
    touchStart_ = touch.locationInView(superview());
    offsetAtStart_ = contentOffset();
    contentTarget_.reset();
    View* hit = View::hitTest(touch.locationInView(this));
    if (hit && hit != this) {
        contentTarget_ = hit->weak_from_this();
        forward([&](View& target) { target.touchesBegan(touch); });
    }
}

void ScrollView::touchesMoved(Touch& touch) {
    if (touch.identifier() != touchId_ || forwarding_) {
        return;
    }
    const Point now = touch.locationInView(superview());
    if (!dragging_) {
        const double moved = std::hypot(now.x - touchStart_.x, now.y - touchStart_.y);
        if (moved <= kDragThreshold || !canScroll()) {
            forward([&](View& target) { target.touchesMoved(touch); });
            return;
        }
        dragging_ = true;
        forward([&](View& target) { target.touchesCancelled(touch); });
        contentTarget_.reset();
    }
    const Point most = maximumContentOffset();
    // The offset moves against the finger: dragging up by 40 raises the offset by 40.
    Point offset = offsetAtStart_ + (touchStart_ - now);
    if (most.x <= 0 && !bounces_) {
        offset.x = offsetAtStart_.x;
    }
    if (most.y <= 0 && !bounces_) {
        offset.y = offsetAtStart_.y;
    }
    const Point inside = clamped(offset);
    if (bounces_) {
        // Only the overshoot is halved: with most.y at 200 and a raw offset of 260, the view shows
        // 230.
        offset = inside + (offset - inside) * kRubberBand;
    } else {
        offset = inside;
    }
    setContentOffset(offset);
}

void ScrollView::touchesEnded(Touch& touch) {
    if (touch.identifier() != touchId_ || forwarding_) {
        return;
    }
    touchId_ = -1;
    if (dragging_) {
        dragging_ = false;
        // Springs an overscrolled view back to the nearest in-range offset.
        const Point settled = clamped(contentOffset());
        setContentOffset(settled, true);
        return;
    }
    forward([&](View& target) { target.touchesEnded(touch); });
    contentTarget_.reset();
}

void ScrollView::touchesCancelled(Touch& touch) {
    if (touch.identifier() != touchId_ || forwarding_) {
        return;
    }
    touchId_ = -1;
    if (dragging_) {
        dragging_ = false;
        setContentOffset(clamped(contentOffset()), true);
        return;
    }
    forward([&](View& target) { target.touchesCancelled(touch); });
    contentTarget_.reset();
}

} // namespace pf
