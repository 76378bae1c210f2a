#include "tools/diemesh/DieMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace diemesh {

namespace {

constexpr float kEdgeRadius = 0.5f - kFlatHalf;
constexpr float kCellEdge = kPipOffset / 2; // the 3 x 3 pip cells meet half-way between pips
constexpr int kCellSteps = 8;               // samples along each side of a cell
constexpr int kBandSteps = 3;               // samples across a rounded edge's half
constexpr int kRimSteps = 2;
constexpr int kDishRings = 4;

Vec3 add(Vec3 p, Vec3 q) {
    return {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
}
Vec3 scale(Vec3 p, float f) {
    return {p[0] * f, p[1] * f, p[2] * f};
}
Vec3 normalised(Vec3 p) {
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return scale(p, 1.0f / length);
}

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

void triangle(Mesh& mesh, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    for (const Vertex* v : {&v0, &v1, &v2}) {
        mesh.positions.push_back(v->position);
        mesh.normals.push_back(v->normal);
    }
}

// Quad p00 p10 p11 p01 counter-clockwise.
void quad(Mesh& mesh, const Vertex& p00, const Vertex& p10, const Vertex& p11, const Vertex& p01) {
    triangle(mesh, p00, p10, p11);
    triangle(mesh, p00, p11, p01);
}

const std::array<float, 4> kCellEdges{-kFlatHalf, -kCellEdge, kCellEdge, kFlatHalf};

// The i-th of kCellSteps samples along cell c's side; the last is the next cell's edge
// itself, so that neighbours share their points exactly.
float cellSample(int c, int i) {
    const auto cell = static_cast<size_t>(c);
    if (i == kCellSteps) {
        return kCellEdges[cell + 1];
    }
    return kCellEdges[cell] +
           (kCellEdges[cell + 1] - kCellEdges[cell]) * static_cast<float>(i) / kCellSteps;
}

// Samples along a face axis from -0.5 to 0.5: the rounded band, the three cells, the band.
std::vector<float> axisSamples() {
    std::vector<float> samples;
    for (int i = 0; i < kBandSteps; ++i) {
        samples.push_back(-0.5f + kEdgeRadius * static_cast<float>(i) / kBandSteps);
    }
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < kCellSteps; ++i) {
            samples.push_back(cellSample(c, i));
        }
    }
    samples.push_back(kFlatHalf);
    for (int i = 1; i < kBandSteps; ++i) {
        samples.push_back(kFlatHalf + kEdgeRadius * static_cast<float>(i) / kBandSteps);
    }
    samples.push_back(0.5f);
    return samples;
}

struct Face {
    Vec3 n, a, b;
    // A point on the face plane of the unit cube, pushed onto the rounded cube.
    Vertex surface(float u, float v) const {
        if (std::fabs(u) <= kFlatHalf && std::fabs(v) <= kFlatHalf) {
            return flat(u, v, 0, 0, 0, 1);
        }
        const Vec3 p = add(scale(n, 0.5f), add(scale(a, u), scale(b, v)));
        Vec3 inner;
        for (int i = 0; i < 3; ++i) {
            inner[static_cast<size_t>(i)] =
                std::clamp(p[static_cast<size_t>(i)], -kFlatHalf, kFlatHalf);
        }
        const Vec3 out = normalised(add(p, scale(inner, -1)));
        return {add(inner, scale(out, kEdgeRadius)), out};
    }
    // A point on the flat part at height h along n, with a normal given in (a, b, n) parts.
    Vertex flat(float u, float v, float h, float na, float nb, float nn) const {
        const Vec3 p = add(scale(n, 0.5f + h), add(scale(a, u), scale(b, v)));
        return {p, normalised(add(scale(a, na), add(scale(b, nb), scale(n, nn))))};
    }
};

// Cell (ci, cj)'s boundary counter-clockwise from its lower-left corner, kCellSteps per side.
std::vector<std::array<float, 2>> cellBoundary(int ci, int cj) {
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < kCellSteps; ++i)
        points.push_back({cellSample(ci, i), cellSample(cj, 0)});
    for (int i = 0; i < kCellSteps; ++i)
        points.push_back({cellSample(ci, kCellSteps), cellSample(cj, i)});
    for (int i = 0; i < kCellSteps; ++i)
        points.push_back({cellSample(ci, kCellSteps - i), cellSample(cj, kCellSteps)});
    for (int i = 0; i < kCellSteps; ++i)
        points.push_back({cellSample(ci, 0), cellSample(cj, kCellSteps - i)});
    return points;
}

