/*
 * Drives one controller's board through whole games in virtual time. The constructor builds the
 * window, caches the seats and tokens, and hooks both the end-of-pass check and the observer.
 * start settles the board's first appearance and applies the options, and run advances the main
 * loop while tapping views through a touch dispatcher for human seats. The observer callbacks keep
 * per-game counters, forward each event to an optional listener and record order errors.
 * checkInvariants compares a flat snapshot of state with the previous one and checks only when it
 * changed; every fault goes into one list capped at 100 entries.
 */
#include "game/sim/WholeGame.h"

#include "die3d/Dice3D.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/PawnfareViewController.h"
#include "game/rules/Walk.h"
#include "game/screens/WonDialog.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "shared/SDC.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace {

// This is the longest virtual step while a human seat plays: run never goes more than 0.05 s
// between chances to tap.
constexpr double kStep = 0.05;
// This is the base of the touch ids. Each touch adds tapCount_ mod 1000, so ids run from 4242 to
// 5241 and consecutive touches never share one.
constexpr int kTouchId = 4242;

// Appends the seat number to the message, for example ("seat ", 3) gives "seat 3".
std::string seatText(const char* what, int seat) {
    return std::string(what) + std::to_string(seat);
}

} // namespace

WholeGame::WholeGame(WholeGameOptions options) : options_(options) {
    // Not a first run: no settings screen over the board.
    pf::UserDefaults::standard().setBool(true, "runAlready");
    controller_ = std::make_shared<PawnfareViewController>();
    // The alerts are shown in the controller's window, as in the program.
    window_ = std::make_shared<pf::Window>(pf::Rect{0, 0, 768, 1024});
    window_->setRootViewController(controller_);
    window_->makeKeyAndVisible();
    // Layout runs before the players are read. The seat cache is filled only when the board has
    // four players, and checkInvariants returns early otherwise, before factsNow can read the
    // cache.
    controller_->view()->layoutIfNeeded();
    if (controller_->players.size() == 4) {
        for (size_t seat = 0; seat < 4; ++seat) {
            const PlayerRecord& record = *controller_->players[seat];
            seatRecords_[seat] = &record;
            for (size_t token = 0; token < 4; ++token) {
                // Token t of seat index s is stored at s*4+t, for example seat index 2, token 1 at
                // 9. factsNow walks the same layout.
                seatTokens_[seat * 4 + token] = record.figures[token].get();
            }
        }
    }
    controller_->observer = this;
    // The check runs at the end of every main-loop pass. The handle is kept so the destructor can
    // remove it first.
    passObserver_ = pf::RunLoop::main().addEndOfPassObserver([this] { checkInvariants(); });
}

WholeGame::~WholeGame() {
    // Dropping the pass observer first stops checkInvariants from running on a board being taken
    // apart. Clearing controller_->observer stops further callbacks into this object.
    passObserver_.reset();
    controller_->observer = nullptr;
    if (controller_->isViewLoaded()) {
        controller_->view()->removeFromSuperview();
    }
}

// Options are indexed from 0 while seats are numbered 1 to 4, hence seat - 1 below.
void WholeGame::applySeats() {
    SDC::setDiceMode(options_.diceMode);
    SDC::setContinueWhenSomeoneWins(options_.continueOn);
    SDC::setDisableThreeThrows(options_.disableThreeThrows);
    SDC::setThrowSixChanceFactor(options_.sixChanceFactor);
    for (int seat = 1; seat <= 4; ++seat) {
        PlayerRecord* record = controller_->player(seat);
        if (!record) {
            continue; // no board: the game cannot start, which playToEnd reports
        }
        record->isActive = options_.seats[static_cast<size_t>(seat - 1)].active;
        record->isHuman = options_.seats[static_cast<size_t>(seat - 1)].human;
        // The plate keeps its own human flag, so it is set alongside the record's.
        record->plate->isHuman = record->isHuman;
        controller_->updatePlayerView(seat);
    }
}

