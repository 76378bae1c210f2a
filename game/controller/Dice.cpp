/*
 * Runs a throw of the die in one of three ways and hands its value to the turn engine. throwDice
 * picks the 3D die, the manual panel or the animated 2D die. Each way ends in processThrownDice,
 * reached from Dice3DJustStoppedWithValue, from customDiceButtonEvent, or from randomDice after
 * its last face. throwWanted_ and throwRunning_ give each throw step one value: a throw starts
 * only when a value is wanted and none is running, and processThrownDice takes the value once.
 * throwGeneration_ stops faces still scheduled from an earlier throw.
 */
#include "game/controller/PawnfareViewController.h"

#include "die3d/Dice3D.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/rules/DiceFaces.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "shared/SDC.h"

#include <algorithm>

namespace {

// Seconds between 2D faces. With kFaces, five faces show over about half a second, and the next
// call settles on the last one.
constexpr double kFaceInterval = 0.1;
constexpr int kFaces = 5;
// Pause after a normal throw before processState evaluates it; a contest throw waits
// kNextContestSeatDelay instead, before the next seat goes.
constexpr double kEvaluateDelay = 0.3;
constexpr double kNextContestSeatDelay = 1.0;

// Seats sit at the right, bottom, left and top edges.
float angleForSeat(int seat) {
    // Any seat other than 1, 3 or 4, seat 2 included, gets no turn.
    switch (seat) {
    case 1:
        return 4.712389f;
    case 3:
        return 1.5707964f;
    case 4:
        return 3.1415927f;
    default:
        return 0;
    }
}

// The factor is read afresh for every face.
int drawFace() {
    // Draws uniformly below the bound the rules derive from the current six-chance setting and
    // maps that draw to a face, so a setting changed during a throw already affects its next face.
    return rules::faceFromDraw(
        pf::Random::arc4random_uniform(rules::faceBound(SDC::throwSixChanceFactor())));
}

} // namespace

void PawnfareViewController::throwDice() {
    // With no players or with the win dialog up, nothing is thrown, and randomDiceCount and
    // waitingForAutoThrow stay as they are.
    if (players.empty() || gameState == GameStateWonDialog) {
        return;
    }
    // Reset before any start so the 2D chain counts its faces from zero.
    randomDiceCount = 0;
    // A throw starts only when the current step asked for one and no throw runs. A second tap or
    // an auto-throw during a running throw falls through and only clears waitingForAutoThrow.
    const bool stepWantsValue = (gameState == GameStateHighestDie || gameState == GameStateThrow) &&
                                throwWanted_ && !throwRunning_;
    if (gameState != GameStateSetup && stepWantsValue) {
        const PlayerRecord* current = player(currentPlayerIndex);
        const bool human = current && current->isHuman;
        const int mode = SDC::diceMode();
        throwWanted_ = false;
        throwRunning_ = true;
        // Bumping the generation makes any face still scheduled from an earlier throw drop out.
        ++throwGeneration_;
        // The 3D die is used only when its view was created; otherwise the 3D setting falls back
        // to the 2D die. The 3D die is told whether a human or the computer throws.
        if (mode == DiceMode3D && dice3DGLView) {
            throwKind_ = DiceMode3D;
            dice3DBoardVisible(true);
            dice3DGLView->ThrowDice3D(human ? kThrowerHuman : kThrowerComputer);
        } else {
            // Blanks the die button before the faces or the manual choice appear.
            showThemePicture(centerButton, "dice.none.png");
            SDC::playEffect("throwDice.caf");
            // Only a human in manual mode picks the value; in this branch a computer gets the
            // random 2D die.
            if (human && mode == DiceModeManual) {
                throwKind_ = DiceModeManual;
                showManualPanel();
            } else {
                throwKind_ = DiceModeComputer;
                randomDice();
            }
        }
    }
    // Cleared on every call that passes the early return, whether or not a throw started.
    waitingForAutoThrow = false;
}

// Shows the six value buttons on the current seat's tray, each turned toward that seat;
// customDiceButtonEvent hides the panel again.
void PawnfareViewController::showManualPanel() {
    customDiceViewBg->setContentMode(pf::ContentMode::ScaleToFill);
    showThemePicture(customDiceViewBg,
                     TextFormat::concat("diceboard.p", currentPlayerIndex, ".png"));
    const float angle = angleForSeat(currentPlayerIndex);
    for (pf::Button* button : {customDice1.get(), customDice2.get(), customDice3.get(),
                               customDice4.get(), customDice5.get(), customDice6.get()}) {
        button->setTransform(pf::AffineTransform::makeRotation(angle));
    }
    customDiceView->setHidden(false);
}

void PawnfareViewController::randomDice() {
    // A return to setup, or a throw already processed, ends the chain and resets the count.
    if (gameState == GameStateSetup || !throwRunning_) {
        randomDiceCount = 0;
        return;
    }
    ++randomDiceCount;
    // Calls one to five each draw and show a face; the sixth processes the value of the fifth
    // face, still held in dice.
    if (randomDiceCount > kFaces) {
        processThrownDice();
        return;
    }
    dice = drawFace();
    showDiceFace(dice);
    // A chain left from before a restart or an earlier throw stops at its next face.
    const uint64_t generation = throwGeneration_;
    // Captured weakly, so a destroyed controller also ends the chain.
    pf::RunLoop::main().performAfter(kFaceInterval, [self = weakSelf(), generation] {
        auto controller = self.lock();
        if (controller && controller->throwGeneration_ == generation) {
            controller->randomDice();
        }
    });
}

