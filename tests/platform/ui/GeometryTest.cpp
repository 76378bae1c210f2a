/*
 * Tests the geometry types: AffineTransform rotation direction, concatenation order, inversion and
 * rectangle bounds, plus Rect containment, intersection, union, outward rounding and
 * standardizing.
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace pf {
namespace {

constexpr double kPi = std::numbers::pi;

void expectPoint(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(GeometryTest, QuarterTurnIsClockwiseOnScreen) {
    // y points down, so a positive quarter turn takes +x to +y.
    expectPoint(AffineTransform::makeRotation(kPi / 2).apply({1, 0}), 0, 1);
    expectPoint(AffineTransform::makeRotation(kPi / 2).apply({0, 1}), -1, 0);
}

TEST(GeometryTest, ConcatAppliesLeftFirst) {
    const auto scale = AffineTransform::makeScale(2, 3);
    const auto move = AffineTransform::makeTranslation(10, 20);
    // concat applies the left transform first: (1, 1) is scaled to (2, 3) and then moved to (12,
    // 23), while the other order moves to (11, 21) and then scales to (22, 63).
    expectPoint(scale.concat(move).apply({1, 1}), 12, 23);
    expectPoint(move.concat(scale).apply({1, 1}), 22, 63);
    // translated() puts the new step before the existing transform.
    expectPoint(scale.translated(10, 20).apply({1, 1}), 22, 63);
    expectPoint(AffineTransform().rotated(kPi).scaled(2, 2).apply({1, 0}), -2, 0);
}

TEST(GeometryTest, InverseUndoesTransform) {
    const auto t = AffineTransform::makeRotation(0.7)
                       .concat(AffineTransform::makeScale(2, 0.5))
                       .concat(AffineTransform::makeTranslation(-3, 8));
    const Point p{13.5, -4.25};
    const Point back = t.inverted().apply(t.apply(p));
    expectPoint(back, p.x, p.y);
    // A singular transform is left as it is.
    const auto flat = AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    EXPECT_EQ(flat.inverted(), flat);
}

TEST(GeometryTest, RectBoundingBoxOfRotation) {
    // A 2 by 2 square centred on the origin and turned 45 degrees reaches sqrt2 from the centre on
    // each axis, so its box is 2 sqrt2 wide.
    const Rect r = AffineTransform::makeRotation(kPi / 4).applyToRect({-1, -1, 2, 2});
    EXPECT_NEAR(r.width(), 2 * std::numbers::sqrt2, 1e-9);
    EXPECT_NEAR(r.x(), -std::numbers::sqrt2, 1e-9);
}

TEST(GeometryTest, RectOperations) {
    const Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5})); // far edges are outside
    EXPECT_EQ(a.intersection({5, 5, 10, 10}), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection({20, 20, 1, 1}).isEmpty());
    EXPECT_EQ(a.unionWith({20, 0, 5, 5}), Rect(0, 0, 25, 10));
    // integral rounds outward, so x from 0.5 to 1.5 and y from 0.2 to 1.2 both become 0 to 2;
    // standardized turns origin 10 with width -4 into origin 6 with width 4.
    EXPECT_EQ(Rect(0.5, 0.2, 1, 1).integral(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
}

} // namespace
} // namespace pf
