#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace pf {

// Control events (the toolkit's bit values).
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

// Control states (bits; Normal is none of them).
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// A view that tracks its touches and sends target-actions. A disabled control takes no
// touches (hit testing passes through it) and sends nothing.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    // How far outside its bounds a touch still counts as inside (the toolkit's tracking slop).
    static constexpr double kTouchSlop = 70.0;

    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Returns an id for removeTarget.
    int addTarget(Action action, unsigned events);
    int addTarget(std::function<void()> action, unsigned events);
    void removeTarget(int id);
    void removeTargetsForEvents(unsigned events);
    unsigned allControlEvents() const;
    // Runs the actions registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(unsigned events);

    bool receivesTouches() const override { return enabled_; }
    void touchesBegan(Touch& touch) override;
    void touchesMoved(Touch& touch) override;
    void touchesEnded(Touch& touch) override;
    void touchesCancelled(Touch& touch) override;

protected:
    // Whether a touch at point (own bounds coordinates) counts as inside.
    bool isPointWithinTrackingBounds(Point point) const;
    // Hooks for subclasses that track values (sliders, switches); the defaults do nothing
    // and keep tracking.
    virtual bool beginTracking(Touch& touch);
    virtual bool continueTracking(Touch& touch);
    virtual void endTracking(Touch& touch);
    virtual void cancelTracking(Touch& touch);

private:
    struct Target {
        int id;
        unsigned events;
        Action action;
    };
    std::vector<Target> targets_;
    int nextTargetId_ = 1;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

} // namespace pf
