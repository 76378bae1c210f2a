#pragma once

#include "platform/ui/Geometry.h"

namespace pf {

// The tablet screen the game is laid out for: 768 x 1024 points at scale 1 or 2.
struct ScreenFacts {
    Size size{768, 1024};
    double scale = 1.0;
};

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {{0, 0}, facts_.size}; }
    // Asked for by every named-image lookup: kept inline.
    double scale() const { return facts_.scale; }

    // Overrides (tests, or the window host choosing the scale).
    static void setFacts(const ScreenFacts& facts);
    static ScreenFacts facts();
    static void setScale(double scale);
    static void resetFacts();

private:
    static constinit inline ScreenFacts facts_{};
};

inline Screen& Screen::main() {
    static constinit Screen screen;
    return screen;
}

} // namespace pf
