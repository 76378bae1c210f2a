#pragma once

#include <array>
#include <string>
#include <vector>

// The board as the rules see it: the identifiers of the ring and home-path circles
// by index, and each seat's yard circle indices by slot. Made once from the board
// lists; it never changes during a game.
struct BoardLayout {
    std::vector<std::string> circleIds;          // index = the circle's arrayIndex
    std::array<std::array<int, 4>, 4> yardIndex{}; // [seat - 1][slot - 1]

    int circleCount() const { return static_cast<int>(circleIds.size()); }
    bool isCircleIndex(int index) const { return index >= 0 && index < circleCount(); }
    // The identifier of a ring or home-path circle; empty for any other index.
    const std::string& idAt(int index) const;
    // The first circle with that identifier, or -1.
    int indexOfId(const std::string& id) const;
    // The yard slot (1 to 4) of seat's yard circle with that index, or 0.
    int yardSlotOf(int seat, int index) const;
};
