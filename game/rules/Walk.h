#pragma once

#include "game/rules/BoardLayout.h"
#include "game/rules/TokenPlaces.h"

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
std::optional<int> nextCircle(const BoardLayout& layout, int seat, int index);

// The circles reached by steps single steps from index (the start not included),
// or nothing when the walk fails. Zero or fewer steps give an empty path.
std::optional<std::vector<int>> walk(const BoardLayout& layout, int seat, int index, int steps);

// The first token (seats 1 to 4, tokens 0 to 3) standing on index, as {seat, token}.
struct TokenRef {
    int seat = 0;
    int token = -1;
    explicit operator bool() const { return seat > 0; }
};
TokenRef tokenOn(const TokenPlaces& places, int index);
// The first token of seat standing on index, or -1.
int ownTokenOn(const TokenPlaces& places, int seat, int index);

// A token of seat on a board circle may walk steps when the walk does not fail and
// does not end on one of the seat's own tokens. The path when it may.
std::optional<std::vector<int>> legalWalk(const BoardLayout& layout, const TokenPlaces& places,
                                          int seat, int token, int steps);

// A seat may take a token out when one is in its yard and none stands on its entry.
bool canTakeOut(const BoardLayout& layout, const TokenPlaces& places, int seat);

// All four tokens of seat stand on its home path.
bool allHome(const BoardLayout& layout, const TokenPlaces& places, int seat);

} // namespace rules
