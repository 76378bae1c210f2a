#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace pf::paint {

// Drawing steps the built-in controls share: a rounded rectangle whose radius never
// exceeds half its shorter side, and a solid source at an opacity.
void roundedRect(cairo_t* cr, const Rect& rect, double radius);
void setSource(cairo_t* cr, const Color& color, double opacity);

} // namespace pf::paint
