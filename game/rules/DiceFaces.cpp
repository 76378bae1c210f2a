/*
 * Turns the six-chance setting into the bound for a uniform draw, and turns a draw into a face,
 * with every draw from 5 up showing six.
 */
#include "game/rules/DiceFaces.h"

#include <algorithm>

namespace rules {

namespace {
constexpr int kMaxSixChanceFactor = 6;
}

uint32_t faceBound(int sixChanceFactor) {
    // A stored factor of 9 clamps to 6, giving bound 12, so draws 5 to 11 show six.
    return static_cast<uint32_t>(std::clamp(sixChanceFactor, 0, kMaxSixChanceFactor)) + 6;
}

int faceFromDraw(uint32_t draw) {
    return draw >= 5 ? 6 : static_cast<int>(draw) + 1;
}

} // namespace rules
