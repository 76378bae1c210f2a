#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::boardrender {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The PNGs of one theme bundle, found by file name with the "@2x" and "~ipad" variants the
// game's lookup knows, read once each.
class ThemeImages {
public:
    ThemeImages(std::string resources, std::string theme, int scale);

    // Draws the named image into the rectangle; false when the theme has no such image.
    bool draw(cairo_t* cr, const std::string& name, double x, double y, double width,
              double height);

private:
    cairo_surface_t* find(const std::string& name);

    std::string folder_;
    int scale_;
    std::map<std::string, Surface> loaded_; // null entries remember misses
};

// The names of the theme bundles (NAME.theme.bundle) in a resource folder, sorted.
std::vector<std::string> themesIn(const std::string& resources);

} // namespace pf::boardrender