// A cell with a pip: flat from its boundary to the rim, the rim curving down into the
// opening, and the dish that closes the opening; all rings share the boundary's rays.
void pipCell(DieMeshes& meshes, const Face& face, int ci, int cj, float cu, float cv) {
    const auto boundary = cellBoundary(ci, cj);
    const size_t count = boundary.size();
    std::vector<float> cosines(count), sines(count);
    for (size_t k = 0; k < count; ++k) {
        const float angle = std::atan2(boundary[k][1] - cv, boundary[k][0] - cu);
        cosines[k] = std::cos(angle);
        sines[k] = std::sin(angle);
    }
    const float rimStart = kOpeningRadius + kRimDrop;
    // Rings from the outside in; each ring is a function of the ray index.
    std::vector<std::vector<Vertex>> rings;
    std::vector<Vertex> outer;
    for (size_t k = 0; k < count; ++k) {
        outer.push_back(face.flat(boundary[k][0], boundary[k][1], 0, 0, 0, 1));
    }
    rings.push_back(outer);
    for (int step = 0; step <= kRimSteps; ++step) {
        const float phi = (static_cast<float>(M_PI) / 2) * static_cast<float>(step) / kRimSteps;
        const float radius = rimStart - kRimDrop * std::sin(phi);
        const float height = -kRimDrop + kRimDrop * std::cos(phi);
        std::vector<Vertex> ring;
        for (size_t k = 0; k < count; ++k) {
            ring.push_back(face.flat(cu + radius * cosines[k], cv + radius * sines[k], height,
                                     -std::sin(phi) * cosines[k], -std::sin(phi) * sines[k],
                                     std::cos(phi)));
        }
        rings.push_back(ring);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (size_t k = 0; k < count; ++k) {
            const size_t next = (k + 1) % count;
            quad(meshes.body, rings[r][k], rings[r][next], rings[r + 1][next], rings[r + 1][k]);
        }
    }

    // The dish: part of a sphere through the rim's foot and kDishDepth at the centre.
    const float rimDepth = kRimDrop;
    const float depthDiff = kDishDepth - rimDepth;
    const float sphereRadius =
        (kOpeningRadius * kOpeningRadius + depthDiff * depthDiff) / (2 * depthDiff);
    const float centreHeight = -kDishDepth + sphereRadius;
    const std::vector<Vertex>& rimFoot = rings.back();
    auto dishPoint = [&](float radius, size_t k) {
        const float height =
            centreHeight - std::sqrt(sphereRadius * sphereRadius - radius * radius);
        const float ca = radius > 0 ? cosines[k] : 0.0f;
        const float sa = radius > 0 ? sines[k] : 0.0f;
        return face.flat(cu + radius * ca, cv + radius * sa, height, -radius * ca, -radius * sa,
                         centreHeight - height);
    };
    for (int ring = 0; ring < kDishRings; ++ring) {
        const float r0 = kOpeningRadius * static_cast<float>(kDishRings - ring) / kDishRings;
        const float r1 = kOpeningRadius * static_cast<float>(kDishRings - ring - 1) / kDishRings;
        for (size_t k = 0; k < count; ++k) {
            const size_t next = (k + 1) % count;
            if (ring + 1 < kDishRings) {
                Vertex o0 = dishPoint(r0, k);
                Vertex o1 = dishPoint(r0, next);
                if (ring == 0) {
                    // The dish meets the rim's foot exactly, leaving no crack.
                    o0.position = rimFoot[k].position;
                    o1.position = rimFoot[next].position;
                }
                quad(meshes.pips, o0, o1, dishPoint(r1, next), dishPoint(r1, k));
            } else {
                triangle(meshes.pips, dishPoint(r0, k), dishPoint(r0, next), dishPoint(0, k));
            }
        }
    }
}

// A cell without a pip: a fan from its centre to its boundary samples.
void plainCell(DieMeshes& meshes, const Face& face, int ci, int cj) {
    const auto boundary = cellBoundary(ci, cj);
    const Vertex centre =
        face.flat((cellSample(ci, 0) + cellSample(ci, kCellSteps)) / 2,
                  (cellSample(cj, 0) + cellSample(cj, kCellSteps)) / 2, 0, 0, 0, 1);
    for (size_t k = 0; k < boundary.size(); ++k) {
        const auto& p = boundary[k];
        const auto& q = boundary[(k + 1) % boundary.size()];
        triangle(meshes.body, centre, face.flat(p[0], p[1], 0, 0, 0, 1),
                 face.flat(q[0], q[1], 0, 0, 0, 1));
    }
}

} // namespace

