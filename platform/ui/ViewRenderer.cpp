/*
 * Paints a view tree into a cairo context. drawInSuperviewSpace applies a view's transform and
 * hands off to drawContents, which chooses how to apply the view's alpha. drawBody then paints
 * background, content, subviews and border. A partly transparent tree is normally drawn into a
 * pushed group, clipped to its estimated extent and painted back at that alpha, so overlapping
 * children fade as one picture. Opaque views and leaves without background or border skip the
 * group, and a plain square solid view on whole device pixels takes a cheaper exact path;
 * groupsDrawn counts the group path atomically.
 */
#include "platform/ui/ViewRenderer.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace pf {

namespace {

// Text shadows and strokes may reach a little past a view's bounds.
constexpr double kOverflowMargin = 8.0;

// Multiplies the view's matrix onto the current one, so it composes with the transforms already
// applied by ancestors.
void applyTransform(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

bool hasBackground(const View& v, const Color& bg) {
    (void)v;
    return !bg.isClear();
}

bool hasBorder(const View& v) {
    return v.borderWidth() > 0 && !v.borderColor().isClear();
}

// Where the view's tree may paint, in its own bounds coordinates.
Rect subtreeExtent(const View& v) {
    // Recursively unions the view's drawing extent with each visible subview's extent, mapped into
    // this view's coordinates. A clipping view stops the recursion: a clipping view with bounds
    // (0,0,100,50) yields (-8,-8,116,66).
    const Rect bounds = v.presentationBounds();
    if (v.clipsToBounds()) {
        return bounds.insetBy(-kOverflowMargin, -kOverflowMargin);
    }
    Rect r = v.drawingExtent(bounds).insetBy(-kOverflowMargin, -kOverflowMargin);
    for (const auto& sub : v.subviews()) {
        if (sub->isHidden()) {
            continue;
        }
        r = r.unionWith(sub->transformToSuperview(true).applyToRect(subtreeExtent(*sub)));
    }
    return r;
}

void drawBody(cairo_t* cr, View& v, const Rect& bounds, const Color& bg, double opacity,
              const ViewRenderer::SkipTest* skip) {
    // The radius is capped at half the shorter side, so opposite arcs never cross: cornerRadius 40
    // on a 60×30 view becomes 15.
    const double radius = std::min(v.cornerRadius(), std::min(bounds.width(), bounds.height()) / 2);
    if (hasBackground(v, bg)) {
        ViewRenderer::addRoundedRect(cr, bounds, radius);
        ViewRenderer::fillPath(cr, bg, opacity);
    }
    // The save/restore limits the optional clip to content and subviews, so the border afterwards
    // is stroked unclipped.
    cairo_save(cr);
    if (v.clipsToBounds()) {
        ViewRenderer::addRoundedRect(cr, bounds, radius);
        cairo_clip(cr);
    }
    v.draw(cr, bounds, opacity);
    // Index loop: a subclass's draw never edits the tree, but stay safe if one does.
    for (size_t i = 0; i < v.subviews().size(); ++i) {
        // Holding a shared_ptr keeps the subview alive while it draws, even if the list changes
        // under it.
        std::shared_ptr<View> sub = v.subviews()[i];
        ViewRenderer::drawInSuperviewSpace(cr, *sub, skip);
    }
    cairo_restore(cr);
    if (hasBorder(v)) {
        const double w = v.borderWidth();
        // The stroke is centred on the path, so insetting by half the width keeps the whole border
        // inside bounds. The radius shrinks by the same half so the corners stay concentric,
        // floored at zero.
        ViewRenderer::addRoundedRect(cr, bounds.insetBy(w / 2, w / 2),
                                     std::max(0.0, radius - w / 2));
        cairo_save(cr);
        cairo_set_line_width(cr, w);
        const Color& c = v.borderColor();
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * opacity);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// A plain view with a solid, square-cornered background and nothing else, landing on
// whole device pixels: it fades exactly as its group would without one. A shade over the
// whole canvas would otherwise fill and blend a canvas-sized layer every frame of its fade.
bool fadesWithoutGroup(cairo_t* cr, const View& v, const Rect& bounds, const Color& bg) {
    // Only an exact View, with no subclass draw, qualifies, and only with a non-clear solid
    // colour; any subview, border, pattern or rounded corner sends it down the group path.
    if (typeid(v) != typeid(View) || !v.subviews().empty() || hasBorder(v) || bg.isPattern() ||
        bg.isClear() || v.cornerRadius() > 0) {
        return false;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Rotation or skew would put the rectangle's edges off the pixel grid, so only scale and
    // translation pass.
    if (m.xy != 0 || m.yx != 0) {
        return false;
    }
    cairo_surface_t* target = cairo_get_group_target(cr);
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    // Both corners are mapped through the current matrix and then the target's device scale and
    // offset, and must land within 1e-6 of whole pixels: a corner at 10.5 under scale 2 gives 21
    // and passes, while 10.25 gives 20.5 and fails.
    const auto whole = [](double d) { return std::fabs(d - std::round(d)) < 1e-6; };
    for (Point p : {Point{bounds.minX(), bounds.minY()}, Point{bounds.maxX(), bounds.maxY()}}) {
        cairo_user_to_device(cr, &p.x, &p.y);
        if (!whole(p.x * scaleX + offsetX) || !whole(p.y * scaleY + offsetY)) {
            return false;
        }
    }
    return true;
}

// Lays the background on at opacity from a one-pixel picture of it: the same sums a
// layer holding the background blended at opacity makes, pixel for pixel (a solid colour
// at opacity would round differently).
void fadeBackgroundWithoutGroup(cairo_t* cr, const Rect& bounds, const Color& bg, double opacity) {
    // The colour is first quantised into a single ARGB32 pixel, which gives the same rounding a
    // pushed group would.
    cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* pc = cairo_create(pixel);
    cairo_set_source_rgba(pc, bg.red(), bg.green(), bg.blue(), bg.alpha());
    cairo_paint(pc);
    cairo_destroy(pc);
    cairo_save(cr);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_clip(cr);
    // With the identity matrix each device pixel takes the repeated source pixel unfiltered; the
    // clip set just before still follows the view's coordinates.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, pixel, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    cairo_surface_destroy(pixel);
}

} // namespace

uint64_t ViewRenderer::groupsDrawn() {
    return groupsDrawn_.load(std::memory_order_relaxed);
}

// Four quarter arcs run clockwise from the top-right corner, and cairo joins them with the
// straight edges. The new sub-path keeps the first arc from connecting to an earlier point.
void ViewRenderer::addRoundedRect(cairo_t* cr, const Rect& rect, double radius) {
    if (radius <= 0) {
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        return;
    }
    const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, pi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, pi / 2, pi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void ViewRenderer::fillPath(cairo_t* cr, const Color& color, double opacity) {
    // A pattern colour is tiled over the clip extents with the path as the clip, since fillTiled
    // paints a rectangle.
    if (color.isPattern()) {
        cairo_save(cr);
        cairo_clip(cr);
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        color.pattern()->fillTiled(cr, {x0, y0, x1 - x0, y1 - y0}, opacity);
        cairo_restore(cr);
        return;
    }
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * opacity);
    cairo_fill(cr);
}

void ViewRenderer::drawInSuperviewSpace(cairo_t* cr, View& view, const SkipTest* skip) {
    // A hidden, skipped or fully transparent view skips its whole subtree, transform included.
    if (view.isHidden() || (skip && (*skip)(view))) {
        return;
    }
    const double alpha = view.presentationAlpha();
    if (alpha <= 0.0) {
        return;
    }
    cairo_save(cr);
    applyTransform(cr, view.transformToSuperview(true));
    drawContents(cr, view, alpha, skip);
    cairo_restore(cr);
}

void ViewRenderer::drawContents(cairo_t* cr, View& view, double opacity, const SkipTest* skip) {
    const Rect bounds = view.presentationBounds();
    const Color bg = view.presentationBackgroundColor();
    const bool leaf = view.subviews().empty() && !hasBackground(view, bg) && !hasBorder(view);
    // An opaque view needs no group, and a leaf has only its own draw to receive the opacity, so
    // there are no overlaps to blend differently.
    if (opacity >= 1.0 || leaf) {
        drawBody(cr, view, bounds, bg, std::min(opacity, 1.0), skip);
        return;
    }
    if (fadesWithoutGroup(cr, view, bounds, bg)) {
        fadeBackgroundWithoutGroup(cr, bounds, bg, opacity);
        return;
    }
    // Group opacity: the tree fades as one picture, overlaps included.
    cairo_save(cr);
    // Clipping to the extent keeps the pushed group no larger than what the tree can paint.
    const Rect extent = subtreeExtent(view);
    cairo_rectangle(cr, extent.x(), extent.y(), extent.width(), extent.height());
    cairo_clip(cr);
    cairo_push_group(cr);
    groupsDrawn_.fetch_add(1, std::memory_order_relaxed);
    // Inside the group the tree draws at full opacity; the alpha is applied once, when the group
    // is painted back.
    drawBody(cr, view, bounds, bg, 1.0, skip);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

void ViewRenderer::layoutTree(View& view) {
    view.layoutIfNeeded();
}

} // namespace pf
