/*
 * Places the fixed canvas in a window and maps points both ways through that placement. Each
 * conversion calls placeIn again for the given window size, so drawing and input always use the
 * same scale and offsets.
 */
#include "platform/render/SdlLetterbox.h"

#include <algorithm>
#include <cmath>

namespace pf {

SdlLetterbox::Placement SdlLetterbox::placeIn(double windowWidth, double windowHeight) const {
    Placement p;
    // If the window or the canvas has no area, the scale is 0 and the rectangle stays empty at the
    // origin.
    if (windowWidth <= 0 || windowHeight <= 0 || canvasWidth_ <= 0 || canvasHeight_ <= 0) {
        p.scale = 0;
        return p;
    }
    // Take a 400×300 canvas in a 1000×600 window: the scale is min(2.5, 2) = 2, giving 800×600 at
    // x = 100, y = 0, with bars on the left and right.
    p.scale = std::min(windowWidth / canvasWidth_, windowHeight / canvasHeight_);
    p.width = canvasWidth_ * p.scale;
    p.height = canvasHeight_ * p.scale;
    p.x = (windowWidth - p.width) / 2;
    p.y = (windowHeight - p.height) / 2;
    return p;
}

void SdlLetterbox::windowToCanvas(double windowWidth, double windowHeight, double wx, double wy,
                                  double& cx, double& cy) const {
    const Placement p = placeIn(windowWidth, windowHeight);
    // With no usable placement both coordinates become −1, which lies outside the canvas.
    if (p.scale <= 0) {
        cx = cy = -1;
        return;
    }
    cx = (wx - p.x) / p.scale;
    cy = (wy - p.y) / p.scale;
}

void SdlLetterbox::canvasToWindow(double windowWidth, double windowHeight, double cx, double cy,
                                  double& wx, double& wy) const {
    const Placement p = placeIn(windowWidth, windowHeight);
    // With a degenerate window the scale is 0, so every canvas point maps to the window origin.
    wx = p.x + cx * p.scale;
    wy = p.y + cy * p.scale;
}

void SdlLetterbox::fittingWindowSize(int availableWidth, int availableHeight, int& width,
                                     int& height) const {
    double scale = 1.0;
    if (availableWidth > 0 && availableHeight > 0) {
        // Including 1.0 caps the window at canvas size. Take an 800×600 canvas with 640×800
        // available: the scale is min(1, 0.8, 1.33) = 0.8, giving 640×480. A non-positive
        // available size keeps scale 1.
        scale = std::min({1.0, availableWidth / canvasWidth_, availableHeight / canvasHeight_});
    }
    // Flooring keeps the window inside the available area, and the minimum of 1 rules out a
    // zero-sized window.
    width = std::max(1, static_cast<int>(std::floor(canvasWidth_ * scale)));
    height = std::max(1, static_cast<int>(std::floor(canvasHeight_ * scale)));
}

} // namespace pf
