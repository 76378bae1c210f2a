#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/PawnfareViewController.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The canvas's pixels, opaque, as red, green and blue.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture capture(pf::test::HeadlessHarness& harness) {
    pf::Compositor& compositor = harness.compositor();
    compositor.render();
    cairo_surface_t* s = compositor.surface();
    cairo_surface_flush(s);
    Picture p;
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width],
                    cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(p.width) * 4);
    }
    return p;
}

double channel(uint32_t pixel, int shift) {
    const double c = ((pixel >> shift) & 0xff) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour.
double luminance(uint32_t pixel) {
    return 0.2126 * channel(pixel, 16) + 0.7152 * channel(pixel, 8) + 0.0722 * channel(pixel, 0);
}

double colourDistance(uint32_t a, uint32_t b) {
    double sum = 0;
    for (int shift : {16, 8, 0}) {
        const double d = double((a >> shift) & 0xff) - double((b >> shift) & 0xff);
        sum += d * d;
    }
    return std::sqrt(sum);
}

uint32_t rgb(const pf::Color& c) {
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return byte(c.red()) << 16 | byte(c.green()) << 8 | byte(c.blue());
}

// The weakest contrast, tile by tile, between the status text's glyphs and what surrounds
// them on screen (its shadow or outline and the board): in each 16-pixel tile where the
// text draws, the mean luminance of the glyphs' pixels against that of the pixels within
// 2 pixels round them.
double weakestContrast(const Picture& shown, const Picture& hidden, uint32_t textColour,
                       const pf::Rect& area) {
    const int x0 = std::max(0, static_cast<int>(area.minX()));
    const int y0 = std::max(0, static_cast<int>(area.minY()));
    const int x1 = std::min(shown.width, static_cast<int>(area.maxX()));
    const int y1 = std::min(shown.height, static_cast<int>(area.maxY()));
    // A glyph's pixel: near the text's colour, and nearer than the board under it.
    const auto glyph = [&](int x, int y) {
        const double now = colourDistance(shown.at(x, y), textColour);
        return now < 60 && now + 10 < colourDistance(hidden.at(x, y), textColour);
    };
    constexpr int kTile = 16;
    double weakest = 1e9;
    for (int ty = y0; ty < y1; ty += kTile) {
        for (int tx = x0; tx < x1; tx += kTile) {
            double glyphSum = 0, roundSum = 0;
            int glyphs = 0, round = 0;
            for (int y = ty; y < std::min(ty + kTile, y1); ++y) {
                for (int x = tx; x < std::min(tx + kTile, x1); ++x) {
                    if (glyph(x, y)) {
                        glyphSum += luminance(shown.at(x, y));
                        ++glyphs;
                        continue;
                    }
                    bool near = false;
                    for (int dy = -2; dy <= 2 && !near; ++dy) {
                        for (int dx = -2; dx <= 2 && !near; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            near = dx * dx + dy * dy <= 4 && nx >= 0 && ny >= 0 &&
                                   nx < shown.width && ny < shown.height && glyph(nx, ny);
                        }
                    }
                    if (near) {
                        roundSum += luminance(shown.at(x, y));
                        ++round;
                    }
                }
            }
            if (glyphs < 8 || round == 0) {
                continue;
            }
            const double a = glyphSum / glyphs, b = roundSum / round;
            weakest = std::min(weakest, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
    }
    return weakest;
}

// The status texts fall partly off their plates, on the side seats well onto the pale
// yards: on every seat, in both themes, each part of the text must stand out from what
// surrounds it. 3:1 is the least contrast for legible text (what antialiasing leaves of
// small glyphs keeps this measure below 4).
constexpr double kLegibleContrast = 3.0;

class PlateStatusContrast : public BoardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlateStatusContrast, TheStatusTextStandsOutOnEverySeat) {
    PawnfareViewController& board = build();
    ASSERT_FALSE(board.players.empty()) << board.boardLoadError();
    SDC::setTheme(GetParam());
    board.reloadTheme();
    for (const char* text : {"tap to setup player", "throw for highest dice", "YELLOW begins"}) {
        for (int seat = 1; seat <= 4; ++seat) {
            board.player(seat)->plate->displayStatusMessageForSeconds(text, 0);
        }
        advance(1.0); // faded in
        const Picture shown = capture(harness);
        for (int seat = 1; seat <= 4; ++seat) {
            board.player(seat)->plate->status->setHidden(true);
        }
        const Picture hidden = capture(harness);
        for (int seat = 1; seat <= 4; ++seat) {
            PlayerView& plate = *board.player(seat)->plate;
            plate.status->setHidden(false);
            const pf::Rect around = plate.frame().insetBy(-70, -70);
            EXPECT_GE(weakestContrast(shown, hidden, rgb(plate.status->textColor()), around),
                      kLegibleContrast)
                << GetParam() << ", seat " << seat << ", \"" << text << "\"";
        }
    }
    SDC::setTheme("classic");
}

INSTANTIATE_TEST_SUITE_P(Themes, PlateStatusContrast, ::testing::Values("classic", "night"));

} // namespace
