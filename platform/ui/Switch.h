#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace pf {

// An on/off toggle drawn as a rounded track with a round knob. A tap flips it;
// sliding the knob sets it by where the finger lets go. Each change made by the
// user sends value-changed.
class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    // Sends nothing: only the user's changes are reported.
    void setOn(bool on, bool animated = false);

    Color onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color);

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    bool drawIsRectilinear() const override { return false; }

protected:
    bool beginTracking(Touch& touch) override;
    bool continueTracking(Touch& touch) override;
    void endTracking(Touch& touch) override;
    void cancelTracking(Touch& touch) override;

private:
    // Where the knob is drawn, 0 (off) to 1 (on).
    double knobPosition() const;
    double knobPositionAt(Point point) const;

    bool on_ = false;
    Color onTint_{0.298, 0.851, 0.392};
    bool dragging_ = false;
    double dragPosition_ = 0;
    Point touchStart_;
};

} // namespace pf