// The board appears a pass after its window shows and may then ask the resume
// question; its "Yes" would restart a game begun before the answer.
void WholeGame::settleStartUp() {
    pf::RunLoop& loop = pf::RunLoop::main();
    // Passes run one at a time only while firstViewAppear holds; the loop also stops as soon as
    // runOnePass returns false.
    while (controller_->firstViewAppear && loop.runOnePass()) {
    }
    pf::AlertPresenter& alerts = pf::AlertPresenter::shared();
    // Only a showing alert that has a "No" button is answered. Otherwise no extra passes are run.
    if (alerts.isShowingAlert() && alerts.pressButtonWithTitle("No")) {
        loop.runUntilIdle(); // a new game is wanted, not the saved one
    }
}

void WholeGame::start() {
    settleStartUp();
    applySeats();
    // ended_ is cleared before the start tap so that playToEnd waits for this game's reset, not
    // the reset of an earlier one.
    ended_ = false;
    controller_->startButtonClickEvent(nullptr, 64);
}

void WholeGame::run(double seconds) {
    pf::RunLoop& loop = pf::RunLoop::main();
    // Worked case: at now 10.0 with seconds 1.0 and work due at 10.3, a computer-only game jumps
    // straight to 10.3, while with a human seat it steps to 10.05 first. A due time already past
    // is clamped to now, which gives an advance of 0.
    const double end = loop.now() + seconds;
    while (loop.now() < end) {
        // Straight to the next due work, but never past a human's next chance to act.
        double until = end;
        if (const std::optional<double> due = loop.nextDueTime()) {
            until = std::min(end, std::max(*due, loop.now()));
        }
        if (anyHuman()) {
            until = std::min(until, loop.now() + kStep);
        }
        loop.advance(std::max(until - loop.now(), 0.0));
        // Humans are acted for after every advance, so each tap sees the state the last step
        // produced.
        actForHumans();
    }
}

GameSummary WholeGame::playToEnd(double maxSeconds) {
    // The summary is cleared before start because the callbacks fired during start and run add to
    // it.
    summary_ = {};
    start();
    double elapsed = 0;
    // Time is counted in whole run(1.0) calls, so an end mid-second is noticed only after that
    // second. The default of 36000 allows 36000 calls.
    while (!ended_ && elapsed < maxSeconds) {
        run(1.0);
        elapsed += 1.0;
    }
    if (!ended_) {
        // A game that runs out of time is recorded as a violation and reported with finished
        // false.
        violation("the game did not end within the time limit");
    }
    summary_.finished = ended_;
    return summary_;
}

// A flick over the die: down at its centre, up a little way off.
void WholeGame::swipeAcross(pf::View& view) {
    // The die's centre is mapped into the root view's coordinates because the dispatcher hit-tests
    // from the root. The flick ends 60 right and 90 down of that point.
    pf::View* root = controller_->view().get();
    const pf::Point from = view.convertPointToView(view.bounds().center(), root);
    const pf::Point to{from.x + 60, from.y + 90};
    pf::TouchDispatcher dispatcher(controller_->view());
    // The flick is dropped when another view would receive the touch at the centre.
    if (dispatcher.hitTest(from) != &view) {
        return;
    }
    const int id = kTouchId + (tapCount_++ % 1000);
    dispatcher.touchBegan(id, from);
    dispatcher.touchMoved(id, to);
    dispatcher.touchEnded(id, to);
}

// Reads the options, not the board, so a seat counts as human as it was configured at
// construction.
bool WholeGame::anyHuman() const {
    for (const SeatSetup& seat : options_.seats) {
        if (seat.active && seat.human) {
            return true;
        }
    }
    return false;
}

