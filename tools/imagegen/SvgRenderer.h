#pragma once

#include <string>

namespace pf::imagegen {

// Draws SVG text into a PNG file of width x height points at the given scale.
class SvgRenderer {
public:
    // The SVG's own size must match the requested size in points (a template
    // drawn for another size would come out distorted or cut). Writes through a
    // temporary file so a failed run leaves no half-written image behind.
    static bool renderToPng(const std::string& svg, int width, int height, int scale,
                            const std::string& path, std::string& error);
};

} // namespace pf::imagegen
