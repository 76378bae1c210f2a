/*
 * Tests touch handling of Control through Button in a headless harness. Targets fire for their
 * registered events, and a release counts as inside within the bounds plus kTouchSlop. Highlight
 * follows the finger, disabled controls pass touches on and send nothing, and targets can be
 * removed. Button checks cover per-state fallback to normal, darkening of a pressed image, title
 * centring and the order of its parts among subviews.
 */
#include "platform/ui/Control.h"
#include "platform/ui/Button.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

class ControlTest : public ::testing::Test {
protected:
    test::ManualRunLoop loop;
    test::HeadlessHarness harness;

    // Adds a button under the harness root, which keeps it alive; the returned pointer is a second
    // owner.
    std::shared_ptr<Button> addButton(const Rect& frame) {
        auto b = std::make_shared<Button>(frame);
        harness.root().addSubview(b);
        return b;
    }
};

// One release position for the parameterised test and whether it should count as touch up inside;
// name becomes the test's suffix.
struct ReleaseCase {
    const char* name;
    Point release;
    bool upInside;
};

class ControlRelease : public ControlTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Presses the centre, drags to the release point and lifts; exactly one of up inside and up
// outside must fire, and the highlight must be cleared either way.
TEST_P(ControlRelease, UpInsideOnlyWithinBoundsAndSlop) {
    auto button = addButton({100, 100, 50, 50});
    int inside = 0, outside = 0;
    button->addTarget([&] { ++inside; }, ControlEventTouchUpInside);
    button->addTarget([&] { ++outside; }, ControlEventTouchUpOutside);
    harness.touchDown({125, 125});
    harness.touchMove(GetParam().release);
    harness.touchUp(GetParam().release);
    EXPECT_EQ(inside, GetParam().upInside ? 1 : 0);
    EXPECT_EQ(outside, GetParam().upInside ? 0 : 1);
    EXPECT_FALSE(button->isHighlighted());
}

// The button spans 100 to 150 on each axis, and a release up to kTouchSlop past an edge still
// counts as inside. So slop minus 1 beyond the right edge is inside, while slop plus 1 is outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlRelease,
    ::testing::Values(ReleaseCase{"centre", {125, 125}, true},
                      ReleaseCase{"nearEdge", {149, 101}, true},
                      ReleaseCase{"withinSlop", {150 + Control::kTouchSlop - 1, 125}, true},
                      ReleaseCase{"beyondSlop", {150 + Control::kTouchSlop + 1, 125}, false},
                      ReleaseCase{"farAbove", {125, 100 - Control::kTouchSlop - 5}, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ControlTest, HighlightedWhilePressedAndDragEvents) {
    auto button = addButton({100, 100, 50, 50});
    std::vector<unsigned> events;
    for (unsigned e : {ControlEventTouchDown, ControlEventTouchDragExit, ControlEventTouchDragEnter,
                       ControlEventTouchUpInside}) {
        button->addTarget([&events, e] { events.push_back(e); }, e);
    }
    // Highlight follows whether the finger is over the button. Leaving to (400, 400) sends drag
    // exit, coming back sends drag enter, and lifting inside sends up inside, each once and in
    // that order.
    harness.touchDown({125, 125});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->state(), unsigned{ControlStateHighlighted});
    harness.touchMove({400, 400});
    EXPECT_FALSE(button->isHighlighted());
    harness.touchMove({130, 130});
    EXPECT_TRUE(button->isHighlighted());
    harness.touchUp({130, 130});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events,
              (std::vector<unsigned>{ControlEventTouchDown, ControlEventTouchDragExit,
                                     ControlEventTouchDragEnter, ControlEventTouchUpInside}));
}

TEST_F(ControlTest, DisabledControlSendsNothingAndPassesTheTouchOn) {
    auto below = addButton({100, 100, 50, 50});
    auto top = addButton({100, 100, 50, 50});
    int belowTaps = 0, topTaps = 0;
    below->addTarget([&] { ++belowTaps; }, ControlEventTouchUpInside);
    top->addTarget([&] { ++topTaps; }, ControlEventTouchUpInside);
    top->setEnabled(false);
    // The two buttons share a frame; the disabled top one lets the tap through to the one below
    // and fires nothing.
    EXPECT_EQ(harness.tap(*top), below.get());
    EXPECT_EQ(belowTaps, 1);
    EXPECT_EQ(topTaps, 0);
}

TEST_F(ControlTest, ControlDisabledDuringTouchSendsNoUpInside) {
    auto button = addButton({0, 0, 50, 50});
    int taps = 0;
    button->addTarget([&] { ++taps; }, ControlEventTouchUpInside);
    harness.touchDown({25, 25});
    // Disabling after touch down but before lifting still suppresses up inside.
    button->setEnabled(false);
    harness.touchUp({25, 25});
    EXPECT_EQ(taps, 0);
}

