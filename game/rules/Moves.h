#pragma once

#include "game/rules/BoardView.h"
#include "game/rules/Walk.h"

#include <array>

// What a chosen move does: where a token comes out of the yard, where a move ends,
// and what becomes of the tokens the mover meets on its way.
namespace rules {

// Where a token of seat comes out of the yard: the seat's entry circle
// ("p<seat>.start"), or -1 when the board has none.
int takeOutLanding(const BoardView& board, int seat);

// The tokens of seat that a throw lets out of the yard: on a six, while canTakeOut
// holds, every token in the yard; otherwise none.
std::array<bool, 4> takeOutChoices(const BoardView& board, int seat, int dice);

// Where the token's move with a throw of dice ends: its own seat's entry circle from
// the yard, else the last circle of its walk; -1 when there is none.
int moveDestination(const BoardView& board, int seat, int token, int dice);

// What the token standing on a circle of a move does as the mover arrives. Where the
// move ends, a token of another seat than the mover's is sent home and one of its
// own seat stays; on a circle passed over, any token steps aside for the mover.
enum class Meeting { None, StepsAside, SentHome };
struct Encounter {
    TokenRef token; // the first token on the circle (none: free, or only the mover)
    Meeting meeting = Meeting::None;
};
Encounter encounterOn(const BoardView& board, int index, TokenRef mover, bool moveEndsHere);

} // namespace rules
