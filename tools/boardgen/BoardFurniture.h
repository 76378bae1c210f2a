#pragma once

#include <array>
#include <string_view>

namespace pf::boardgen {

// What stands on the board besides the circles, in canvas points (x, y, width, height).
struct FurnitureBox {
    std::string_view what;
    double x;
    double y;
    double width;
    double height;
};

// The plates' labels and balloons reach 5 points beyond their boxes.
inline constexpr double plateOverhang = 5;

inline constexpr std::array<FurnitureBox, 4> plateBoxes = {{
    {"plate of seat 1", 639, 0, 129, 209},
    {"plate of seat 2", 559, 895, 209, 129},
    {"plate of seat 3", 0, 815, 129, 209},
    {"plate of seat 4", 0, 0, 209, 129},
}};

inline constexpr std::array<FurnitureBox, 4> buttonBoxes = {{
    {"start button", 318, 441, 132, 132},
    {"centre button", 328, 451, 112, 112},
    {"settings button", 359, 954, 50, 50},
    {"promotion button", 359, 20, 50, 50},
}};

} // namespace pf::boardgen
