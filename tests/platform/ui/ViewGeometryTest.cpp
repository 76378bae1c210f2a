/*
 * Tests View geometry and hierarchy: how frame, center, bounds, anchor point and transform relate,
 * converting points through transforms and scrolled bounds, subview order and parent links, and
 * when layoutSubviews runs. Setting a frame on a view turned by a quarter turn swaps the width and
 * height given to bounds; at other angles bounds keep their size and only the center moves.
 * Subview lists run from back to front, and a view's superview link is cleared when it leaves its
 * parent or the parent is destroyed.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <numbers>

namespace pf {
namespace {

constexpr double kPi = std::numbers::pi;

// Rotations are built from floats and sines, so exact comparison would fail on tiny errors; 1e-4
// allows for them.
void expectRect(const Rect& r, const Rect& want) {
    EXPECT_NEAR(r.x(), want.x(), 1e-4);
    EXPECT_NEAR(r.y(), want.y(), 1e-4);
    EXPECT_NEAR(r.width(), want.width(), 1e-4);
    EXPECT_NEAR(r.height(), want.height(), 1e-4);
}

TEST(ViewGeometryTest, FrameSetsCenterAndBounds) {
    View v({10, 20, 30, 40});
    // Center is the frame's middle: 10 + 30 / 2 = 25 and 20 + 40 / 2 = 40; bounds keep the size
    // but start at the origin.
    EXPECT_EQ(v.center(), Point(25, 40));
    EXPECT_EQ(v.bounds(), Rect(0, 0, 30, 40));
    EXPECT_EQ(v.frame(), Rect(10, 20, 30, 40));
}

struct FrameUnderTurn {
    double angle;
    Size boundsAfter;
};

class FrameUnderRotation : public ::testing::TestWithParam<FrameUnderTurn> {};

// The plate and the board snapshot rely on this rule: transform first, then frame.
TEST_P(FrameUnderRotation, BoundsFollowQuarterTurns) {
    const auto& c = GetParam();
    View v;
    // The angle passes through float, hence the looser 1e-4 on bounds while the center, set from
    // the frame alone, is checked to 1e-9.
    v.setTransform(AffineTransform::makeRotation(static_cast<float>(c.angle)));
    v.setFrame({639, 0, 129, 209});
    // Whatever the angle, the center is the frame's middle: 639 + 129 / 2 = 703.5 and 209 / 2 =
    // 104.5.
    EXPECT_NEAR(v.center().x, 703.5, 1e-9);
    EXPECT_NEAR(v.center().y, 104.5, 1e-9);
    EXPECT_NEAR(v.bounds().width(), c.boundsAfter.width, 1e-4);
    EXPECT_NEAR(v.bounds().height(), c.boundsAfter.height, 1e-4);
}

// Quarter turns either way (pi/2, 3pi/2, -pi/2) swap 129 x 209 into 209 x 129 bounds; a half turn
// and no turn leave it as given.
INSTANTIATE_TEST_SUITE_P(Angles, FrameUnderRotation,
                         ::testing::Values(FrameUnderTurn{kPi / 2, {209, 129}},
                                           FrameUnderTurn{3 * kPi / 2, {209, 129}},
                                           FrameUnderTurn{-kPi / 2, {209, 129}},
                                           FrameUnderTurn{kPi, {129, 209}},
                                           FrameUnderTurn{0, {129, 209}}));

// At 45 degrees no bounds size turns into the 10 x 10 box, so bounds stay 50 x 20 from
// construction and only the center moves, to 100 + 10 / 2 = 105.
TEST(ViewGeometryTest, OddAngleKeepsBoundsSize) {
    View v({0, 0, 50, 20});
    v.setTransform(AffineTransform::makeRotation(kPi / 4));
    v.setFrame({100, 100, 10, 10});
    EXPECT_EQ(v.bounds().size, Size(50, 20));
    EXPECT_NEAR(v.center().x, 105, 1e-9);
    EXPECT_NEAR(v.center().y, 105, 1e-9);
}

TEST(ViewGeometryTest, FrameOfRotatedViewIsBoundingBox) {
    View v({0, 0, 1024, 768});
    v.setTransform(AffineTransform::makeRotation(kPi / 2));
    // The 1024 x 768 view turns about its center (512, 384), so its box is 768 wide and 1024 high
    // there: x = 512 - 384 = 128, y = 384 - 512 = -128.
    expectRect(v.frame(), {128, -128, 768, 1024});
    // Board snapshot for landscape: rotate first, then give the landscape frame.
    View w;
    w.setTransform(AffineTransform::makeRotation(kPi / 2));
    w.setFrame({0, 0, 1024, 768});
    // Giving the landscape frame after the turn sets portrait bounds, and the frame reads back
    // exactly as given.
    EXPECT_EQ(w.bounds().size, Size(768, 1024));
    expectRect(w.frame(), {0, 0, 1024, 768});
}

TEST(ViewGeometryTest, AnchorPointPlacesCenter) {
    View v;
    v.setAnchorPoint({0, 0});
    v.setFrame({10, 10, 20, 20});
    // With anchor (0, 0) the center names the layer's top left point, so it lands on the frame's
    // origin.
    EXPECT_EQ(v.center(), Point(10, 10));
    v.setTransform(AffineTransform::makeRotation(kPi / 2));
    // Turned about its top left corner: the box now lies left of that corner.
    expectRect(v.frame(), {-10, 10, 20, 20});
}

TEST(ViewGeometryTest, ConvertPointsThroughTransformsAndBoundsOrigin) {
    auto root = std::make_shared<View>(Rect(0, 0, 768, 1024));
    auto plate = std::make_shared<View>(Rect(0, 0, 209, 129));
    plate->setTransform(AffineTransform::makeRotation(kPi));
    plate->setFrame({0, 0, 209, 129});
    root->addSubview(plate);
    // Turned half round: its top left corner shows at the bottom right of its box.
    const Point p = plate->convertPointToView({0, 0}, root.get());
    EXPECT_NEAR(p.x, 209, 1e-9);
    EXPECT_NEAR(p.y, 129, 1e-9);
    // Converting back with a null view undoes the half turn and returns the plate's own origin.
    const Point back = plate->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    auto scrolled = std::make_shared<View>(Rect(100, 100, 50, 50));
    // A bounds origin of (0, 30) scrolls the content, so the content point (0, 30) shows at the
    // frame's top left, (100, 100).
    scrolled->setBounds({0, 30, 50, 50});
    root->addSubview(scrolled);
    const Point q = scrolled->convertPointToView({0, 30}, nullptr);
    EXPECT_EQ(q, Point(100, 100));
}

TEST(ViewGeometryTest, SubviewOrderOperations) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto c = std::make_shared<View>();
    a->setTag(1);
    b->setTag(2);
    c->setTag(3);
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back of the list, so c goes behind a and b.
    parent->insertSubviewAtIndex(c, 0);
    auto tags = [&] {
        std::vector<int> t;
        for (auto& s : parent->subviews()) {
            t.push_back(s->tag());
        }
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{3, 1, 2}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(tags(), (std::vector<int>{1, 2, 3}));
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(tags(), (std::vector<int>{2, 1, 3}));
    parent->addSubview(b); // re-adding moves it to the front
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(parent->viewWithTag(3), c.get());
    EXPECT_EQ(parent->viewWithTag(9), nullptr);

    auto other = std::make_shared<View>();
    other->addSubview(a); // moving to another parent leaves the old one
    EXPECT_EQ(tags(), (std::vector<int>{3, 2}));
    EXPECT_EQ(a->superview(), other.get());
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_TRUE(other->subviews().empty());
}

// The superview link does not own the parent; destroying the parent clears it instead of leaving
// it dangling.
TEST(ViewGeometryTest, SubviewOutlivingParentLosesBackPointer) {
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
        EXPECT_EQ(child->superview(), parent.get());
    }
    EXPECT_EQ(child->superview(), nullptr);
}

// After the block the parent's subview list is the child's only owner, so removeFromSuperview
// drops the last reference to the very view it runs on; the weak pointer shows the child is gone
// afterwards.
TEST(ViewGeometryTest, RemovingLastOwnerFromInsideIsSafe) {
    auto parent = std::make_shared<View>();
    std::weak_ptr<View> weak;
    {
        auto child = std::make_shared<View>();
        weak = child;
        parent->addSubview(child);
    }
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
}

// Counts calls to layoutSubviews so the test can see when layoutIfNeeded really lays out.
class CountingLayout : public View {
public:
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

TEST(ViewGeometryTest, LayoutRunsOnceAfterSizeChange) {
    auto v = std::make_shared<CountingLayout>();
    // A new view starts in need of layout, so the first call lays out once and the second finds
    // nothing to do.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    v->setCenter({5, 5}); // moving does not need layout
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 1);
    // A change of bounds size marks layout needed again, unlike the move above.
    v->setBounds({0, 0, 10, 10});
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
}

} // namespace
} // namespace pf
