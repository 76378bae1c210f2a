#pragma once

#include <array>

// A rectangle of framebuffer pixels, top row first (as the compositor's surface), x0/y0
// inclusive, x1/y1 exclusive.
struct DiePixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    DiePixelBox unionWith(const DiePixelBox& o) const;
    DiePixelBox intersectionWith(const DiePixelBox& o) const;
    bool operator==(const DiePixelBox&) const = default;
};

// Where a body inside the cube of side 1 about its origin (the die's meshes) can paint in
// a framebuffer of width x height pixels, with `margin` pixels more all round, given the
// GL model-view and projection matrices (column-major) and viewport it is drawn with.
// The whole framebuffer when a corner lies at or behind the eye.
DiePixelBox unitCubePixelBox(const std::array<float, 16>& modelview,
                             const std::array<float, 16>& projection,
                             const std::array<int, 4>& viewport, int width, int height, int margin);
