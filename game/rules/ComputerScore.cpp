/*
 * Ranks each of a seat's tokens for the computer's move. It tests, in a fixed order, whether the
 * token may move, leaves the yard, kicks, walks into the home path or leaves an entry circle. It
 * then keeps every token holding the top score, so the caller can pick one of them.
 */
#include "game/rules/ComputerScore.h"

#include "game/rules/IdText.h"
#include "game/rules/Walk.h"

#include <algorithm>

namespace rules {

int computerScore(const BoardView& board, int seat, int token, int dice, bool glowing) {
    if (!glowing) {
        return kScoreNotLegal;
    }
    // A glowing yard token scores the take-out before any walk is tested, so no walk is computed
    // for it.
    if (board.place(seat, token).inYard()) {
        return kScoreTakeOut;
    }
    if (walkEndsOnOpponent(board, seat, token, dice, seat)) {
        return kScoreKick;
    }
    if (walkEndsInHomePath(board, seat, token, dice, seat)) {
        return kScoreIntoHomePath;
    }
    const std::string& here = board.circleIdOf(seat, token);
    // Entry circles end in "start"; leaving the seat's own entry scores 15, below the 17 for
    // leaving another seat's entry.
    if (endsWith(here, "start")) {
        return startsWith(here, seatCircleId(seat, "")) ? kScoreLeaveOwnEntry
                                                        : kScoreLeaveOtherEntry;
    }
    return kScoreOrdinary;
}

ComputerChoice computerChoice(const BoardView& board, int seat, int dice,
                              const std::array<bool, 4>& glowing) {
    ComputerChoice choice;
    // best starts at 0, the not-legal score, so with no token glowing all four tie at 0 and all
    // four become candidates.
    int best = 0;
    for (size_t token = 0; token < 4; ++token) {
        choice.scores[token] =
            computerScore(board, seat, static_cast<int>(token), dice, glowing[token]);
        best = std::max(best, choice.scores[token]);
    }
    // This second pass keeps token order: scores 10, 40, 0, 40 give candidates 1 and 3, with count
    // 2.
    for (size_t token = 0; token < 4; ++token) {
        if (choice.scores[token] == best) {
            choice.candidates[choice.count++] = static_cast<int>(token);
        }
    }
    return choice;
}

} // namespace rules
