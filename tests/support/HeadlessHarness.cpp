/*
 * Builds a windowless screen for tests: the compositor draws the root view and the dispatcher
 * delivers synthetic touches into it. setRoot keeps both of them on the same view. Time moves only
 * through the main run loop, which swipe advances between moves. The constructor resets screen
 * facts before the compositor exists. The destructor cancels touches and clears the shared
 * animation, image, screen and device state, so the next test starts fresh.
 */
#include "tests/support/HeadlessHarness.h"

#include "platform/foundation/RunLoop.h"
#include "platform/render/HeadlessHost.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <cairo.h>

#include <algorithm>

namespace pf::test {

namespace {

// Called inside the compositor's initialiser, which runs after root_ by declaration order. It
// resets the screen facts and named images before the compositor reads the scale, and returns the
// scale so it can sit in the initialiser list.
double prepareScreen(double scale) {
    Screen::resetFacts();
    Screen::setScale(scale);
    Image::clearNamedCache();
    return scale;
}

} // namespace

HeadlessHarness::HeadlessHarness(double scale)
    : root_(std::make_shared<View>(Rect(0, 0, 768, 1024))),
      compositor_(Size(768, 1024), prepareScreen(scale)), dispatcher_(root_) {
    compositor_.setRootView(root_);
}

HeadlessHarness::~HeadlessHarness() {
    // Touches are cancelled first, while their views are still alive, before any shared state is
    // cleared.
    dispatcher_.cancelAllTouches();
    Animation::resetForTesting();
    Image::clearNamedCache();
    Screen::resetFacts();
    Device::resetFacts();
}

void HeadlessHarness::setRoot(std::shared_ptr<View> root) {
    root_ = std::move(root);
    dispatcher_.setRootView(root_);
    compositor_.setRootView(root_);
}

Point HeadlessHarness::centerOf(const View& view) {
    const Rect b = view.bounds();
    // Converting to nullptr gives the point in canvas coordinates.
    return view.convertPointToView(b.center(), nullptr);
}

View* HeadlessHarness::tap(const View& view) {
    return tapAt(centerOf(view));
}

View* HeadlessHarness::tapAt(Point canvasPoint) {
    // The hit test runs before the touch, because the touch's action may change the view tree.
    View* hit = dispatcher_.hitTest(canvasPoint);
    dispatcher_.touchBegan(0, canvasPoint);
    dispatcher_.touchEnded(0, canvasPoint);
    return hit;
}

void HeadlessHarness::swipe(Point from, Point to, int steps, double duration) {
    // At least one step, so the division never divides by zero.
    steps = std::max(1, steps);
    dispatcher_.touchBegan(0, from);
    for (int i = 1; i <= steps; ++i) {
        // Time moves before each move: with 5 steps over 0.2 s, moves come 0.04 s apart, and the
        // last one lands exactly on `to` (t = 1), where the touch also ends.
        advance(duration / steps);
        const double t = static_cast<double>(i) / steps;
        const Point p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        if (i < steps) {
            dispatcher_.touchMoved(0, p);
        } else {
            dispatcher_.touchMoved(0, p);
            dispatcher_.touchEnded(0, p);
        }
    }
}

void HeadlessHarness::advance(double seconds) {
    RunLoop::main().advance(seconds);
}

void HeadlessHarness::runUntilIdle() {
    RunLoop::main().runUntilIdle();
}

std::shared_ptr<Image> HeadlessHarness::screenshot() {
    compositor_.render();
    cairo_surface_t* surface = compositor_.surface();
    // Flushing puts any pending drawing into memory before its pixels are copied.
    cairo_surface_flush(surface);
    // A copy: the compositor keeps drawing into its surface.
    return Image::fromARGB32(cairo_image_surface_get_width(surface),
                             cairo_image_surface_get_height(surface),
                             cairo_image_surface_get_data(surface),
                             cairo_image_surface_get_stride(surface), compositor_.scale());
}

bool HeadlessHarness::renderToPNG(const std::string& path) {
    compositor_.render();
    return compositor_.writePNG(path);
}

bool HeadlessHarness::renderViewToPNG(View& view, const std::string& path, double scale) {
    return HeadlessHost::renderViewToPNG(view, path, scale);
}

} // namespace pf::test
