/*
 * Turn and contest rules worked out from a BoardView and plain arrays, with no state of their own.
 * extraThrowAllowed and throwsAgain feed turnAfterNoMove, which a caller runs after a throw that
 * found no move. nextSeat and seatsStillPlaying both go through stillPlays, so seats that are
 * inactive or have all tokens home are skipped. The contest for the first turn runs contestStep at
 * each seat, and that calls judgeContest once the round is back at the seat that threw first.
 */
#include "game/rules/TurnRules.h"

#include "game/rules/Walk.h"

namespace rules {

bool extraThrowAllowed(const BoardView& board, int seat) {
    int inYard = 0;
    // Marks which of the seat's end.1 to end.4 circles hold one of its tokens; tokens on the ring
    // mark nothing.
    std::array<bool, 4> onHomeCircle{}; // end.1 .. end.4
    for (int token = 0; token < 4; ++token) {
        if (board.place(seat, token).inYard()) {
            ++inYard;
            continue;
        }
        const std::string& here = board.circleIdOf(seat, token);
        for (int step = 1; step <= 4; ++step) {
            const std::string id = seatCircleId(seat, (".end." + std::to_string(step)).c_str());
            if (here == id) {
                onHomeCircle[static_cast<size_t>(step - 1)] = true;
            }
        }
    }
    if (inYard == 4) {
        return true;
    }
    int home = 0;
    for (bool on : onHomeCircle) {
        home += on ? 1 : 0;
    }
    // No token home while some token is out on the ring, or all four home, gives no extra throw.
    if (home == 0 || home == 4) {
        return false;
    }
    // Closed up at the far end: the last `home` circles are taken, the rest free.
    for (int step = 1; step <= 4; ++step) {
        // With home 2, steps 3 and 4 must be taken and 1 and 2 free, so tokens on end.2 and end.4
        // fail here.
        const bool shouldBeTaken = step > 4 - home;
        if (onHomeCircle[static_cast<size_t>(step - 1)] != shouldBeTaken) {
            return false;
        }
    }
    return true;
}

namespace {

bool stillPlays(const BoardView& board, const std::array<bool, 4>& active, int seat) {
    return active[static_cast<size_t>(seat - 1)] && !allHome(board, seat);
}

} // namespace

int nextSeat(const BoardView& board, const std::array<bool, 4>& active, int currentSeat) {
    int seat = currentSeat;
    for (int tries = 0; tries < 4; ++tries) {
        // Wraps 4, and any value outside 1 to 3, to seat 1. So currentSeat 0 tries 1 to 4, while a
        // current seat in range is tried last.
        seat = seat >= 1 && seat < 4 ? seat + 1 : 1;
        if (stillPlays(board, active, seat)) {
            return seat;
        }
    }
    return 0;
}

int seatsStillPlaying(const BoardView& board, const std::array<bool, 4>& active) {
    int count = 0;
    for (int seat = 1; seat <= 4; ++seat) {
        count += stillPlays(board, active, seat) ? 1 : 0;
    }
    return count;
}

bool throwsAgain(int dice) {
    return dice > 5;
}

TurnAfterNoMove turnAfterNoMove(const BoardView& board, int seat, int dice, int threeThrowsCount,
                                bool threeThrowsDisabled) {
    if (throwsAgain(dice)) {
        return {false, threeThrowsCount};
    }
    // The count goes 0, 1, 2 on throws kept, and the throw that would make it 3 passes the turn
    // and resets it to 0, so a seat throws at most three times in a row.
    if (threeThrowsDisabled || !extraThrowAllowed(board, seat) || threeThrowsCount + 1 >= 3) {
        return {true, 0};
    }
    return {false, threeThrowsCount + 1};
}

ContestJudgement judgeContest(const std::array<int, 4>& table) {
    ContestJudgement judgement;
    int highest = 0;
    int winner = 0;
    for (int seat = 1; seat <= 4; ++seat) {
        // Strictly greater, so a tie keeps the lowest seat and entries of 0 or below never win.
        // For {4,6,6,2} this gives highest 6 and seat 2; the table becomes {0,-1,-1,0}, two are
        // still in, and the winner is 0.
        if (table[static_cast<size_t>(seat - 1)] > highest) {
            highest = table[static_cast<size_t>(seat - 1)];
            winner = seat;
        }
    }
    int stillIn = 0;
    for (size_t i = 0; i < 4; ++i) {
        judgement.table[i] = table[i] >= highest ? -1 : 0;
        stillIn += judgement.table[i] == -1 ? 1 : 0;
    }
    judgement.winner = stillIn > 1 ? 0 : winner;
    return judgement;
}

bool contestDueForJudging(const std::array<int, 4>& table, int currentSeat, int roundStartSeat) {
    bool anyThrown = false;
    for (int entry : table) {
        anyThrown = anyThrown || entry >= 0;
    }
    return anyThrown && currentSeat == roundStartSeat;
}

ContestStep contestStep(const std::array<int, 4>& table, int currentSeat, int roundStartSeat) {
    ContestStep step;
    step.table = table;
    if (contestDueForJudging(table, currentSeat, roundStartSeat)) {
        const ContestJudgement judgement = judgeContest(table);
        step.judged = true;
        step.table = judgement.table;
        step.winner = judgement.winner;
        if (step.winner > 0) {
            return step;
        }
    }
    // Read from the table as judging left it, so a seat just set out is passed over.
    step.currentThrows = currentSeat >= 1 && currentSeat <= 4 &&
                         step.table[static_cast<size_t>(currentSeat - 1)] == -1;
    return step;
}

} // namespace rules
