#pragma once

#include "platform/render/DamageRegion.h"
#include "platform/render/DamageTracker.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace pf {

class View;

// Draws the root view's presentation tree into a cairo ARGB32 surface of the canvas size
// (768 x 1024 points by default) at scale 1 or 2. Redraws only when a view changed or an
// animation is running, and then only the damaged rectangles (see DamageTracker): every
// view that meets them is drawn again in z-order, clipped to them, so the picture is the
// one a full redraw would make.
class Compositor {
public:
    Compositor(); // the screen's size and scale
    Compositor(Size canvasPoints, double scale);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    void setRootView(std::shared_ptr<View> root);
    View* rootView() const { return root_.get(); }
    void setScale(double scale); // drops the surface; the next render makes a new one
    double scale() const { return scale_; }
    Size canvasSize() const { return canvas_; }

    // Draws what changed since the last drawing; true if it drew anything.
    bool renderIfNeeded();
    // Draws the whole canvas.
    void render();
    bool needsRender() const;
    void setNeedsRender() { forced_ = true; }
    // The surface drawn into (made on first use); pixel size canvas x scale.
    cairo_surface_t* surface();
    uint64_t frameCount() const { return frames_; }
    // The surface pixels the last drawing painted (the whole canvas after a full frame).
    const std::vector<PixelRect>& lastDrawnRects() const { return lastDrawn_; }
    bool lastFrameWasFull() const { return lastFull_; }

    bool writePNG(const std::string& path);

private:
    void ensureSurface();
    PixelRect canvasPixels() const;
    void draw(const DamageRegion* clip);

    std::shared_ptr<View> root_;
    Size canvas_;
    double scale_ = 1.0;
    cairo_surface_t* surface_ = nullptr;
    uint64_t drawnGeneration_ = 0;
    bool forced_ = true;
    uint64_t frames_ = 0;
    DamageTracker tracker_;
    DamageRegion damage_;
    std::vector<PixelRect> lastDrawn_;
    bool lastFull_ = false;
};

} // namespace pf
