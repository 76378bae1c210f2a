#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace pf {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger (or the mouse) from press to release. Locations are kept in canvas points,
// the root view's superview space.
class Touch {
public:
    Touch(int identifier, Point canvasLocation, double timestamp);

    int identifier() const { return identifier_; }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    Point locationInWindow() const { return location_; }
    Point previousLocationInWindow() const { return previous_; }
    // In the coordinates of view's bounds; nullptr gives canvas points.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // The view the touch was first delivered to (kept for the whole touch).
    View* view() const { return view_.get(); }

    // Used by the dispatcher (and by tests that feed views directly).
    void update(TouchPhase phase, Point canvasLocation, double timestamp);
    void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
    void setTapCount(int count) { tapCount_ = count; }

private:
    int identifier_;
    TouchPhase phase_ = TouchPhase::Began;
    Point location_;
    Point previous_;
    double timestamp_;
    int tapCount_ = 1;
    std::shared_ptr<View> view_;
};

} // namespace pf
