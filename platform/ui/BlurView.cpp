/*
 * Draws a BlurView by clipping to its rounded bounds, painting a blurred copy of the pixels
 * already in the target where that can be read, and filling the tint over it. When the copy cannot
 * be read, it fills the stronger fallback tint instead. The read averages 4x4 pixel blocks into a
 * small buffer and runs three horizontal-plus-vertical box-blur passes over it. The result is then
 * painted back, scaled up with bilinear filtering, over the same device pixels. draw owns the clip
 * and the save/restore; drawBlurredBackdrop only reports whether it painted.
 */
#include "platform/ui/BlurView.h"

#include "platform/ui/ControlPaint.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pf {

namespace {

// The backdrop is blurred at a quarter of its size: cheaper, and the upscale smooths it.
constexpr int kDownscale = 4;

// One box-blur pass along rows (horizontal) or columns, radius r, premultiplied ARGB32.
void boxBlur(std::vector<uint32_t>& pixels, int width, int height, int r, bool horizontal) {
    // One loop serves both directions: a "line" is a row when horizontal and a column otherwise,
    // and length is how many pixels lie along it.
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Results collect here first, because the sliding window still needs the unblurred neighbours;
    // writing into pixels in place would feed blurred values back into the sum.
    std::vector<uint32_t> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        // Maps position i along line l to its index in the row-major buffer.
        const auto at = [&](int i) -> uint32_t& {
            const int x = horizontal ? i : l;
            const int y = horizontal ? l : i;
            return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)];
        };
        // Running per-channel sum over the window, channel c being bits 8c..8c+7. Subtraction only
        // removes values added earlier, so the unsigned sum never goes below zero.
        uint32_t sum[4] = {0, 0, 0, 0};
        const auto add = [&](uint32_t p, int sign) {
            for (int c = 0; c < 4; ++c) {
                const uint32_t v = (p >> (8 * c)) & 0xFF;
                sum[c] = sign > 0 ? sum[c] + v : sum[c] - v;
            }
        };
        // Positions past either end repeat the edge pixel, so the window always holds 2r+1
        // samples. For example, with r=2 at i=0 it sums pixel 0 three times plus pixels 1 and 2.
        const auto clampedAt = [&](int i) { return at(std::clamp(i, 0, length - 1)); };
        // Primes the window centred on position 0, covering -r..r.
        for (int i = -r; i <= r; ++i) {
            add(clampedAt(i), 1);
        }
        // The divisor is always the full window size, since clamping pads the edges with real
        // samples.
        const uint32_t count = static_cast<uint32_t>(2 * r + 1);
        for (int i = 0; i < length; ++i) {
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                p |= ((sum[c] / count) & 0xFF) << (8 * c);
            }
            line[static_cast<size_t>(i)] = p;
            // Slides the window from [i-r, i+r] to [i-r+1, i+r+1], ready for the next position.
            add(clampedAt(i + r + 1), 1);
            add(clampedAt(i - r), -1);
        }
        for (int i = 0; i < length; ++i) {
            at(i) = line[static_cast<size_t>(i)];
        }
    }
}

} // namespace

BlurView::BlurView(BlurEffectStyle style) : style_(style) {}

BlurView::BlurView(BlurEffectStyle style, const Rect& frame) : View(frame), style_(style) {}

// The final return covers any style value outside the listed cases and gives Dark's tint.
Color BlurView::tintColor() const {
    switch (style_) {
    case BlurEffectStyle::ExtraLight:
        return Color::colorWithWhite(0.97, 0.7);
    case BlurEffectStyle::Light:
        return Color::colorWithWhite(1.0, 0.3);
    case BlurEffectStyle::Dark:
        return Color::colorWithWhite(0.11, 0.73);
    }
    return Color::colorWithWhite(0.11, 0.73);
}

// Raises the tint's alpha by 0.15, capped at 1. Light goes from 0.3 to 0.45, and Dark from 0.73 to
// 0.88.
Color BlurView::fallbackColor() const {
    const Color tint = tintColor();
    return tint.withAlphaComponent(std::min(1.0, tint.alpha() + 0.15));
}

