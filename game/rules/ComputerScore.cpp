#include "game/rules/ComputerScore.h"

#include "game/rules/IdText.h"
#include "game/rules/Walk.h"

namespace rules {

int computerScore(const BoardLayout& layout, const TokenPlaces& places, int seat, int token,
                  int dice, bool glowing) {
    if (!glowing) {
        return kScoreNotLegal;
    }
    const TokenPlace& place = places.at(seat, token);
    if (place.inYard()) {
        return kScoreTakeOut;
    }
    const std::optional<std::vector<int>> path = walk(layout, seat, place.index, dice);
    const int destination = path && !path->empty() ? path->back() : (path ? place.index : -1);
    if (destination >= 0) {
        const TokenRef standing = tokenOn(places, destination);
        if (standing && standing.seat != seat) {
            return kScoreKick;
        }
        if (startsWith(layout.idAt(destination), seatCircleId(seat, ".end"))) {
            return kScoreIntoHomePath;
        }
    }
    const std::string& here = layout.idAt(place.index);
    if (endsWith(here, "start")) {
        return startsWith(here, seatCircleId(seat, "")) ? kScoreLeaveOwnEntry
                                                        : kScoreLeaveOtherEntry;
    }
    return kScoreOrdinary;
}

} // namespace rules