void PawnfareViewController::showDiceFace(int value) {
    // Outside 1 to 6 the file name is built from the value; for 1 to 6 the cached theme picture is
    // used.
    if (value < 1 || value > static_cast<int>(diceFaceImages_.size())) {
        showThemePicture(centerButton, TextFormat::concat("dice.", value, ".png"));
        return;
    }
    showThemePicture(centerButton, diceFaceImages_[static_cast<size_t>(value - 1)]);
}

void PawnfareViewController::processThrownDice() {
    if (!throwRunning_) {
        return; // this step's value was taken already
    }
    // Cleared first, so a late 3D stop, a second manual tap or a stray face cannot process the
    // value again.
    throwRunning_ = false;
    throwWanted_ = false;
    showDiceFace(dice);
    PlayerRecord* current = player(currentPlayerIndex);
    // Without a current player the flags stay cleared and no further state is scheduled.
    if (!current) {
        return;
    }
    current->lastDice = dice;
    current->plate->showLastDice(dice);
    const bool contest = gameState == GameStateHighestDie;
    if (observer) {
        observer->valueProcessed(currentPlayerIndex, dice, contest);
    }
    if (contest) {
        // Contest values are recorded only when the list holds one slot per seat. Seat n goes to
        // slot n-1, so seat 3's value goes into slot 2.
        if (playersHighDices.size() == 4) {
            playersHighDices[static_cast<size_t>(currentPlayerIndex - 1)] = dice;
        }
        nextPlayer();
        // nextPlayer may have put the game back into setup; then nothing more is scheduled.
        if (gameState == GameStateSetup) {
            return;
        }
        performAfter(kNextContestSeatDelay, &PawnfareViewController::processState);
    } else {
        gameState = GameStateDiceThrown;
        performAfter(kEvaluateDelay, &PawnfareViewController::processState);
    }
}

void PawnfareViewController::Dice3DJustStoppedWithValue(int value) {
    // Takes the 3D die's value only for a running 3D throw, so a stop that arrives after a restart
    // or after a 2D or manual throw began is dropped.
    if (gameState == GameStateSetup || !throwRunning_ || throwKind_ != DiceMode3D || value < 1 ||
        value > 6) {
        return;
    }
    dice = value;
    dice3DBoardVisible(false);
    processThrownDice();
}

void PawnfareViewController::customDiceButtonEvent(pf::Control* sender, unsigned) {
    if (!sender || !throwRunning_ || throwKind_ != DiceModeManual) {
        return;
    }
    // The button's tag carries the value it stands for.
    const int value = sender->tag();
    if (value < 1 || value > 6) {
        return;
    }
    customDiceView->setHidden(true);
    dice = value;
    processThrownDice();
}

void PawnfareViewController::centerButtonClickEvent(pf::Control*, unsigned) {
    // Taps count only in the contest or throw steps, and only when the current player is human.
    if (gameState != GameStateHighestDie && gameState != GameStateThrow) {
        return;
    }
    PlayerRecord* current = player(currentPlayerIndex);
    if (!current || !current->isHuman) {
        return;
    }
    // Disabled so a second tap cannot start another throw; updateCenterButton enables it again.
    centerButton->setUserInteractionEnabled(false);
    current->plate->removeStatusMessage();
    throwDice();
}

void PawnfareViewController::updateCenterButton() {
    // In the 3D mode the button keeps its current picture; otherwise it shows the seat's tap
    // picture.
    if (SDC::diceMode() != DiceMode3D) {
        showThemePicture(centerButton,
                         TextFormat::concat("dice.tap.p", currentPlayerIndex, ".png"));
    }
    if (currentPlayerIndex >= 1 && currentPlayerIndex <= 4) {
        centerButton->setTransform(
            pf::AffineTransform::makeRotation(angleForSeat(currentPlayerIndex)));
    }
    centerButton->setUserInteractionEnabled(true);
}

void PawnfareViewController::dice3DBoardVisible(bool visible) {
    if (!diceBoard) {
        return;
    }
    // The tray is given the current seat's picture on every call, so it follows the turn.
    showThemePicture(diceBoard, TextFormat::concat("diceboard.p", currentPlayerIndex, ".png"));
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
    // Other scales keep the view's default content scale.
    if (scale == 2.0 || scale == 3.0) {
        dice3DGLView->setContentScaleFactor(scale);
    }
    // The delegate is held weakly, so the die view does not keep the controller alive.
    dice3DGLView->setDelegate(std::weak_ptr<Dice3DDelegate>(weakSelf().lock()));
    dice3DGLView->setAnimationInterval(1.0 / 30.0);
    dice3DGLView->SetDice3DColor(0);
    // Hidden until dice3DBoardVisible shows it for a throw.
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
        dice3DGLView->setEnabled(visible);
    }
}
