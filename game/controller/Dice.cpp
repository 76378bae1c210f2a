#include "game/controller/PawnfareViewController.h"

#include "game/support/TextFormat.h"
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
// the board has no die view and these do nothing. createDice3DView is called by
// the board build right after the tray is added; it is to make the view on the
// tray's frame inset by 10 points (169, 297, 430, 430), stop its timer at once,
// take the screen's scale as content scale when that is exactly 2 or 3, make the
// controller its delegate with a 1/30 s interval and colour scheme 0, hide it and
// add it above the tray. The others guard against a missing view (GL may fail).
void PawnfareViewController::createDice3DView(pf::View&) {}
void PawnfareViewController::startDice3DAnimation() {}
void PawnfareViewController::stopDice3DAnimation() {}
void PawnfareViewController::setDice3DColor(int) {}
void PawnfareViewController::showDice3DView(bool) {}
