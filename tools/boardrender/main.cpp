// boardrender: draws the board as the game lays it out in the set-up state, from the built
// resource folder, into a PNG - a way to look at the board lists and a theme together.
//   boardrender --resources DIR --theme NAME --out FILE [--scale 1|2] [--no-tokens]
//               [--no-promotion]

#include "tools/boardrender/BoardListReader.h"
#include "tools/boardrender/BoardPainter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

void usage() {
    std::cerr << "usage: boardrender --resources DIR --theme NAME --out FILE [--scale 1|2] "
                 "[--no-tokens] [--no-promotion]\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string resources;
    std::string theme = "classic";
    std::string out;
    int scale = 1;
    pf::boardrender::PaintOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--resources" && hasValue) {
            resources = argv[++i];
        } else if (argument == "--theme" && hasValue) {
            theme = argv[++i];
        } else if (argument == "--out" && hasValue) {
            out = argv[++i];
        } else if (argument == "--scale" && hasValue) {
            const std::string value = argv[++i];
            if (value != "1" && value != "2") {
                usage();
                return 2;
            }
            scale = std::stoi(value);
        } else if (argument == "--no-tokens") {
            options.tokens = false;
        } else if (argument == "--no-promotion") {
            options.promotionButton = false;
        } else {
            usage();
            return 2;
        }
    }
    if (resources.empty() || out.empty()) {
        usage();
        return 2;
    }
    std::string error;
    const auto lists = pf::boardrender::readBoardLists(resources, error);
    if (!lists) {
        std::cerr << "boardrender: " << error << "\n";
        return 1;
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
