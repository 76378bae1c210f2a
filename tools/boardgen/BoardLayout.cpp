/*
 * Turns a parsed BoardDescription into circle positions, then checks the result for collisions.
 * Builder runs four stages in order, each using state the earlier ones filled in. readMap sorts
 * cells by code and centres the grid on the canvas. walkRing orders the ring cells clockwise from
 * the first cell and places them. placeHomePaths chains each seat's home cells inward from its
 * turn cell, and placeYards places the yards with indices derived from yardIndexBase.
 * checkBoardLayout then tests every circle against the canvas edges, every other circle, and the
 * fixed plate and button boxes.
 */
#include "tools/boardgen/BoardLayout.h"

#include "tools/boardgen/BoardFurniture.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pf::boardgen {

namespace {

// A grid position counted from 0, with columns growing to the right and rows growing downwards.
struct Cell {
    int column = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
    auto operator<=>(const Cell&) const = default;
};

Cell operator+(Cell a, Cell b) {
    return {a.column + b.column, a.row + b.row};
}
Cell operator-(Cell a, Cell b) {
    return {a.column - b.column, a.row - b.row};
}

// Gives -1, 0 or 1, so a chord spanning two cells reduces to a unit direction.
int sign(int v) {
    return (v > 0) - (v < 0);
}

std::string describe(Cell c) {
    // Counts from 1 for messages: Cell{0, 2} reads "column 1, row 3".
    return "column " + std::to_string(c.column + 1) + ", row " + std::to_string(c.row + 1);
}

// Quarter turns that make a token face along `step`; left is -1 so that every angle
// stays within a half turn of upright.
int rotationFor(Cell step) {
    // Tests run in order: a step {0, 1} (down) fails the first two and gives 2; any step not
    // matched by the first three, such as {-1, 0}, gives -1.
    if (step.row < 0) {
        return 0;
    }
    if (step.column > 0) {
        return 1;
    }
    if (step.row > 0) {
        return 2;
    }
    return -1;
}

// Steps aside to the left of the way tokens come through; on a clockwise ring that is
// outwards, away from the path.
Cell asideFor(Cell chord) {
    // Rotates the chord a quarter turn: chord {2, 0}, moving right, gives {0, -1}, one row up,
    // which is left of travel when y points down.
    return {sign(chord.row), -sign(chord.column)};
}

bool isRingCode(const std::string& code) {
    // Only "oo" and the seat S and T codes are ring cells; off-grid cells read as "..", so they
    // never count.
    return code == "oo" || ((code[0] == 'S' || code[0] == 'T') && code[1] >= '1' && code[1] <= '4');
}

int seatOf(const std::string& code) {
    // Meaningful only for codes whose second character is a digit from 1 to 4.
    return code[1] - '0';
}

class Builder {
public:
    Builder(const BoardDescription& description, std::string& error)
        : description_(description), error_(error) {}

    std::optional<BoardLayout> build() {
        // Stops at the first failing stage, leaving its message in error_; each stage relies on
        // the maps and ring that earlier stages filled.
        if (!readMap() || !walkRing() || !placeHomePaths() || !placeYards()) {
            return std::nullopt;
        }
        return layout_;
    }

private:
    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }

    const std::string& codeAt(Cell c) const {
        // Off-grid cells read as empty, so neighbour and corner checks need no bounds tests of
        // their own.
        static const std::string outside = "..";
        if (c.row < 0 || c.row >= rows() || c.column < 0 || c.column >= columns()) {
            return outside;
        }
        return description_.map[c.row][c.column];
    }

    int rows() const { return static_cast<int>(description_.map.size()); }
    int columns() const { return static_cast<int>(description_.map.front().size()); }

    bool isRing(Cell c) const { return isRingCode(codeAt(c)); }

