#pragma once

#include "game/rules/BoardView.h"

#include <array>
#include <cstdint>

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

// The computer's choice for a throw: each of the seat's tokens scored, and the tokens
// holding the best score in token order, to pick one of at random. There is always
// a candidate: with nothing glowing, all four score 0.
struct ComputerChoice {
    std::array<int, 4> scores{};
    std::array<int, 4> candidates{};
    uint32_t count = 0;
};
ComputerChoice computerChoice(const BoardView& board, int seat, int dice,
                              const std::array<bool, 4>& glowing);

} // namespace rules
