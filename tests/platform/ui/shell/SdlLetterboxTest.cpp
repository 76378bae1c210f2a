/*
 * Checks how SdlLetterbox fits a 768 by 1024 canvas into windows of other sizes. It uses one
 * uniform scale with the canvas centred between bars, and window and canvas mappings that invert
 * each other. It also checks that clicks on bars land outside the canvas, what a zero-size window
 * gives, and the size picked for a first window on a given screen.
 */
#include "platform/render/SdlLetterbox.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pf {
namespace {

struct LetterboxCase {
    double windowWidth, windowHeight;
    double x, y, width, height, scale;
};

void PrintTo(const LetterboxCase& c, std::ostream* os) {
    *os << c.windowWidth << " x " << c.windowHeight;
}

class SdlLetterboxTest : public ::testing::TestWithParam<LetterboxCase> {
protected:
    // Every parameterised case uses this 768 by 1024 canvas, and the expected numbers in the cases
    // below are derived from it.
    SdlLetterbox box{768, 1024};
};

TEST_P(SdlLetterboxTest, TheCanvasFitsUniformlyAndCentred) {
    const LetterboxCase& c = GetParam();
    const auto p = box.placeIn(c.windowWidth, c.windowHeight);
    EXPECT_DOUBLE_EQ(p.scale, c.scale);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
    EXPECT_DOUBLE_EQ(p.width, c.width);
    EXPECT_DOUBLE_EQ(p.height, c.height);
}

TEST_P(SdlLetterboxTest, InputMapsBackToTheCanvasPointDrawnThere) {
    const LetterboxCase& c = GetParam();
    for (const auto& [cx, cy] :
         {std::pair{0.0, 0.0}, {768.0, 1024.0}, {640.0, 110.0}, {1.5, 1000.25}}) {
        double wx = 0, wy = 0, bx = 0, by = 0;
        box.canvasToWindow(c.windowWidth, c.windowHeight, cx, cy, wx, wy);
        box.windowToCanvas(c.windowWidth, c.windowHeight, wx, wy, bx, by);
        EXPECT_NEAR(bx, cx, 1e-9);
        EXPECT_NEAR(by, cy, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SdlLetterboxTest,
    ::testing::Values(LetterboxCase{768, 1024, 0, 0, 768, 1024, 1},   // exact
                      LetterboxCase{1536, 2048, 0, 0, 1536, 2048, 2}, // double density
                      LetterboxCase{600, 500, 112.5, 0, 375, 500,
                                    500.0 / 1024},                    // bars left and right
                      LetterboxCase{768, 2048, 0, 512, 768, 1024, 1}, // bars above and below
                      LetterboxCase{384, 512, 0, 0, 384, 512, 0.5}));

TEST(SdlLetterbox, AClickOnABarLandsOutsideTheCanvas) {
    SdlLetterbox box{768, 1024};
    double cx = 0, cy = 0;
    // In a 600 by 500 window the canvas spans window x from 112.5 to 487.5, so x = 50 lies on the
    // left bar and x = 590 on the right one.
    box.windowToCanvas(600, 500, 50, 250, cx, cy);
    EXPECT_LT(cx, 0);
    box.windowToCanvas(600, 500, 590, 250, cx, cy);
    EXPECT_GT(cx, 768);
}

TEST(SdlLetterbox, AnEmptyWindowMapsNothingInside) {
    SdlLetterbox box{768, 1024};
    double cx = 0, cy = 0;
    box.windowToCanvas(0, 0, 10, 10, cx, cy);
    EXPECT_LT(cx, 0);
    EXPECT_EQ(box.placeIn(0, 100).scale, 0);
}

TEST(SdlLetterbox, TheFirstWindowFitsTheScreenButNeverExceedsTheCanvas) {
    SdlLetterbox box{768, 1024};
    int w = 0, h = 0;
    box.fittingWindowSize(1920, 1032, w, h);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(w, 768);
    // Taking 720 of the canvas's 1024 points of height gives a width of 768 * 720 / 1024 = 540.
    box.fittingWindowSize(1366, 720, w, h);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(w, 540);
    box.fittingWindowSize(3840, 2160, w, h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 1024);
}

} // namespace
} // namespace pf