    bool readMap() {
        for (int r = 0; r < rows(); ++r) {
            for (int c = 0; c < columns(); ++c) {
                const Cell cell{c, r};
                const std::string& code = codeAt(cell);
                const bool seatCode = code[1] >= '1' && code[1] <= '4';
                // Empty and plain ring cells need no bookkeeping here; walkRing finds ring cells
                // by their code.
                if (code == ".." || code == "oo") {
                } else if (seatCode && (code[0] == 'S' || code[0] == 'T')) {
                    seatCells_[code].push_back(cell);
                } else if (seatCode && code[0] == 'H') {
                    homeCells_[seatOf(code)].push_back(cell);
                } else if (seatCode && code[0] == 'Y') {
                    yardCells_[seatOf(code)].push_back(cell);
                } else {
                    return fail("unknown cell code \"" + code + "\" at " + describe(cell));
                }
                // Every match is collected so the check below can reject a first code like "oo"
                // that occurs many times.
                if (code == description_.first) {
                    firstCells_.push_back(cell);
                }
            }
        }
        if (firstCells_.size() != 1 || !isRing(firstCells_.front())) {
            return fail("the first cell \"" + description_.first +
                        "\" must name exactly one ring cell");
        }
        for (int seat = 1; seat <= seatCount; ++seat) {
            for (const char kind : {'S', 'T'}) {
                const std::string code{kind, static_cast<char>('0' + seat)};
                if (seatCells_[code].size() != 1) {
                    return fail("seat " + std::to_string(seat) + " needs exactly one " + code);
                }
            }
            if (homeCells_[seat].size() != homePathLength) {
                return fail("seat " + std::to_string(seat) + " needs 4 home path cells");
            }
            if (yardCells_[seat].size() != yardSize) {
                return fail("seat " + std::to_string(seat) + " needs 4 yard cells");
            }
        }
        // Centres the grid: 7 columns of 100-point cells on a 1000-point canvas start at x 150.
        const double gridWidth = columns() * description_.cellSize;
        const double gridHeight = rows() * description_.cellSize;
        originX_ = (description_.canvasWidth - gridWidth) / 2;
        originY_ = (description_.canvasHeight - gridHeight) / 2;
        layout_.circleSize = description_.circleSize;
        layout_.canvasWidth = description_.canvasWidth;
        layout_.canvasHeight = description_.canvasHeight;
        return true;
    }

    // Looks right, down, left, then up; this order decides which neighbour of the first cell the
    // walk sets off towards.
    std::vector<Cell> ringNeighbours(Cell c) const {
        std::vector<Cell> found;
        for (const Cell step : {Cell{1, 0}, Cell{0, 1}, Cell{-1, 0}, Cell{0, -1}}) {
            if (isRing(c + step)) {
                found.push_back(c + step);
            }
        }
        return found;
    }

    bool walkRing() {
        int ringCells = 0;
        for (int r = 0; r < rows(); ++r) {
            for (int c = 0; c < columns(); ++c) {
                if (!isRing({c, r})) {
                    continue;
                }
                ++ringCells;
                // With exactly two ring neighbours each, the ring cells form one or more separate
                // loops with no branches.
                if (ringNeighbours({c, r}).size() != 2) {
                    return fail("ring cell at " + describe({c, r}) +
                                " must touch exactly two ring cells");
                }
            }
        }
        if (ringCells != ringSize) {
            return fail("the ring has " + std::to_string(ringCells) + " cells, not 48");
        }
        const Cell first = firstCells_.front();
        ring_ = {first};
        Cell previous = first;
        // Each step moves to the neighbour it did not just come from, until the walk returns to
        // the first cell.
        Cell current = ringNeighbours(first).front();
        while (current != first) {
            ring_.push_back(current);
            const auto next = ringNeighbours(current);
            const Cell following = next[0] == previous ? next[1] : next[0];
            previous = current;
            current = following;
        }
        // A second, separate loop leaves cells unvisited, so the walk comes back with fewer than
        // ringSize cells.
        if (static_cast<int>(ring_.size()) != ringSize) {
            return fail("the ring cells do not form one closed loop");
        }
        // Twice the signed area; positive is clockwise with y pointing down.
        long area = 0;
        // For cells (0,0), (1,0), (1,1), (0,1) the terms are 0 + 1 + 1 + 0 = 2, which is positive,
        // so that right, down, left walk is kept.
        for (std::size_t i = 0; i < ring_.size(); ++i) {
            const Cell a = ring_[i];
            const Cell b = ring_[(i + 1) % ring_.size()];
            area += static_cast<long>(a.column) * b.row - static_cast<long>(b.column) * a.row;
        }
        if (area < 0) {
            // Reversing all but the first element flips the direction while keeping the first cell
            // at index 0.
            std::reverse(ring_.begin() + 1, ring_.end());
        }
        for (int i = 0; i < ringSize; ++i) {
            const Cell cell = ring_[i];
            const Cell previousCell = ring_[(i + ringSize - 1) % ringSize];
            const Cell nextCell = ring_[(i + 1) % ringSize];
            BoardCircle circle;
            const std::string& code = codeAt(cell);
            if (code == "oo") {
                circle.name = "o";
            } else {
                // Seat cells get names such as p2.start or p2.turn, and their final ring index is
                // recorded for the later stages.
                circle.name =
                    "p" + std::to_string(seatOf(code)) + (code[0] == 'S' ? ".start" : ".turn");
                ringIndex_[code] = i;
            }
            circle.arrayIndex = i;
            // Rotation follows the step to the next cell, while aside uses the chord from previous
            // to next, so at a corner it points diagonally.
            circle.rotation = rotationFor(nextCell - cell);
            const Cell aside = asideFor(nextCell - previousCell);
            circle.asideWidth = aside.column;
            circle.asideHeight = aside.row;
            // A turn round a free cell is an inner corner: pull it into that cell.
            const Cell inside = (previousCell - cell) + (nextCell - cell);
            // inside points into the bend: previous on the left and next below give (-1,0) + (0,1)
            // = (-1,1); on a straight run the offsets cancel and turns is false.
            const bool turns = inside.column != 0 && inside.row != 0;
            const bool innerCorner = turns && codeAt(cell + inside) == "..";
            // An inner corner circle shifts by innerCornerPull points along each axis of inside.
            place(circle, cell, innerCorner ? inside : Cell{});
            layout_.circles.push_back(circle);
        }
        for (int seat = 1; seat <= seatCount; ++seat) {
            const std::string digit = std::to_string(seat);
            const int start = ringIndex_["S" + digit];
            const int turn = ringIndex_["T" + digit];
            // The modulo wraps, so a turn circle at the last ring index is accepted for an entry
            // at index 0.
            if (turn != (start + ringSize - 1) % ringSize) {
                return fail("seat " + digit +
                            "'s turn circle must come just before its entry "
                            "circle in walking order");
            }
        }
        return true;
    }

