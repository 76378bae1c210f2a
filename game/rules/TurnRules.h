#pragma once

#include "game/rules/BoardView.h"

#include <array>

namespace rules {

// After a throw below six without a move, the seat may throw again while all its
// tokens are in the yard, or while its home-path tokens stand closed up at the far
// end of the path (one on end.4; end.3 and end.4; end.2 to end.4). Ring tokens
// don't matter.
bool extraThrowAllowed(const BoardView& board, int seat);

// A seat still plays while it is active and has a token outside its home path.
// nextSeat: the first seat after currentSeat, from 4 round to 1, that still plays;
// 0 when none does.
int nextSeat(const BoardView& board, const std::array<bool, 4>& active, int currentSeat);
int seatsStillPlaying(const BoardView& board, const std::array<bool, 4>& active);

// A six gives the seat another throw; a lower throw passes the turn once it is played.
bool throwsAgain(int dice);

// What a throw without a move does to the turn. A six keeps it and leaves the count
// alone. A lower throw passes it, unless extra throws are on and extraThrowAllowed
// holds: then the seat throws again, at most three times in a row, and the third
// passes the turn. threeThrowsCount is the count so far; a passed turn starts at 0.
struct TurnAfterNoMove {
    bool passes = false;
    int threeThrowsCount = 0;
};
TurnAfterNoMove turnAfterNoMove(const BoardView& board, int seat, int dice, int threeThrowsCount,
                                bool threeThrowsDisabled);

// The contest for the highest throw: -1 throws (again), 0 is out, above 0 a throw.
// Judging keeps every seat holding the highest throw in (-1) and sets the others
// out (0). winner is the seat (1 to 4) when exactly one is left, else 0 (a tie).
struct ContestJudgement {
    std::array<int, 4> table{};
    int winner = 0;
};
ContestJudgement judgeContest(const std::array<int, 4>& table);

// Whether the contest is judged now: some entry is 0 or more and the turn is back
// at the seat that threw first.
bool contestDueForJudging(const std::array<int, 4>& table, int currentSeat, int roundStartSeat);

// One step of the contest at the current seat: judged first when it is due; then,
// unless that found a winner, the current seat throws when its entry is -1 and is
// passed over otherwise.
struct ContestStep {
    bool judged = false;
    std::array<int, 4> table{}; // as the step leaves it
    int winner = 0;
    bool currentThrows = false;
};
ContestStep contestStep(const std::array<int, 4>& table, int currentSeat, int roundStartSeat);

} // namespace rules
