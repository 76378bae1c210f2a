/*
 * Checks what restartGame leaves on a built board. Tokens out on the ring go back to the lowest
 * free yard slots, in token order. Every player plate, button, die view and glow is set back as
 * for a new set-up. The fixture moves tokens by writing their circle, circle id, array index and
 * start position 0 directly, so no play is needed to reach a mid-game board. Results are read both
 * from those model fields and, after the animations run, from presentation frames.
 */
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Animation.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/GameTestSupport.h"

namespace {

class RestartTest : public BoardTest {
protected:
    RestartTest() { build(); }

    // token takes seat then index, but getFigureOfPlayer takes index then seat.
    FigurcaView& token(int seat, int index) { return *controller->getFigureOfPlayer(index, seat); }
    void moveOut(int seat, int index, int ringIndex) {
        FigurcaView& figure = token(seat, index);
        const auto& circle = controller->krogci[ringIndex];
        figure.krogec = circle;
        figure.krogecId = circle->_id;
        figure.krogecIndex = circle->arrayIndex;
        // Start position 0 marks the token as off its yard slot; the frame is moved too so the
        // view matches the model.
        figure.startPosition = 0;
        figure.setFrame(circle->frame());
    }
};

TEST_F(RestartTest, TokensOnTheBoardGoBackToTheLowestFreeYardSlots) {
    moveOut(3, 0, 5);
    moveOut(3, 1, 9);
    // Slots 1 and 2 are free; the tokens take them in token order.
    controller->restartGame();
    EXPECT_EQ(token(3, 0).startPosition, 1);
    EXPECT_EQ(token(3, 1).startPosition, 2);
    // Seat 3's yard circles sit in krogciStart[2], and its two moved tokens take that seat's slots
    // 1 and 2.
    EXPECT_EQ(token(3, 0).krogec, controller->krogciStart[2][0]);
    EXPECT_EQ(token(3, 1).krogecIndex, controller->krogciStart[2][1]->arrayIndex);
    EXPECT_EQ(token(3, 1).krogecId, controller->krogciStart[2][1]->_id);
    // 0.45 s lets the move animation finish before frames are compared; each token is 40 by 40.
    advance(0.45);
    EXPECT_TRUE(rectNear(token(3, 0).presentationFrame(),
                         {controller->krogciStart[2][0]->frame().origin, {40, 40}}));
    EXPECT_TRUE(rectNear(token(3, 1).presentationFrame(),
                         {controller->krogciStart[2][1]->frame().origin, {40, 40}}));
    // Tokens that never left stay on their own slots.
    EXPECT_EQ(token(3, 2).startPosition, 3);
    EXPECT_EQ(token(3, 3).startPosition, 4);
}

TEST_F(RestartTest, LeavesNoKicksGlowsOrThrowsBehind) {
    // Whatever index was current before, getCurrentPlayer must report 1 after the restart.
    controller->currentPlayerIndex = 2;
    controller->gameState = GameStateChooseToken;
    moveOut(1, 2, 20);
    // Every plate is dirtied (kicks, last throw, glow, disabled, transparent), so the checks after
    // 2 s show that restartGame resets each of these.
    for (const auto& record : controller->players) {
        record->kickOffCounter = 3;
        record->lastDice = 6;
        record->plate->showLastDice(6);
        record->plate->startGlowing();
        record->plate->setEnabled(false);
        record->plate->setAlpha(0);
    }
    token(2, 0).startGlowing();
    controller->krogci[7]->setGlowAlphaIsEndOfPathWithDelayWithWobble(1, true, 0, true);
    controller->startButton->setHidden(true);
    controller->centerButton->setHidden(false);
    controller->customDiceView->setHidden(false);

    controller->restartGame();
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_EQ(controller->getCurrentPlayer(), 1);
    EXPECT_FALSE(controller->startButton->isHidden());
    EXPECT_TRUE(controller->centerButton->isHidden());
    EXPECT_TRUE(controller->customDiceView->isHidden());
    EXPECT_TRUE(controller->diceBoard->isHidden());
    EXPECT_FALSE(token(2, 0).isGlowing);
    // The moved-out token is still disabled right after the restart.
    EXPECT_FALSE(token(1, 2).isEnabled());
    EXPECT_FALSE(controller->krogci[7]->isGlowing);
    advance(2.0);
    for (const auto& record : controller->players) {
        EXPECT_EQ(record->kickOffCounter, 0);
        EXPECT_EQ(record->lastDice, 0);
        EXPECT_TRUE(record->plate->kickOffs->isHidden());
        EXPECT_TRUE(record->plate->lastDice->isHidden());
        EXPECT_FALSE(record->plate->isGlowing);
        EXPECT_TRUE(record->plate->isEnabled());
        EXPECT_DOUBLE_EQ(record->plate->alpha(), 1.0);
        EXPECT_EQ(record->plate->status->text(), pf::localizedString("tap to setup player"));
        EXPECT_DOUBLE_EQ(record->plate->status->alpha(), 1.0);
    }
    // The circle's glow image must be back at a 40 by 40 frame at the origin.
    EXPECT_TRUE(rectNear(controller->krogci[7]->glowImage->frame(), {0, 0, 40, 40}));
}

TEST_F(RestartTest, ATokenWithAllFourSlotsHeldStaysWhereItIs) {
    FigurcaView& figure = token(4, 1);
    const pf::Rect before = figure.frame();
    // With no token out, all four yard slots of seat 4 are held, so the token keeps slot 2 and its
    // frame.
    controller->takeFigureOnStartPositionWithSound(&figure, false);
    EXPECT_EQ(figure.startPosition, 2);
    EXPECT_TRUE(rectNear(figure.frame(), before));
    EXPECT_EQ(controller->player(1)->kickOffCounter, 0); // no kick credited
    // No expectation follows this null call; it only has to return.
    controller->takeFigureOnStartPositionWithSound(nullptr, true);
}

} // namespace
