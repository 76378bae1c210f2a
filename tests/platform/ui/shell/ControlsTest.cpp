/*
 * Drives Switch, Slider and ScrollView through the shell's touch dispatcher and checks the values
 * and control events they produce. place() adds a control to the root controller's view at a frame
 * in window coordinates, so tap and drag points use the same coordinates. ValueChanged is expected
 * only for changes made by touch, not through setters. ScrollViewTest fills a horizontal
 * ScrollView with six Button previews to check that a drag scrolls and cancels the button under
 * it, while a plain tap still reaches the button.
 */
#include "ShellTestFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

#include <vector>

namespace pf::test {
namespace {

class ControlsTest : public ShellTest {
protected:
    // Returns the shared pointer so the test can keep and query the control it placed.
    template <typename T> std::shared_ptr<T> place(const Rect& frame) {
        auto view = std::make_shared<T>(frame);
        window->rootViewController()->view()->addSubview(view);
        return view;
    }
    void SetUp() override { showWindow(); }
};

// Each tap flips the switch and reports the new value; setOn changes the value without a report.
TEST_F(ControlsTest, SwitchTapFlipsAndReportsEachChange) {
    auto toggle = place<Switch>({500, 367, 94, 27});
    std::vector<bool> reported;
    toggle->addTarget([&](Control& c) { reported.push_back(static_cast<Switch&>(c).isOn()); },
                      ControlEventValueChanged);
    tap(centreOf(*toggle));
    tap(centreOf(*toggle));
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    toggle->setOn(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(reported.size(), 2u) << "a change made in code is not reported";
}

// The switch spans x 500 to 594, so its middle is 547. Ending at 590 turns it on; ending at 560,
// still right of 547, keeps it on with no event; ending at 505 turns it off. Only real changes are
// counted.
TEST_F(ControlsTest, SwitchSlidTakesTheSideWhereTheFingerLifts) {
    auto toggle = place<Switch>({500, 367, 94, 27});
    int changes = 0;
    toggle->addTarget([&] { ++changes; }, ControlEventValueChanged);
    drag({505, 380}, {590, 380});
    EXPECT_TRUE(toggle->isOn());
    drag({590, 380}, {560, 380}); // back, but still past the middle
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    drag({590, 380}, {505, 380});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 2);
}

// x 480 lies 20 points left of the switch.
TEST_F(ControlsTest, TapOutsideASwitchDoesNothing) {
    auto toggle = place<Switch>({500, 367, 94, 27});
    tap({480, 380});
    EXPECT_FALSE(toggle->isOn());
}

// The thumb moves over the track width minus the thumb width, mapped onto 0 to 6. Half the travel
// gives 3, 99% gives about 5.94, and going 40 points past the end holds at 6. The three moves make
// three reports and the release adds none.
TEST_F(ControlsTest, SliderDragReportsWhileMovingAndReachesTheMaximumOnlyAtTheEnd) {
    auto slider = place<Slider>({430, 466, 120, 27});
    slider->setMinimumValue(0);
    slider->setMaximumValue(6);
    slider->setValue(0);
    std::vector<double> values;
    slider->addTarget([&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
                      ControlEventValueChanged);

    // Converting to nullptr gives window coordinates, which the dispatcher expects.
    const Point thumb = slider->convertPointToView(slider->thumbRect().center(), nullptr);
    dispatcher.touchBegan(1, thumb);
    const double travel = 120 - slider->thumbRect().width();
    dispatcher.touchMoved(1, thumb + Point{travel * 0.5, 0});
    EXPECT_NEAR(slider->value(), 3.0, 1e-9);
    dispatcher.touchMoved(1, thumb + Point{travel * 0.99, 0});
    EXPECT_GT(slider->value(), 5.9);
    EXPECT_LT(slider->value(), 6.0);
    dispatcher.touchMoved(1, thumb + Point{travel + 40, 0});
    EXPECT_EQ(slider->value(), 6.0);
    dispatcher.touchEnded(1, thumb + Point{travel + 40, 0});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values.back(), 6.0);
}

// At value 0 the thumb sits at the left end of x 430 to 550, so a drag starting at 530 misses it
// and the value stays 0.
TEST_F(ControlsTest, SliderTrackTapAwayFromTheThumbDoesNothing) {
    auto slider = place<Slider>({430, 466, 120, 27});
    slider->setMaximumValue(6);
    int changes = 0;
    slider->addTarget([&] { ++changes; }, ControlEventValueChanged);
    drag({530, 479}, {540, 479});
    EXPECT_EQ(slider->value(), 0.0);
    EXPECT_EQ(changes, 0);
}

// With continuous off, a whole drag reports once, on release.
TEST_F(ControlsTest, NonContinuousSliderReportsOnceOnRelease) {
    auto slider = place<Slider>({100, 100, 200, 30});
    slider->setContinuous(false);
    int changes = 0;
    slider->addTarget([&] { ++changes; }, ControlEventValueChanged);
    const Point thumb = slider->convertPointToView(slider->thumbRect().center(), nullptr);
    drag(thumb, thumb + Point{100, 0});
    EXPECT_GT(slider->value(), 0.5);
    EXPECT_EQ(changes, 1);
}

// setValue clamps to the range, with a minimum of 0 when none is set, and lowering the maximum
// below the current value pulls the value down to it.
TEST_F(ControlsTest, SliderKeepsItsValueWithinTheRange) {
    Slider slider({0, 0, 100, 30});
    slider.setMaximumValue(6);
    slider.setValue(9);
    EXPECT_EQ(slider.value(), 6);
    slider.setValue(-1);
    EXPECT_EQ(slider.value(), 0);
    slider.setValue(5);
    slider.setMaximumValue(4);
    EXPECT_EQ(slider.value(), 4);
}

class ScrollViewTest : public ControlsTest {
protected:
    // Previews start every 138 points and are 120 wide, so the last ends at 810; the content is
    // that wide, wider than the 538-point row, and exactly as tall, so only horizontal scrolling
    // is possible. With bounces off the offset is clamped.
    void SetUp() override {
        ControlsTest::SetUp();
        row = place<ScrollView>({32, 570, 538, 180});
        row->setBounces(false);
        for (int i = 0; i < 6; ++i) {
            auto preview = std::make_shared<Button>(Rect{138.0 * i, 0, 120, 160});
            preview->setTag(i);
            // A preview's tag and its entry in tapped are both its index.
            preview->addTarget([this, i] { tapped.push_back(i); }, ControlEventTouchUpInside);
            row->addSubview(preview);
            previews.push_back(preview);
        }
        row->setContentSize({138.0 * 5 + 120, 180});
    }
    std::shared_ptr<ScrollView> row;
    std::vector<std::shared_ptr<Button>> previews;
    std::vector<int> tapped;
};

// The drag starts at window x 250, content x 218, inside preview 1 (138 to 258), and moves 200
// points left, so the offset becomes 200 and preview 1 gets one TouchCancel and no TouchUpInside.
TEST_F(ScrollViewTest, DragStartingOnAButtonScrollsAndCancelsTheButton) {
    int cancelled = 0;
    previews[1]->addTarget([&] { ++cancelled; }, ControlEventTouchCancel);
    drag({250, 650}, {50, 650});
    EXPECT_DOUBLE_EQ(row->contentOffset().x, 200);
    EXPECT_EQ(row->contentOffset().y, 0) << "the content is no taller than the row";
    EXPECT_TRUE(tapped.empty());
    EXPECT_EQ(cancelled, 1);
}

// The largest offset is content width minus row width, 810 - 538 = 272, so far drags in either
// direction stop at 272 and at 0.
TEST_F(ScrollViewTest, WithoutBouncingTheOffsetStopsAtTheContentEdges) {
    drag({500, 650}, {-900, 650}, 20);
    EXPECT_DOUBLE_EQ(row->contentOffset().x, 138.0 * 5 + 120 - 538);
    drag({100, 650}, {900, 650}, 20);
    EXPECT_DOUBLE_EQ(row->contentOffset().x, 0);
}

// At offset 272, window x 510 maps to content x 510 - 32 + 272 = 750, inside preview 5 (690 to
// 810).
TEST_F(ScrollViewTest, TapReachesTheButtonUnderItAfterScrolling) {
    drag({500, 650}, {-900, 650}, 20);
    // The last preview now ends at the row's right edge.
    tap({32 + 538 - 60, 650});
    EXPECT_EQ(tapped, (std::vector<int>{5}));
}

// From offset 0 a 200-point pull to the right takes the offset below -50 but not as far as -200;
// after release, one second of advancing settles it back at 0.
TEST_F(ScrollViewTest, BouncingViewSettlesBackInsideAfterRelease) {
    row->setBounces(true);
    dispatcher.touchBegan(1, {100, 650});
    dispatcher.touchMoved(1, {200, 650});
    dispatcher.touchMoved(1, {300, 650});
    EXPECT_LT(row->contentOffset().x, -50) << "pulled past the edge while dragging";
    EXPECT_GT(row->contentOffset().x, -200) << "but less far than the finger went";
    dispatcher.touchEnded(1, {300, 650});
    advance(1.0);
    EXPECT_DOUBLE_EQ(row->contentOffset().x, 0);
}

} // namespace
} // namespace pf::test
