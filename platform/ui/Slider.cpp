/*
 * Holds a value clamped to a minimum and maximum and maps it to a thumb position across the width.
 * A touch must start within kGrabMargin of the thumb. The gap between the finger and the thumb
 * centre is kept during the drag, and each move turns the thumb centre back into a value. draw
 * paints the two track halves, split at the thumb centre, then a shadowed round thumb.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/ControlPaint.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace pf {

namespace {

// Extra reach around the thumb that still grabs it.
constexpr double kGrabMargin = 10;
constexpr double kTrackHeight = 2;

} // namespace

Slider::Slider() : Slider(Rect{0, 0, 118, 31}) {}

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
    // The upper bound is lifted to minimum_ so std::clamp never gets reversed ends; a redraw is
    // requested only on a real change.
    value = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    if (value != value_) {
        value_ = value;
        markDisplayDirty();
    }
}

void Slider::setMinimumValue(double minimum) {
    minimum_ = minimum;
    if (maximum_ < minimum_) {
        maximum_ = minimum_;
    }
    // Re-clamps the current value into the new range.
    setValue(value_);
}

void Slider::setMaximumValue(double maximum) {
    maximum_ = maximum;
    if (minimum_ > maximum_) {
        minimum_ = maximum_;
    }
    setValue(value_);
}

void Slider::setMinimumTrackTintColor(const Color& color) {
    minimumTint_ = color;
    markDisplayDirty();
}

void Slider::setMaximumTrackTintColor(const Color& color) {
    maximumTint_ = color;
    markDisplayDirty();
}

double Slider::thumbDiameter() const {
    // At most 28 points, less on a shorter slider.
    return std::min(28.0, bounds().height());
}

double Slider::fraction() const {
    const double range = maximum_ - minimum_;
    // An empty range puts the thumb at the left end.
    return range > 0 ? (value_ - minimum_) / range : 0;
}

Rect Slider::thumbRect() const {
    const Rect b = bounds();
    const double d = thumbDiameter();
    const double travel = std::max(0.0, b.width() - d);
    // Example: bounds 118 wide and 31 high give d = 28 and travel 90, so value 0.5 in 0...1 puts
    // the thumb's left edge at 45.
    return {b.minX() + travel * fraction(), b.midY() - d / 2, d, d};
}

bool Slider::beginTracking(Touch& touch) {
    const Point p = touch.locationInView(this);
    const Rect grab = thumbRect().insetBy(-kGrabMargin, -kGrabMargin);
    if (!grab.contains(p)) {
        return false;
    }
    // Remembers where on the thumb the finger landed, so the thumb keeps that gap instead of
    // centring under the finger.
    grabOffset_ = p.x - thumbRect().midX();
    valueAtBegin_ = value_;
    return true;
}

bool Slider::continueTracking(Touch& touch) {
    const Rect b = bounds();
    const double d = thumbDiameter();
    const double travel = b.width() - d;
    // With no room to move, the value stays as it is but tracking goes on.
    if (travel <= 0) {
        return true;
    }
    const double centre = touch.locationInView(this).x - grabOffset_;
    // Example: a touch at x 60 with a grab offset of 5 gives centre 55; (55 - 14) / 90 is about
    // 0.456 of the range.
    const double f = std::clamp((centre - b.minX() - d / 2) / travel, 0.0, 1.0);
    const double before = value_;
    setValue(minimum_ + f * (maximum_ - minimum_));
    if (continuous_ && value_ != before) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(Touch& touch) {
    // Applies the final position first, so a non-continuous slider compares its last value with
    // the value it had when the drag began.
    continueTracking(touch);
    if (!continuous_ && value_ != valueAtBegin_) {
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Slider::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    if (!isEnabled()) {
        opacity *= 0.5;
    }
    const Rect thumb = thumbRect();
    const double d = thumb.width();
    const double trackY = bounds.midY() - kTrackHeight / 2;
    // The track runs from one point before the leftmost thumb centre to one point past the
    // rightmost, split at the current thumb centre; the minimum half is painted over the maximum
    // half.
    const Rect minTrack{bounds.minX() + d / 2 - 1, trackY, thumb.midX() - bounds.minX() - d / 2 + 1,
                        kTrackHeight};
    const Rect maxTrack{thumb.midX(), trackY, bounds.maxX() - d / 2 + 1 - thumb.midX(),
                        kTrackHeight};

    cairo_save(cr);
    paint::roundedRect(cr, maxTrack, kTrackHeight / 2);
    paint::setSource(cr, maximumTint_, opacity);
    cairo_fill(cr);
    paint::roundedRect(cr, minTrack, kTrackHeight / 2);
    paint::setSource(cr, minimumTint_, opacity);
    cairo_fill(cr);

    // A shadow one point lower, then the thumb; the half-point inset keeps the 0.5 stroke inside
    // the thumb rectangle.
    paint::roundedRect(cr, thumb.insetBy(0.5, 0.5).offsetBy(0, 1), d / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15 * opacity);
    cairo_fill(cr);
    paint::roundedRect(cr, thumb.insetBy(0.5, 0.5), d / 2);
    cairo_set_source_rgba(cr, isHighlighted() ? 0.95 : 1, isHighlighted() ? 0.95 : 1,
                          isHighlighted() ? 0.95 : 1, opacity);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12 * opacity);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace pf
