#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace pf {

class View;

// Draws the root view's presentation tree into a cairo ARGB32 surface of the canvas size
// (768 x 1024 points by default) at scale 1 or 2. Redraws only when a view changed or an
// animation is running.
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

    // Draws when something changed since the last drawing or animates; true if it drew.
    bool renderIfNeeded();
    void render();
    bool needsRender() const;
    void setNeedsRender() { forced_ = true; }
    // The surface drawn into (made on first use); pixel size canvas x scale.
    cairo_surface_t* surface();
    uint64_t frameCount() const { return frames_; }

    bool writePNG(const std::string& path);

private:
    void ensureSurface();

    std::shared_ptr<View> root_;
    Size canvas_;
    double scale_ = 1.0;
    cairo_surface_t* surface_ = nullptr;
    uint64_t drawnGeneration_ = 0;
    bool forced_ = true;
    uint64_t frames_ = 0;
};

} // namespace pf
