#pragma once

namespace pf {

// Uniform scaling of the fixed canvas into a window of any size, centred with
// bars on the two sides that are too long. The same mapping serves drawing
// (in drawable pixels) and input (in window coordinates), so a click lands on
// the canvas point that is drawn under it.
class SdlLetterbox {
public:
    struct Placement {
        double x = 0, y = 0, width = 0, height = 0; // canvas rectangle inside the window
        double scale = 1;                           // window units per canvas point
    };

    SdlLetterbox(double canvasWidth, double canvasHeight)
        : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight) {}

    double canvasWidth() const { return canvasWidth_; }
    double canvasHeight() const { return canvasHeight_; }

    // Where the canvas goes in a window of the given size.
    Placement placeIn(double windowWidth, double windowHeight) const;
    // Window coordinates to canvas points (may lie outside the canvas, on a bar).
    void windowToCanvas(double windowWidth, double windowHeight, double wx, double wy, double& cx,
                        double& cy) const;
    void canvasToWindow(double windowWidth, double windowHeight, double cx, double cy, double& wx,
                        double& wy) const;
    // Largest whole-pixel window size with the canvas's aspect that fits the
    // available area, never larger than the canvas at scale 1.
    void fittingWindowSize(int availableWidth, int availableHeight, int& width, int& height) const;

private:
    double canvasWidth_;
    double canvasHeight_;
};

} // namespace pf
