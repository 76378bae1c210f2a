/*
 * Keeps a control's enabled, highlighted and selected flags and its target-actions, and turns the
 * four touch callbacks into control events. Each touch callback updates the tracking and
 * touch-inside flags, calls the matching subclass hook, sets the highlight and then sends events.
 * The flag setters mark the display dirty only when a value really changes. Targets stay in the
 * order they were added. They are fired from a copy, so an action may change the list while it
 * runs.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

#include <algorithm>

namespace pf {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        // Disabling also drops the highlight, so a control disabled in the middle of a touch is
        // not left drawn pressed.
        if (!enabled_) {
            highlighted_ = false;
        }
        markDisplayDirty();
    }
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        markDisplayDirty();
    }
}

void Control::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        markDisplayDirty();
    }
}

unsigned Control::state() const {
    // The flags combine as bits: a disabled, selected control gives 2 | 4 = 6, and Normal (0)
    // comes out only when no flag is set.
    unsigned s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

int Control::addTarget(Action action, unsigned events) {
    // Ids start at 1 and only grow, so the id of a removed target is not handed out again.
    const int id = nextTargetId_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

int Control::addTarget(std::function<void()> action, unsigned events) {
    // Wraps the argument-less action in one that ignores the sender; it shares the same id
    // sequence.
    return addTarget([action = std::move(action)](Control&) { action(); }, events);
}

void Control::removeTarget(int id) {
    std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void Control::removeTargetsForEvents(unsigned events) {
    // Only the given bits are cleared: a target on TouchDown | TouchUpInside keeps TouchUpInside
    // when TouchDown is removed. Targets left with no events are dropped.
    for (auto& t : targets_) {
        t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (const auto& t : targets_) {
        all |= t.events;
    }
    return all;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Copy: an action may add or remove targets, or drop the control from its superview.
    const auto targets = targets_;
    // When a shared_ptr owns the control, this keeps it alive for the whole loop, even if an
    // action drops it from its superview.
    auto keep = weak_from_this().lock();
    for (const auto& t : targets) {
        if ((t.events & events) != 0 && t.action) {
            t.action(*this);
        }
    }
}

bool Control::isPointWithinTrackingBounds(Point point) const {
    // Negative insets widen the bounds by the slop, so a finger that drifts a little past the edge
    // still counts as inside.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(point);
}

bool Control::beginTracking(Touch&) {
    return true;
}

bool Control::continueTracking(Touch&) {
    return true;
}

void Control::endTracking(Touch&) {}

void Control::cancelTracking(Touch&) {}

void Control::touchesBegan(Touch& touch) {
    if (!enabled_) {
        return;
    }
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    // A hook that refuses stops the later continueTracking and endTracking calls for this touch,
    // but the highlight and TouchDown are still sent.
    if (!beginTracking(touch)) {
        tracking_ = false;
    }
    unsigned events = ControlEventTouchDown;
    if (touch.tapCount() > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(Touch& touch) {
    if (!enabled_) {
        return;
    }
    const bool inside = isPointWithinTrackingBounds(touch.locationInView(this));
    const bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_ && !continueTracking(touch)) {
        tracking_ = false;
    }
    // Crossing from inside to outside sends DragOutside | DragExit; a further move outside sends
    // only DragOutside.
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (inside != wasInside) {
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(Touch& touch) {
    // This runs even for a disabled control, so tracking and highlight are always reset; only the
    // event is skipped.
    const bool inside = isPointWithinTrackingBounds(touch.locationInView(this));
    touchInside_ = inside;
    if (tracking_) {
        endTracking(touch);
    }
    tracking_ = false;
    setHighlighted(false);
    if (!enabled_) {
        return;
    }
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(Touch& touch) {
    // As with an ended touch, state is reset whatever the enabled flag; TouchCancel goes out only
    // while enabled.
    if (tracking_) {
        cancelTracking(touch);
    }
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (enabled_) {
        sendActionsForControlEvents(ControlEventTouchCancel);
    }
}

} // namespace pf
