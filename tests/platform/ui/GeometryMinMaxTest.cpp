#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pf {
namespace {

// The inline picks must give the library's answers bit for bit (NaN and signed zeros
// included), so rectangles keep the same edges as before.
TEST(GeometryMinMaxTest, InlinePicksMatchTheLibrary) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.5, -1.5, 768, 1e-300, -inf, inf, nan};
    for (double x : values) {
        for (double y : values) {
            // volatile: the library's answer is computed at run time, as the old code did.
            volatile double a = x;
            volatile double b = y;
            const double wantMin = std::fmin(a, b);
            const double wantMax = std::fmax(a, b);
            const double gotMin = geometry::fmin(a, b);
            const double gotMax = geometry::fmax(a, b);
            if (std::isnan(wantMin)) {
                EXPECT_TRUE(std::isnan(gotMin)) << x << " " << y;
            } else {
                EXPECT_EQ(std::bit_cast<uint64_t>(gotMin), std::bit_cast<uint64_t>(wantMin))
                    << "min " << x << " " << y;
            }
            if (std::isnan(wantMax)) {
                EXPECT_TRUE(std::isnan(gotMax)) << x << " " << y;
            } else {
                EXPECT_EQ(std::bit_cast<uint64_t>(gotMax), std::bit_cast<uint64_t>(wantMax))
                    << "max " << x << " " << y;
            }
        }
    }
}

TEST(GeometryMinMaxTest, EdgesOfFlippedAndNaNRects) {
    const Rect flipped{10, 20, -4, -6};
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxX(), 10);
    EXPECT_EQ(flipped.minY(), 14);
    EXPECT_EQ(flipped.maxY(), 20);
    // A NaN size leaves the origin as both edges, as the library's picks do.
    const Rect broken{3, 4, std::nan(""), std::nan("")};
    EXPECT_EQ(broken.minX(), 3);
    EXPECT_EQ(broken.maxX(), 3);
    EXPECT_EQ(broken.minY(), 4);
    EXPECT_EQ(broken.maxY(), 4);
}

} // namespace
} // namespace pf
