/*
 * Tests animate(), with time driven by a ManualRunLoop whose advance() moves the clock. A block's
 * changes set the model value at once, while the presentation value travels there over the
 * duration. Completions are posted to the loop, not called inline, and get false when part of
 * their block was superseded or its view died. The fixture puts a 40 by 40 view at the origin
 * under the harness root.
 */
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {
namespace {

class AnimationTest : public ::testing::Test {
protected:
    test::ManualRunLoop loop;
    test::HeadlessHarness harness;
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 40, 40));

    void SetUp() override { harness.root().addSubview(view); }
};

TEST_F(AnimationTest, ModelAtOncePresentationOverTime) {
    // Linear fade from 1 to 0 over 1 s: 0.75 shows after 0.25 s, 0.25 after 0.75 s, and 0 at the
    // end with nothing left running.
    animate(1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(0); });
    EXPECT_DOUBLE_EQ(view->alpha(), 0);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1);
    loop.advance(0.25);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);
    loop.advance(0.5);
    EXPECT_NEAR(view->presentationAlpha(), 0.25, 1e-9);
    loop.advance(0.25);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0);
    EXPECT_FALSE(Animation::isAnimating());
}

TEST_F(AnimationTest, FrameAnimatesCenterAndSize) {
    // Half way through 0.2 s the origin has moved from 0 to -1.5 and the width from 40 to 43, half
    // of the 6 it grows.
    animate(0.2, 0, AnimationOptionCurveLinear, [&] { view->setFrame({-3, -3, 46, 46}); });
    EXPECT_EQ(view->frame(), Rect(-3, -3, 46, 46));
    loop.advance(0.1);
    const Rect mid = view->presentationFrame();
    EXPECT_NEAR(mid.x(), -1.5, 1e-9);
    EXPECT_NEAR(mid.width(), 43, 1e-9);
}

TEST_F(AnimationTest, DefaultCurveEasesInAndOut) {
    // Default options use the ease-in-out curve; x goes from 20 to 120, so the half-way check at
    // 0.5 s expects 70.
    animate(1.0, [&] { view->setCenter({120, 20}); });
    loop.advance(0.1);
    // Slow start: after a tenth of the time, well under a tenth of the way.
    EXPECT_GT(view->presentationCenter().x, 20.0);
    EXPECT_LT(view->presentationCenter().x, 25.0);
    loop.advance(0.4);
    EXPECT_NEAR(view->presentationCenter().x, 70, 1e-6); // symmetric: half way at half time
    loop.advance(0.4);
    EXPECT_GT(view->presentationCenter().x, 115.0); // slow end
}

TEST_F(AnimationTest, CompletionPostedAtTheEnd) {
    std::optional<bool> finished;
    // Checks the edge of the timing: nothing at 0.79 s, then true once the clock reaches the full
    // 0.8 s.
    animate(
        0.8, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    loop.advance(0.79);
    EXPECT_FALSE(finished.has_value());
    loop.advance(0.01);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
}

TEST_F(AnimationTest, CompletionIsPostedNotCalledInline) {
    std::optional<bool> finished;
    // Even at duration 0, where the new value shows at once, the completion waits until the run
    // loop is drained.
    animate(
        0, [&] { view->setAlpha(0.5); }, [&](bool f) { finished = f; });
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5); // no animation at duration 0
    EXPECT_FALSE(finished.has_value());
    loop.runUntilIdle();
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, SupersededAnimationFinishesFalse) {
    std::optional<bool> first, second;
    // The first fade is half done (alpha 0.5) when the second starts at 0.5 s. The second
    // therefore runs linearly from 0.5 to 1, showing 0.75 at 1.0 s, where the first ends false at
    // its own due time; the second ends true at 1.5 s.
    animate(
        1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(0); }, [&](bool f) { first = f; });
    loop.advance(0.5);
    animate(
        1.0, 0, AnimationOptionCurveLinear, [&] { view->setAlpha(1); },
        [&](bool f) { second = f; });
    // The new animation starts from what is on screen.
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    loop.runUntilIdle();
    // The replaced one ends when it was due, not at once.
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(second.has_value());
    loop.advance(0.5);
    EXPECT_EQ(first, false);
    EXPECT_FALSE(second.has_value());
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-9);
    loop.advance(0.5);
    EXPECT_EQ(second, true);
}

