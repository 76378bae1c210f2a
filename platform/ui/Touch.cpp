/*
 * Keeps one touch's canvas location, the location before it and the time of its latest event, and
 * converts either point into a view's bounds coordinates on request.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace pf {

Touch::Touch(int identifier, Point canvasLocation, double timestamp)
    : identifier_(identifier), location_(canvasLocation), previous_(canvasLocation),
      timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

void Touch::update(TouchPhase phase, Point canvasLocation, double timestamp) {
    phase_ = phase;
    // Each update shifts the current point to previous, so a move from (10,10) to (12,15) leaves
    // previous at (10,10).
    previous_ = location_;
    location_ = canvasLocation;
    timestamp_ = timestamp;
}

} // namespace pf
