/*
 * Answers the rules' lookups on a fixed board by scanning its stored tables: the identifier at an
 * index, a linear search for the first index holding an identifier, and a seat's yard slot for an
 * index.
 */
#include "game/rules/BoardLayout.h"

const std::string& BoardLayout::idAt(int index) const {
    // Being a function-local static, the empty string outlives the call, so a bad index still
    // returns a usable reference.
    static const std::string none;
    return isCircleIndex(index) ? circleIds[static_cast<size_t>(index)] : none;
}

int BoardLayout::indexOfId(const std::string& id) const {
    for (int index = 0; index < circleCount(); ++index) {
        if (circleIds[static_cast<size_t>(index)] == id) {
            return index;
        }
    }
    return -1;
}

int BoardLayout::yardSlotOf(int seat, int index) const {
    // Seats outside 1 to 4 answer 0, the same as an index in no yard slot of the seat.
    if (seat < 1 || seat > 4) {
        return 0;
    }
    const auto& yard = yardIndex[static_cast<size_t>(seat - 1)];
    // Slots count from 1, so 0 is free to mean "not in this seat's yard".
    for (int slot = 1; slot <= 4; ++slot) {
        if (yard[static_cast<size_t>(slot - 1)] == index) {
            return slot;
        }
    }
    return 0;
}
