/*
 * Paints the set-up board onto a cairo context from the board lists and a theme bundle. The
 * constructor opens the theme's images and reads the plate text colours from its theme.plist;
 * paint then draws in stacking order, and each paint helper first asks ThemeImages for a picture
 * and draws a plain shape in the seat's default colour when the theme has none. The circle image
 * is chosen from the circle's name by circleImage, and the seat digit taken from the name picks
 * the fallback colour.
 */
#include "tools/boardrender/BoardPainter.h"

#include "tools/boardgen/BoardFurniture.h"

#include <plist/plist.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace pf::boardrender {

namespace {

constexpr double pi = std::numbers::pi;

// The seats' default colours, for shapes drawn where a theme image is missing.
constexpr std::array<std::array<double, 3>, 5> seatColours = {{
    {0.75, 0.75, 0.72},
    {1.0, 0.8, 0.0},
    {0.8, 0.0, 0.0},
    {0.0, 0.58, 0.29},
    {0.086, 0.71, 0.94},
}};

constexpr std::array<const char*, 4> defaultNames = {"YELLOW", "RED", "GREEN", "BLUE"};
// Rotation for each seat's plate, seat 1 first; cairo's y axis points down, so positive angles
// turn clockwise on screen.
constexpr std::array<double, 4> plateAngles = {3 * pi / 2, 0, pi / 2, pi};

bool endsWith(const std::string& text, const std::string& end) {
    return text.ends_with(end);
}

// The seat is the second character when it is 1 to 4, otherwise 0; for example "p3.turn" gives 3
// and "o" gives 0.
int seatDigit(const std::string& id) {
    return id.size() > 1 && id[1] >= '1' && id[1] <= '4' ? id[1] - '0' : 0;
}

// The circle picture the game picks for an identifier; empty when it picks none.
std::string circleImage(const std::string& id) {
    const std::string seat = std::to_string(seatDigit(id));
    // "o" has no ".png"; ThemeImages strips that suffix only when present, so both spellings find
    // the same files.
    if (id == "o") {
        return "krog40";
    }
    if (endsWith(id, "start")) {
        return "krog40.p" + seat + ".start.png";
    }
    if (endsWith(id, "turn")) {
        return "krog40.p" + seat + ".turn.png";
    }
    // Only slots 1 to 4 match, so a name ending in "home.5" gets no image and is not drawn.
    for (const char* slot : {"1", "2", "3", "4"}) {
        if (endsWith(id, std::string("home.") + slot)) {
            return "krog40.p" + seat + ".home.png";
        }
        if (endsWith(id, std::string("end.") + slot)) {
            return "krog40.p" + seat + ".end.png";
        }
    }
    return "";
}

void setColour(cairo_t* cr, const std::array<double, 3>& rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
}

void centredText(cairo_t* cr, const std::string& text, double x, double y, double width,
                 double height, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Example: text 150 points wide in a 93-point box at size 18 is redrawn at 18 × 93 / 150 ≈
    // 11.2.
    if (extents.width > width) { // shrink to fit, as the labels do
        cairo_set_font_size(cr, size * width / extents.width);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // Subtracting the bearings centres the inked glyphs rather than the pen origin.
    cairo_move_to(cr, x + (width - extents.width) / 2 - extents.x_bearing,
                  y + (height - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, text.c_str());
}

// Components are 0–255 integers or reals scaled to 0–1; components the array lacks, or that are
// not numbers, stay 0, so a three-entry array gives alpha 0.
std::array<double, 4> colourFrom(plist_t dict, const char* key, std::array<double, 4> fallback) {
    plist_t array = dict ? plist_dict_get_item(dict, key) : nullptr;
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) {
        return fallback;
    }
    std::array<double, 4> colour{0, 0, 0, 0};
    // At most four entries are read even if the array is longer.
    for (uint32_t i = 0; i < 4 && i < plist_array_get_size(array); ++i) {
        plist_t item = plist_array_get_item(array, i);
        if (plist_get_node_type(item) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(item, &value);
            colour[i] = static_cast<double>(value) / 255.0;
        } else if (plist_get_node_type(item) == PLIST_REAL) {
            double value = 0;
            plist_get_real_val(item, &value);
            colour[i] = value / 255.0;
        }
    }
    return colour;
}

} // namespace

BoardPainter::BoardPainter(const std::string& resources, const std::string& theme, int scale)
    : images_(resources, theme, scale) {
    readPlateColours(resources + "/" + theme + ".theme.bundle/theme.plist");
}

void BoardPainter::readPlateColours(const std::string& themeList) {
    std::ifstream in(themeList, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    if (!bytes.empty()) {
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    // A missing or unreadable theme list leaves the default colours from the header in place.
    if (root && plist_get_node_type(root) == PLIST_DICT) {
        nameColour_ = colourFrom(root, "plateNameColorRGBA", nameColour_);
        statusColour_ = colourFrom(root, "plateStatusMessageColorRGBA", statusColour_);
        statusShadow_ = colourFrom(root, "plateStatusMessageShaddowColorRGBA", statusShadow_);
    }
    if (root) {
        plist_free(root);
    }
}

void BoardPainter::paint(cairo_t* cr, const BoardLists& lists, const PaintOptions& options) {
    // Stacking as the board is built: background, yards, circle array, plates with their
    // tokens, then the buttons.
    paintBackground(cr);
    // Yards go down before the circle array so ring circles cover any yard drawn in the same
    // place.
    for (const auto& yard : lists.yards) {
        for (const auto& circle : yard) {
            paintCircle(cr, circle);
        }
    }
    for (const auto& circle : lists.circles) {
        paintCircle(cr, circle);
    }
    for (int seat = 1; seat <= 4; ++seat) {
        paintPlate(cr, seat);
        // Tokens are drawn only for seats that have a yard list, one per listed slot.
        if (options.tokens && seat <= static_cast<int>(lists.yards.size())) {
            for (const auto& yard : lists.yards[seat - 1]) {
                paintToken(cr, seat, yard);
            }
        }
    }
    const auto& start = boardgen::buttonBoxes[0];
    paintButton(cr, "Start.png", start.x, start.y, start.width);
    const auto& settings = boardgen::buttonBoxes[2];
    paintButton(cr, "info.png", settings.x, settings.y, settings.width);
    if (options.promotionButton) {
        const auto& promotion = boardgen::buttonBoxes[3];
        paintButton(cr, "promo.leaf.png", promotion.x, promotion.y, promotion.width);
    }
}

void BoardPainter::paintBackground(cairo_t* cr) {
    // Covers the whole 768 × 1024 canvas; the flat green fill is used only without a background
    // image.
    if (images_.draw(cr, "background.png", 0, 0, 768, 1024)) {
        return;
    }
    cairo_set_source_rgb(cr, 0.16, 0.42, 0.25);
    cairo_paint(cr);
}

void BoardPainter::paintCircle(cairo_t* cr, const ListedCircle& circle) {
    const std::string image = circleImage(circle.name);
    // An empty image name means the game shows nothing there, so neither picture nor fallback is
    // drawn.
    if (image.empty() || images_.draw(cr, image, circle.x, circle.y, 40, 40)) {
        return;
    }
    cairo_new_path(cr);
    // A radius-18 disk centred in the 40-point frame leaves room for the 2-point outline.
    cairo_arc(cr, circle.x + 20, circle.y + 20, 18, 0, 2 * pi);
    setColour(cr, seatColours[seatDigit(circle.name)]);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void BoardPainter::paintPlate(cairo_t* cr, int seat) {
    const auto& box = boardgen::plateBoxes[seat - 1];
    cairo_save(cr);
    // Moves the origin to the plate centre, turns by the seat angle, then shifts back by half of
    // the 209 × 129 plate so all later coordinates are plate-local.
    cairo_translate(cr, box.x + box.width / 2, box.y + box.height / 2);
    cairo_rotate(cr, plateAngles[seat - 1]);
    cairo_translate(cr, -209.0 / 2, -129.0 / 2);
    // The status label lies behind the balloon, as in the game: the balloon
    // picture keeps its top band clear so the message shows above the plate.
    const char* status = "tap to setup player";
    cairo_set_source_rgba(cr, statusShadow_[0], statusShadow_[1], statusShadow_[2],
                          statusShadow_[3]);
    // The shadow copy is drawn one point lower than the text, before it, so it shows underneath.
    centredText(cr, status, 15, -4, 179, 30, 12, true);
    cairo_set_source_rgba(cr, statusColour_[0], statusColour_[1], statusColour_[2],
                          statusColour_[3]);
    centredText(cr, status, 15, -5, 179, 30, 12, true);
    // The balloon sits 5 points lower in the plate; its content moves with it.
    const std::string balloon = "balloon.p" + std::to_string(seat) + ".png";
    if (!images_.draw(cr, balloon, 0, 5, 209, 129)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 7, 21, 195, 92);
        // The fallback panel uses the seat's colour at 85% opacity.
        setColour(cr, seatColours[seat], 0.85);
        cairo_fill(cr);
    }
    if (!images_.draw(cr, "avatar_none.png", 31, 35, 50, 50)) {
        cairo_new_path(cr);
        cairo_arc(cr, 56, 60, 22, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, nameColour_[0], nameColour_[1], nameColour_[2], nameColour_[3]);
    centredText(cr, defaultNames[seat - 1], 88, 32, 93, 30, 18, false);
    // Undoes the plate translation and rotation for the next plate.
    cairo_restore(cr);
}

void BoardPainter::paintToken(cairo_t* cr, int seat, const ListedCircle& yard) {
    const std::string image = "figure.p" + std::to_string(seat) + ".png";
    // The token picture fills the yard slot's 40-point frame; the fallback is a smaller radius-12
    // disk inside it.
    if (images_.draw(cr, image, yard.x, yard.y, 40, 40)) {
        return;
    }
    cairo_new_path(cr);
    cairo_arc(cr, yard.x + 20, yard.y + 20, 12, 0, 2 * pi);
    setColour(cr, seatColours[seat]);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void BoardPainter::paintButton(cairo_t* cr, const std::string& image, double x, double y,
                               double size) {
    if (images_.draw(cr, image, x, y, size, size)) {
        return;
    }
    cairo_new_path(cr);
    // Radius one point under half the size keeps the 2-point outline within the square.
    cairo_arc(cr, x + size / 2, y + size / 2, size / 2 - 1, 0, 2 * pi);
    cairo_set_source_rgb(cr, 0.92, 0.9, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

} // namespace pf::boardrender
