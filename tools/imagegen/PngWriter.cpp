/*
 * Converts a cairo ARGB32 image surface into an 8-bit RGBA PNG file through libpng. write takes
 * the surface's size, stride and pixel pointer, opens the file, and sets up libpng with a light
 * compression level and two filters. It then converts one row at a time with toStraightRgba into a
 * reused buffer and passes each row to png_write_row. FileClose lets a unique_ptr close the file
 * on every return path, and any failure returns false with a message in error.
 */
#include "tools/imagegen/PngWriter.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace pf::imagegen {
namespace {

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Cairo keeps colour premultiplied by alpha in native-endian 32-bit words.
void toStraightRgba(const uint8_t* source, int width, std::vector<uint8_t>& row) {
    // Each pixel is read as a whole uint32_t, so the shifts below pick alpha from the top byte and
    // blue from the bottom whatever the machine's byte order.
    const auto* pixels = reinterpret_cast<const uint32_t*>(source);
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = pixels[x];
        const uint32_t alpha = pixel >> 24;
        uint32_t red = (pixel >> 16) & 0xff;
        uint32_t green = (pixel >> 8) & 0xff;
        uint32_t blue = pixel & 0xff;
        // Undoes premultiplication with rounded division. Alpha 0 is skipped to avoid dividing by
        // zero, and 255 needs no change. For example, red 64 at alpha 128 becomes (64*255 + 64) /
        // 128 = 128.
        if (alpha != 0 && alpha != 255) {
            red = (red * 255 + alpha / 2) / alpha;
            green = (green * 255 + alpha / 2) / alpha;
            blue = (blue * 255 + alpha / 2) / alpha;
        }
        uint8_t* out = &row[size_t(x) * 4];
        // A stored channel larger than its alpha would divide out above 255, so each channel is
        // clamped into a byte.
        out[0] = uint8_t(red > 255 ? 255 : red);
        out[1] = uint8_t(green > 255 ? 255 : green);
        out[2] = uint8_t(blue > 255 ? 255 : blue);
        out[3] = uint8_t(alpha);
    }
}

} // namespace

bool PngWriter::write(cairo_surface_t* surface, const std::string& path, std::string& error) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot start the PNG writer";
        return false;
    }
    // One RGBA quad per pixel, allocated once and refilled for every row.
    std::vector<uint8_t> row(size_t(width) * 4);
    // libpng reports failures by jumping back here; nothing below owns
    // anything that the jump would leak besides what is freed right here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 3 and only the Sub and Up filters give up some file size in exchange for speed.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Source rows are stride bytes apart, which can be more than width * 4, so the offset uses
        // stride rather than the row width.
        toStraightRgba(data + size_t(y) * size_t(stride), width, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here turns a buffered write error into a failure, since the FileClose deleter
    // ignores what fclose returns.
    if (std::fflush(file.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace pf::imagegen
