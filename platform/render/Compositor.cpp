#include "platform/render/Compositor.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <cairo.h>

#include <cmath>

namespace pf {

Compositor::Compositor() : Compositor(Screen::main().bounds().size, Screen::main().scale()) {}

Compositor::Compositor(Size canvasPoints, double scale)
    : canvas_(canvasPoints), scale_(scale > 0 ? scale : 1.0) {}

Compositor::~Compositor() {
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
}

void Compositor::setRootView(std::shared_ptr<View> root) {
    root_ = std::move(root);
    forced_ = true;
}

void Compositor::setScale(double scale) {
    scale = scale > 0 ? scale : 1.0;
    if (scale == scale_) {
        return;
    }
    scale_ = scale;
    if (surface_) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    forced_ = true;
}

void Compositor::ensureSurface() {
    if (!surface_) {
        const int w = static_cast<int>(std::ceil(canvas_.width * scale_));
        const int h = static_cast<int>(std::ceil(canvas_.height * scale_));
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        forced_ = true;
    }
}

cairo_surface_t* Compositor::surface() {
    ensureSurface();
    return surface_;
}

bool Compositor::needsRender() const {
    return forced_ || !surface_ || drawnGeneration_ != View::displayGeneration() ||
           Animation::isAnimating();
}

bool Compositor::renderIfNeeded() {
    if (!needsRender()) {
        return false;
    }
    render();
    return true;
}

void Compositor::render() {
    ensureSurface();
    if (root_) {
        // Layout may itself mark the display dirty; read the generation after it.
        ViewRenderer::layoutTree(*root_);
    }
    drawnGeneration_ = View::displayGeneration();
    forced_ = false;
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale_, scale_);
    if (root_) {
        ViewRenderer::drawInSuperviewSpace(cr, *root_);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    ++frames_;
}

bool Compositor::writePNG(const std::string& path) {
    renderIfNeeded();
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace pf
