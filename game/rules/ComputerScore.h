#pragma once

#include "game/rules/BoardView.h"

namespace rules {

// The computer's preference for moving one of its tokens with a throw; the first
// test that holds gives the score.
enum ComputerScoreValue {
    kScoreNotLegal = 0,
    kScoreOrdinary = 10,
    kScoreLeaveOwnEntry = 15,
    kScoreLeaveOtherEntry = 17,
    kScoreTakeOut = 20,
    kScoreIntoHomePath = 30,
    kScoreKick = 40,
};

int computerScore(const BoardView& board, int seat, int token, int dice, bool glowing);

} // namespace rules
