#pragma once

#include <array>
#include <vector>

namespace diemesh {

using Vec3 = std::array<float, 3>;

// Non-indexed triangles: every three vertices one triangle, counter-clockwise seen from
// outside, with unit normals pointing away from the die.
struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
};

struct DieMeshes {
    Mesh body; // rounded unit cube with one round opening per pip
    Mesh pips; // one shallow dish per opening
};

// Geometry of the die (edge 1, centred on the origin).
constexpr float kFlatHalf = 0.46f;   // each face is flat out to here from its centre
constexpr float kPipOffset = 0.256f; // pip centres sit at 0 or this far along a face axis
constexpr float kOpeningRadius = 0.105f;
constexpr float kRimDrop = 0.008f;  // the opening's rim curves this far down
constexpr float kDishDepth = 0.04f; // below the face plane at the dish's centre

// The pip centres of a face with the given outward axis (0 x, 1 y, 2 z) and sign, as
// offsets along the face's two in-plane axes (see faceAxes).
std::vector<std::array<float, 2>> pipsOfFace(int axis, int sign);
// The face's outward normal n and in-plane axes a, b with a x b = n.
void faceAxes(int axis, int sign, Vec3& n, Vec3& a, Vec3& b);

DieMeshes buildDieMeshes();

} // namespace diemesh
