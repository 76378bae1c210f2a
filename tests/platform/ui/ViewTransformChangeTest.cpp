/*
 * Checks that whenever the transform changes, set directly or inside an animate block, setting a
 * frame afterwards gives that same frame back with bounds sized for the new transform. The manual
 * run loop is advanced one second after each step, past the 0.5 second animation, so each step
 * starts from a settled view.
 */
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <numbers>

namespace pf {
namespace {

constexpr double kPi = std::numbers::pi;

void expectRect(const Rect& r, const Rect& want, const char* what) {
    EXPECT_NEAR(r.x(), want.x(), 1e-6) << what;
    EXPECT_NEAR(r.y(), want.y(), 1e-6) << what;
    EXPECT_NEAR(r.width(), want.width(), 1e-6) << what;
    EXPECT_NEAR(r.height(), want.height(), 1e-6) << what;
}

// A view's frame follows whichever transform it has now, however often it changes, also
// when it changes inside an animation block.
TEST(ViewTransformChangeTest, FrameFollowsEachNewTransform) {
    test::ManualRunLoop loop;
    struct Step {
        const char* what;
        AffineTransform transform;
        bool animated;
        Size bounds; // after setting the frame below
    };
    const Rect wanted{100, 50, 40, 20};
    // Bounds are the wanted 40 x 20 undone by the transform: a quarter turn swaps them to 20 x 40,
    // a scale of 2 halves them to 20 x 10.
    const Step steps[] = {
        {"quarter turn", AffineTransform::makeRotation(kPi / 2), false, {20, 40}},
        {"back to none", AffineTransform(), false, {40, 20}},
        {"scaled in a block", AffineTransform::makeScale(2, 2), true, {20, 10}},
        {"none in a block", AffineTransform(), true, {40, 20}},
        {"three quarter turn", AffineTransform::makeRotation(3 * kPi / 2), false, {20, 40}},
        {"turn by nothing", AffineTransform::makeRotation(0), false, {40, 20}},
    };
    View view({0, 0, 10, 10});
    for (const Step& step : steps) {
        if (step.animated) {
            animate(0.5, [&] { view.setTransform(step.transform); });
        } else {
            view.setTransform(step.transform);
        }
        view.setFrame(wanted);
        expectRect(view.frame(), wanted, step.what);
        EXPECT_NEAR(view.bounds().width(), step.bounds.width, 1e-6) << step.what;
        EXPECT_NEAR(view.bounds().height(), step.bounds.height, 1e-6) << step.what;
        // One second outlasts the 0.5 second animation, so any animation started in this step has
        // finished before the next one.
        loop.advance(1);
    }
}

} // namespace
} // namespace pf
