/*
 * Builds two lookups on top of the abstract board answers: a linear search from an identifier to
 * its circle index, and the identifier under a given token.
 */
#include "game/rules/BoardView.h"

namespace rules {

int BoardView::indexOfId(const std::string& id) const {
    for (int index = 0; index < circleCount(); ++index) {
        if (circleId(index) == id) {
            return index;
        }
    }
    return -1;
}

const std::string& BoardView::circleIdOf(int seat, int token) const {
    // Static, so the returned reference stays valid for a yard token, which stands on no ring or
    // home-path circle.
    static const std::string none;
    const TokenPlace at = place(seat, token);
    return at.inYard() ? none : circleId(at.index);
}

} // namespace rules
