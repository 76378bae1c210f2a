#pragma once

#include "platform/foundation/PlistValue.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Bundle;
}

// One circle as a board list describes it. Missing keys read as 0 / no identifier.
struct BoardCircleEntry {
    int x = 0;
    int y = 0;
    std::string name;
    int arrayIndex = 0;
    int rotation = 0; // quarter turns
    int moveAsideWidth = 0;
    int moveAsideHeight = 0;
};

struct BoardListsResult;

// The two board lists the board is built from: "krogciStart" (four seats of four
// yard circles) and "krogci" (the ring of 48 circles followed by the home paths).
// Loading checks everything the board and the move rules rely on, so a damaged
// resource is reported once at start instead of failing in the middle of a game.
class BoardLists {
public:
    static constexpr int kSeats = 4;
    static constexpr int kYardSlots = 4;
    static constexpr int kRingSize = 48;
    static constexpr int kHomePathLength = 4;

    // yards[seat - 1][slot - 1]
    std::array<std::array<BoardCircleEntry, kYardSlots>, kSeats> yards;
    // Position j is the circle with index j.
    std::vector<BoardCircleEntry> circles;

    // Reads "krogciStart.plist" and "krogci.plist" from the bundle.
    static BoardListsResult load(const pf::Bundle& bundle);
    // Reads the two files at the given paths.
    static BoardListsResult loadFiles(const std::string& startPath, const std::string& circlesPath);
    // Checks already parsed lists; a null value is a missing list.
    static BoardListsResult fromValues(const pf::PlistValue* start, const pf::PlistValue* circles);
};

// The lists, or a message naming the file and what is wrong with it.
struct BoardListsResult {
    std::optional<BoardLists> lists;
    std::string error;

    bool ok() const { return lists.has_value(); }
};