TEST_F(AnimationTest, OverlappingChainsKeepTheirPace) {
    // Two chains of three 0.2 s steps on one property, the second started 0.1 s later:
    // each step's completion starts the next, so neither may run through in one instant.
    std::vector<std::pair<int, double>> steps; // chain, time
    // Each step adds 10 to the model center, and its completion records the chain and loop time,
    // then starts the next step while left is above 1; left is captured by value so each
    // completion sees its own count.
    std::function<void(int, int)> step = [&](int chain, int left) {
        animate(
            0.2,
            [&] {
                view->setCenter({view->center().x + 10, view->center().y});
            },
            [&, chain, left](bool) {
                steps.emplace_back(chain, loop.now());
                if (left > 1) {
                    step(chain, left - 1);
                }
            });
    };
    step(1, 3);
    loop.advance(0.1);
    step(2, 3);
    loop.advance(1.0);
    // Chain 1 starts at 0 and chain 2 at 0.1 with 0.2 s steps, so ends fall at 0.2, 0.4, 0.6 and
    // 0.3, 0.5, 0.7, interleaved. Six steps of 10 from the starting x of 20 reach 80.
    const std::vector<std::pair<int, double>> expected = {{1, 0.2}, {2, 0.3}, {1, 0.4},
                                                          {2, 0.5}, {1, 0.6}, {2, 0.7}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, expected[i].first) << i;
        EXPECT_NEAR(steps[i].second, expected[i].second, 1e-9) << i;
    }
    EXPECT_EQ(view->center(), Point(80, 20)); // every step counted once
    EXPECT_FALSE(Animation::isAnimating());
}

TEST_F(AnimationTest, SupersededAnimationsEndInTheOrderTheyFallDue) {
    std::vector<std::string> ended;
    const auto note = [&](std::string name) {
        return [&ended, name](bool finished) { ended.push_back(name + (finished ? "" : "-")); };
    };
    // All three set alpha at time 0, each superseding the one before, and a dash marks an
    // unfinished end: short ends at 0.2, last (never superseded) at 0.3, and long at 0.5.
    animate(
        0.5, [&] { view->setAlpha(0.1); }, note("long"));
    animate(
        0.2, [&] { view->setAlpha(0.2); }, note("short"));
    animate(
        0.3, [&] { view->setAlpha(0.3); }, note("last"));
    loop.advance(0.2);
    EXPECT_EQ(ended, (std::vector<std::string>{"short-"}));
    loop.advance(0.1);
    EXPECT_EQ(ended, (std::vector<std::string>{"short-", "last"}));
    loop.advance(0.2);
    EXPECT_EQ(ended, (std::vector<std::string>{"short-", "last", "long-"}));
}

TEST_F(AnimationTest, ABlockWithASupersededPartEndsWhenAllPartsAreDue) {
    std::optional<bool> both;
    // The block changes alpha and center; alpha is superseded at 0.25 s, but the completion waits
    // for the center part to end at 1.0 s and reports false because of the superseded part.
    animate(
        1.0,
        [&] {
            view->setAlpha(0);
            view->setCenter({100, 100});
        },
        [&](bool f) { both = f; });
    loop.advance(0.25);
    animate(0.25, [&] { view->setAlpha(1); });
    loop.advance(0.5);
    EXPECT_FALSE(both.has_value());
    loop.advance(0.25);
    EXPECT_EQ(both, false);
}

TEST_F(AnimationTest, OtherPropertiesRunSideBySide) {
    std::optional<bool> fade, move;
    // Alpha and center are separate properties, so the 0.5 s move does not supersede the 1 s fade,
    // and each completes true on its own time.
    animate(
        1.0, [&] { view->setAlpha(0); }, [&](bool f) { fade = f; });
    animate(
        0.5,
        [&] {
            view->setCenter({100, 100});
        },
        [&](bool f) { move = f; });
    loop.advance(0.5);
    EXPECT_EQ(move, true);
    EXPECT_FALSE(fade.has_value());
    loop.advance(0.5);
    EXPECT_EQ(fade, true);
}