bool WholeGame::tapView(pf::View& view) {
    pf::View* root = controller_->view().get();
    const pf::Point point = view.convertPointToView(view.bounds().center(), root);
    pf::TouchDispatcher dispatcher(controller_->view());
    // Nothing is sent when another view lies over the target's centre. The false result lets a
    // caller fall back to another view.
    if (dispatcher.hitTest(point) != &view) {
        return false;
    }
    const int id = kTouchId + (tapCount_++ % 1000);
    dispatcher.touchBegan(id, point);
    dispatcher.touchEnded(id, point);
    return true;
}

void WholeGame::actForHumans() {
    pf::AlertPresenter& alerts = pf::AlertPresenter::shared();
    if (alerts.isShowingAlert()) {
        // Any alert is answered according to continueOn, "Yes" when on and "No" when off, and
        // nothing else is done in this step.
        alerts.pressButtonWithTitle(options_.continueOn ? "Yes" : "No");
        return;
    }
    PawnfareViewController& c = *controller_;
    // While the win dialog shows, its OK button is the one thing to press.
    if (auto dialog = c.wonDialog.expired() ? nullptr : c.wonDialog.lock()) {
        // While the dialog is closing, OK is not tapped again, but the step still ends here.
        if (dialog->btnOk && !dialog->isClosing()) {
            tapView(*dialog->btnOk);
        }
        return;
    }
    const PlayerRecord* current = c.player(c.currentPlayerIndex);
    // Computer seats, and a current index with no record, are left to the game itself.
    if (!current || !current->isHuman) {
        return;
    }
    const int state = c.getGameState();
    if (state == GameStateHighestDie || state == GameStateThrow) {
        // Dice input is tried in order: the 3D die when shown and enabled, then the manual panel
        // when shown, then the centre button in computer dice mode.
        if (c.dice3DGLView && !c.dice3DGLView->isHidden() && c.dice3DGLView->isEnabled()) {
            swipeAcross(*c.dice3DGLView);
        } else if (!c.customDiceView->isHidden()) {
            // arc4random_uniform(6) gives 0 to 5, so value is 1 to 6 and buttons[value - 1] is
            // always one of the six panel buttons.
            const int value = static_cast<int>(pf::Random::arc4random_uniform(6)) + 1;
            pf::Button* buttons[6] = {c.customDice1.get(), c.customDice2.get(),
                                      c.customDice3.get(), c.customDice4.get(),
                                      c.customDice5.get(), c.customDice6.get()};
            tapView(*buttons[value - 1]);
        } else if (options_.diceMode == DiceModeComputer && !c.centerButton->isHidden() &&
                   c.centerButton->isUserInteractionEnabled()) {
            tapView(*c.centerButton);
        }
        return;
    }
    if (state == GameStateChooseToken) {
        std::vector<FigurcaView*> lit;
        for (const auto& token : current->figures) {
            if (token->isGlowing) {
                lit.push_back(token.get());
            }
        }
        if (lit.empty()) {
            return;
        }
        // Picks uniformly among the lit tokens. lit is not empty here, so the bound is at least 1.
        FigurcaView* pick = lit[pf::Random::arc4random_uniform(static_cast<uint32_t>(lit.size()))];
        // A token still in its yard (startPosition above 0) targets the current seat's start
        // circle; a token on the board targets its end-of-path circle.
        KrogecView* target = pick->startPosition > 0
                                 ? c.krogecById(rules::seatCircleId(c.currentPlayerIndex, ".start"))
                                 : pick->endPathKrogec.get();
        // With circle taps off, with no target circle, or when the circle tap is blocked, the
        // token itself is tapped.
        if (!(tapCircles_ && target && tapView(*target))) {
            tapView(*pick);
        }
    }
}

void WholeGame::violation(const std::string& what) {
    // Only the first 100 messages are kept, so a fault repeated on every pass cannot grow the list
    // without bound.
    if (violations_.size() < 100) {
        violations_.push_back(what);
    }
}

