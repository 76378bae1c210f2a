#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace pf {

// A value between a minimum and a maximum, set by dragging the thumb along a
// track. The thumb must be grabbed (a tap elsewhere on the track does nothing);
// while continuous, every change during the drag sends value-changed, else one
// is sent when the finger lifts.
class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);

    double value() const { return value_; }
    // Kept within minimum and maximum; sends nothing.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    Color minimumTrackTintColor() const { return minimumTint_; }
    void setMinimumTrackTintColor(const Color& color);
    Color maximumTrackTintColor() const { return maximumTint_; }
    void setMaximumTrackTintColor(const Color& color);

    // The thumb's rectangle in bounds coordinates.
    Rect thumbRect() const;

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    bool drawIsRectilinear() const override { return false; }

protected:
    bool beginTracking(Touch& touch) override;
    bool continueTracking(Touch& touch) override;
    void endTracking(Touch& touch) override;

private:
    double thumbDiameter() const;
    double fraction() const;

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    Color minimumTint_{0.0, 0.478, 1.0};
    Color maximumTint_{0.71, 0.71, 0.71};
    double grabOffset_ = 0;
    double valueAtBegin_ = 0;
};

} // namespace pf
