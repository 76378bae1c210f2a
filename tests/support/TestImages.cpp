/*
 * Builds test images by painting into a fresh ARGB32 cairo surface through a callback and then
 * wrapping that surface in an Image. It also turns an Image's surface into PNG bytes held in
 * memory. Gradient images take their size in points and multiply it by the scale to get pixels,
 * while solid images take pixels at scale 1.
 */
#include "tests/support/TestImages.h"

#include <cairo.h>

namespace pf::test {

namespace {

// Colour components go to cairo unchanged, so they must already lie in cairo's 0 to 1 range.
void setSource(cairo_t* cr, const Color& colour) {
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), colour.alpha());
}

void addStop(cairo_pattern_t* gradient, double offset, const Color& colour) {
    cairo_pattern_add_color_stop_rgba(gradient, offset, colour.red(), colour.green(), colour.blue(),
                                      colour.alpha());
}

// The surface painted by `paint`, as an image at `scale`.
template <typename Paint>
std::shared_ptr<Image> painted(int pixelWidth, int pixelHeight, double scale, Paint paint) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    // Painting goes through a context that is destroyed before the surface is wrapped, so all
    // drawing is done first.
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(surface, scale);
    // Drops this function's own surface reference once the Image has been built from it.
    cairo_surface_destroy(surface);
    return image;
}

} // namespace

std::shared_ptr<Image> solidImage(int pixelWidth, int pixelHeight, const Color& colour) {
    return painted(pixelWidth, pixelHeight, 1.0, [&](cairo_t* cr) {
        setSource(cr, colour);
        cairo_paint(cr);
    });
}

std::shared_ptr<Image> gradientImage(Size points, double scale, const Color& from,
                                     const Color& to) {
    // Pixel size is points times scale, truncated on conversion: 10.5 x 4 points at scale 2 gives
    // 21 x 8 pixels.
    const double width = points.width * scale, height = points.height * scale;
    return painted(static_cast<int>(width), static_cast<int>(height), scale, [&](cairo_t* cr) {
        // The gradient runs along the diagonal in pixel space, from the top left corner to the
        // bottom right.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
        addStop(gradient, 0, from);
        addStop(gradient, 1, to);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        // cairo_set_source takes its own reference to the pattern, so it can be released right
        // after painting.
        cairo_pattern_destroy(gradient);
    });
}

std::string pngBytes(const Image& image) {
    std::string png;
    // cairo hands the PNG over in chunks; the lambda appends each chunk to png through the closure
    // pointer.
    cairo_surface_write_to_png_stream(
        image.surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return png;
}

} // namespace pf::test