WholeGame::CheckedFacts WholeGame::factsNow() const {
    const PawnfareViewController& c = *controller_;
    CheckedFacts facts;
    facts.moving = c.movePathFigure;
    // Values are written in the fixed order CheckedFacts describes: 3 board values, then 11 per
    // seat, for 3 + 4*11 = 47 in all. The assert confirms every slot was written.
    auto next = facts.values.begin();
    *next++ = c.getGameState();
    *next++ = c.currentPlayerIndex;
    *next++ = static_cast<int>(c.krogci.size());
    for (size_t seat = 0; seat < 4; ++seat) {
        // This reads the cached pointers, so a caller must first make sure the board has four
        // players, as checkInvariants does.
        const PlayerRecord& record = *seatRecords_[seat];
        *next++ = record.isActive;
        *next++ = record.kickOffCounter;
        *next++ = kicksCredited_[seat];
        for (size_t token = seat * 4; token < seat * 4 + 4; ++token) {
            *next++ = seatTokens_[token]->startPosition;
            *next++ = seatTokens_[token]->krogecIndex;
        }
    }
    assert(next == facts.values.end());
    return facts;
}

// A pass that changed nothing the check reads cannot show anything new: it is checked only
// when something did, so a lasting fault is told once instead of on every pass.
void WholeGame::checkInvariants() {
    const PawnfareViewController& c = *controller_;
    if (c.players.size() != 4) {
        return;
    }
    const CheckedFacts facts = factsNow();
    // lastChecked_ is empty before the first call, so the first pass is always checked.
    if (lastChecked_ == facts) {
        return;
    }
    lastChecked_ = facts;
    const int state = c.getGameState();
    if (state < GameStateSetup || state > GameStateWonDialog) {
        violation("state " + std::to_string(state) + " out of range");
    }
    const int circles = static_cast<int>(c.krogci.size());
    const FigurcaView* const moving = c.movePathFigure;
    // Set-up and the highest-die contest come before any move, so every seat must still have all
    // its tokens in its yard.
    const bool beforeFirstMove = state == GameStateSetup || state == GameStateHighestDie;
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord& record = *c.players[static_cast<size_t>(seat - 1)];
        const auto& yard = c.krogciStart[static_cast<size_t>(seat - 1)];
        const FigurcaView* tokens[4];
        for (int token = 0; token < 4; ++token) {
            tokens[token] = record.figures[static_cast<size_t>(token)].get();
        }
        unsigned slotsTaken = 0;
        int restingOn[4] = {-1, -1, -1, -1}; // the circle of each token checked so far, if on one
        for (int token = 0; token < 4; ++token) {
            const FigurcaView& t = *tokens[token];
            if (&t == moving) {
                continue; // passing over tokens on its way
            }
            // startPosition 0 means the token stands on a board circle. The circle must be within
            // the circle count and must not be shared with an earlier token of the same seat.
            if (t.startPosition == 0) {
                if (t.krogecIndex < 0 || t.krogecIndex >= circles) {
                    violation(seatText("a token off the board, seat ", seat));
                    continue;
                }
                // Only earlier tokens are compared, so each clashing pair is reported once.
                for (int other = 0; other < token; ++other) {
                    if (restingOn[other] == t.krogecIndex) {
                        violation(seatText("two tokens on one circle, seat ", seat));
                    }
                }
                restingOn[token] = t.krogecIndex;
            } else if (t.startPosition < 0 || t.startPosition > 4 ||
                       yard[static_cast<size_t>(t.startPosition - 1)]->arrayIndex !=
                           t.krogecIndex) {
                // This is reached when startPosition is negative, is above 4, or names a yard slot
                // whose circle index differs from the token's krogecIndex.
                violation(seatText("a token outside its own yard slot, seat ", seat));
            } else if (slotsTaken & (1u << t.startPosition)) {
                violation(seatText("two tokens in one yard slot, seat ", seat));
            } else {
                // slotsTaken uses bits 1 to 4, one per yard slot. For example, slot 3 sets the bit
                // of value 8, so a second token in slot 3 is reported.
                slotsTaken |= 1u << t.startPosition;
            }
        }
        // Outside set-up, each seat's kickOffCounter must equal the kicks tokenKicked credited to
        // that seat.
        if (state != GameStateSetup &&
            record.kickOffCounter != kicksCredited_[static_cast<size_t>(seat - 1)]) {
            violation(seatText("kick counter differs from the kicks made, seat ", seat));
        }
        if (!record.isActive || beforeFirstMove) {
            checkSeatAtRest(record, tokens, seat, beforeFirstMove);
        }
    }
    // A winning walk reaches the home path before its last step, where the win is told.
    if (state >= GameStateHighestDie && state <= GameStateDiceThrown && !moving) {
        // This holds between the contest and the thrown die while no token moves: the current seat
        // must still play and must not have all its tokens home.
        const PlayerRecord* current = c.player(c.currentPlayerIndex);
        if (!current || !current->isActive || c.playerHasAllFiguresAtEnd(c.currentPlayerIndex)) {
            violation("the current seat " + std::to_string(c.currentPlayerIndex) +
                      " is not a seat still playing (state " + std::to_string(state) + ")");
        }
    }
}

