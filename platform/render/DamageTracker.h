#pragma once

#include "platform/render/DamageRegion.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pf {

class View;

// Remembers where each view of a tree was drawn in the last frame (surface pixels, through
// every ancestor's presentation transform), its drawing's version and its opacity. Each
// frame it walks the tree again and damages the old and the new place of every view that
// moved, changed, faded, animates, came or went; a change of a view's own drawing also
// damages its whole tree (clips and corner radii reach the subviews). Views that read their
// backdrop, and views with curved or slanted edges (which cairo rounds a little differently
// where a clip cuts them), are then taken into the damage whole wherever it meets them, so
// a partial frame has exactly the pixels of a full one.
class DamageTracker {
public:
    // Walks root's tree as the compositor is about to draw it; adds the damage to region.
    void collect(View* root, double scale, const PixelRect& canvas, DamageRegion& region);
    // Whether view's whole tree, as the last collect saw it, lies outside region.
    bool treeOutside(const View& view, const DamageRegion& region) const;

private:
    struct Drawn {
        uint64_t version = 0;
        double opacity = 1;
        PixelRect own;  // where the view's own drawing may land
        PixelRect tree; // the same for the view and everything under it
        bool backdrop = false;
        bool animating = false;
        bool wholeOnly = false; // redrawn whole or not at all
        uint64_t seen = 0;      // the collect that last drew the view
    };

    PixelRect visit(View& view, const AffineTransform& parentToCanvas, double parentOpacity,
                    bool ancestorChanged, DamageRegion& region);

    double scale_ = 1;
    PixelRect canvas_;
    uint64_t pass_ = 0;
    // One record per view, updated in place, so a steady tree allocates nothing per frame;
    // after a walk, records not seen by it are views that went.
    std::unordered_map<const View*, Drawn> drawn_;
    std::vector<const Drawn*> wholeOnly_; // this frame's, reused
};

} // namespace pf
