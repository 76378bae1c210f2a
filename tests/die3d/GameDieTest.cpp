#include "die3d/CObjRender.h"
#include "die3d/Dice3DGLView.h"
#include "die3d/Dice3DRoll.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/GameObserver.h"
#include "game/controller/PawnfareViewController.h"
#include "platform/foundation/Random.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "shared/SDC.h"
#include "tests/die3d/DieTestSupport.h"
#include "tests/game/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ValueRecorder : public GameObserver {
public:
    void valueProcessed(int seat, int value, bool contest) override {
        values.push_back({seat, value, contest});
    }
    struct Value {
        int seat, value;
        bool contest;
    };
    std::vector<Value> values;
};

// The board with the real GL die, in the 3D dice mode.
class GameDieTest : public KeyWindowBoardTest {
protected:
    GameDieTest() {
        pf::Random::seedForTesting(11);
        buildInKeyWindow();
        controller->observer = &recorder;
        controller->enableDice3DAnimation(true);
        SDC::setDiceMode(DiceMode3D);
        die = dynamic_cast<Dice3DGLView*>(controller->dice3DGLView.get());
    }
    ~GameDieTest() override {
        controller->observer = nullptr;
        controller->enableDice3DAnimation(false);
        pf::AlertPresenter::resetSharedForTesting();
        SDC::resetForTesting();
        pf::Random::useSystemSource();
    }
    // Advances in frames until a value has been processed, for at most `limit` seconds.
    bool advanceUntilValue(size_t count, double limit) {
        for (double t = 0; t < limit && recorder.values.size() < count; t += 1.0 / 30) {
            advance(1.0 / 30);
        }
        return recorder.values.size() >= count;
    }
    bool trayShown() const { return !controller->diceBoard->isHidden() && !die->isHidden(); }

    ValueRecorder recorder;
    Dice3DGLView* die = nullptr;
};

TEST_F(GameDieTest, AComputerThrowsByItselfAndAHumanFlicksTheDie) {
    ASSERT_NE(die, nullptr) << "the board has no GL die";
    EXPECT_EQ(die->frame(), (pf::Rect{169, 297, 430, 430}));
    EXPECT_EQ(die->superview(), controller->diceBoard->superview());
    EXPECT_TRUE(die->isHidden());
    seat(1, false);
    seat(2, true);
    controller->startButtonClickEvent(nullptr, pf::ControlEventTouchUpInside);

    // The computer's contest throw, 0.7 s on: the tray shows and the die rolls by itself.
    advance(0.75);
    ASSERT_TRUE(trayShown());
    EXPECT_TRUE(die->isEnabled());
    EXPECT_EQ(die->roll().ThrowerType, kThrowerComputer);
    EXPECT_TRUE(die->scene().isRolling);
    ASSERT_TRUE(advanceUntilValue(1, 20));
    EXPECT_EQ(recorder.values[0].seat, 1);
    EXPECT_EQ(recorder.values[0].value, die->scene().diceValue);
    EXPECT_EQ(controller->player(1)->lastDice, die->scene().diceValue);
    EXPECT_FALSE(trayShown());

    // The human's: the tray shows the armed die, which waits for a flick across it.
    advance(1.0 + 0.75);
    ASSERT_TRUE(trayShown());
    EXPECT_EQ(die->roll().ThrowerType, kThrowerHuman);
    EXPECT_TRUE(die->roll().bAllowHumanThrow);
    advance(3);
    EXPECT_FALSE(die->scene().isRolling);
    EXPECT_EQ(recorder.values.size(), 1u);
    harness.swipe({300, 480}, {460, 540});
    EXPECT_TRUE(die->scene().isRolling);
    ASSERT_TRUE(advanceUntilValue(2, 20));
    EXPECT_EQ(recorder.values[1].seat, 2);
    EXPECT_EQ(recorder.values[1].value, die->scene().diceValue);
    EXPECT_FALSE(trayShown());
}

// A die bouncing up by the tray's wall lies past its view's frame, over the tray's rim:
// the board shows it whole there, not cut off along the frame's edge.
TEST_F(GameDieTest, ADieUpByTheWallShowsOverTheTraysRim) {
    ASSERT_NE(die, nullptr);
    controller->dice3DBoardVisible(true);
    die->stopAnimation();
    auto look = [&](const btVector3& centre) {
        die3d::test::placeDie(die->scene(),
                              btTransform(btQuaternion(btVector3(0, 1, 0), 0.5f), centre));
        die->drawView();
        return harness.screenshot();
    };
    auto resting = look({0, -4.74f, 0});
    // Against the +x wall, which the camera shows on the left, under the ceiling.
    auto up = look({2.0f, -2.5f, 0});
    ASSERT_TRUE(resting && up);
    const pf::Rect frame = die->frame();
    int changedOutside = 0;
    for (int y = static_cast<int>(frame.minY()); y < static_cast<int>(frame.maxY()); ++y) {
        for (int x = static_cast<int>(frame.minX()) - 60; x < static_cast<int>(frame.minX()); ++x) {
            changedOutside += !(resting->pixelAt(x, y) == up->pixelAt(x, y));
        }
    }
    EXPECT_GT(changedOutside, 500);
}

} // namespace