// A seat that does not play keeps its tokens in its yard; before the first move (set-up,
// the contest) every seat does, with no kick counted.
void WholeGame::checkSeatAtRest(const PlayerRecord& record, const FigurcaView* const (&tokens)[4],
                                int seat, bool beforeFirstMove) {
    // Tokens in a yard slot pass. Every token with startPosition 0 or below is reported, with the
    // non-playing seat's message taking precedence.
    for (const FigurcaView* token : tokens) {
        if (token->startPosition > 0) {
            continue;
        }
        if (!record.isActive) {
            violation(
                seatText("a token outside its yard of a seat that does not play, seat ", seat));
        } else if (beforeFirstMove) {
            violation(seatText("a token outside its yard before the first move, seat ", seat));
        }
    }
    // Any kick counted during set-up or the contest is a fault.
    if (beforeFirstMove && record.kickOffCounter != 0) {
        violation(seatText("kicks counted before the first move, seat ", seat));
    }
}

// A start while running_ is still set means no reset closed the last game. Per-game counters are
// cleared before the listener hears the start.
void WholeGame::gameStarted(const std::vector<int>& seats) {
    if (running_) {
        violation("a game started before the last one ended");
    }
    moveAwaitingWin_ = 0;
    running_ = true;
    kicksCredited_ = {};
    awaitingEvaluation_ = false;
    if (listener_) {
        listener_->gameStarted(seats);
    }
}

void WholeGame::valueProcessed(int seat, int value, bool contest) {
    moveAwaitingWin_ = 0;
    ++summary_.throws;
    if (value < 1 || value > 6) {
        violation("a value outside 1 to 6");
    }
    // A contest value must find its seat's entry in a four-entry playersHighDices table still at
    // -1.
    if (contest) {
        const auto& table = controller_->playersHighDices;
        if (table.size() != 4 || table[static_cast<size_t>(seat - 1)] != -1) {
            violation(seatText("a second contest value before judging, seat ", seat));
        }
    } else {
        // A throw opens one evaluation, which tokensLit or noMove closes. A second value before
        // either is a fault, and the move count for this value restarts at zero.
        if (awaitingEvaluation_) {
            violation(seatText("two values for one throw step, seat ", seat));
        }
        awaitingEvaluation_ = true;
        movesForValue_ = 0;
    }
    if (listener_) {
        listener_->valueProcessed(seat, value, contest);
    }
}

void WholeGame::contestDecided(int seat) {
    moveAwaitingWin_ = 0;
    if (listener_) {
        listener_->contestDecided(seat);
    }
}

