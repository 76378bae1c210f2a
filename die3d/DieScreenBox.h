#pragma once

#include "platform/render/DamageRegion.h"

#include <array>

// Where a body inside the cube of side 1 about its origin (the die's meshes) can paint, in
// pixels top row first (as the compositor's surface), in a framebuffer of width x height pixels,
// with `margin` pixels more all round, given the GL model-view and projection matrices
// (column-major) and viewport it is drawn with. The whole framebuffer when a corner lies at or
// behind the eye.
pf::PixelRect unitCubePixelBox(const std::array<float, 16>& modelview,
                               const std::array<float, 16>& projection,
                               const std::array<int, 4>& viewport, int width, int height,
                               int margin);

// The die's frustum: a horizontal field of view of 60 degrees across a frame of
// frameWidth x frameHeight pixels, carried on over `margin` pixels beyond it on every side,
// so the frame's pixels see the same as without the margin. Near 0.1, far 100.
struct DieFrustum {
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;
    float zNear = 0.1f;
    float zFar = 100.0f;
};
DieFrustum dieFrustum(float frameWidth, float frameHeight, float margin);
// The matrix glFrustumf multiplies by (column-major).
std::array<float, 16> frustumMatrix(const DieFrustum& f);
