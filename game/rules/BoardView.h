#pragma once

#include <string>

// Where one token stands: a ring or home-path circle (yardSlot 0), or a yard slot
// 1 to 4 with index the yard circle's own index.
struct TokenPlace {
    int index = -1;
    int yardSlot = 0;

    bool inYard() const { return yardSlot > 0; }
};

namespace rules {

// What a rule reads of the board when it is asked: the identifiers of the ring and
// home-path circles by index, and where each token stands. The game answers from its
// live circles and tokens, so a rule never sees an identifier or a place the board
// has left behind.
class BoardView {
public:
    virtual ~BoardView() = default;

    virtual int circleCount() const = 0;
    // The identifier of the ring or home-path circle at index; empty for any other index.
    virtual const std::string& circleId(int index) const = 0;
    // Seats 1 to 4, tokens 0 to 3.
    virtual TokenPlace place(int seat, int token) const = 0;

    bool isCircleIndex(int index) const { return index >= 0 && index < circleCount(); }
    // The first circle with that identifier, or -1.
    int indexOfId(const std::string& id) const;
    // The identifier of the circle the token stands on; empty while it is in the yard.
    const std::string& circleIdOf(int seat, int token) const;
};

} // namespace rules
