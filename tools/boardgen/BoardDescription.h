#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace pf::boardgen {

// The readable board source: a few numbers and a map of two-letter cells.
struct BoardDescription {
    int canvasWidth = 0;
    int canvasHeight = 0;
    int cellSize = 0;
    int circleSize = 0;
    int innerCornerPull = 0;
    int yardIndexBase = 0;
    std::string first;                         // the cell code where the walk starts
    std::vector<std::vector<std::string>> map; // rows of cell codes, top row first
};

// Parses a description; on failure returns nothing and sets `error` to a message that names
// the line.
std::optional<BoardDescription> parseBoardDescription(std::istream& in, std::string& error);

} // namespace pf::boardgen
