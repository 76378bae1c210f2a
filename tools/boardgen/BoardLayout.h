#pragma once

#include "tools/boardgen/BoardDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::boardgen {

// One circle as the board lists hold it.
struct BoardCircle {
    std::string name;
    int x = 0; // frame origin in canvas points
    int y = 0;
    int arrayIndex = 0;
    int rotation = 0; // quarter turns, clockwise on screen; 0 faces up
    int asideWidth = 0;
    int asideHeight = 0;
};

struct BoardLayout {
    int circleSize = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<BoardCircle> circles;            // the ring in walking order, then home paths
    std::vector<std::vector<BoardCircle>> yards; // seats 1 to 4, each slots 1 to 4
};

inline constexpr int ringSize = 48;
inline constexpr int seatCount = 4;
inline constexpr int homePathLength = 4;
inline constexpr int yardSize = 4;

// Lays out the board the description draws; on failure returns nothing with a message.
std::optional<BoardLayout> buildBoardLayout(const BoardDescription& description,
                                            std::string& error);

// Checks that no circle overlaps another, a plate or a button, or leaves the canvas.
bool checkBoardLayout(const BoardLayout& layout, std::string& error);

} // namespace pf::boardgen