void faceAxes(int axis, int sign, Vec3& n, Vec3& a, Vec3& b) {
    n = {0, 0, 0};
    n[static_cast<size_t>(axis)] = static_cast<float>(sign);
    Vec3 e1{0, 0, 0}, e2{0, 0, 0};
    e1[static_cast<size_t>((axis + 1) % 3)] = 1;
    e2[static_cast<size_t>((axis + 2) % 3)] = 1;
    // e1 x e2 = +axis; swap the pair for the negative face.
    if (sign > 0) {
        a = e1;
        b = e2;
    } else {
        a = e2;
        b = e1;
    }
}

std::vector<std::array<float, 2>> pipsOfFace(int axis, int sign) {
    const float o = kPipOffset;
    // Pips as offsets (x, y, z) on the face; the face's own axis component is ignored.
    std::vector<Vec3> offsets;
    if (axis == 0 && sign > 0) { // 1
        offsets = {{0, 0, 0}};
    } else if (axis == 2 && sign > 0) { // 2
        offsets = {{-o, -o, 0}, {o, o, 0}};
    } else if (axis == 1 && sign > 0) { // 3
        offsets = {{-o, 0, -o}, {0, 0, 0}, {o, 0, o}};
    } else if (axis == 1 && sign < 0) { // 4
        offsets = {{-o, 0, -o}, {-o, 0, o}, {o, 0, -o}, {o, 0, o}};
    } else if (axis == 2 && sign < 0) { // 5
        offsets = {{-o, -o, 0}, {-o, o, 0}, {o, -o, 0}, {o, o, 0}, {0, 0, 0}};
    } else { // 6, on -x: two rows of three along y
        offsets = {{0, -o, -o}, {0, 0, -o}, {0, o, -o}, {0, -o, o}, {0, 0, o}, {0, o, o}};
    }
    Vec3 n, a, b;
    faceAxes(axis, sign, n, a, b);
    std::vector<std::array<float, 2>> pips;
    for (const Vec3& p : offsets) {
        pips.push_back(
            {p[0] * a[0] + p[1] * a[1] + p[2] * a[2], p[0] * b[0] + p[1] * b[1] + p[2] * b[2]});
    }
    return pips;
}

DieMeshes buildDieMeshes() {
    DieMeshes meshes;
    const std::vector<float> samples = axisSamples();
    const std::array<float, 3> cellCentres{-kPipOffset, 0, kPipOffset};
    auto inFlat = [](float lo, float hi) { return lo >= -kFlatHalf && hi <= kFlatHalf; };
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {1, -1}) {
            Face face;
            faceAxes(axis, sign, face.n, face.a, face.b);
            // The rounded band: every sample cell not inside the flat square.
            for (size_t i = 0; i + 1 < samples.size(); ++i) {
                for (size_t j = 0; j + 1 < samples.size(); ++j) {
                    if (inFlat(samples[i], samples[i + 1]) && inFlat(samples[j], samples[j + 1])) {
                        continue;
                    }
                    quad(meshes.body, face.surface(samples[i], samples[j]),
                         face.surface(samples[i + 1], samples[j]),
                         face.surface(samples[i + 1], samples[j + 1]),
                         face.surface(samples[i], samples[j + 1]));
                }
            }
            const auto pips = pipsOfFace(axis, sign);
            for (int ci = 0; ci < 3; ++ci) {
                for (int cj = 0; cj < 3; ++cj) {
                    const float cu = cellCentres[static_cast<size_t>(ci)];
                    const float cv = cellCentres[static_cast<size_t>(cj)];
                    const bool hasPip = std::any_of(pips.begin(), pips.end(), [&](const auto& p) {
                        return std::fabs(p[0] - cu) < 1e-4f && std::fabs(p[1] - cv) < 1e-4f;
                    });
                    if (hasPip) {
                        pipCell(meshes, face, ci, cj, cu, cv);
                    } else {
                        plainCell(meshes, face, ci, cj);
                    }
                }
            }
        }
    }
    return meshes;
}

} // namespace diemesh
