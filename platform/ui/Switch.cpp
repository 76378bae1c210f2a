/*
 * Tracks one touch as either a tap or a slide: once the finger moves more than 4 points
 * horizontally, the knob follows it as a 0 to 1 position. On release, a slide settles on whichever
 * side the knob is nearer, and a tap that ends inside flips the state. value-changed goes out only
 * when the state actually differs. draw blends the track between white and the on tint by the knob
 * position, so the colour follows a slide.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/ControlPaint.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace pf {

namespace {

// How far a touch must travel before it slides the knob instead of tapping.
constexpr double kDragThreshold = 4;

} // namespace

Switch::Switch() : Switch(Rect{0, 0, 51, 31}) {}

Switch::Switch(const Rect& frame) : Control(frame) {}

void Switch::setOn(bool on, bool) {
    if (on_ != on) {
        on_ = on;
        markDisplayDirty();
    }
}

void Switch::setOnTintColor(const Color& color) {
    onTint_ = color;
    markDisplayDirty();
}

double Switch::knobPosition() const {
    // While dragging, the knob is wherever the finger put it; otherwise it rests at an end.
    return dragging_ ? dragPosition_ : (on_ ? 1.0 : 0.0);
}

double Switch::knobPositionAt(Point point) const {
    const Rect b = bounds();
    const double knob = b.height();
    const double travel = b.width() - knob;
    if (travel <= 0) {
        return on_ ? 1.0 : 0.0;
    }
    // The knob is taken as a square the height of the bounds. Example: 51 x 31 gives travel 20,
    // and a touch at x 30 yields (30 - 15.5) / 20 = 0.725.
    return std::clamp((point.x - b.minX() - knob / 2) / travel, 0.0, 1.0);
}

bool Switch::beginTracking(Touch& touch) {
    dragging_ = false;
    touchStart_ = touch.locationInView(this);
    return true;
}

bool Switch::continueTracking(Touch& touch) {
    const Point p = touch.locationInView(this);
    if (!dragging_ && std::fabs(p.x - touchStart_.x) > kDragThreshold) {
        dragging_ = true;
    }
    if (dragging_) {
        dragPosition_ = knobPositionAt(p);
        markDisplayDirty();
    }
    return true;
}

void Switch::endTracking(Touch&) {
    bool next = on_;
    if (dragging_) {
        // Exactly halfway counts as on.
        next = dragPosition_ >= 0.5;
    } else if (isTouchInside()) {
        next = !on_;
    }
    dragging_ = false;
    markDisplayDirty();
    if (next != on_) {
        on_ = next;
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Switch::cancelTracking(Touch&) {
    // Drops any slide without changing on_, so the knob is drawn back at its end.
    dragging_ = false;
    markDisplayDirty();
}

void Switch::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    if (!isEnabled()) {
        opacity *= 0.5;
    }
    const double position = knobPosition();
    const Rect track = bounds.insetBy(0.5, 0.5);
    const double radius = track.height() / 2;

    cairo_save(cr);
    paint::roundedRect(cr, track, radius);
    paint::setSource(cr, Color::interpolate(Color::colorWithWhite(1.0), onTint_, position),
                     opacity);
    cairo_fill_preserve(cr);
    paint::setSource(cr, Color::interpolate(Color::colorWithWhite(0.88), onTint_, position),
                     opacity);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    const double knob = bounds.height() - 4;
    const double travel = bounds.width() - 4 - knob;
    // A pressed knob stretches by up to 7 points, taken from the travel so it stays inside. For 51
    // x 31, knob 27 and travel 20 give a stretch of about 6.7.
    const double widen = isHighlighted() ? std::min(7.0, travel / 3) : 0;
    const double x = bounds.minX() + 2 + (travel - widen) * position;
    const Rect knobRect{x, bounds.minY() + 2, knob + widen, knob};
    paint::roundedRect(cr, knobRect.offsetBy(0, 1), knob / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15 * opacity);
    cairo_fill(cr);
    paint::roundedRect(cr, knobRect, knob / 2);
    cairo_set_source_rgba(cr, 1, 1, 1, opacity);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.1 * opacity);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace pf
