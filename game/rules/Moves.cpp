/*
 * Works out what a chosen move does from the board view. A take-out lands on the seat's entry
 * circle, found by its identifier. Any other move follows the walk from Walk.h. encounterOn then
 * judges each circle the mover reaches by the token standing there.
 */
#include "game/rules/Moves.h"

namespace rules {

int takeOutLanding(const BoardView& board, int seat) {
    return board.indexOfId(seatCircleId(seat, ".start"));
}

std::array<bool, 4> takeOutChoices(const BoardView& board, int seat, int dice) {
    std::array<bool, 4> choices{};
    // Without a six, or while canTakeOut fails, every entry stays false.
    if (dice != 6 || !canTakeOut(board, seat)) {
        return choices;
    }
    for (int token = 0; token < 4; ++token) {
        choices[static_cast<size_t>(token)] = board.place(seat, token).inYard();
    }
    return choices;
}

int moveDestination(const BoardView& board, int seat, int token, int dice) {
    // A yard token ignores the dice value and lands on the entry circle.
    if (board.place(seat, token).inYard()) {
        return takeOutLanding(board, seat);
    }
    // A throw of 0 or less has no walk, so there is no destination.
    return dice > 0 ? circleAfterSteps(board, seat, token, dice) : -1;
}

Encounter encounterOn(const BoardView& board, int index, TokenRef mover, bool moveEndsHere) {
    const TokenRef standing = tokenOn(board, index);
    // An empty circle, or one holding only the mover itself, meets nothing.
    if (!standing || (standing.seat == mover.seat && standing.token == mover.token)) {
        return {};
    }
    if (!moveEndsHere) {
        return {standing, Meeting::StepsAside};
    }
    // At the move's end a token of another seat is sent home; one of the mover's own seat gets
    // Meeting::None and stays.
    return {standing, standing.seat != mover.seat ? Meeting::SentHome : Meeting::None};
}

} // namespace rules
