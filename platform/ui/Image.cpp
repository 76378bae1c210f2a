/*
 * Wraps a Cairo image surface together with a point scale, so pictures can be loaded from PNG
 * files or the main bundle, built from raw pixel rows or a rendered view, resampled, and drawn
 * into a Cairo context. Each constructed Image holds one reference to an ARGB32 surface, made by
 * toARGB32, and the factories release their own temporary surface right after construction.
 * imageNamed first looks in a process-wide cache split per screen scale and pad idiom, then tries
 * candidate file names in the bundle. Drawing either scales the whole surface into a rectangle or,
 * when caps are set, paints up to nine slices laid out by spans and paintSlice.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringKeyedMap.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace pf {

namespace {

double scaleFromFileName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.find("@3x") != std::string::npos) {
        return 3.0;
    }
    if (name.find("@2x") != std::string::npos) {
        return 2.0;
    }
    return 1.0;
}

// The caller owns one reference to the result: the input itself with a reference added when it is
// already an ARGB32 image surface, otherwise a new ARGB32 copy painted from it. A non-image
// surface leaves w and h at 0 and yields an empty copy.
cairo_surface_t* toARGB32(cairo_surface_t* surface) {
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        return cairo_surface_reference(surface);
    }
    int w = 0, h = 0;
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        w = cairo_image_surface_get_width(surface);
        h = cairo_image_surface_get_height(surface);
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

using ImagesByName = StringKeyedMap<std::shared_ptr<Image>>;

// Named images per screen (scale in whole hundredths, pad idiom), so that a hit
// needs no key built from the name.
struct NamedCache {
    // One screen's named images, kept apart by scale in hundredths and the pad flag.
    struct ScreenImages {
        long scaleHundredths = 0;
        bool pad = false;
        ImagesByName images;
    };
    std::vector<ScreenImages> screens;

    // A linear search over the few screens seen, adding an empty entry on a miss. emplace_back may
    // reallocate the vector, so the returned reference must not be held across a later call.
    ImagesByName& imagesFor(long scaleHundredths, bool pad) {
        for (ScreenImages& screen : screens) {
            if (screen.scaleHundredths == scaleHundredths && screen.pad == pad) {
                return screen.images;
            }
        }
        return screens.emplace_back(ScreenImages{scaleHundredths, pad, {}}).images;
    }
};

// Created on first use and shared by every caller in the process.
NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

// File names to try for a named image, best first.
std::vector<std::string> candidates(std::string_view name) {
    // The extension is taken only from a dot after the last slash with text after it, so
    // "dir.v2/pic" keeps the base "dir.v2/pic" and gets "png".
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    std::string base(name);
    std::string ext = "png";
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        dot + 1 < name.size()) {
        base = std::string(name.substr(0, dot));
        ext = std::string(name.substr(dot + 1));
    }
    // The screen scale is truncated, so 2.5 counts as 2.
    const bool pad = Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
    const int scale = static_cast<int>(Screen::main().scale());
    std::vector<std::string> markers;
    auto addScale = [&](const std::string& scaleMarker) {
        if (pad) {
            markers.push_back(scaleMarker + "~ipad");
        }
        markers.push_back(scaleMarker);
    };
    if (base.ends_with("@2x") || base.ends_with("@3x")) {
        markers.push_back(""); // the caller named the variant
    } else {
        if (scale >= 3) {
            addScale("@3x");
        }
        if (scale >= 2) {
            addScale("@2x");
        }
        addScale("");
        if (scale < 2) {
            // A 1x screen still shows a 2x-only image rather than nothing.
            addScale("@2x");
        }
    }
    std::vector<std::string> out;
    for (const auto& marker : markers) {
        out.push_back(base + marker + "." + ext);
    }
    return out;
}

// Converts the source rectangle from points to pixels by rounding, with at least one pixel per
// side, then maps that sub-surface onto dst. The clip keeps the padded edges from bleeding outside
// dst. Empty rectangles draw nothing.
void paintSlice(cairo_t* cr, cairo_surface_t* surface, double scale, const Rect& srcPoints,
                const Rect& dst, double opacity) {
    if (srcPoints.isEmpty() || dst.isEmpty()) {
        return;
    }
    const double sx = std::round(srcPoints.x() * scale);
    const double sy = std::round(srcPoints.y() * scale);
    const double sw = std::max(1.0, std::round(srcPoints.width() * scale));
    const double sh = std::max(1.0, std::round(srcPoints.height() * scale));
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / sw, dst.height() / sh);
    cairo_set_source_surface(cr, sub, 0, 0);
    // PAD repeats edge pixels under filtering instead of fading the slice border toward
    // transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (opacity >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
    cairo_surface_destroy(sub);
}

// Splits one axis into cap, one-point middle and cap; a zero cap stretches the whole axis.
struct Span {
    double src0, src1, dst0, dst1;
};

// With cap 10, image 25 and destination 100, the pieces are 0–10→0–10, 10–11→10–86 and
// 11–25→86–100. With destination 12, f is 0.5, the caps become 5 and 7, and the middle piece gets
// zero width, which paintSlice skips.
std::vector<Span> spans(int cap, double imageLength, double destLength) {
    if (cap <= 0 || imageLength <= cap + 1) {
        return {{0, imageLength, 0, destLength}};
    }
    const double lead = cap;
    const double trail = std::max(0.0, imageLength - cap - 1);
    double dLead = lead;
    double dTrail = trail;
    if (destLength < lead + trail) {
        // Too small for both caps: shrink them alike.
        const double f = destLength / (lead + trail);
        dLead *= f;
        dTrail *= f;
    }
    return {{0, lead, 0, dLead},
            {lead, lead + 1, dLead, destLength - dTrail},
            {lead + 1, imageLength, destLength - dTrail, destLength}};
}

} // namespace

// The constructor takes its own reference or copy, so the caller still owns and must destroy what
// it passed in, as the factories here do. A scale that is not positive becomes 1.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(toARGB32(surface)), scale_(scale > 0 ? scale : 1.0) {}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

// Only PNG is decoded. An empty path, a path that is not a regular file, or a failed decode gives
// null, and the scale comes from an "@2x" or "@3x" marker in the file name.
std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto image = std::make_shared<Image>(surface, scaleFromFileName(path));
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> Image::imageNamed(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    // A hit hands back the same shared Image for the same name and screen key. Misses are not
    // cached, so a missing name searches the file system again on every call.
    const NamedCacheState screen = namedCacheState();
    auto& images = namedCache().imagesFor(screen.scaleHundredths, screen.pad);
    if (auto it = images.find(name); it != images.end()) {
        return it->second;
    }
    const Bundle& bundle = Bundle::main();
    std::shared_ptr<Image> found;
    // Candidates come best first. Files that do not exist are skipped before any decode is tried.
    for (const auto& file : candidates(name)) {
        const std::string path = bundle.pathByAppending(file);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            continue;
        }
        // A damaged variant should not blank the picture while another file still serves.
        if ((found = imageWithContentsOfFile(path))) {
            break;
        }
    }
    if (found) {
        images.emplace(name, found);
    }
    return found;
}

// Images already handed out stay alive through their shared pointers; only the cache lets go of
// them.
void Image::clearNamedCache() {
    NamedCache& cache = namedCache();
    cache.screens.clear();
    ++namedCacheClears_;
}

// The count sums every screen, so one name cached under two screens counts twice.
size_t Image::namedCacheSize() {
    size_t size = 0;
    for (const auto& screen : namedCache().screens) {
        size += screen.images.size();
    }
    return size;
}

namespace {

// A new ARGB32 image whose rows are filled by `fillRow(y, row)`.
template <typename FillRow>
std::shared_ptr<Image> imageFromRows(int pixelWidth, int pixelHeight, double scale,
                                     FillRow fillRow) {
    // The flush comes before writing straight into the pixel data and mark_dirty after it, so
    // Cairo sees the new pixels. Rows are addressed by stride, which may be wider than width times
    // 4.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixelHeight; ++y) {
        fillRow(y, reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * dstStride));
    }
    cairo_surface_mark_dirty(surface);
    auto image = std::make_shared<Image>(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

} // namespace

// Each row copies pixelWidth × 4 bytes that must already be in Cairo's premultiplied native-endian
// ARGB32 word layout. The source stride may differ from the surface's.
std::shared_ptr<Image> Image::fromARGB32(int pixelWidth, int pixelHeight, const uint8_t* data,
                                         int stride, double scale) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || !data) {
        return nullptr;
    }
    return imageFromRows(pixelWidth, pixelHeight, scale, [&](int y, uint32_t* out) {
        std::memcpy(out, data + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(pixelWidth) * 4);
    });
}

// Bytes R, G, B, A in memory order are packed into 0xAARRGGBB words without arithmetic, because
// they are already premultiplied. With flipRows and a height of 4, output row 0 reads source row
// 3.
std::shared_ptr<Image> Image::fromPremultipliedRGBA(int pixelWidth, int pixelHeight,
                                                    const uint8_t* data, int stride, double scale,
                                                    bool flipRows) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || !data) {
        return nullptr;
    }
    return imageFromRows(pixelWidth, pixelHeight, scale, [&](int y, uint32_t* out) {
        const int srcRow = flipRows ? pixelHeight - 1 - y : y;
        const uint8_t* src = data + static_cast<ptrdiff_t>(srcRow) * stride;
        for (int x = 0; x < pixelWidth; ++x) {
            const uint8_t* p = src + x * 4;
            out[x] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) |
                     uint32_t{p[2]};
        }
    });
}

// The tree is laid out before its bounds are read. Size is rounded up with at least one pixel per
// side, so bounds of 100.2 × 0 at scale 2 give 201 × 1. The translation puts the bounds origin at
// pixel 0,0, and a hidden view gives a blank or black image.
std::shared_ptr<Image> Image::fromView(View& view, double scale, bool opaque) {
    if (scale <= 0) {
        scale = Screen::main().scale();
    }
    ViewRenderer::layoutTree(view);
    const Rect b = view.presentationBounds();
    const int w = std::max(1, static_cast<int>(std::ceil(b.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(b.height() * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -b.x(), -b.y());
    if (!view.isHidden()) {
        ViewRenderer::drawContents(cr, view, view.presentationAlpha());
    }
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

// The new Image shares this surface through an added reference; caps are not carried over.
std::shared_ptr<Image> Image::withScale(double scale) const {
    return std::make_shared<Image>(surface_, scale);
}

// Counts one resampling on every call, even when the size does not change. The result has scale 1.
std::shared_ptr<Image> Image::scaledToPixels(int pixelWidth, int pixelHeight) const {
    if (pixelWidth <= 0 || pixelHeight <= 0 || this->pixelWidth() == 0 ||
        this->pixelHeight() == 0) {
        return nullptr;
    }
    resamplings_.fetch_add(1, std::memory_order_relaxed);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, double(pixelWidth) / this->pixelWidth(),
                double(pixelHeight) / this->pixelHeight());
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = std::make_shared<Image>(surface, 1.0);
    cairo_surface_destroy(surface);
    return image;
}

// Shares the surface, and negative caps become 0.
std::shared_ptr<Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    auto image = std::make_shared<Image>(surface_, scale_);
    image->leftCap_ = std::max(0, leftCapWidth);
    image->topCap_ = std::max(0, topCapHeight);
    return image;
}

// Size in points, for example 200 × 100 pixels at scale 2 is 100 × 50.
Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}

int Image::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}

int Image::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

// When the rectangle's device-space edges differ by more than half a pixel from the pixel size,
// the draw counts as a resampling. A full-opacity draw fills the image rectangle, while a partial
// one clips to it and paints with alpha.
void Image::drawInRect(cairo_t* cr, const Rect& rectIn, double opacity) const {
    const Rect rect = rectIn.standardized();
    if (rect.isEmpty() || opacity <= 0 || pixelWidth() == 0 || pixelHeight() == 0) {
        return;
    }
    const Size sz = size();
    if (!isStretchable()) {
        double wx = rect.width(), wy = 0, hx = 0, hy = rect.height();
        cairo_user_to_device_distance(cr, &wx, &wy);
        cairo_user_to_device_distance(cr, &hx, &hy);
        if (std::fabs(std::hypot(wx, wy) - pixelWidth()) > 0.5 ||
            std::fabs(std::hypot(hx, hy) - pixelHeight()) > 0.5) {
            resamplings_.fetch_add(1, std::memory_order_relaxed);
        }
        cairo_save(cr);
        cairo_translate(cr, rect.x(), rect.y());
        cairo_scale(cr, rect.width() / pixelWidth(), rect.height() / pixelHeight());
        cairo_set_source_surface(cr, surface_, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, pixelWidth(), pixelHeight());
        if (opacity >= 1.0) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_restore(cr);
        return;
    }
    // The slices are painted opaque into a group and faded once, so seams where slices meet are
    // not blended twice.
    const bool group = opacity < 1.0;
    if (group) {
        cairo_push_group(cr);
    }
    // Caps and spans are in points here; paintSlice turns them into pixels through scale_.
    for (const Span& sx : spans(leftCap_, sz.width, rect.width())) {
        for (const Span& sy : spans(topCap_, sz.height, rect.height())) {
            paintSlice(
                cr, surface_, scale_, {sx.src0, sy.src0, sx.src1 - sx.src0, sy.src1 - sy.src0},
                {rect.x() + sx.dst0, rect.y() + sy.dst0, sx.dst1 - sx.dst0, sy.dst1 - sy.dst0},
                1.0);
        }
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

// The pattern matrix maps user space to pattern pixels, so at scale 2 each tile covers half its
// pixel size in points. Tiles start at the user-space origin, not at the corner of rect.
void Image::fillTiled(cairo_t* cr, const Rect& rect, double opacity) const {
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface_);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, scale_, scale_);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

// Outside the image this returns a default Pixel. Premultiplied colour is divided back out with
// rounding: alpha 128 and stored 64 give (64×255+64)/128 = 128. The flush before reading makes
// pending drawing visible.
Pixel Image::pixelAt(int px, int py) const {
    if (px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) {
        return {};
    }
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + py * stride)[px];
    const uint32_t a = v >> 24;
    auto un = [a](uint32_t c) -> uint8_t {
        return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), static_cast<uint8_t>(a)};
}

// True only when Cairo reports success for the write.
bool Image::writePNG(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace pf
