#include "platform/ui/ControlPaint.h"

#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <cairo.h>

namespace pf::paint {

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    // Thin shapes (a slider's empty track) must not get arcs wider than themselves.
    ViewRenderer::addRoundedRect(cr, r,
                                 std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2})));
}

void setSource(cairo_t* cr, const Color& c, double opacity) {
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * opacity);
}

} // namespace pf::paint
