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
