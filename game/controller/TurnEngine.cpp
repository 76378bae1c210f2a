#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/Localization.h"
#include "shared/SDC.h"

// Starting a game belongs to the turn engine, which fills this in.
void PawnfareViewController::startButtonClickEvent(pf::Control*, unsigned) {}

void PawnfareViewController::processState() {
    if (players.empty()) {
        return; // no board
    }
    if (gameState == GameStateSetup) {
        centerButton->setHidden(true);
        startButton->setHidden(false);
    }
}

void PawnfareViewController::restartGame() {
    if (players.empty()) {
        return; // no board
    }
    currentPlayerIndex = 1;
    gameState = GameStateSetup;
    dice3DBoardVisible(false);
    customDiceView->setHidden(true);

    for (const auto& record : players) {
        for (const auto& token : record->figures) {
            token->setEnabled(false);
            takeFigureOnStartPositionWithSound(token.get(), false);
        }
    }
    for (const auto& record : players) {
        PlayerView& plate = *record->plate;
        plate.displayStatusMessageForSeconds(pf::localizedString("tap to setup player"), 0);
        plate.setAlpha(1.0);
        plate.setEnabled(true);
        record->lastDice = 0;
        record->kickOffCounter = 0;
        plate.showLastDice(0);
        plate.stopGlowing();
        plate.updateKickOffs();
    }
    cancelAllGlows();
    processState();
}

void PawnfareViewController::cancelAllGlows() {
    for (const auto& record : players) {
        for (const auto& token : record->figures) {
            if (token->isGlowing) {
                token->stopGlowing();
            }
        }
    }
    cancelAllKrogciGlows();
}

void PawnfareViewController::cancelAllKrogciGlows() {
    const bool wobble = SDC::wobbleGlowOnPath();
    for (const auto& circle : krogci) {
        if (circle->isGlowing) {
            circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, wobble);
        }
    }
}

void PawnfareViewController::nextPlayer() {}
void PawnfareViewController::nextThrow() {}
void PawnfareViewController::showWonDialog() {}
void PawnfareViewController::wonDialogClosed() {}
void PawnfareViewController::updatePlayerView(int) {}
void PawnfareViewController::resumeGame() {}
void PawnfareViewController::alertViewClickedButtonAtIndex(pf::AlertView&, int) {}