void BlurView::draw(cairo_t* cr, const Rect& bounds, double opacity) {
    cairo_save(cr);
    // The rounded clip shapes both the backdrop and the tint; the tint below is filled as a plain
    // rectangle and the clip rounds its corners.
    paint::roundedRect(cr, bounds, cornerRadius());
    cairo_clip(cr);
    const bool blurred = drawBlurredBackdrop(cr, bounds, opacity);
    cairo_rectangle(cr, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    paint::setSource(cr, blurred ? tintColor() : fallbackColor(), opacity);
    cairo_fill(cr);
    // Undoes the clip so later drawing is not confined to this view.
    cairo_restore(cr);
}

bool BlurView::drawBlurredBackdrop(cairo_t* cr, const Rect& bounds, double opacity) {
    // Inside a group (a fading ancestor) what lies behind is not in the target yet.
    cairo_surface_t* target = cairo_get_target(cr);
    // Pixels are read straight from the target only when drawing goes directly to an ARGB32 image
    // surface, not into a pushed group; otherwise draw falls back to the tint alone.
    if (cairo_get_group_target(cr) != target ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Rejects rotation, skew and flips, so the bounds map to an upright rectangle of device
    // pixels.
    if (std::fabs(m.xy) > 1e-9 || std::fabs(m.yx) > 1e-9 || m.xx <= 0 || m.yy <= 0) {
        return false;
    }
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    // The code turns the user-to-device result into surface pixels by applying the surface's
    // device scale and offset, as pixel = device * scale + offset.
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    double x0 = bounds.minX(), y0 = bounds.minY(), x1 = bounds.maxX(), y1 = bounds.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    // Flushes pending drawing into the image data before reading it.
    cairo_surface_flush(target);
    const int surfaceWidth = cairo_image_surface_get_width(target);
    const int surfaceHeight = cairo_image_surface_get_height(target);
    // Floor on the start and ceil on the end take in partly covered pixels; clamping keeps reads
    // inside the surface when the view hangs off an edge.
    const int px0 =
        std::clamp(static_cast<int>(std::floor(x0 * scaleX + offsetX)), 0, surfaceWidth);
    const int py0 =
        std::clamp(static_cast<int>(std::floor(y0 * scaleY + offsetY)), 0, surfaceHeight);
    const int px1 = std::clamp(static_cast<int>(std::ceil(x1 * scaleX + offsetX)), 0, surfaceWidth);
    const int py1 =
        std::clamp(static_cast<int>(std::ceil(y1 * scaleY + offsetY)), 0, surfaceHeight);
    // A strip narrower than kDownscale pixels would give a small picture with no width or height.
    if (px1 - px0 < kDownscale || py1 - py0 < kDownscale) {
        return false;
    }

    // Average kDownscale x kDownscale blocks of the backdrop into a small picture.
    const int w = (px1 - px0) / kDownscale;
    // Integer division drops leftover edge pixels: 103 pixels across gives w = 25, covering 100.
    // The PAD extend below stretches the last column over the rest.
    const int h = (py1 - py0) / kDownscale;
    const unsigned char* data = cairo_image_surface_get_data(target);
    // Rows are addressed by stride in bytes, which can exceed width * 4.
    const int stride = cairo_image_surface_get_stride(target);
    std::vector<uint32_t> small(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < kDownscale; ++dy) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    data + static_cast<ptrdiff_t>(py0 + y * kDownscale + dy) * stride);
                for (int dx = 0; dx < kDownscale; ++dx) {
                    const uint32_t p = row[px0 + x * kDownscale + dx];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                }
            }
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                // Averages each channel of the 16 samples; averaging premultiplied channels alike
                // keeps colour and alpha consistent.
                p |= (sum[c] / (kDownscale * kDownscale)) << (8 * c);
            }
            small[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = p;
        }
    }
    // Three box passes come close to a Gaussian.
    const int radius = std::max(1, static_cast<int>(std::lround(kRadius * m.xx / kDownscale / 3)));
    // The radius above is kRadius scaled by m.xx, divided by kDownscale and by the three passes.
    // At scale 1 that is 12 / 4 / 3 = 1, and at m.xx = 2 it is 2.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(small, w, h, radius, true);
        boxBlur(small, w, h, radius, false);
    }

    cairo_surface_t* blurred = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* out = cairo_image_surface_get_data(blurred);
    // Rows are copied one at a time because the new surface's stride may be wider than w pixels.
    const int outStride = cairo_image_surface_get_stride(blurred);
    for (int y = 0; y < h; ++y) {
        std::copy_n(small.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                    static_cast<size_t>(w),
                    reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * outStride));
    }
    // Tells cairo the pixel data was written directly.
    cairo_surface_mark_dirty(blurred);

    // Paint it back over the same device pixels it came from.
    cairo_save(cr);
    // Works in plain device units, and converts px0 back from surface pixels. With scale 2, offset
    // 0 and px0 = 40, the picture starts at device x 20, and each small pixel spans 2 device
    // units, which is 4 surface pixels.
    cairo_identity_matrix(cr);
    const double deviceX = (px0 - offsetX) / scaleX;
    const double deviceY = (py0 - offsetY) / scaleY;
    cairo_translate(cr, deviceX, deviceY);
    cairo_scale(cr, static_cast<double>(kDownscale) / scaleX,
                static_cast<double>(kDownscale) / scaleY);
    cairo_set_source_surface(cr, blurred, 0, 0);
    // Bilinear filtering smooths the 4x upscale; PAD keeps the edges from fading to transparent.
    // The clip set in draw bounds the paint.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    // Drops this function's reference to the small surface once it has been painted.
    cairo_surface_destroy(blurred);
    return true;
}

} // namespace pf
