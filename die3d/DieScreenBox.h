#pragma once

#include "platform/render/DamageRegion.h"
#include "platform/ui/Geometry.h"

#include <array>
#include <optional>

// Window coordinates (GL's: rows bottom up, not clamped to the viewport).
struct WindowExtent {
    double minX, minY, maxX, maxY;
};
// Where the cube of side 1 about its origin lies in window coordinates, given the GL
// model-view and projection matrices (column-major) and viewport; nullopt when a corner lies
// at or behind the eye.
std::optional<WindowExtent> unitCubeWindowExtent(const std::array<float, 16>& modelview,
                                                 const std::array<float, 16>& projection,
                                                 const std::array<int, 4>& viewport);

// Where a body inside the cube of side 1 about its origin (the die's meshes) can paint, in
// pixels top row first (as the compositor's surface), in a framebuffer of width x height pixels,
// with `margin` pixels more all round, given the GL model-view and projection matrices
// (column-major) and viewport it is drawn with. The whole framebuffer when a corner lies at or
// behind the eye.
pf::PixelRect unitCubePixelBox(const std::array<float, 16>& modelview,
                               const std::array<float, 16>& projection,
                               const std::array<int, 4>& viewport, int width, int height,
                               int margin);

// Whole pixels drawn beyond a frame on each side.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};
// The margins, in pixels at `scale`, that carry `frame` out to the edges of `limit` (both in
// the same points), and at least `least` points on every side.
FrameMargins marginsReaching(const pf::Rect& frame, const pf::Rect& limit, double least,
                             double scale);

// The die's frustum: a horizontal field of view of 60 degrees across a frame of
// frameWidth x frameHeight pixels, carried on over the margins beyond it, so the frame's
// pixels see the same as without them. Near 0.1, far 100.
struct DieFrustum {
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;
    float zNear = 0.1f;
    float zFar = 100.0f;
};
DieFrustum dieFrustum(float frameWidth, float frameHeight, const FrameMargins& margins);
// The matrix glFrustumf multiplies by (column-major).
std::array<float, 16> frustumMatrix(const DieFrustum& f);
