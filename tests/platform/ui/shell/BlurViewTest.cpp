#include "platform/ui/BlurView.h"
#include "platform/ui/Image.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace pf::test {
namespace {

// Red on the left half of the canvas, blue on the right; the blur straddles the edge.
class BlurViewTest : public ::testing::Test {
protected:
    explicit BlurViewTest(double scale = 1.0) : harness(scale) {
        auto red = std::make_shared<View>(Rect{0, 0, 384, 1024});
        red->setBackgroundColor(Color::colorWithRGBA(1, 0, 0));
        auto blue = std::make_shared<View>(Rect{384, 0, 384, 1024});
        blue->setBackgroundColor(Color::colorWithRGBA(0, 0, 1));
        harness.root().addSubview(red);
        harness.root().addSubview(blue);
        blur = std::make_shared<BlurView>(BlurEffectStyle::Dark, Rect{284, 412, 200, 200});
    }
    ManualRunLoop loop;
    HeadlessHarness harness;
    std::shared_ptr<BlurView> blur;
};

TEST_F(BlurViewTest, WhatLiesBehindIsBlurredAndDarkened) {
    harness.root().addSubview(blur);
    const auto shot = harness.screenshot();
    ASSERT_TRUE(shot);
    const Pixel outside = shot->pixelAt(100, 100);
    EXPECT_EQ(outside.r, 255);
    const Pixel middle = shot->pixelAt(384, 512);
    const Pixel nearLeft = shot->pixelAt(300, 512);
    const Pixel nearRight = shot->pixelAt(468, 512);
    // Across the edge the two colours run into each other...
    EXPECT_GT(middle.r, 10);
    EXPECT_GT(middle.b, 10);
    EXPECT_NEAR(middle.r, middle.b, 12);
    // ...while each side keeps more of its own colour.
    EXPECT_GT(nearLeft.r, nearLeft.b + 20);
    EXPECT_GT(nearRight.b, nearRight.r + 20);
    // And all of it under the dark tint.
    EXPECT_LT(nearLeft.r, 120);
    EXPECT_LT(nearRight.b, 120);
}

class BlurViewAtDoubleDensityTest : public BlurViewTest {
protected:
    BlurViewAtDoubleDensityTest() : BlurViewTest(2.0) {}
};

TEST_F(BlurViewAtDoubleDensityTest, TheBlurReadsTheSamePlaceInPixels) {
    harness.root().addSubview(blur);
    const auto shot = harness.screenshot();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->pixelWidth(), 1536);
    const Pixel nearLeft = shot->pixelAt(600, 1024);
    const Pixel nearRight = shot->pixelAt(936, 1024);
    EXPECT_GT(nearLeft.r, nearLeft.b + 20);
    EXPECT_GT(nearRight.b, nearRight.r + 20);
    EXPECT_EQ(shot->pixelAt(200, 200).r, 255);
}

TEST_F(BlurViewTest, InsideAFadingParentOnlyTheTintShows) {
    auto fading = std::make_shared<View>(Rect{0, 0, 768, 1024});
    fading->setAlpha(0.5);
    fading->addSubview(blur);
    harness.root().addSubview(fading);
    const auto shot = harness.screenshot();
    ASSERT_TRUE(shot);
    const Pixel left = shot->pixelAt(300, 512);
    const Pixel right = shot->pixelAt(468, 512);
    // An even tint over each side: no blue runs into the red side, no red into the blue.
    EXPECT_EQ(left.b, right.r);
    EXPECT_LT(left.b, 20);
    EXPECT_NEAR(left.r, right.b, 2);
    EXPECT_LT(left.r, 200);
}

TEST_F(BlurViewTest, SubviewsDrawSharpOnTop) {
    auto label = std::make_shared<View>(Rect{50, 50, 100, 100});
    label->setBackgroundColor(Color::colorWithRGBA(0, 1, 0));
    blur->addSubview(label);
    harness.root().addSubview(blur);
    const auto shot = harness.screenshot();
    const Pixel p = shot->pixelAt(284 + 100, 412 + 100);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
}

} // namespace
} // namespace pf::test
