#pragma once

#include <cairo.h>

#include <string>

namespace pf::imagegen {

// Writes a cairo ARGB32 bitmap as an RGBA PNG. Cairo's own writer compresses
// hard and dominated the build's time; a light compression level is plenty
// for resources that are read once per run.
class PngWriter {
public:
    static bool write(cairo_surface_t* surface, const std::string& path, std::string& error);
};

} // namespace pf::imagegen
