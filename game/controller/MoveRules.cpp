/*
 * Carries out moves on the board. The rules compute paths, destinations and encounters over a
 * LiveBoard read from the live circles and tokens, and this code maps their circle indices back to
 * views and animates tokens along them. A touched glowing token either comes out of its yard
 * through takeFigureOutForPlayer or walks its path one circle at a time through processMovePath,
 * where each step's animation completion starts the next. A token's place fields change as soon as
 * its animation is set up, so the rules already see the new place. Completions carry
 * moveGeneration_ and stop once a reset has changed it.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/LiveBoard.h"
#include "game/rules/Moves.h"
#include "game/rules/SavedRecord.h"
#include "game/rules/Walk.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"

#include <cmath>

namespace {

// Per circle of a walk, so a six-circle walk takes about 1.8 seconds.
constexpr double kStepDuration = 0.3;
constexpr double kPlaceDuration = 0.4; // take-out, send home, placement
constexpr double kTokenSize = 40;

// The angle the token is drawn at now, which a theme reload or a turn circle may
// have set apart from the recorded one.
float appliedRotation(const FigurcaView& token) {
    // For a pure rotation, the angle is recovered from the transform's first column with atan2(b,
    // a).
    const pf::AffineTransform t = token.transform();
    return static_cast<float>(std::atan2(t.b, t.a));
}

bool sameAngle(float a, float b) {
    // Compares modulo a full turn, so -π/2 and 3π/2 count as the same angle.
    const double difference = std::remainder(double(a) - double(b), 2 * M_PI);
    return std::fabs(difference) < 1e-4;
}

// Inside an animation block: frame to the circle, turned to rotation when the theme
// turns tokens on the path and the token is not drawn at that angle already.
void placeToken(FigurcaView& token, const KrogecView& circle, float rotation) {
    // The transform is set only when the angle differs, so a token already drawn at that angle
    // keeps its transform.
    if (SDC::rotateFiguresOnPath() && !sameAngle(appliedRotation(token), rotation)) {
        token.setTransform(pf::AffineTransform::makeRotation(rotation));
    }
    const pf::Point origin = circle.frame().origin;
    // The token takes the circle's origin at a fixed 40-point size.
    token.setFrame({origin.x, origin.y, kTokenSize, kTokenSize});
}

// Records the place the rules read: the circle, its id and index, and the yard slot, where 0 means
// the token is not in its yard.
void setPlace(FigurcaView& token, const std::shared_ptr<KrogecView>& circle, int yardSlot) {
    token.krogec = circle;
    token.krogecId = circle->_id;
    token.krogecIndex = circle->arrayIndex;
    token.startPosition = yardSlot;
}

} // namespace

KrogecView* PawnfareViewController::krogecAt(int index) const {
    // A negative or too-large index yields null, so an out-of-range answer from the rules finds
    // nothing.
    if (index < 0 || index >= static_cast<int>(krogci.size())) {
        return nullptr;
    }
    return krogci[static_cast<size_t>(index)].get();
}

std::shared_ptr<KrogecView> PawnfareViewController::krogecShared(const KrogecView* circle) const {
    if (!circle) {
        return nullptr;
    }
    // A ring or home-path circle stands at its own index; yard circles are not in krogci.
    const int index = circle->arrayIndex;
    // The fast path checks the circle's own index. The scan below catches a circle whose index
    // does not match, and a yard circle ends with null.
    if (index >= 0 && index < static_cast<int>(krogci.size()) &&
        krogci[static_cast<size_t>(index)].get() == circle) {
        return krogci[static_cast<size_t>(index)];
    }
    for (const auto& candidate : krogci) {
        if (candidate.get() == circle) {
            return candidate;
        }
    }
    return nullptr;
}

void PawnfareViewController::figureTouched(FigurcaView* token) {
    // Only a glowing token in the choose-token step moves; a tap at any other time is ignored.
    if (!token || gameState != GameStateChooseToken || !token->isGlowing) {
        return;
    }
    PlayerRecord* current = player(currentPlayerIndex);
    if (!current) {
        return;
    }
    // Recorded as a shared pointer taken from the view itself.
    current->lastFigureUsed = std::static_pointer_cast<FigurcaView>(token->shared_from_this());
    current->plate->removeStatusMessage();
    cancelAllGlows();
    // Told before the move starts: its first step may already kick or win.
    if (const int to = destinationOfMove(*token); observer && to >= 0) {
        observer->moveStarted(token->player, token->figurca - 1, token->krogecIndex, to);
    }
    // Set before the move begins; it is cleared here only when the walk could not start.
    moveInFlight_ = true;
    // A token in its yard (slot above 0) comes out; any other token walks dice steps.
    if (token->startPosition > 0) {
        takeFigureOutForPlayer(token, token->player);
    } else if (!moveFigureForSteps(token, dice)) {
        moveInFlight_ = false;
    }
}

void PawnfareViewController::krogecTouched(KrogecView* circle) {
    PlayerRecord* current = player(currentPlayerIndex);
    if (!circle || !current) {
        return;
    }
    // A circle tap is passed to the first own token, in figures order, whose path ends here or
    // whose take-out lands here, as if that token had been tapped.
    const LiveBoard board = liveBoard();
    for (const auto& token : current->figures) {
        const bool endsHere = token->endPathKrogec.get() == circle;
        const bool takesOutHere = token->startPosition >= 1 &&
                                  circle->arrayIndex == rules::takeOutLanding(board, token->player);
        if (endsHere || takesOutHere) {
            token->onAction();
            return;
        }
    }
}

// A kick: the standing token goes home with sound, and the current seat is credited.
void PawnfareViewController::kickHome(FigurcaView& token) {
    // The observer is told the token's circle index as read after the call, which is the yard
    // circle's index once the token has been placed there.
    takeFigureOnStartPositionWithSound(&token, true);
    if (observer) {
        observer->tokenKicked(token.player, token.figurca - 1, token.krogecIndex);
    }
}

// Where the token's move by the current throw will end; -1 when it cannot move.
int PawnfareViewController::destinationOfMove(const FigurcaView& token) const {
    // Tokens are numbered from 1 on the view and from 0 in the rules, hence figurca - 1.
    return rules::moveDestination(liveBoard(), token.player, token.figurca - 1, dice);
}

bool PawnfareViewController::canMoveFigureForSteps(FigurcaView* token, int steps) {
    if (!token) {
        return false;
    }
    // Cleared first, so a token without a path keeps no stale end circle.
    token->endPathKrogec = nullptr;
    const rules::MoveCheck move =
        rules::checkMove(liveBoard(), token->player, token->figurca - 1, steps);
    if (move.path.empty()) {
        return false;
    }
    // A move blocked by an own token still records where it would end.
    token->endPathKrogec = krogecShared(krogecAt(move.path.back()));
    // An illegal move ends here without any glow.
    if (!move.legal) {
        return false;
    }
    token->startGlowing();

    const int count = static_cast<int>(move.path.size());
    const bool alphaSteps = SDC::useAlphaStepsOnGlow();
    const bool wobbleOnlyEnd = SDC::wobbleOnlyEndOfPath();
    const bool wobbleAll = SDC::wobbleGlowOnPath();
    // With alpha steps, the glow rises along the path: for four circles it is 0.25, 0.5, 0.75 and
    // 1. Otherwise every circle is fully lit. Wobble goes to the end circle only, or else to every
    // circle or to none.
    for (int step = 1; step <= count; ++step) {
        KrogecView* circle = krogecAt(move.path[static_cast<size_t>(step - 1)]);
        const bool isEnd = step == count;
        const float alpha =
            alphaSteps ? static_cast<float>(step) / static_cast<float>(count) : 1.0f;
        const bool wobble = wobbleOnlyEnd ? isEnd : wobbleAll;
        circle->setGlowAlphaIsEndOfPathWithDelayWithWobble(alpha, isEnd, 0, wobble);
    }
    return true;
}

bool PawnfareViewController::moveFigureForSteps(FigurcaView* token, int steps) {
    movePath.clear();
    movePathIndex = 0;
    movePathFigure = token;
    // The walk starts from the token's current circle index.
    const std::optional<std::vector<int>> path =
        token ? rules::walk(liveBoard(), token->player, token->krogecIndex, steps) : std::nullopt;
    // A yard token, or a walk the rules refuse, leaves no path. movePathFigure is reset so
    // processMovePath does nothing.
    if (!path || token->startPosition > 0) {
        movePathFigure = nullptr;
        return false;
    }
    for (int index : *path) {
        movePath.push_back(krogecShared(krogecAt(index)));
    }
    processMovePath();
    return true;
}

void PawnfareViewController::processMovePath() {
    // In setup or after a win, the pending walk is dropped and the move is marked over; the check
    // below then returns.
    if (gameState == GameStateSetup || gameState == GameStatePlayerWon ||
        gameState == GameStateWonDialog) {
        movePath.clear();
        movePathIndex = 0;
        movePathFigure = nullptr;
        moveInFlight_ = false;
    }
    if (movePath.empty() || !movePathFigure) {
        return;
    }
    // Past the last circle, reached from the last step's completion: the walk ends and the turn
    // goes on.
    if (movePathIndex >= static_cast<int>(movePath.size())) {
        movePath.clear();
        movePathIndex = 0;
        movePathFigure = nullptr;
        nextThrow();
        return;
    }
    const std::shared_ptr<KrogecView> circle = movePath[static_cast<size_t>(movePathIndex)];
    ++movePathIndex;
    const bool lastStep = movePathIndex == static_cast<int>(movePath.size());
    FigurcaView& mover = *movePathFigure;

    // The rules decide, given whether this is the last step, whether a token on the entered circle
    // is sent home or steps aside.
    const rules::Encounter met = rules::encounterOn(liveBoard(), circle->arrayIndex,
                                                    {mover.player, mover.figurca - 1}, lastStep);
    if (met.meeting == rules::Meeting::SentHome) {
        kickHome(*figureOf(met.token));
    } else if (met.meeting == rules::Meeting::StepsAside) {
        figureOf(met.token)->moveAside();
    }

    // The place is set before the animation ends, so the next step's rules already see the mover
    // here.
    setPlace(mover, circle, 0);
    float rotation = circle->figureRotation;
    // On the current seat's turn circle, the token is turned a further quarter turn.
    if (circle->_id == rules::seatCircleId(currentPlayerIndex, ".turn")) {
        rotation += static_cast<float>(M_PI / 2);
    }
    pf::animate(
        kStepDuration, [&mover, &circle, rotation] { placeToken(mover, *circle, rotation); },
        [self = weakSelf(), generation = moveGeneration_](bool) {
            SDC::playEffect("moveSound.caf");
            auto controller = self.lock();
            if (controller && controller->moveGeneration_ == generation) {
                controller->processMovePath();
            }
        });
    mover.figureRotation = circle->figureRotation;

    // The win check runs as the last step starts, before its animation ends.
    if (lastStep) {
        checkIfPlayerWon(currentPlayerIndex);
    }
}

void PawnfareViewController::takeFigureOutForPlayer(FigurcaView* token, int seat) {
    if (!token) {
        return;
    }
    const LiveBoard board = liveBoard();
    // The landing circle comes from the rules for the given seat.
    const std::shared_ptr<KrogecView> entry =
        krogecShared(krogecAt(rules::takeOutLanding(board, seat)));
    if (!entry) {
        // Nothing to move onto; the turn still goes on.
        moveInFlight_ = false;
        nextThrow();
        return;
    }
    const rules::Encounter met =
        rules::encounterOn(board, entry->arrayIndex, {token->player, token->figurca - 1}, true);
    // Only a send-home is acted on here; any other meeting leaves the standing token where it is.
    if (met.meeting == rules::Meeting::SentHome) {
        kickHome(*figureOf(met.token));
    }
    const float rotation = entry->figureRotation;
    pf::animate(
        kPlaceDuration, [token, &entry, rotation] { placeToken(*token, *entry, rotation); },
        [self = weakSelf(), generation = moveGeneration_](bool) {
            SDC::playEffect("toStartSound.caf");
            auto controller = self.lock();
            if (controller && controller->moveGeneration_ == generation) {
                controller->nextThrow();
            }
        });
    // Slot 0 takes the token out of the yard for the rules at once.
    setPlace(*token, entry, 0);
    token->figureRotation = entry->figureRotation;
}

void PawnfareViewController::takeFigureOnStartPositionWithSound(FigurcaView* token,
                                                                bool withSound) {
    // A seat outside the yard lists, or a seat with no player, leaves the token as it is.
    if (!token || token->player < 1 || token->player > static_cast<int>(krogciStart.size())) {
        return;
    }
    if (!player(token->player)) {
        return;
    }
    // Slot 0 means no free yard slot. Slots count from 1, so slot 2 is yard circle 1.
    const int slot = rules::lowestFreeYardSlot(liveBoard(), token->player);
    const auto& yard = krogciStart[static_cast<size_t>(token->player - 1)];
    if (slot == 0 || slot > static_cast<int>(yard.size())) {
        return;
    }
    const std::shared_ptr<KrogecView>& circle = yard[static_cast<size_t>(slot - 1)];

    // The kick is credited to the seat whose turn it is, not to the kicked token's owner.
    if (PlayerRecord* current = player(currentPlayerIndex)) {
        current->kickOffCounter = nextKickOffCount(current->kickOffCounter);
        current->plate->updateKickOffs();
    }
    if (withSound) {
        SDC::playEffect("kickoffSound.caf");
    }
    const float rotation = circle->figureRotation;
    // There is no completion here, so the kicked token's return does not advance the turn.
    pf::animate(kPlaceDuration,
                [token, &circle, rotation] { placeToken(*token, *circle, rotation); });
    setPlace(*token, circle, slot);
    token->figureRotation = rotation;
}

void PawnfareViewController::moveFigureToKrogec(FigurcaView* token, KrogecView* circle) {
    // Only circles in krogci can be targets; a yard circle finds no shared pointer, and nothing
    // moves.
    const std::shared_ptr<KrogecView> target = krogecShared(circle);
    if (!token || !target) {
        return;
    }
    const float rotation = target->figureRotation;
    pf::animate(
        kPlaceDuration, [token, &target, rotation] { placeToken(*token, *target, rotation); },
        [](bool) { SDC::playEffect("moveSound.caf"); });
    setPlace(*token, target, 0);
    token->figureRotation = rotation;
}

void PawnfareViewController::moveFigureToKrogecId(FigurcaView* token, const std::string& id) {
    moveFigureToKrogec(token, krogecById(id));
}

KrogecView* PawnfareViewController::krogecAfterFigureMakesSteps(FigurcaView* token,
                                                                int steps) const {
    if (!token) {
        return nullptr;
    }
    // Any index the rules give outside krogci yields null.
    return krogecAt(rules::circleAfterSteps(liveBoard(), token->player, token->figurca - 1, steps));
}

FigurcaView* PawnfareViewController::anyFiguresOnKrogec(const KrogecView* circle) const {
    return figureOnKrogec(circle);
}

FigurcaView* PawnfareViewController::anyFiguresOnKrogecOfPlayer(const KrogecView* circle,
                                                                int seat) const {
    if (!circle || !player(seat)) {
        return nullptr;
    }
    // The rules name the seat's own token on the circle, and getFigureOfPlayer maps that number
    // back to its view.
    return getFigureOfPlayer(rules::ownTokenOn(liveBoard(), seat, circle->arrayIndex), seat);
}
