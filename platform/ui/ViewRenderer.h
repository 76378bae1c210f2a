#pragma once

#include "platform/ui/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>

typedef struct _cairo cairo_t;

namespace pf {

class Color;
class View;

// Draws a view tree's presentation values with cairo. Used by the compositor and by
// snapshots.
class ViewRenderer {
public:
    // True for a view whose whole tree lies outside what is being redrawn.
    using SkipTest = std::function<bool(const View&)>;

    // Draws view as its superview would, cr being in the superview's bounds coordinates.
    // Views for which skip answers true are left out with their trees.
    static void drawInSuperviewSpace(cairo_t* cr, View& view, const SkipTest* skip = nullptr);
    // Draws view's content and subviews, cr being in view's own bounds coordinates.
    static void drawContents(cairo_t* cr, View& view, double opacity,
                             const SkipTest* skip = nullptr);
    // Runs pending layout in the whole tree.
    static void layoutTree(View& view);
    // Fills the current path (consumed) with a solid or pattern colour at opacity.
    static void fillPath(cairo_t* cr, const Color& color, double opacity);
    // Adds a rectangle with rounded corners (radius 0: plain) to the path.
    static void addRoundedRect(cairo_t* cr, const Rect& rect, double radius);
    // How many fading trees were drawn into a separate layer so far.
    static uint64_t groupsDrawn();

private:
    static constinit inline std::atomic<uint64_t> groupsDrawn_{0};
};

} // namespace pf
