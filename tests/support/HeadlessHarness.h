#pragma once

#include "platform/render/Compositor.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace pf::test {

// A windowless screen for tests: a 768 x 1024 root view, its compositor and its touch
// dispatcher, on whatever main run loop the test installed (a ManualRunLoop, so that
// advance() moves time). Sets the screen scale for its lifetime and, when it goes,
// puts back the screen and device facts, empties the named-image cache and drops any
// animation still running.
class HeadlessHarness {
public:
    explicit HeadlessHarness(double scale = 1.0);
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    View& root() const { return *root_; }
    const std::shared_ptr<View>& rootPtr() const { return root_; }
    // Replaces the root view (for a view controller's view, say).
    void setRoot(std::shared_ptr<View> root);
    TouchDispatcher& dispatcher() { return dispatcher_; }
    Compositor& compositor() { return compositor_; }

    // A touch down and up at the centre of view, in canvas points, through hit testing.
    // Returns the view that received the touch (nullptr if none did); compare it, do not
    // use it, since the touch's action may have released it.
    View* tap(const View& view);
    View* tapAt(Point canvasPoint);
    // Down at from, steps moves in equal parts of duration, up at to.
    void swipe(Point from, Point to, int steps = 5, double duration = 0.2);
    void touchDown(Point canvasPoint, int id = 0) { dispatcher_.touchBegan(id, canvasPoint); }
    void touchMove(Point canvasPoint, int id = 0) { dispatcher_.touchMoved(id, canvasPoint); }
    void touchUp(Point canvasPoint, int id = 0) { dispatcher_.touchEnded(id, canvasPoint); }
    // The canvas point at the centre of view.
    static Point centerOf(const View& view);

    // The main run loop (manual clock required for advance).
    void advance(double seconds);
    void runUntilIdle();

    // The whole canvas, rendered now.
    std::shared_ptr<Image> screenshot();
    bool renderToPNG(const std::string& path);
    static bool renderViewToPNG(View& view, const std::string& path, double scale = 1.0);

private:
    std::shared_ptr<View> root_;
    Compositor compositor_;
    TouchDispatcher dispatcher_;
};

} // namespace pf::test
