/*
 * Runs the turn cycle as a state machine: processState dispatches on gameState, and each step
 * either waits for the player or schedules the next processState through performAfter. A game goes
 * from setup to a contest for the highest die, then to throws, the evaluation of each throw and
 * the choice of a token. A win opens the won dialog and possibly a question about playing on. The
 * current seat, the dice value, the contest table and the three-throws counter are shared between
 * steps, and the observer, when set, hears of starts, turn changes and results.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/LiveBoard.h"
#include "game/rules/Moves.h"
#include "game/rules/TurnRules.h"
#include "game/rules/Walk.h"
#include "game/screens/WonDialog.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "shared/SDC.h"

#include <array>

namespace {

// Pause before a scheduled throw, and before a computer picks a token.
constexpr double kAutoThrowDelay = 0.7;
constexpr double kChooseDelay = 0.3;
// Delay before the step after an evaluation: the fast one when the thrower is a computer or the
// dice mode is 3D, otherwise the slower one for a human.
constexpr double kNextStepFast = 1.0; // a computer, or the 3D die
constexpr double kNextStepHuman = 1.5;
// Alert tags read back in alertViewClickedButtonAtIndex; 101 matches the tag set on the saved-game
// question.
constexpr int kTwoPlayersTag = 102;
constexpr int kContinueTag = 103;
constexpr int kResumeTag = 101;

std::string localized(const char* key) {
    return pf::localizedString(key);
}

// Pads the contest throws to four entries with -1 and drops any beyond four; for example, {5, 3}
// becomes {5, 3, -1, -1}.
std::array<int, 4> contestTable(const std::vector<int>& entries) {
    std::array<int, 4> table{-1, -1, -1, -1};
    for (size_t i = 0; i < 4 && i < entries.size(); ++i) {
        table[i] = entries[i];
    }
    return table;
}

} // namespace

// Starts a game from setup when at least two seats take part; otherwise it only shows a message.
// The plates of inactive seats fade out, the contest begins, and the state is saved before the
// first step.
void PawnfareViewController::startButtonClickEvent(pf::Control*, unsigned) {
    if (players.empty() || gameState != GameStateSetup) {
        return;
    }
    if (playersInGame() < 2) {
        if (pf::AlertController::isAvailable()) {
            auto alert = pf::AlertController::create("", localized("__two_players__"),
                                                     pf::AlertControllerStyle::Alert);
            alert->addAction(
                pf::AlertAction::create(localized("OK"), pf::AlertActionStyle::Default));
            presentViewController(alert, true, nullptr);
        } else {
            auto alert =
                pf::AlertView::create("", localized("__two_players__"), this, localized("OK"));
            alert->setTag(kTwoPlayersTag);
            alert->show();
        }
        return;
    }
    for (const auto& record : players) {
        if (!record->isActive) {
            record->plate->setAlpha(0);
        }
        record->plate->removeStatusMessage();
    }
    gameState = GameStateHighestDie;
    if (observer) {
        std::vector<int> seats;
        for (int seat = 1; seat <= 4; ++seat) {
            if (player(seat)->isActive) {
                seats.push_back(seat);
            }
        }
        observer->gameStarted(seats);
    }
    // With the index at 0, nextPlayer picks the seat that throws first. roundStartPlayer remembers
    // that seat so judgeContest knows when a round of throws is over, and every seat's contest
    // throw starts at -1.
    currentPlayerIndex = 0;
    nextPlayer();
    playersHighDices.assign(4, -1);
    roundStartPlayer = currentPlayerIndex;
    startButton->setHidden(true);
    centerButton->setHidden(false);
    saveGameState();
    SDC::tEventActionLabel("board", "startGame", "startGame");
    processState();
}

// One pass of the state machine. Setup returns before the plates are disabled, so they stay
// tappable for seat setup; every other state disables them first.
void PawnfareViewController::processState() {
    if (players.empty()) {
        return; // no board
    }
    // Taken before the step: the delays below keep the thrower's pace when the turn passes.
    const PlayerRecord* current = player(currentPlayerIndex);
    const bool currentIsHuman = current && current->isHuman;

    if (gameState == GameStateSetup) {
        showStartButton();
        updateTvFocus();
        return;
    }
    disablePlates();

    switch (gameState) {
    case GameStateHighestDie: {
        glowCurrentPlate(current);
        // A decided contest sets GameStateThrow and re-enters. A seat that does not throw in this
        // round passes the turn and re-enters for the next seat.
        const rules::ContestStep step = judgeContest();
        if (step.winner > 0) {
            announceContestWinner(step.winner);
            processState();
            return;
        }
        if (!step.currentThrows) {
            nextPlayer();
            processState();
            return;
        }
        askForContestThrow(current, currentIsHuman);
        break;
    }
    case GameStateThrow:
        askForThrow(current, currentIsHuman);
        break;
    case GameStateChooseToken:
        awaitTokenChoice(currentIsHuman);
        break;
    case GameStateDiceThrown:
        evaluateThrow(currentIsHuman);
        break;
    case GameStatePlayerWon:
        showWonDialog();
        break;
    default:
        break;
    }
    updateTvFocus();
}

void PawnfareViewController::showStartButton() {
    centerButton->setHidden(true);
    startButton->setHidden(false);
}

void PawnfareViewController::disablePlates() {
    for (const auto& record : players) {
        record->plate->setEnabled(false);
    }
}

// A null current only clears the glows.
void PawnfareViewController::glowCurrentPlate(const PlayerRecord* current) {
    for (const auto& record : players) {
        record->plate->stopGlowing();
    }
    if (current) {
        current->plate->startGlowing();
    }
}

// Judged each time the turn comes back to the seat that threw first; the table takes the
// judgement.
rules::ContestStep PawnfareViewController::judgeContest() {
    // The stored throws are replaced by the judged table only when a judgement happened; otherwise
    // they stay for the rest of the round.
    const rules::ContestStep step =
        rules::contestStep(contestTable(playersHighDices), currentPlayerIndex, roundStartPlayer);
    if (step.judged) {
        playersHighDices.assign(step.table.begin(), step.table.end());
    }
    return step;
}

// The message stays three seconds on every plate, and turnChanged fires only when the winner was
// not already the current seat.
void PawnfareViewController::announceContestWinner(int winner) {
    gameState = GameStateThrow;
    const bool turnChanges = currentPlayerIndex != winner;
    currentPlayerIndex = winner;
    const std::string text = TextFormat::withString(localized("%@ begins"), player(winner)->name);
    for (const auto& record : players) {
        record->plate->displayStatusMessageForSeconds(text, 3);
    }
    if (observer) {
        observer->contestDecided(winner);
        if (turnChanges) {
            observer->turnChanged(winner);
        }
    }
}

// current is dereferenced, so it must not be null here. A new throw is wanted only when none is
// already running.
void PawnfareViewController::askForContestThrow(const PlayerRecord* current, bool currentIsHuman) {
    for (const auto& record : players) {
        if (record.get() != current) {
            record->plate->removeStatusMessage();
        }
    }
    current->plate->displayStatusMessageForSeconds(localized("throw for highest dice"), 0);
    updateCenterButton();
    throwWanted_ = !throwRunning_;
    startAutomaticThrowIfDue(currentIsHuman);
}

void PawnfareViewController::askForThrow(const PlayerRecord* current, bool currentIsHuman) {
    // A throw already asked for or under way keeps this step's one value.
    if (waitingForAutoThrow || throwRunning_) {
        return;
    }
    // The state is saved before asking, so a resumed game comes back at this throw.
    saveGameState();
    current->plate->displayStatusMessageForSeconds(localized("throw dice"), 0);
    glowCurrentPlate(current);
    updateCenterButton();
    throwWanted_ = true;
    startAutomaticThrowIfDue(currentIsHuman);
}

void PawnfareViewController::awaitTokenChoice(bool currentIsHuman) {
    // While a chosen move runs, the record would hold its advanced places with
    // the old throw; the evaluation's save already covers resuming.
    if (moveInFlight_) {
        return;
    }
    saveGameState();
    // A computer seat picks after kChooseDelay; a human seat waits for a tap.
    if (!currentIsHuman) {
        performAfter(kChooseDelay, &PawnfareViewController::computerChooseFigure);
    }
}

void PawnfareViewController::startAutomaticThrowIfDue(bool currentIsHuman) {
    const int mode = SDC::diceMode();
    // The controller throws by itself for a computer seat and in 3D or manual dice mode; a human
    // in any other mode throws by hand. waitingForAutoThrow keeps a second call from scheduling a
    // second throw.
    if (!currentIsHuman || mode == DiceMode3D || mode == DiceModeManual) {
        if (!waitingForAutoThrow) {
            performAfter(kAutoThrowDelay, &PawnfareViewController::throwDice);
        }
        waitingForAutoThrow = true;
    }
}

// Collects the tokens the throw allows, take-outs first and then walks, lights them and moves to
// token choice. With none, rules::turnAfterNoMove decides the new three-throws count and whether
// the turn passes. Either way the next processState is scheduled, unless passing the turn
// restarted the game.
void PawnfareViewController::evaluateThrow(bool throwerIsHuman) {
    saveGameState();
    PlayerRecord* current = player(currentPlayerIndex);
    const int seat = currentPlayerIndex;
    const LiveBoard board = liveBoard();
    std::vector<int> lit;
    const std::array<bool, 4> takeOut = rules::takeOutChoices(board, seat, dice);
    for (int token = 0; token < 4; ++token) {
        if (takeOut[static_cast<size_t>(token)]) {
            getFigureOfPlayer(token, seat)->startGlowing();
            lit.push_back(token);
        }
    }
    if (!lit.empty()) {
        // The landing circle of a take-out glows once, however many tokens may leave.
        if (KrogecView* entry = krogecAt(rules::takeOutLanding(board, seat))) {
            entry->setGlowAlphaIsEndOfPathWithDelayWithWobble(1.0f, true, 0,
                                                              SDC::wobbleGlowOnPath());
        }
    }
    for (int token = 0; token < 4; ++token) {
        if (canMoveFigureForSteps(getFigureOfPlayer(token, seat), dice)) {
            lit.push_back(token);
        }
    }

    if (!lit.empty()) {
        gameState = GameStateChooseToken;
        current->plate->displayStatusMessageForSeconds(localized("tap on token"), 0);
        if (observer) {
            observer->tokensLit(seat, lit);
        }
    } else {
        const rules::TurnAfterNoMove next =
            rules::turnAfterNoMove(board, seat, dice, threeThrowsCount, SDC::disableThreeThrows());
        current->plate->displayStatusMessageForSeconds(localized("no moves"), 3);
        SDC::playEffect("noMovesSound.caf");
        if (observer) {
            observer->noMove(seat);
        }
        threeThrowsCount = next.threeThrowsCount;
        if (next.passes) {
            nextPlayer();
        }
        // nextPlayer falls back to setup when no seat can play, and restartGame has then already
        // run processState.
        if (gameState == GameStateSetup) {
            return; // no seat left to play
        }
        gameState = GameStateThrow;
    }
    const bool fast = !throwerIsHuman || SDC::diceMode() == DiceMode3D;
    performAfter(fast ? kNextStepFast : kNextStepHuman, &PawnfareViewController::processState);
}

void PawnfareViewController::nextPlayer() {
    // The count starts over for every new seat. Active flags are stored at index seat - 1, and
    // rules::nextSeat answers 0 when no seat can play.
    threeThrowsCount = 0;
    std::array<bool, 4> active{};
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord* record = player(seat);
        active[static_cast<size_t>(seat - 1)] = record && record->isActive;
    }
    const int next = rules::nextSeat(liveBoard(), active, currentPlayerIndex);
    if (next == 0) {
        // No seat left to play (only a damaged saved game makes such a record).
        restartGame();
        return;
    }
    const int before = currentPlayerIndex;
    currentPlayerIndex = next;
    // turnChanged is sent only when the seat really changes.
    if (observer && next != before) {
        observer->turnChanged(next);
    }
}

// Runs after a move: a dice value that rules::throwsAgain accepts keeps the seat, any other passes
// the turn, and then a new throw is asked for.
void PawnfareViewController::nextThrow() {
    moveInFlight_ = false;
    if (gameState == GameStateSetup) {
        return;
    }
    if (!rules::throwsAgain(dice)) {
        nextPlayer();
        if (gameState == GameStateSetup) {
            return;
        }
    }
    gameState = GameStateThrow;
    processState();
}

// Puts every token back on its start, resets the plates, dice history and kick-offs, and returns
// to setup. The throw counter is bumped along with the move counter, and the final processState
// shows the start button.
void PawnfareViewController::restartGame() {
    if (players.empty()) {
        return; // no board
    }
    currentPlayerIndex = 1;
    gameState = GameStateSetup;
    // A walk or take-out under way stops here: its completions find an older
    // generation and leave the next game alone.
    moveInFlight_ = false;
    ++moveGeneration_;
    movePath.clear();
    movePathIndex = 0;
    movePathFigure = nullptr;
    throwWanted_ = false;
    throwRunning_ = false;
    ++throwGeneration_;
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
    if (observer) {
        observer->boardReset();
    }
    processState();
}

void PawnfareViewController::showWonDialog() {
    // At most one won dialog is open at a time. GameStateWonDialog is what lets wonDialogClosed
    // and continueQuestionAnswered act.
    if (!wonDialog.expired()) {
        return;
    }
    gameState = GameStateWonDialog;
    SDC::playEffect("wonSound.caf");
    const PlayerRecord* winner = player(currentPlayerIndex);
    auto dialog = WonDialog::create(currentPlayerIndex, winner ? winner->name : "", this);
    view()->addSubview(dialog);
    wonDialog = dialog;
    if (observer) {
        observer->playerWon(currentPlayerIndex);
    }
}

void PawnfareViewController::wonDialogClosed() {
    // A dialog from a game that was restarted meanwhile changes nothing.
    if (gameState != GameStateWonDialog) {
        return;
    }
    if (auto dialog = wonDialog.lock()) {
        dialog->removeFromSuperview();
    }
    wonDialog.reset();

    // The question is asked only when playing on is switched on and checkIfGameCanContinue agrees.
    // The answer is posted to the main run loop and dropped if the controller is gone.
    if (SDC::continueWhenSomeoneWins() && checkIfGameCanContinue()) {
        const auto answer = [self = weakSelf()](bool playOn) {
            pf::RunLoop::main().post([self, playOn] {
                if (auto controller = self.lock()) {
                    controller->continueQuestionAnswered(playOn);
                }
            });
        };
        if (pf::AlertController::isAvailable()) {
            auto alert = pf::AlertController::create("", localized("__continue_game__"),
                                                     pf::AlertControllerStyle::Alert);
            alert->addAction(pf::AlertAction::create(localized("Yes"),
                                                     pf::AlertActionStyle::Default,
                                                     [answer](pf::AlertAction&) { answer(true); }));
            alert->addAction(
                pf::AlertAction::create(localized("No"), pf::AlertActionStyle::Destructive,
                                        [answer](pf::AlertAction&) { answer(false); }));
            presentViewController(alert, true, nullptr);
        } else {
            auto alert = pf::AlertView::create("", localized("__continue_game__"), this,
                                               localized("No"), {localized("Yes")});
            alert->setTag(kContinueTag);
            alert->show();
        }
        return;
    }
    // Saving right after restartGame overwrites the record with a setup state, so the finished
    // game is not offered at the next launch.
    restartGame();
    saveGameState();
}

void PawnfareViewController::continueQuestionAnswered(bool playOn) {
    // Ignored unless the won-dialog state is still current. Playing on hands the turn to the next
    // seat and asks for a throw.
    if (gameState != GameStateWonDialog) {
        return;
    }
    if (playOn) {
        nextPlayer();
        if (gameState == GameStateSetup) {
            return;
        }
        gameState = GameStateThrow;
        processState();
    } else {
        // A finished game is never offered for resuming.
        restartGame();
        saveGameState();
    }
}

void PawnfareViewController::alertViewClickedButtonAtIndex(pf::AlertView& alertView,
                                                           int buttonIndex) {
    // Routes older-style alert answers by tag; for the continue question, every button except
    // cancel means playing on. Other tags are ignored.
    if (alertView.tag() == kContinueTag) {
        continueQuestionAnswered(buttonIndex != alertView.cancelButtonIndex());
    } else if (alertView.tag() == kResumeTag) {
        // Legacy order: "No" is the cancel button, then "Yes" and "Just use players".
        const int answer = buttonIndex == alertView.cancelButtonIndex()
                               ? 2
                               : (buttonIndex == alertView.firstOtherButtonIndex() ? 0 : 1);
        savedGameQuestionAnswered(answer);
    }
}

void PawnfareViewController::resumeGame() {
    // Re-enters the state machine after 0.1 seconds, and only if the controller is still alive.
    pf::RunLoop::main().performAfter(0.1, [self = weakSelf()] {
        if (auto controller = self.lock()) {
            controller->processState();
        }
    });
}

// Clears the token glows first, then the circle glows.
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
    // Fades only the circles that glow, using the current wobble setting.
    const bool wobble = SDC::wobbleGlowOnPath();
    for (const auto& circle : krogci) {
        if (circle->isGlowing) {
            circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(0, false, 0, wobble);
        }
    }
}

// Hides an inactive seat's tokens, redraws the visible ones and copies the seat's human flag to
// each token. It then switches the plate between joined and left and reloads its images.
void PawnfareViewController::updatePlayerView(int seat) {
    PlayerRecord* record = player(seat);
    if (!record) {
        return;
    }
    for (const auto& token : record->figures) {
        token->setHidden(!record->isActive);
        if (!token->isHidden()) {
            token->setFigurcaImage();
        }
        token->isHuman = record->isHuman;
    }
    record->plate->updateKickOffs();
    if (record->isActive) {
        record->plate->joinGame();
    } else {
        record->plate->leaveGame();
    }
    record->plate->reloadImages();
}
