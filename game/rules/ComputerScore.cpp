#include "game/rules/ComputerScore.h"

#include "game/rules/IdText.h"
#include "game/rules/Walk.h"

namespace rules {

int computerScore(const BoardView& board, int seat, int token, int dice, bool glowing) {
    if (!glowing) {
        return kScoreNotLegal;
    }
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
    if (endsWith(here, "start")) {
        return startsWith(here, seatCircleId(seat, "")) ? kScoreLeaveOwnEntry
                                                        : kScoreLeaveOtherEntry;
    }
    return kScoreOrdinary;
}

} // namespace rules
