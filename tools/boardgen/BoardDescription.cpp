/*
 * Parses a line-based board description. Text after '#' is dropped, and each line's first word is
 * a keyword. A map block then lists rows of two-character cell codes until 'end'. Numeric keywords
 * write straight into the BoardDescription through a table from name to field. Any error stops
 * parsing at once and reports the current line; once input ends, the whole description is checked
 * together.
 */
#include "tools/boardgen/BoardDescription.h"

#include <map>
#include <sstream>

namespace pf::boardgen {

namespace {

std::string stripComment(const std::string& line) {
    const auto hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

// operator>> sets failbit on a non-number or a missing word, so both "cell abc" and a bare "cell"
// return false.
bool readInt(std::istringstream& words, int& value) {
    words >> value;
    return !words.fail();
}

} // namespace

std::optional<BoardDescription> parseBoardDescription(std::istream& in, std::string& error) {
    BoardDescription board;
    // Pointers into board let one branch parse every plain numeric keyword; a new entry here is
    // all a new number needs.
    const std::map<std::string, int*> numbers = {
        {"cell", &board.cellSize},
        {"circle", &board.circleSize},
        {"inner-corner-pull", &board.innerCornerPull},
        {"yard-index-base", &board.yardIndexBase},
    };
    bool inMap = false;
    bool mapDone = false;
    std::string line;
    int lineNumber = 0;
    // Returns nullopt so each check can be written as return fail(...); lineNumber is captured by
    // reference, so the message names the line being read, counted from 1.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream words(stripComment(line));
        std::string keyword;
        // Blank lines and comment-only lines have no first word and are skipped without further
        // checks.
        if (!(words >> keyword)) {
            continue;
        }
        if (inMap) {
            if (keyword == "end") {
                inMap = false;
                mapDone = true;
                continue;
            }
            // Inside a map the first word is already a cell, not a keyword, so it starts the row.
            std::vector<std::string> row{keyword};
            for (std::string cell; words >> cell;) {
                row.push_back(cell);
            }
            for (const auto& cell : row) {
                if (cell.size() != 2) {
                    return fail("map cell \"" + cell + "\" is not two characters");
                }
            }
            // The first row fixes the width; a later row of a different length is rejected, so the
            // map is always rectangular.
            if (!board.map.empty() && row.size() != board.map.front().size()) {
                return fail("map row has " + std::to_string(row.size()) + " cells, expected " +
                            std::to_string(board.map.front().size()));
            }
            board.map.push_back(std::move(row));
            continue;
        }
        if (keyword == "canvas") {
            if (!readInt(words, board.canvasWidth) || !readInt(words, board.canvasHeight)) {
                return fail("canvas needs a width and a height");
            }
        } else if (keyword == "first") {
            if (!(words >> board.first)) {
                return fail("first needs a cell code");
            }
        } else if (keyword == "map") {
            // Only one map block is allowed; after its end, lines are read as keywords again.
            if (mapDone) {
                return fail("a second map");
            }
            inMap = true;
        } else if (const auto number = numbers.find(keyword); number != numbers.end()) {
            if (!readInt(words, *number->second)) {
                return fail(keyword + " needs a number");
            }
        } else {
            return fail("unknown keyword \"" + keyword + "\"");
        }
        // Every keyword line, including "map", must end after its arguments, so "cell 40 50"
        // fails.
        std::string extra;
        if (words >> extra) {
            return fail("unexpected \"" + extra + "\" after " + keyword);
        }
    }
    if (inMap) {
        return fail("map without end");
    }
    if (board.map.empty()) {
        return fail("no map");
    }
    // Checked after the whole input so keywords may come in any order; for example circle 40 with
    // cell 32 fails here.
    if (board.canvasWidth <= 0 || board.canvasHeight <= 0 || board.cellSize <= 0 ||
        board.circleSize <= 0 || board.circleSize > board.cellSize) {
        return fail("canvas, cell and circle must be positive, the circle no larger than a cell");
    }
    if (board.first.empty()) {
        return fail("no first cell");
    }
    return board;
}

} // namespace pf::boardgen
