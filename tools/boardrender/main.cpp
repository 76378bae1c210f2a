// boardrender: draws the board as the game lays it out in the set-up state, from the built
// resource folder, into a PNG - a way to look at the board lists and a theme together.
//   boardrender --resources DIR --theme NAME --out FILE [--scale 1|2] [--no-tokens]
//               [--no-promotion]

#include "platform/foundation/CommandLine.h"
#include "tools/boardrender/BoardListReader.h"
#include "tools/boardrender/BoardPainter.h"
#include "tools/boardrender/ThemeImages.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string resources;
    std::string theme = "classic";
    std::string out;
    int scale = 1;
    pf::boardrender::PaintOptions options;
    pf::CommandLine line("boardrender", "boardrender --resources DIR --theme NAME --out FILE "
                                        "[--scale 1|2] [--no-tokens] [--no-promotion]");
    line.addText("--resources", resources);
    line.addText("--theme", theme);
    line.addText("--out", out);
    line.addWholeNumber("--scale", scale, 1, 2);
    line.addFlag("--no-tokens", [&options] { options.tokens = false; });
    line.addFlag("--no-promotion", [&options] { options.promotionButton = false; });
    if (const auto stop = line.read(argc, argv)) {
        return *stop;
    }
    if (resources.empty() || out.empty()) {
        return line.refuse(resources.empty() ? "--resources is needed" : "--out is needed");
    }
    std::string error;
    const auto lists = pf::boardrender::readBoardLists(resources, error);
    if (!lists) {
        std::cerr << "boardrender: " << error << "\n";
        return 1;
    }
    // An unknown theme would draw a plain board that looks like a broken theme.
    const std::vector<std::string> themes = pf::boardrender::themesIn(resources);
    if (std::find(themes.begin(), themes.end(), theme) == themes.end()) {
        return line.refuse("no theme \"" + theme + "\" in " + resources + "; " +
                           (themes.empty() ? "it has no theme bundles"
                                           : "the themes there are " + pf::commaSeparated(themes)));
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 768 * scale, 1024 * scale),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                          cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    pf::boardrender::BoardPainter(resources, theme, scale).paint(cr.get(), *lists, options);
    cairo_surface_flush(surface.get());
    const bool written =
        cairo_surface_write_to_png(surface.get(), out.c_str()) == CAIRO_STATUS_SUCCESS;
    cr.reset();
    surface.reset();
    // Drop the font caches so that leak checkers see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    if (!written) {
        std::cerr << "boardrender: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