TEST_F(ControlTest, ActionMayRemoveItsOwnButton) {
    std::weak_ptr<Button> weak;
    {
        auto button = addButton({0, 0, 50, 50});
        weak = button;
        // The action receives the sender and removes it; after this scope the root held the only
        // other reference, so the button must be freed once the tap is handled.
        button->addTarget([](Control& sender) { sender.removeFromSuperview(); },
                          ControlEventTouchUpInside);
    }
    harness.tapAt({25, 25});
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControlTest, RemovedTargetsStopFiring) {
    auto button = addButton({0, 0, 50, 50});
    int a = 0, b = 0;
    const int id = button->addTarget([&] { ++a; }, ControlEventTouchUpInside);
    button->addTarget([&] { ++b; }, ControlEventTouchUpInside | ControlEventTouchDown);
    // removeTarget drops a by its id, and removeTargetsForEvents strips up inside from b but
    // leaves its touch down, so the tap fires b once.
    button->removeTarget(id);
    button->removeTargetsForEvents(ControlEventTouchUpInside);
    harness.tap(*button);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1); // still registered for touch down

    EXPECT_EQ(button->allControlEvents(), unsigned{ControlEventTouchDown});
}

TEST_F(ControlTest, ButtonStateFallbacks) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    auto normal = test::solidImage(4, 4, Color(1, 0, 0));
    auto pressed = test::solidImage(4, 4, Color(0, 1, 0));
    button->setImage(normal, ControlStateNormal);
    button->setTitle("OK", ControlStateNormal);
    button->setTitleColor(Color(0.2, 0.2, 0.2, 1), ControlStateNormal);
    // With only normal set, highlighted and combined states fall back to the normal image and
    // title. Once a highlighted image is set, highlighting shows it while the title colour still
    // comes from normal.
    EXPECT_EQ(button->imageForState(ControlStateHighlighted), normal);
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "OK");
    button->setImage(pressed, ControlStateHighlighted);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), pressed);
    EXPECT_EQ(button->imageView()->image(), pressed);
    EXPECT_EQ(button->titleLabel()->textColor(), Color(0.2, 0.2, 0.2, 1));
}

TEST_F(ControlTest, PressedButtonDarkensItsOnlyImage) {
    auto button = addButton({0, 0, 40, 40});
    button->setBackgroundColor(Color::clearColor());
    button->setBackgroundImage(test::solidImage(40, 40, Color(1, 1, 1)), ControlStateNormal);
    const Pixel before = harness.screenshot()->pixelAt(20, 20);
    harness.touchDown({20, 20});
    // Samples the pixel under a white background image before pressing, while pressed, and while
    // pressed with adjustsImageWhenHighlighted off; only the middle sample is darker.
    const Pixel pressed = harness.screenshot()->pixelAt(20, 20);
    button->setAdjustsImageWhenHighlighted(false);
    const Pixel plain = harness.screenshot()->pixelAt(20, 20);
    harness.touchUp({20, 20});
    EXPECT_EQ(before.r, 255);
    EXPECT_LT(pressed.r, 200);
    EXPECT_EQ(plain.r, 255);
}

TEST_F(ControlTest, TitleIsCentredAndFollowsFontChanges) {
    auto button = addButton({100, 185, 255, 45});
    button->setTitle("OK", ControlStateNormal);
    harness.root().layoutIfNeeded();
    const Rect small = button->titleLabel()->frame();
    // The label frame is in the 255 by 45 button's space, so both midpoints are half its size; a
    // larger font widens the label but keeps it centred after layout.
    EXPECT_NEAR(small.midX(), 127.5, 0.5);
    EXPECT_NEAR(small.midY(), 22.5, 0.5);
    button->titleLabel()->setFont(Font::systemFont(30));
    harness.root().layoutIfNeeded();
    EXPECT_GT(button->titleLabel()->frame().width(), small.width());
    EXPECT_NEAR(button->titleLabel()->frame().midX(), 127.5, 0.5);
}

TEST_F(ControlTest, ButtonPartsStayBehindCustomSubviews) {
    auto button = addButton({0, 0, 40, 40});
    auto custom = std::make_shared<View>(Rect(0, 0, 10, 10));
    button->addSubview(custom);
    button->setBackgroundImage(test::solidImage(4, 4, Color(1, 1, 1)), ControlStateNormal);
    button->setTitle("x", ControlStateNormal);
    // Setting the image and title after adding a custom subview must not put the button's own
    // parts above it.
    EXPECT_EQ(button->subviews().back(), custom);
}

} // namespace
} // namespace pf
