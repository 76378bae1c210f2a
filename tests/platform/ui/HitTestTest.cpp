/*
 * Tests hit testing and touch delivery in a headless view tree. Each test builds views under the
 * harness root with add, then either asks the dispatcher which view a point lands on or drives
 * touches through the harness and checks what recording views received. The run loop and the
 * harness are members of the fixture, so each test gets fresh ones; the loop is declared first, so
 * it is constructed before the harness and destroyed after it.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace pf {
namespace {

class HitTestTest : public ::testing::Test {
protected:
    test::ManualRunLoop loop;
    test::HeadlessHarness harness;

    // Makes a T with the given frame, appends it to parent's subviews and returns the shared
    // pointer so the test keeps a handle. Views added later sit in front of earlier ones, as the
    // first test shows.
    template <typename T = View> std::shared_ptr<T> add(View& parent, const Rect& frame) {
        auto v = std::make_shared<T>(frame);
        parent.addSubview(v);
        return v;
    }
};

// back spans 100 to 200 on both axes and front spans 150 to 250. Point 175 lies in both, so the
// later, frontmost view wins; 120 lies only in back; 10 lies in neither and falls to the root.
// Bringing back to the front reverses the first result.
TEST_F(HitTestTest, FrontmostSubviewWins) {
    auto back = add(harness.root(), {100, 100, 100, 100});
    auto front = add(harness.root(), {150, 150, 100, 100});
    EXPECT_EQ(harness.dispatcher().hitTest({175, 175}), front.get());
    EXPECT_EQ(harness.dispatcher().hitTest({120, 120}), back.get());
    EXPECT_EQ(harness.dispatcher().hitTest({10, 10}), &harness.root());
    harness.root().bringSubviewToFront(back.get());
    EXPECT_EQ(harness.dispatcher().hitTest({175, 175}), back.get());
}

// name becomes the suffix of the generated test name through the lambda below; change takes the
// covering view out of hit testing.
struct SkipCase {
    const char* name;
    std::function<void(View&)> change;
};

class HitTestSkipping : public HitTestTest, public ::testing::WithParamInterface<SkipCase> {};

// The covering view drops out of hit testing, so the view under it gets the touch.
TEST_P(HitTestSkipping, TouchFallsThroughToViewBelow) {
    auto below = add(harness.root(), {100, 100, 100, 100});
    // cover is a Button because the disabledControl case casts it to Control. Both views share one
    // frame, so cover hides below completely.
    auto cover = add<Button>(harness.root(), {100, 100, 100, 100});
    // Before the change, cover is frontmost and takes the point.
    EXPECT_EQ(harness.dispatcher().hitTest({150, 150}), cover.get());
    GetParam().change(*cover);
    EXPECT_EQ(harness.dispatcher().hitTest({150, 150}), below.get());
}

// alphaBelowOnePercent uses 0.009; together with the test below, where 0.01 still hits, this pins
// the cutoff at strictly under one percent.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestSkipping,
    ::testing::Values(
        SkipCase{"hidden", [](View& v) { v.setHidden(true); }},
        SkipCase{"noInteraction", [](View& v) { v.setUserInteractionEnabled(false); }},
        SkipCase{"alphaBelowOnePercent", [](View& v) { v.setAlpha(0.009); }},
        SkipCase{"disabledControl", [](View& v) { static_cast<Control&>(v).setEnabled(false); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// 0.01 is the boundary value and must still count as visible.
TEST_F(HitTestTest, AlphaOfOnePercentStillHits) {
    auto v = add(harness.root(), {0, 0, 50, 50});
    v->setAlpha(0.01);
    EXPECT_EQ(harness.dispatcher().hitTest({25, 25}), v.get());
}

// child sits at 10,10 inside parent, so in root coordinates it covers 110 to 130 and takes point
// 115. Once parent stops taking interaction, child is skipped too and the point falls to the root.
TEST_F(HitTestTest, SkippedViewTakesItsSubtreeAlong) {
    auto parent = add(harness.root(), {100, 100, 100, 100});
    auto child = add(*parent, {10, 10, 20, 20});
    EXPECT_EQ(harness.dispatcher().hitTest({115, 115}), child.get());
    parent->setUserInteractionEnabled(false);
    EXPECT_EQ(harness.dispatcher().hitTest({115, 115}), &harness.root());
}

// parent covers 100 to 150; poking starts at parent-relative 40, so it covers 140 to 180. Point
// 145 is inside both. Point 170 is inside poking but outside parent, and gives the root: hit
// testing does not reach a subview where it lies past its parent's bounds.
TEST_F(HitTestTest, SubviewOutsideParentBoundsIsNotHit) {
    auto parent = add(harness.root(), {100, 100, 50, 50});
    auto poking = add(*parent, {40, 40, 40, 40}); // reaches past the parent's corner
    EXPECT_EQ(harness.dispatcher().hitTest({145, 145}), poking.get());
    EXPECT_EQ(harness.dispatcher().hitTest({170, 170}), &harness.root());
}

// The image view and label are in front of the button and cover it completely, yet the button gets
// the point, so neither of them takes touches here.
TEST_F(HitTestTest, ImageViewsAndLabelsLetTouchesThrough) {
    auto button = add<Button>(harness.root(), {0, 0, 100, 100});
    add<ImageView>(*button, {0, 0, 100, 100});
    add<Label>(*button, {0, 0, 100, 100});
    EXPECT_EQ(harness.dispatcher().hitTest({50, 50}), button.get());
}

// The frame given is the on-screen box the turned plate fills: x 639 to 768, y 0 to 209.
TEST_F(HitTestTest, RotatedViewIsHitWhereItShows) {
    auto plate = std::make_shared<View>();
    plate->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    plate->setFrame({639, 0, 129, 209});
    harness.root().addSubview(plate);
    auto corner = add(*plate, {0, 0, 20, 20}); // the plate's own top left
    // A quarter turn clockwise puts the plate's top left at the box's top right.
    EXPECT_EQ(harness.dispatcher().hitTest({760, 8}), corner.get());
    // Point 645,8 is near the box's top left, which is inside the plate but away from corner.
    EXPECT_EQ(harness.dispatcher().hitTest({645, 8}), plate.get());
}

// Appends the phase of every touch callback in the order the callbacks arrive.
class RecordingView : public View {
public:
    using View::View;
    std::vector<TouchPhase> phases;
    void touchesBegan(Touch& t) override { phases.push_back(t.phase()); }
    void touchesMoved(Touch& t) override { phases.push_back(t.phase()); }
    void touchesEnded(Touch& t) override { phases.push_back(t.phase()); }
    void touchesCancelled(Touch& t) override { phases.push_back(t.phase()); }
};

// first covers 0 to 100, second covers 200 to 300. The touch begins on first; moving first away
// and then moving the touch to 250,50, which is over second, still sends the move and the end to
// first, and second gets nothing.
TEST_F(HitTestTest, TouchStaysWithItsFirstViewEvenWhenItMoves) {
    auto first = add<RecordingView>(harness.root(), {0, 0, 100, 100});
    auto second = add<RecordingView>(harness.root(), {200, 0, 100, 100});
    harness.touchDown({50, 50});
    first->setCenter({600, 600});
    harness.touchMove({250, 50});
    harness.touchUp({250, 50});
    EXPECT_EQ(first->phases,
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_TRUE(second->phases.empty());
}

// Records the timestamp of each callback and the touch position in its own coordinates.
class SwipeView : public View {
public:
    using View::View;
    std::vector<double> times;
    std::vector<Point> places;
    void record(Touch& t) {
        times.push_back(t.timestamp());
        places.push_back(t.locationInView(this));
    }
    void touchesBegan(Touch& t) override { record(t); }
    void touchesMoved(Touch& t) override { record(t); }
    void touchesEnded(Touch& t) override { record(t); }
};

// pad's origin is 100,100, so the swipe runs from 10,50 to 210,50 in pad coordinates. Four steps
// over 0.2 seconds give moves 0.05 apart, each 50 points further on: 60, 110, 160 and 210, so
// places[2] is 110. The manual clock makes timestamps exact, hence the 1e-9 tolerance.
TEST_F(HitTestTest, SwipeMovesOnTheManualClock) {
    auto pad = add<SwipeView>(harness.root(), {100, 100, 300, 300});
    harness.swipe({110, 150}, {310, 150}, 4, 0.2);
    ASSERT_EQ(pad->times.size(), 6u); // began, four moves, ended
    EXPECT_NEAR(pad->times.back() - pad->times.front(), 0.2, 1e-9);
    EXPECT_NEAR(pad->times[1] - pad->times[0], 0.05, 1e-9);
    EXPECT_EQ(pad->places.front(), Point(10, 50));
    EXPECT_EQ(pad->places[2], Point(110, 50));
    EXPECT_EQ(pad->places.back(), Point(210, 50));
}

// Two touch-downs with no touch-up in between: the first touch is cancelled before the second
// begins, and the dispatcher then tracks a single touch.
TEST_F(HitTestTest, SecondBeganForSameIdCancelsTheFirst) {
    auto v = add<RecordingView>(harness.root(), {0, 0, 100, 100});
    harness.touchDown({50, 50});
    harness.touchDown({60, 60});
    EXPECT_EQ(v->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Cancelled,
                                                  TouchPhase::Began}));
    EXPECT_EQ(harness.dispatcher().activeTouchCount(), 1u);
}

// The plain child covers parent's top-left quarter and takes the tap at 10,10. It has no handler,
// so Began and Ended reach parent; a tap gives no Moved.
TEST_F(HitTestTest, TouchesWithoutHandlerGoUpToSuperview) {
    auto parent = add<RecordingView>(harness.root(), {0, 0, 100, 100});
    add(*parent, {0, 0, 50, 50});
    harness.tapAt({10, 10});
    EXPECT_EQ(parent->phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
}

} // namespace
} // namespace pf
