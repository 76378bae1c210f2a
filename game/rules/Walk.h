#pragma once

#include "game/rules/BoardView.h"

#include <optional>
#include <string>
#include <vector>

// How tokens walk the board: the ring of 48 circles, then into the seat's own home
// path at its turn circle, never beyond that path's last circle.
namespace rules {

std::string seatCircleId(int seat, const char* suffix); // "p<seat><suffix>"

// The circle after index for a token of seat, or nothing: past the last circle of
// a home path, from an index that is no ring or home-path circle, or when the
// seat's "end.1" is missing.
std::optional<int> nextCircle(const BoardView& board, int seat, int index);

// The circles reached by steps single steps from index (the start not included),
// or nothing when the walk fails. Zero or fewer steps give an empty path.
std::optional<std::vector<int>> walk(const BoardView& board, int seat, int index, int steps);

// The first token (seats 1 to 4, tokens 0 to 3) standing on index, as {seat, token}.
struct TokenRef {
    int seat = 0;
    int token = -1;
    explicit operator bool() const { return seat > 0; }
};
TokenRef tokenOn(const BoardView& board, int index);
// The first token of seat standing on index, or -1.
int ownTokenOn(const BoardView& board, int seat, int index);

// A token's move of steps. path: the circles its walk reaches, empty when the token
// is in the yard, the walk fails or makes no step. legal: the path ends on none of
// the seat's own tokens.
struct MoveCheck {
    std::vector<int> path;
    bool legal = false;
};
MoveCheck checkMove(const BoardView& board, int seat, int token, int steps);

// Where a token gets to in steps: its own circle for zero or fewer, or -1 when it
// stands on no ring or home-path circle or the walk fails.
int circleAfterSteps(const BoardView& board, int seat, int token, int steps);
// The walk ends on a circle holding a token of another seat than currentSeat.
bool walkEndsOnOpponent(const BoardView& board, int seat, int token, int steps, int currentSeat);
// The walk ends on a circle of currentSeat's home path.
bool walkEndsInHomePath(const BoardView& board, int seat, int token, int steps, int currentSeat);

// A seat may take a token out when one is in its yard and none stands on its entry.
bool canTakeOut(const BoardView& board, int seat);

// All four tokens of seat stand on its home path.
bool allHome(const BoardView& board, int seat);

// The lowest yard slot (1 to 4) that no token of seat holds, or 0 when all are held.
int lowestFreeYardSlot(const BoardView& board, int seat);

} // namespace rules