void WholeGame::tokensLit(int seat, const std::vector<int>& tokens) {
    moveAwaitingWin_ = 0;
    awaitingEvaluation_ = false;
    if (listener_) {
        listener_->tokensLit(seat, tokens);
    }
}

void WholeGame::noMove(int seat) {
    moveAwaitingWin_ = 0;
    awaitingEvaluation_ = false;
    if (listener_) {
        listener_->noMove(seat);
    }
}

void WholeGame::moveStarted(int seat, int token, int from, int to) {
    // Only moveStarted sets this, tokenKicked leaves it, and every other event clears it. So a
    // kick or a win passes only if that seat's move came last, with kicks in between. For example,
    // seat 2 moves, a kick, then seat 2 wins passes; a move, then a turn change, then a win fails.
    moveAwaitingWin_ = seat;
    if (++movesForValue_ > 1) {
        violation(seatText("two moves for one value, seat ", seat));
    }
    const PawnfareViewController& c = *controller_;
    const auto& yard = c.krogciStart[static_cast<size_t>(seat - 1)];
    // A move starting from one of the seat's own yard circles is a take-out, which is allowed only
    // when the die shows 6.
    const bool takeOut = std::any_of(yard.begin(), yard.end(), [from](const auto& circle) {
        return circle->arrayIndex == from;
    });
    if (takeOut && c.dice != 6) {
        violation("a take-out on a " + std::to_string(c.dice) + ", seat " + std::to_string(seat));
    }
    if (listener_) {
        listener_->moveStarted(seat, token, from, to);
    }
}

void WholeGame::tokenKicked(int seat, int token, int toYardIndex) {
    ++summary_.kicks;
    if (moveAwaitingWin_ != controller_->currentPlayerIndex) {
        violation(seatText("a kick not told right after the move that made it, seat ", seat));
    }
    if (const PlayerRecord* owner = controller_->player(seat); !owner || !owner->isActive) {
        violation(seatText("a kick of a token of a seat that does not play, seat ", seat));
    }
    // The kick is credited to the seat whose turn it is, not to the kicked token's seat. An index
    // outside 1 to 4 credits nobody.
    const int credited = controller_->currentPlayerIndex;
    if (credited >= 1 && credited <= 4) {
        ++kicksCredited_[static_cast<size_t>(credited - 1)];
    }
    if (listener_) {
        listener_->tokenKicked(seat, token, toYardIndex);
    }
}

void WholeGame::turnChanged(int seat) {
    moveAwaitingWin_ = 0;
    ++summary_.turns;
    if (listener_) {
        listener_->turnChanged(seat);
    }
}

void WholeGame::playerWon(int seat) {
    if (moveAwaitingWin_ != seat) {
        violation(seatText("a win not told right after the move that made it, seat ", seat));
    }
    moveAwaitingWin_ = 0;
    // Only the first winner is kept. When play continues, later wins are still checked but do not
    // replace it.
    if (summary_.winner == 0) {
        summary_.winner = seat;
    }
    const PawnfareViewController& c = *controller_;
    for (int token = 0; token < 4; ++token) {
        const std::string& id = c.getFigureOfPlayer(token, seat)->krogecId;
        // rfind at position 0 is a prefix test: each token's circle id must begin with the seat's
        // ".end." path id.
        if (id.rfind(rules::seatCircleId(seat, ".end."), 0) != 0) {
            violation(seatText("a winner with a token outside its home path, seat ", seat));
        }
    }
    if (listener_) {
        listener_->playerWon(seat);
    }
}

void WholeGame::boardReset() {
    moveAwaitingWin_ = 0;
    kicksCredited_ = {};
    awaitingEvaluation_ = false;
    // Only a reset while a game runs ends it, setting ended_ for playToEnd. A reset with no game
    // open just clears the counters.
    if (running_) {
        running_ = false;
        ended_ = true;
    }
    if (listener_) {
        listener_->boardReset();
    }
}
