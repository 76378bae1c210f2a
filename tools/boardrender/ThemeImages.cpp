/*
 * Loads a theme bundle's PNGs on demand and draws them scaled into caller-given rectangles. find
 * resolves an image name to the first readable file among the "@2x" and "~ipad" variants, ordered
 * by the scale, and caches the result, misses included, under the name asked for; draw uses find
 * and reports whether anything was painted, so callers can fall back to shapes. themesIn lists the
 * bundles present in a resource folder.
 */
#include "tools/boardrender/ThemeImages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pf::boardrender {

std::vector<std::string> themesIn(const std::string& resources) {
    constexpr std::string_view kSuffix = ".theme.bundle";
    std::vector<std::string> names;
    std::error_code error;
    // Errors are sent to the error_code, so a missing folder or bad entry yields fewer or no names
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(resources, error)) {
        const std::string name = entry.path().filename().string();
        // Requiring a name longer than the suffix excludes a bundle named only ".theme.bundle".
        if (entry.is_directory(error) && name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
            names.push_back(name.substr(0, name.size() - kSuffix.size()));
        }
    }
    // Sorting gives a stable order independent of directory listing order.
    std::sort(names.begin(), names.end());
    return names;
}

ThemeImages::ThemeImages(std::string resources, std::string theme, int scale)
    : folder_(std::move(resources) + "/" + std::move(theme) + ".theme.bundle/"), scale_(scale) {}

cairo_surface_t* ThemeImages::find(const std::string& name) {
    // The cache is keyed by the name as asked, so "krog40" and "krog40.png" are looked up and
    // stored separately.
    if (const auto known = loaded_.find(name); known != loaded_.end()) {
        return known->second.get();
    }
    std::string base = name;
    if (base.size() > 4 && base.ends_with(".png")) {
        base.resize(base.size() - 4);
    }
    const std::vector<std::string> candidates =
        scale_ >= 2 ? std::vector<std::string>{"@2x~ipad", "@2x", "~ipad", ""}
                    : std::vector<std::string>{"~ipad", "", "@2x~ipad", "@2x"};
    Surface surface;
    for (const auto& variant : candidates) {
        const std::string path = folder_ + base + variant + ".png";
        if (!std::filesystem::is_regular_file(path)) {
            continue;
        }
        Surface candidate(cairo_image_surface_create_from_png(path.c_str()));
        // A file that exists but does not decode is skipped and the next variant is tried.
        if (cairo_surface_status(candidate.get()) == CAIRO_STATUS_SUCCESS) {
            surface = std::move(candidate);
            break;
        }
    }
    // When no variant worked the stored surface is null, so later calls return null without
    // touching the disk again.
    return loaded_.emplace(name, std::move(surface)).first->second.get();
}

bool ThemeImages::draw(cairo_t* cr, const std::string& name, double x, double y, double width,
                       double height) {
    cairo_surface_t* image = find(name);
    if (!image) {
        return false;
    }
    const double pixelsWide = cairo_image_surface_get_width(image);
    const double pixelsHigh = cairo_image_surface_get_height(image);
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Maps the image's pixel size onto the rectangle; an 80-pixel @2x image drawn 40 points wide
    // scales by 0.5.
    cairo_scale(cr, width / pixelsWide, height / pixelsHigh);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Restoring drops the translation, scale and source so later drawing is unaffected.
    cairo_restore(cr);
    return true;
}

} // namespace pf::boardrender