TEST_F(AnimationTest, UnchangedValueStillTakesItsTime) {
    // Stepping aside by (0, 0) keeps the step's timing.
    std::optional<bool> finished;
    animate(
        0.2, [&] { view->setFrame(view->frame()); }, [&](bool f) { finished = f; });
    loop.advance(0.19);
    EXPECT_FALSE(finished.has_value());
    loop.advance(0.01);
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, EmptyBlockCompletesAtOnce) {
    std::optional<bool> finished;
    // A block that changes nothing completes true as soon as the loop runs, ignoring its 1 s
    // duration.
    animate(
        1.0, [] {}, [&](bool f) { finished = f; });
    loop.runUntilIdle();
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, DelayHoldsTheOldValue) {
    std::optional<bool> finished;
    // With a 0.5 s delay the screen holds 1 until 0.5 s; at 1.0 s half of the 1 s run has passed,
    // giving 0.5, and the block ends at 1.5 s.
    animate(
        1.0, 0.5, AnimationOptionCurveLinear, [&] { view->setAlpha(0); },
        [&](bool f) { finished = f; });
    loop.advance(0.4);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1);
    loop.advance(0.6);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-9);
    loop.advance(0.5);
    EXPECT_EQ(finished, true);
}

TEST_F(AnimationTest, TwoChangesInOneBlockFinishTrue) {
    std::optional<bool> finished;
    // Two changes to one property within one block do not supersede each other; the screen ends on
    // the last value.
    animate(
        0.3,
        [&] {
            view->setAlpha(0.2);
            view->setAlpha(0.4);
        },
        [&](bool f) { finished = f; });
    loop.advance(0.3);
    EXPECT_EQ(finished, true);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.4);
}

TEST_F(AnimationTest, DestroyedViewEndsItsAnimationsUnfinished) {
    std::optional<bool> finished;
    {
        // The view is destroyed at the end of this scope while its fade runs, which ends the
        // animation with false.
        auto doomed = std::make_shared<View>();
        animate(
            1.0, [&] { doomed->setAlpha(0); }, [&](bool f) { finished = f; });
    }
    loop.runUntilIdle();
    EXPECT_EQ(finished, false);
    EXPECT_FALSE(Animation::isAnimating());
}

TEST_F(AnimationTest, TransformTurnsTheShortWay) {
    // A quarter turn half way must equal a pi/4 rotation; hypot(a, b) is the scale of the first
    // column, which stays 1.
    animate(1.0, 0, AnimationOptionCurveLinear,
            [&] { view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2)); });
    loop.advance(0.5);
    const AffineTransform mid = view->presentationTransform();
    EXPECT_TRUE(mid.nearlyEquals(AffineTransform::makeRotation(std::numbers::pi / 4), 1e-9));
    // A turn stays a turn mid-way: no shrinking as with a plain matrix blend.
    EXPECT_NEAR(std::hypot(mid.a, mid.b), 1.0, 1e-9);
}

TEST_F(AnimationTest, BackgroundColourBlends) {
    view->setBackgroundColor(Color::blackColor());
    animate(1.0, 0, AnimationOptionCurveLinear,
            [&] { view->setBackgroundColor(Color::whiteColor()); });
    loop.advance(0.5);
    EXPECT_NEAR(view->presentationBackgroundColor().red(), 0.5, 1e-9);
}

TEST_F(AnimationTest, AnimatingViewIgnoresTouchesUnlessAllowed) {
    auto button = std::make_shared<Button>(Rect(100, 100, 50, 50));
    harness.root().addSubview(button);
    int taps = 0;
    button->addTarget([&] { ++taps; }, ControlEventTouchUpInside);

    // While the fade runs, the tap lands on another view and no action fires. After 0.5 s it
    // reaches the button (taps 1), and with AnimationOptionAllowUserInteraction it reaches it
    // mid-animation (taps 2).
    animate(0.5, [&] { button->setAlpha(0.5); });
    EXPECT_NE(harness.tap(*button), button.get());
    loop.advance(0.5);
    EXPECT_EQ(harness.tap(*button), button.get());
    EXPECT_EQ(taps, 1);

    animate(0.5, 0, AnimationOptionAllowUserInteraction, [&] { button->setAlpha(1); });
    EXPECT_EQ(harness.tap(*button), button.get());
    EXPECT_EQ(taps, 2);
}

