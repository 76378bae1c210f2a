#include "die3d/CObjRender.h"
#include "die3d/Dice3DGLView.h"
#include "die3d/Dice3DRoll.h"
#include "die3d/DieScreenBox.h"
#include "platform/foundation/Random.h"
#include "platform/ui/Screen.h"
#include "tests/die3d/DieTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using die3d::test::dieInsideTray;
using die3d::test::dieOnScreen;
using die3d::test::throwLikeThePlayers;

namespace {

// Where the game lays the die's view out on its 768 x 1024 board, at scale 1.
const pf::Rect kGameFrame{169, 297, 430, 430};
constexpr double kOldMargin = Dice3DGLView::kDrawMargin;
// The ring of pixels rasterisation adds, as the view reckons it.
constexpr double kRing = 2;

bool inside(const pf::Rect& box, const pf::Rect& area) {
    return box.minX() >= area.minX() && box.minY() >= area.minY() && box.maxX() <= area.maxX() &&
           box.maxY() <= area.maxY();
}

// Seeded throws of both kinds, each from where the last one rested, as the game makes them,
// every frame from the push on: the die is drawn whole within the view's drawn area, cut
// only where it reaches past the screen itself. In the first frames the push spins it up
// against a wall or into the ceiling, close to the camera and far past the frame.
TEST(DrawnAreaTest, EveryFrameOfAThrowFallsInsideTheDrawnArea) {
    constexpr int kThrows = 150;
    const pf::Rect canvas = pf::Screen::main().bounds();
    const FrameMargins m = Dice3DGLView::drawMargins(kGameFrame, 1.0);
    const pf::Rect drawn{kGameFrame.x() - m.left, kGameFrame.y() - m.top,
                         kGameFrame.width() + m.left + m.right,
                         kGameFrame.height() + m.top + m.bottom};
    const pf::Rect oldArea = kGameFrame.insetBy(-kOldMargin, -kOldMargin);
    for (bool human : {false, true}) {
        SCOPED_TRACE(human ? "human" : "computer");
        pf::Random::seedForTesting(human ? 5 : 4);
        CObjRender scene;
        bool stopped = false;
        Dice3DRoll roll(
            scene, [&](int) { stopped = true; }, [](float, float) {});
        for (int i = 0; i < 30; ++i) {
            roll.simulateFrame();
        }
        int cut = 0;
        int pastTheOldMargin = 0; // a fixed margin of 100 points would have cut these
        int pastTheScreen = 0;
        int pastTheFrame = 0;
        long frames = 0;
        for (int t = 0; t < kThrows; ++t) {
            stopped = false;
            throwLikeThePlayers(roll, human);
            for (int frame = 1; !stopped; ++frame) {
                roll.simulateFrame();
                ++frames;
                const pf::Rect box = dieOnScreen(scene, kGameFrame).insetBy(-kRing, -kRing);
                const pf::Rect onScreen = box.intersection(canvas);
                if (!inside(onScreen, drawn)) {
                    ++cut;
                    ADD_FAILURE() << "throw " << t << ", frame " << frame << ": the die at "
                                  << box.x() << "," << box.y() << " " << box.width() << " x "
                                  << box.height() << " is cut";
                }
                pastTheScreen += !inside(box, canvas);
                pastTheOldMargin += !inside(onScreen, oldArea);
                pastTheFrame += dieInsideTray(scene) && !inside(box, kGameFrame);
            }
            const pf::Rect rest = dieOnScreen(scene, kGameFrame).insetBy(-kRing, -kRing);
            // At rest the die lies inside the frame itself, clear of its edge.
            EXPECT_TRUE(inside(rest, kGameFrame.insetBy(8, 8)))
                << "throw " << t << " rests at " << rest.x() << "," << rest.y();
        }
        EXPECT_EQ(cut, 0);
        EXPECT_GT(pastTheFrame, kThrows / 4) << "the rolls seldom leave the frame";
        EXPECT_GT(pastTheOldMargin, 0) << "no throw reaches far past the frame";
        // Past the screen's edge only now and then, for a frame.
        EXPECT_LT(pastTheScreen, frames / 200);
        const std::string who = human ? "human" : "computer";
        RecordProperty(who + "_frames", static_cast<int>(frames));
        RecordProperty(who + "_past_100_points", pastTheOldMargin);
        RecordProperty(who + "_past_the_screen", pastTheScreen);
    }
    pf::Random::useSystemSource();
}

} // namespace
