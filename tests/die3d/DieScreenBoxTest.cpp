/*
 * Checks unitCubePixelBox against a hand-built frustum and a 100 by 100 viewport. The cube is
 * placed straight ahead, with a margin, moved up, cut by an edge, off to the side, and with a
 * corner behind the eye.
 */
#include "die3d/DieScreenBox.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// glFrustumf(-0.1, 0.1, -0.1, 0.1, 0.1, 100), column-major.
constexpr std::array<float, 16> kProjection{
    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -100.1f / 99.9f, -1, 0, 0, -20.0f / 99.9f, 0};
constexpr std::array<int, 4> kViewport{0, 0, 100, 100};

std::array<float, 16> translation(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

TEST(DieScreenBoxTest, TheCubeProjectedOntoTheFramebuffer) {
    struct Case {
        std::string what;
        std::array<float, 16> modelview;
        int margin;
        pf::PixelRect expected;
    };
    // Five units ahead, the cube's corners lie 0.5 / 4.5 to 0.5 / 5.5 off the axis.
    const std::vector<Case> cases = {
        {"ahead, centred", translation(0, 0, -5), 0, {44, 44, 56, 56}},
        {"with a margin", translation(0, 0, -5), 2, {42, 42, 58, 58}},
        {"up is the top rows", translation(0, 2, -5), 0, {44, 22, 56, 37}},
        {"cut by the right edge", translation(4, 0, -5), 0, {81, 44, 100, 56}},
        {"off to the side: nothing", translation(7, 0, -5), 2, {}},
        {"a corner behind the eye: everything", translation(0, 0, -0.3f), 0, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitCubePixelBox(c.modelview, kProjection, kViewport, 100, 100, c.margin),
                  c.expected)
            << c.what;
    }
}

} // namespace