TEST_F(AnimationTest, ChildOfAnimatingViewIgnoresTouchesToo) {
    auto box = std::make_shared<View>(Rect(100, 100, 200, 200));
    auto ok = std::make_shared<Button>(Rect(10, 10, 50, 50));
    box->addSubview(ok);
    harness.root().addSubview(box);
    animate(1.0, [&] { box->setAlpha(0); });
    // The button spans 110 to 160 in root space, so (130, 130) is on it, yet while its parent box
    // animates the hit test falls back to the root.
    EXPECT_EQ(harness.dispatcher().hitTest({130, 130}), &harness.root());
}

TEST_F(AnimationTest, ViewsMadeInsideABlockStartInPlace) {
    std::shared_ptr<View> made;
    // A view created inside the block starts at its given frame, with no animation of its own.
    animate(1.0, [&] { made = std::make_shared<View>(Rect(10, 10, 20, 20)); });
    EXPECT_EQ(made->presentationFrame(), Rect(10, 10, 20, 20));
    EXPECT_FALSE(made->hasRunningAnimations());
}

TEST_F(AnimationTest, PerformWithoutAnimationInsideBlock) {
    animate(1.0, [&] {
        // The alpha change escapes the block and shows at once; only the center change runs, so
        // one animation is counted.
        performWithoutAnimation([&] { view->setAlpha(0.3); });
        view->setCenter({200, 200});
    });
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.3);
    EXPECT_EQ(Animation::runningCount(), 1u);
}

// Checks for one moment are shared only while the earlier one still waits: a clock set
// back to an end already checked gets a check of its own.
TEST_F(AnimationTest, EndAlreadyCheckedGetsANewCheck) {
    // Without frames nothing else is scheduled between the two recordings.
    struct NoFrames {
        // Turns the frame timer off for this test and back on when the helper leaves scope.
        NoFrames() { Animation::setFrameTimerEnabled(false); }
        ~NoFrames() { Animation::setFrameTimerEnabled(true); }
    } noFrames;
    auto other = std::make_shared<View>(Rect(50, 0, 40, 40));
    harness.root().addSubview(other);
    animate(0.5, [&] { view->setAlpha(0); });
    loop.advance(0.5);
    EXPECT_FALSE(Animation::isAnimating());
    // Sets the clock back to 0, so the next animation ends at 0.5 s, a moment whose end check
    // already ran; its completion must still fire.
    loop.clock().set(0);
    std::optional<bool> finished;
    animate(
        0.5, [&] { other->setAlpha(0); }, [&](bool f) { finished = f; });
    loop.advance(0.5);
    EXPECT_EQ(finished, true);
    EXPECT_FALSE(Animation::isAnimating());
}

TEST_F(AnimationTest, NestedBlockCompletionsChain) {
    // The glow pulse: grow, then shrink from the completion, twice.
    int steps = 0;
    std::function<void()> grow, shrink;
    // grow insets the frame by -5, adding 5 on every side over 0.2 s, and its completion calls
    // shrink, which undoes that over 0.3 s. The shrink completion restarts grow until steps
    // reaches 4, so two pulses take 1.0 s and leave both the model and presentation frames at 40
    // by 40.
    grow = [&] {
        animate(
            0.2, [&] { view->setFrame(view->frame().insetBy(-5, -5)); },
            [&](bool) {
                ++steps;
                shrink();
            });
    };
    shrink = [&] {
        animate(
            0.3, [&] { view->setFrame(view->frame().insetBy(5, 5)); },
            [&](bool) {
                if (++steps < 4) {
                    grow();
                }
            });
    };
    grow();
    loop.advance(1.0);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(view->frame(), Rect(0, 0, 40, 40));
    EXPECT_EQ(view->presentationFrame(), Rect(0, 0, 40, 40));
}

} // namespace
} // namespace pf
