/*
 * Implements the fake host and the shared fixture for board-view tests. The fake hands out four
 * records by 1-based seat, each starting as human. BoardViewTest selects the "classic" theme when
 * constructed. rectNear compares two rectangles field by field within a tolerance and prints both
 * when they differ.
 */
#include "tests/game/GameTestSupport.h"

#include "shared/SDC.h"

#include <cmath>
#include <sstream>

FakeBoardHost::FakeBoardHost() {
    for (PlayerRecord& record : records) {
        record.isHuman = true;
    }
}

PlayerRecord* FakeBoardHost::player(int seat) const {
    // Seats outside 1..4 give null; seat 1 maps to records[0].
    if (seat < 1 || seat > 4) {
        return nullptr;
    }
    return &records[seat - 1];
}

BoardViewTest::BoardViewTest() {
    SDC::setTheme("classic");
}

BoardViewTest::~BoardViewTest() = default;

::testing::AssertionResult rectNear(const pf::Rect& actual, const pf::Rect& expected,
                                    double tolerance) {
    // Each of x, y, width and height must be within the tolerance; the default is 1e-3.
    const bool near = std::fabs(actual.x() - expected.x()) <= tolerance &&
                      std::fabs(actual.y() - expected.y()) <= tolerance &&
                      std::fabs(actual.width() - expected.width()) <= tolerance &&
                      std::fabs(actual.height() - expected.height()) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    text << "(" << actual.x() << ", " << actual.y() << ", " << actual.width() << ", "
         << actual.height() << ") is not (" << expected.x() << ", " << expected.y() << ", "
         << expected.width() << ", " << expected.height() << ")";
    return ::testing::AssertionFailure() << text.str();
}
