#pragma once

#include "tools/boardrender/BoardListReader.h"
#include "tools/boardrender/ThemeImages.h"

#include <cairo.h>

#include <array>
#include <string>

namespace pf::boardrender {

struct PaintOptions {
    bool tokens = true;          // tokens standing in their yards (hidden until a seat joins)
    bool promotionButton = true; // shown only when the promotion server asks for it
};

// Paints the board as the game builds it in the set-up state: background, circles, plates,
// tokens and buttons, each from the theme's image or, where it has none, a plain shape.
class BoardPainter {
public:
    BoardPainter(const std::string& resources, const std::string& theme, int scale);

    void paint(cairo_t* cr, const BoardLists& lists, const PaintOptions& options);

private:
    void paintBackground(cairo_t* cr);
    void paintCircle(cairo_t* cr, const ListedCircle& circle);
    void paintPlate(cairo_t* cr, int seat);
    void paintToken(cairo_t* cr, int seat, const ListedCircle& yard);
    void paintButton(cairo_t* cr, const std::string& image, double x, double y, double size);
    void readPlateColours(const std::string& themeList);

    ThemeImages images_;
    std::array<double, 4> nameColour_{0.2, 0.2, 0.2, 1};
    std::array<double, 4> statusColour_{1, 1, 1, 1};
    std::array<double, 4> statusShadow_{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
};

} // namespace pf::boardrender
