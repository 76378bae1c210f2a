#include "platform/render/DamageTracker.h"
#include "platform/render/DamageRegion.h"
#include "platform/ui/View.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {
namespace {

constexpr PixelRect kCanvas{0, 0, 768, 1024};

// A view's place as the tracker records it: its frame with the 8-point overflow margin.
PixelRect placeOf(const Rect& frame) {
    return {static_cast<int>(frame.minX()) - 8, static_cast<int>(frame.minY()) - 8,
            static_cast<int>(frame.maxX()) + 8, static_cast<int>(frame.maxY()) + 8};
}

// The tracker keeps one record per view from frame to frame: what it damages must not
// depend on how many frames went before, and a record from before a view went away must
// never pass for last frame's.
TEST(DamageTrackerTest, EachFrameDamagesWhatChangedSinceTheLastOneOnly) {
    test::ManualRunLoop loop;
    auto root = std::make_shared<View>(Rect(0, 0, 768, 1024));
    const Rect aFrame{100, 100, 40, 40};
    const Rect bFrame{400, 500, 60, 30};
    auto a = std::make_shared<View>(aFrame);
    auto b = std::make_shared<View>(bFrame);
    root->addSubview(a);
    root->addSubview(b);
    DamageTracker tracker;

    struct Step {
        std::string what;
        std::function<void()> change;
        std::vector<PixelRect> damage;
    };
    const Rect moved{300, 100, 40, 40};
    const std::vector<Step> steps = {
        {"first frame: everything", [] {}, {kCanvas}},
        {"nothing changed", [] {}, {}},
        {"still nothing, frames later", [] {}, {}},
        {"a moves: old and new place",
         [&] { a->setFrame(moved); },
         {placeOf(aFrame), placeOf(moved)}},
        {"steady again", [] {}, {}},
        {"b hidden: its old place", [&] { b->setHidden(true); }, {placeOf(bFrame)}},
        {"b stays hidden: nothing more", [] {}, {}},
        {"b shown again where it was", [&] { b->setHidden(false); }, {placeOf(bFrame)}},
        {"b removed: its old place once", [&] { b->removeFromSuperview(); }, {placeOf(bFrame)}},
        {"b gone: nothing more", [] {}, {}},
        {"b back after frames away", [&] { root->addSubview(b); }, {placeOf(bFrame)}},
        {"steady at the end", [] {}, {}},
    };
    for (const Step& step : steps) {
        step.change();
        DamageRegion region;
        tracker.collect(root.get(), 1.0, kCanvas, region);
        DamageRegion expected;
        for (const PixelRect& r : step.damage) {
            expected.add(r);
        }
        EXPECT_EQ(region.rects(), expected.rects()) << step.what;
    }

    // The trees as the last frame saw them; a view that went has no record.
    DamageRegion aOnly;
    aOnly.add(placeOf(moved));
    EXPECT_TRUE(tracker.treeOutside(*b, aOnly));
    EXPECT_FALSE(tracker.treeOutside(*a, aOnly));
    EXPECT_FALSE(tracker.treeOutside(*root, aOnly));
    b->removeFromSuperview();
    DamageRegion region;
    tracker.collect(root.get(), 1.0, kCanvas, region);
    EXPECT_FALSE(tracker.treeOutside(*b, aOnly)) << "no record: not known to be outside";
}

} // namespace
} // namespace pf
