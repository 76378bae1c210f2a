#pragma once

#include "platform/ui/Geometry.h"

#include <map>
#include <memory>

namespace pf {

class Touch;
class View;

// Turns a host's touch events (canvas points) into view touches: a touch goes to the view
// hit at its start and stays with it until it ends, even if the view moves or goes away.
class TouchDispatcher {
public:
    TouchDispatcher() = default;
    explicit TouchDispatcher(std::shared_ptr<View> root) : root_(std::move(root)) {}
    ~TouchDispatcher();

    void setRootView(std::shared_ptr<View> root);
    View* rootView() const { return root_.get(); }

    // The view that a touch at a canvas point would go to (lays out first).
    View* hitTest(Point canvasPoint) const;

    // id tells simultaneous touches apart (0 for the mouse). Timestamps come from the
    // main run loop's clock. A began for an id that is still down cancels the old touch.
    void touchBegan(int id, Point canvasPoint);
    void touchMoved(int id, Point canvasPoint);
    void touchEnded(int id, Point canvasPoint);
    void touchCancelled(int id);
    void cancelAllTouches();
    size_t activeTouchCount() const { return touches_.size(); }

private:
    std::shared_ptr<View> root_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    double lastTapTime_ = -1;
    Point lastTapPoint_;
    int lastTapCount_ = 0;
};

} // namespace pf
