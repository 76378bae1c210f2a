/*
 * Renders SVG text with librsvg onto a cairo ARGB32 bitmap and saves it as a PNG. renderToPng
 * parses the data and compares the SVG's intrinsic pixel size with the requested points. It then
 * draws into a bitmap scale times larger, writes it to path + ".tmp" through PngWriter, and
 * renames that file over the target. Small deleter structs let unique_ptr release the handle,
 * surface and context on every return.
 */
#include "tools/imagegen/SvgRenderer.h"

#include "tools/imagegen/PngWriter.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace pf::imagegen {
namespace {

struct GObjectUnref {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Copies the message out of a GError and frees it; a null error yields "unknown error" instead.
std::string takeMessage(GError* gerror) {
    std::string message = gerror ? gerror->message : "unknown error";
    if (gerror) {
        g_error_free(gerror);
    }
    return message;
}

} // namespace

bool SvgRenderer::renderToPng(const std::string& svg, int width, int height, int scale,
                              const std::string& path, std::string& error) {
    GError* gerror = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror));
    if (!handle) {
        error = "SVG does not parse: " + takeMessage(gerror);
        return false;
    }
    gdouble svgWidth = 0;
    gdouble svgHeight = 0;
    // The size is compared only when librsvg can report it in pixels, and 0.01 of slack lets
    // 24.004 pass for 24.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &svgWidth, &svgHeight) &&
        (std::fabs(svgWidth - width) > 0.01 || std::fabs(svgHeight - height) > 0.01)) {
        error = "SVG is " + std::to_string(svgWidth) + " x " + std::to_string(svgHeight) +
                ", the image list wants " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot allocate the bitmap";
        return false;
    }
    {
        // The context lives in its own scope so it is destroyed before the surface is flushed and
        // written.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        // The viewport spans the whole scaled bitmap, so a 24 x 24 document at scale 2 fills 48 x
        // 48 pixels.
        const RsvgRectangle viewport{0, 0, double(width * scale), double(height * scale)};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror)) {
            error = "SVG does not render: " + takeMessage(gerror);
            return false;
        }
    }
    cairo_surface_flush(surface.get());
    // Writing next to the target and renaming afterwards means path only ever holds a complete
    // image; on any failure the temporary file is removed.
    const std::string temporary = path + ".tmp";
    if (!PngWriter::write(surface.get(), temporary, error)) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pf::imagegen
