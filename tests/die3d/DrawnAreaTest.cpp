#include "die3d/CObjRender.h"
#include "die3d/Dice3DGLView.h"
#include "die3d/Dice3DRoll.h"
#include "die3d/DieScreenBox.h"
#include "platform/foundation/Random.h"
#include "tests/die3d/DieTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using die3d::test::dieInsideTray;
using die3d::test::dieModelview;
using die3d::test::throwLikeThePlayers;

namespace {

// The game's 430-point frame at scale 1, drawn with the view's margin.
constexpr int kFrameSide = 430;
constexpr int kMargin = static_cast<int>(Dice3DGLView::kDrawMargin);
constexpr int kSide = kFrameSide + 2 * kMargin;

pf::PixelRect whereTheDieCanPaint(const CObjRender& scene) {
    const DieFrustum frustum = dieFrustum(kFrameSide, kFrameSide, kMargin);
    // The ring of pixels rasterisation adds, as the view reckons it.
    return unitCubePixelBox(dieModelview(scene), frustumMatrix(frustum), {0, 0, kSide, kSide},
                            kSide, kSide, 2);
}

bool clearOfTheEdge(const pf::PixelRect& box, int inset) {
    return box.x0 >= inset && box.y0 >= inset && box.x1 <= kSide - inset && box.y1 <= kSide - inset;
}

// Seeded throws of both kinds, each from where the last one rested, as the game makes them:
// while the die is inside its tray, rolling or resting, all of it falls inside the drawn
// image, and at rest well inside. Only the margin holds a die bouncing up by a wall.
TEST(DrawnAreaTest, EveryDieInsideTheTrayFallsInsideTheDrawnImage) {
    constexpr int kThrows = 150;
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
        int pastTheFrame = 0;
        int cut = 0;
        for (int t = 0; t < kThrows; ++t) {
            stopped = false;
            throwLikeThePlayers(roll, human);
            while (!stopped) {
                roll.simulateFrame();
                if (!dieInsideTray(scene)) {
                    continue; // sunk into a wall or the ceiling for a frame
                }
                const pf::PixelRect box = whereTheDieCanPaint(scene);
                cut += !clearOfTheEdge(box, 1);
                pastTheFrame += !clearOfTheEdge(box, kMargin);
            }
            const pf::PixelRect rest = whereTheDieCanPaint(scene);
            // At rest the die lies inside the frame itself, clear of its edge.
            EXPECT_TRUE(clearOfTheEdge(rest, kMargin + 8))
                << "throw " << t << " rests at " << rest.x0 << "," << rest.y0 << " to " << rest.x1
                << "," << rest.y1;
        }
        EXPECT_EQ(cut, 0);
        EXPECT_GT(pastTheFrame, kThrows / 4) << "the rolls seldom leave the frame";
    }
    pf::Random::useSystemSource();
}

} // namespace
