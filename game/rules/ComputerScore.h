#pragma once

#include "game/rules/BoardLayout.h"
#include "game/rules/TokenPlaces.h"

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

int computerScore(const BoardLayout& layout, const TokenPlaces& places, int seat, int token,
                  int dice, bool glowing);

} // namespace rules