    void place(BoardCircle& circle, Cell cell, Cell pull) const {
        // inset centres the circle in its cell: a 60-point cell and a 40-point circle give 10
        // points on each side.
        const double inset = (description_.cellSize - description_.circleSize) / 2.0;
        const double x = originX_ + cell.column * description_.cellSize + inset +
                         pull.column * description_.innerCornerPull;
        const double y = originY_ + cell.row * description_.cellSize + inset +
                         pull.row * description_.innerCornerPull;
        // Rounded to whole points, half away from zero, so an x of 12.5 becomes 13.
        circle.x = static_cast<int>(std::lround(x));
        circle.y = static_cast<int>(std::lround(y));
    }

    bool placeHomePaths() {
        for (int seat = 1; seat <= seatCount; ++seat) {
            const std::string digit = std::to_string(seat);
            // Copied, because cells are removed as they are chained.
            std::vector<Cell> left = homeCells_[seat];
            Cell at = ring_[ringIndex_["T" + digit]];
            std::vector<Cell> path;
            while (!left.empty()) {
                // Picks the first remaining cell one step from the current one; the chain starts
                // at the seat's turn cell.
                const auto next = std::find_if(left.begin(), left.end(), [&](Cell c) {
                    const Cell d = c - at;
                    return std::abs(d.column) + std::abs(d.row) == 1;
                });
                if (next == left.end()) {
                    return fail("seat " + digit +
                                "'s home path must run in a line of adjacent cells from its "
                                "turn circle");
                }
                path.push_back(*next);
                at = *next;
                left.erase(next);
            }
            // The first step sets the direction that every later step must match, so an L-shaped
            // path fails.
            const Cell inwards = path[1] - path[0];
            for (std::size_t k = 1; k < path.size(); ++k) {
                if (path[k] - path[k - 1] != inwards) {
                    return fail("seat " + digit + "'s home path must be straight");
                }
            }
            for (std::size_t k = 0; k < path.size(); ++k) {
                BoardCircle circle;
                circle.name = "p" + digit + ".end." + std::to_string(k + 1);
                // Home circles continue the array right after the ring, in seat order and then
                // from the turn cell inwards.
                circle.arrayIndex = static_cast<int>(layout_.circles.size());
                circle.rotation = rotationFor(inwards);
                const Cell aside = asideFor(inwards);
                circle.asideWidth = aside.column;
                circle.asideHeight = aside.row;
                place(circle, path[k], {});
                layout_.circles.push_back(circle);
            }
        }
        return true;
    }

