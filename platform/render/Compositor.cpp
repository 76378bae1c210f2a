/*
 * Draws a root view's tree into a lazily made cairo ARGB32 surface whose pixel size is the canvas
 * in points times the scale. renderIfNeeded lays out the tree, asks the DamageTracker for this
 * frame's damage, and then either redraws all of it or only the damaged rectangles. forced_ is the
 * shared flag for a full frame: setRootView, setScale, a new surface and render all set it, and
 * renderIfNeeded clears it. lastDrawn_ and lastFull_ keep what the last drawing painted, for
 * whoever copies the pixels out.
 */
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
    // The surface is dropped so that ensureSurface rebuilds it at the new pixel size; the
    // tracker's old rectangles no longer fit either, so a full frame is forced.
    if (surface_) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    forced_ = true;
}

void Compositor::ensureSurface() {
    if (!surface_) {
        // Sizes round up so the canvas is never cut short: 768 points at scale 1.3 are 998.4
        // pixels, which gives 999.
        const int w = static_cast<int>(std::ceil(canvas_.width * scale_));
        const int h = static_cast<int>(std::ceil(canvas_.height * scale_));
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // A fresh surface holds none of the previous picture, so a partial frame would leave gaps.
        forced_ = true;
    }
}

cairo_surface_t* Compositor::surface() {
    ensureSurface();
    return surface_;
}

bool Compositor::needsRender() const {
    // Animation keeps this true even when no generation changed; renderIfNeeded may then find no
    // damage and draw nothing.
    return forced_ || !surface_ || drawnGeneration_ != View::displayGeneration() ||
           Animation::isAnimating();
}

namespace {

// Past this share of the canvas, clipping and skipping save too little to bother.
constexpr double kFullFrameShare = 0.6;

} // namespace

PixelRect Compositor::canvasPixels() const {
    return {0, 0, cairo_image_surface_get_width(surface_),
            cairo_image_surface_get_height(surface_)};
}

bool Compositor::renderIfNeeded() {
    if (!needsRender()) {
        return false;
    }
    ensureSurface();
    if (root_) {
        // Layout may itself mark the display dirty; read the generation after it.
        ViewRenderer::layoutTree(*root_);
    }
    drawnGeneration_ = View::displayGeneration();
    const PixelRect canvas = canvasPixels();
    // The region is rebuilt from scratch each frame; collect also updates the tracker's records,
    // so it runs even on a forced frame.
    damage_.clear();
    tracker_.collect(root_.get(), scale_, canvas, damage_);
    // forced_ is cleared before drawing, so a setNeedsRender made during draw still counts for the
    // next frame.
    bool full = forced_;
    forced_ = false;
    if (!full) {
        // With nothing damaged, lastDrawn_, lastFull_ and frames_ keep the previous frame's
        // values.
        if (damage_.isEmpty()) {
            return false;
        }
        // For example, a 768 x 1024 canvas has 786432 pixels and a limit of 471859.2; 700 x 700 of
        // damage (490000) makes a full frame.
        full = static_cast<double>(damage_.area()) >
               kFullFrameShare * static_cast<double>(canvas.area());
    }
    draw(full ? nullptr : &damage_);
    lastFull_ = full;
    if (full) {
        lastDrawn_.assign(1, canvas);
    } else {
        lastDrawn_ = damage_.rects();
    }
    return true;
}

void Compositor::render() {
    forced_ = true;
    renderIfNeeded();
}

// The clip covers only the damaged rectangles, and black is painted with SOURCE so alpha is
// replaced, not blended. Views are then drawn with OVER, scaled from points to pixels, and views
// whose whole tree misses the clip are skipped.
void Compositor::draw(const DamageRegion* clip) {
    cairo_t* cr = cairo_create(surface_);
    if (clip) {
        // Whole device pixels: cairo keeps such a clip as an exact region.
        for (const PixelRect& r : clip->rects()) {
            cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        }
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale_, scale_);
    if (root_) {
        if (clip) {
            const ViewRenderer::SkipTest skip = [this, clip](const View& v) {
                return tracker_.treeOutside(v, *clip);
            };
            ViewRenderer::drawInSuperviewSpace(cr, *root_, &skip);
        } else {
            ViewRenderer::drawInSuperviewSpace(cr, *root_);
        }
    }
    cairo_destroy(cr);
    // Pixels are flushed before others read them, such as a PNG writer or a window copy.
    cairo_surface_flush(surface_);
    ++frames_;
}

bool Compositor::writePNG(const std::string& path) {
    // Pending changes are drawn first; false means cairo could not write the file.
    renderIfNeeded();
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace pf
