/*
 * Tracks each active touch by id from began to ended or cancelled. Every event goes to the view
 * hit at the began point, and the touch holds that view by shared_ptr so the view survives being
 * removed. Ended touches leave their time, place and tap count behind so that the next began can
 * count as a repeat tap. Changing the root or destroying the dispatcher cancels every touch still
 * down.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <cmath>

namespace pf {

namespace {

// Taps closer than this in time and space count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20.0;

} // namespace

TouchDispatcher::~TouchDispatcher() {
    cancelAllTouches();
}

void TouchDispatcher::setRootView(std::shared_ptr<View> root) {
    cancelAllTouches();
    root_ = std::move(root);
}

View* TouchDispatcher::hitTest(Point canvasPoint) const {
    if (!root_) {
        return nullptr;
    }
    root_->layoutIfNeeded();
    const Point local = root_->transformToSuperview().inverted().apply(canvasPoint);
    return root_->hitTest(local);
}

void TouchDispatcher::touchBegan(int id, Point canvasPoint) {
    if (touches_.contains(id)) {
        touchCancelled(id);
    }
    const double now = RunLoop::main().now();
    auto touch = std::make_shared<Touch>(id, canvasPoint, now);
    const double dx = canvasPoint.x - lastTapPoint_.x;
    const double dy = canvasPoint.y - lastTapPoint_.y;
    // A repeat needs an earlier end (lastTapTime_ starts at -1), at most 0.35 s since it, and at
    // most 20 points away. A second press 0.2 s and 12 points from a single tap gets tapCount 2.
    const bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                        std::hypot(dx, dy) <= kMultiTapDistance;
    touch->setTapCount(repeat ? lastTapCount_ + 1 : 1);
    // Stored even when nothing is hit, so its end still records the tap for multi-tap counting.
    touches_[id] = touch;
    if (View* hit = hitTest(canvasPoint)) {
        // hitTest gives a raw pointer, and locking the weak reference gives the touch an owning
        // one. A view not owned by a shared_ptr yields nothing and gets no events.
        if (auto view = hit->weak_from_this().lock()) {
            touch->setView(view);
            view->touchesBegan(*touch);
        }
    }
}

void TouchDispatcher::touchMoved(int id, Point canvasPoint) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        return;
    }
    auto touch = it->second;
    touch->update(TouchPhase::Moved, canvasPoint, RunLoop::main().now());
    if (View* view = touch->view()) {
        view->touchesMoved(*touch);
    }
}

void TouchDispatcher::touchEnded(int id, Point canvasPoint) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        return;
    }
    auto touch = it->second;
    // Erased before the view hears of it, so a handler that begins or cancels touches no longer
    // sees this one.
    touches_.erase(it);
    touch->update(TouchPhase::Ended, canvasPoint, RunLoop::main().now());
    lastTapTime_ = touch->timestamp();
    lastTapPoint_ = canvasPoint;
    lastTapCount_ = touch->tapCount();
    if (View* view = touch->view()) {
        view->touchesEnded(*touch);
    }
}

void TouchDispatcher::touchCancelled(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) {
        return;
    }
    auto touch = it->second;
    touches_.erase(it);
    // Keeps the last point and time, so previous and current location become equal.
    touch->update(TouchPhase::Cancelled, touch->locationInWindow(), touch->timestamp());
    if (View* view = touch->view()) {
        view->touchesCancelled(*touch);
    }
}

void TouchDispatcher::cancelAllTouches() {
    // Each cancel erases its entry, so the loop ends, taking the lowest id still down each time.
    while (!touches_.empty()) {
        touchCancelled(touches_.begin()->first);
    }
}

} // namespace pf
