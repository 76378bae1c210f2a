#include "game/PawnfareViewController.h"

#include "game/TextFormat.h"
#include "shared/SDC.h"

// A tap on the die button; the dice fill this in.
void PawnfareViewController::centerButtonClickEvent(pf::Control*, unsigned) {}

// A tap on a value of the manual-die panel; the dice fill this in.
void PawnfareViewController::customDiceButtonEvent(pf::Control*, unsigned) {}

void PawnfareViewController::dice3DBoardVisible(bool visible) {
    if (!diceBoard) {
        return;
    }
    diceBoard->setImage(
        SDC::themeImage(TextFormat::concat("diceboard.p", currentPlayerIndex, ".png")));
    if (visible) {
        startDice3DAnimation();
    }
    diceBoard->setHidden(!visible);
    showDice3DView(visible);
    updateTvFocus();
}

// Focus hook for remote-control platforms; nothing to do here.
void PawnfareViewController::updateTvFocus() {}

// The 3D die view: wired here when the die library joins the build. Until then
// the board has no die view and these do nothing.
void PawnfareViewController::createDice3DView(pf::View&) {}
void PawnfareViewController::startDice3DAnimation() {}
void PawnfareViewController::stopDice3DAnimation() {}
void PawnfareViewController::setDice3DColor(int) {}
void PawnfareViewController::showDice3DView(bool) {}
