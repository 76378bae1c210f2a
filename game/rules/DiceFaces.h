#pragma once

#include <cstdint>

namespace rules {

// The 2D die draws uniformly below bound(F) = F + 6 and shows min(draw + 1, 6): each of
// 1 to 5 has the chance 1/(F + 6), the six (F + 1)/(F + 6). The factor is kept in 0..6
// whatever the stored setting says.
uint32_t faceBound(int sixChanceFactor);
int faceFromDraw(uint32_t draw);

} // namespace rules
