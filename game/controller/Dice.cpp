#include "game/controller/PawnfareViewController.h"

#include "die3d/Dice3D.h"
#include "game/support/TextFormat.h"
#include "platform/ui/Screen.h"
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

// The die view sits on the tray inset by 10 points. Without GL there is no view,
// and throws in the 3D mode fall back to the 2D die.
void PawnfareViewController::createDice3DView(pf::View& board) {
    dice3DGLView = Dice3D::create(pf::Rect{169, 297, 430, 430});
    if (!dice3DGLView) {
        return;
    }
    dice3DGLView->stopAnimation();
    const double scale = pf::Screen::main().scale();
    if (scale == 2.0 || scale == 3.0) {
        dice3DGLView->setContentScaleFactor(scale);
    }
    auto self = std::static_pointer_cast<PawnfareViewController>(shared_from_this());
    dice3DGLView->setDelegate(std::weak_ptr<Dice3DDelegate>(self));
    dice3DGLView->setAnimationInterval(1.0 / 30.0);
    dice3DGLView->SetDice3DColor(0);
    dice3DGLView->setHidden(true);
    board.addSubview(dice3DGLView);
}

void PawnfareViewController::startDice3DAnimation() {
    if (dice3DGLView) {
        dice3DGLView->startAnimation();
    }
}

void PawnfareViewController::stopDice3DAnimation() {
    if (dice3DGLView) {
        dice3DGLView->stopAnimation();
    }
}

void PawnfareViewController::setDice3DColor(int scheme) {
    if (dice3DGLView) {
        dice3DGLView->SetDice3DColor(scheme);
    }
}

void PawnfareViewController::showDice3DView(bool visible) {
    if (dice3DGLView) {
        dice3DGLView->setHidden(!visible);
    }
}

void PawnfareViewController::Dice3DJustStoppedWithValue(int) {}

void PawnfareViewController::throwDice() {}
void PawnfareViewController::randomDice() {}
void PawnfareViewController::processThrownDice() {}
void PawnfareViewController::updateCenterButton() {}
