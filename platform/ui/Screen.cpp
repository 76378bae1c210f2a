#include "platform/ui/Screen.h"

namespace pf {

namespace {

ScreenFacts& current() {
    static ScreenFacts facts;
    return facts;
}

} // namespace

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return {{0, 0}, current().size};
}

double Screen::scale() const {
    return current().scale;
}

void Screen::setFacts(const ScreenFacts& facts) {
    current() = facts;
}

ScreenFacts Screen::facts() {
    return current();
}

void Screen::setScale(double scale) {
    current().scale = scale > 0 ? scale : 1.0;
}

void Screen::resetFacts() {
    current() = ScreenFacts();
}

} // namespace pf
