/*
 * Static accessors for the screen facts shared by every Screen; setScale falls back to 1 for
 * non-positive scales.
 */
#include "platform/ui/Screen.h"

namespace pf {

void Screen::setFacts(const ScreenFacts& facts) {
    facts_ = facts;
}

ScreenFacts Screen::facts() {
    return facts_;
}

void Screen::setScale(double scale) {
    facts_.scale = scale > 0 ? scale : 1.0;
}

void Screen::resetFacts() {
    facts_ = ScreenFacts();
}

} // namespace pf