    bool placeYards() {
        // With 10 array circles, base 9 puts seat 1's first yard slot at index 10, just past the
        // array, and is accepted; base 8 fails.
        const int lowest = description_.yardIndexBase + 1;
        if (lowest < static_cast<int>(layout_.circles.size())) {
            return fail("yard-index-base must be at least the number of circles in the array");
        }
        for (int seat = 1; seat <= seatCount; ++seat) {
            const std::string digit = std::to_string(seat);
            // Yard circles face the same way as their seat's entry circle.
            const int facing = layout_.circles[ringIndex_["S" + digit]].rotation;
            std::vector<BoardCircle> yard;
            int slot = 0;
            for (const Cell cell : yardCells_[seat]) {
                ++slot;
                BoardCircle circle;
                circle.name = "p" + digit + ".home." + std::to_string(slot);
                // Slots count from 1 in map scan order: base 100 gives seat 2 indices 201 to 204.
                circle.arrayIndex = seat * description_.yardIndexBase + slot;
                circle.rotation = facing;
                place(circle, cell, {});
                yard.push_back(circle);
            }
            // yards holds one vector per seat, with seat 1 first.
            layout_.yards.push_back(std::move(yard));
        }
        return true;
    }

    // References to the caller's description and error string, so a Builder must not outlive the
    // call that made it.
    const BoardDescription& description_;
    std::string& error_;
    BoardLayout layout_;
    double originX_ = 0;
    double originY_ = 0;
    std::vector<Cell> firstCells_;
    std::map<std::string, std::vector<Cell>> seatCells_;
    std::map<int, std::vector<Cell>> homeCells_;
    std::map<int, std::vector<Cell>> yardCells_;
    std::vector<Cell> ring_;
    // Ring position of each seat's S and T cells after any reversal, filled in by walkRing and
    // read by the later stages.
    std::map<std::string, int> ringIndex_;
};

// Distance from a point to a box grown by grow on every side, or zero inside it: centre (0,0)
// against a box at (3,4) with grow 0 gives 5.
double distanceToBox(double cx, double cy, const FurnitureBox& box, double grow) {
    const double nearestX = std::clamp(cx, box.x - grow, box.x + box.width + grow);
    const double nearestY = std::clamp(cy, box.y - grow, box.y + box.height + grow);
    return std::hypot(cx - nearestX, cy - nearestY);
}

} // namespace

std::optional<BoardLayout> buildBoardLayout(const BoardDescription& description,
                                            std::string& error) {
    // The builder is a temporary; it writes any failure into error and returns a copy of its
    // layout.
    return Builder(description, error).build();
}

bool checkBoardLayout(const BoardLayout& layout, std::string& error) {
    // Pointers pool the yards with the array so each pair across both groups is compared exactly
    // once.
    std::vector<const BoardCircle*> all;
    for (const auto& circle : layout.circles) {
        all.push_back(&circle);
    }
    for (const auto& yard : layout.yards) {
        for (const auto& circle : yard) {
            all.push_back(&circle);
        }
    }
    const double radius = layout.circleSize / 2.0;
    auto centreX = [&](const BoardCircle* c) { return c->x + radius; };
    auto centreY = [&](const BoardCircle* c) { return c->y + radius; };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const BoardCircle* a = all[i];
        // x and y are top-left corners, so the far edges are x and y plus circleSize.
        if (a->x < 0 || a->y < 0 || a->x + layout.circleSize > layout.canvasWidth ||
            a->y + layout.circleSize > layout.canvasHeight) {
            error = a->name + " at index " + std::to_string(a->arrayIndex) + " leaves the canvas";
            return false;
        }
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const BoardCircle* b = all[j];
            // Equal circles overlap when their centres are closer than one diameter; touching
            // exactly is allowed.
            if (std::hypot(centreX(a) - centreX(b), centreY(a) - centreY(b)) < layout.circleSize) {
                error = a->name + " (index " + std::to_string(a->arrayIndex) + ") overlaps " +
                        b->name + " (index " + std::to_string(b->arrayIndex) + ")";
                return false;
            }
        }
        for (const auto& plate : plateBoxes) {
            // Plates are grown by plateOverhang to cover their labels; here touching counts as
            // overlap, unlike between circles.
            if (distanceToBox(centreX(a), centreY(a), plate, plateOverhang) <= radius) {
                error = a->name + " (index " + std::to_string(a->arrayIndex) + ") overlaps the " +
                        std::string(plate.what);
                return false;
            }
        }
        for (const auto& button : buttonBoxes) {
            // Buttons are tested at their exact boxes, with touching again counted as overlap.
            if (distanceToBox(centreX(a), centreY(a), button, 0) <= radius) {
                error = a->name + " (index " + std::to_string(a->arrayIndex) + ") overlaps the " +
                        std::string(button.what);
                return false;
            }
        }
    }
    return true;
}

} // namespace pf::boardgen
