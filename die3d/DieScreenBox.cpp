/*
 * Works out where the die can appear on screen and how far its drawing extends past the frame.
 * Corners of the unit cube are projected through the given matrices into window coordinates. Those
 * are turned into a clamped pixel box with rows counted from the top. Separately, margins in
 * pixels are derived from a frame and a limit rectangle. dieFrustum widens a 60-degree frustum by
 * exactly those margins, and frustumMatrix turns it into the column-major matrix GL uses, so the
 * frame's pixels project as they would without margins.
 */
#include "die3d/DieScreenBox.h"

#include <algorithm>
#include <cmath>

std::optional<WindowExtent> unitCubeWindowExtent(const std::array<float, 16>& modelview,
                                                 const std::array<float, 16>& projection,
                                                 const std::array<int, 4>& viewport) {
    auto times = [](const std::array<float, 16>& m, const std::array<double, 4>& v) {
        std::array<double, 4> r{};
        for (size_t row = 0; row < 4; ++row) {
            for (size_t col = 0; col < 4; ++col) {
                // The matrices are column-major: element (row, col) sits at m[col*4+row].
                r[row] += static_cast<double>(m[col * 4 + row]) * v[col];
            }
        }
        return r;
    };
    WindowExtent extent{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number pick -0.5 or +0.5 for x, y and z.
        const std::array<double, 4> p{corner & 1 ? 0.5 : -0.5, corner & 2 ? 0.5 : -0.5,
                                      corner & 4 ? 0.5 : -0.5, 1.0};
        const std::array<double, 4> clip = times(projection, times(modelview, p));
        // A corner at or behind the eye (w not above 1e-6), or one projecting to a non-finite
        // point, gives no usable extent.
        if (!(clip[3] > 1e-6) || !std::isfinite(clip[0]) || !std::isfinite(clip[1])) {
            return std::nullopt;
        }
        // This is the viewport mapping. Example: viewport {0,0,200,100} and NDC x 0 give x = 100.
        const double x = viewport[0] + (clip[0] / clip[3] + 1) * 0.5 * viewport[2];
        const double y = viewport[1] + (clip[1] / clip[3] + 1) * 0.5 * viewport[3];
        extent.minX = std::min(extent.minX, x);
        extent.maxX = std::max(extent.maxX, x);
        extent.minY = std::min(extent.minY, y);
        extent.maxY = std::max(extent.maxY, y);
    }
    return extent;
}

pf::PixelRect unitCubePixelBox(const std::array<float, 16>& modelview,
                               const std::array<float, 16>& projection,
                               const std::array<int, 4>& viewport, int width, int height,
                               int margin) {
    const std::optional<WindowExtent> extent =
        unitCubeWindowExtent(modelview, projection, viewport);
    if (!extent) {
        return pf::PixelRect{0, 0, width, height};
    }
    auto clampTo = [](double v, int hi) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi)));
    };
    // GL's rows run bottom up.
    pf::PixelRect box{clampTo(std::floor(extent->minX) - margin, width),
                      clampTo(height - std::ceil(extent->maxY) - margin, height),
                      clampTo(std::ceil(extent->maxX) + margin, width),
                      clampTo(height - std::floor(extent->minY) + margin, height)};
    // A box clamped to nothing, with the die wholly off the framebuffer, becomes an empty rect.
    return box.isEmpty() ? pf::PixelRect{} : box;
}

FrameMargins marginsReaching(const pf::Rect& frame, const pf::Rect& limit, double least,
                             double scale) {
    auto pixels = [&](double reach) {
        // Each side reaches at least `least` points and is rounded to whole pixels. Example: reach
        // 20, least 100 and scale 2 give 200 pixels.
        return static_cast<int>(std::lround(std::max(reach, least) * scale));
    };
    // Values are listed in FrameMargins order: left, top, right, bottom.
    return {pixels(frame.minX() - limit.minX()), pixels(frame.minY() - limit.minY()),
            pixels(limit.maxX() - frame.maxX()), pixels(limit.maxY() - frame.maxY())};
}

DieFrustum dieFrustum(float frameWidth, float frameHeight, const FrameMargins& margins) {
    // 0.1 x tan 30 degrees: half the frame's width at the near plane.
    constexpr float t = 0.057735026f;
    // A pixel's side at the near plane; GL's bottom is the frame's bottom margin.
    const float pixel = 2 * t / frameWidth;
    // Using the same pixel size vertically keeps pixels square.
    const float halfHeight = t * frameHeight / frameWidth;
    DieFrustum f;
    f.left = -t - pixel * static_cast<float>(margins.left);
    f.right = t + pixel * static_cast<float>(margins.right);
    f.bottom = -halfHeight - pixel * static_cast<float>(margins.bottom);
    f.top = halfHeight + pixel * static_cast<float>(margins.top);
    return f;
}

std::array<float, 16> frustumMatrix(const DieFrustum& f) {
    const float w = f.right - f.left;
    const float h = f.top - f.bottom;
    const float d = f.zFar - f.zNear;
    std::array<float, 16> m{};
    m[0] = 2 * f.zNear / w;
    m[5] = 2 * f.zNear / h;
    // Unequal margins make the frustum off-centre, and these terms shift the projection to match.
    // For example, a bigger left margin makes right+left negative.
    m[8] = (f.right + f.left) / w;
    m[9] = (f.top + f.bottom) / h;
    m[10] = -(f.zFar + f.zNear) / d;
    // This copies -z into w so the later divide gives perspective.
    m[11] = -1;
    m[14] = -2 * f.zFar * f.zNear / d;
    return m;
}
