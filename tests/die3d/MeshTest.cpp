/*
 * Checks the die's two triangle tables, the body and the pips, and the indexed form built from
 * them. The small vector helpers read xyz triples out of flat float tables, and kMeshes pairs each
 * table with its corner count so every test walks both meshes alike. The tests check each corner's
 * bounds, unit normals, outward direction and winding, then whether the body and pips together
 * close the die. The last two tests check IndexedMesh::fromTriangles: it must reproduce every
 * corner and merge only exact position and normal matches, up to the 16-bit index limit.
 */
#include "die3d/DiceMeshes.h"
#include "die3d/IndexedMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

using Vec = std::array<float, 3>;

// Corner i starts at float 3*i, so a table of n corners holds 3*n floats.
Vec at(const float* table, int i) {
    return {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
}
Vec sub(Vec a, Vec b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec cross(Vec a, Vec b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec a, Vec b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// count is the number of corners, three per triangle, and positions and normals each hold count
// triples.
struct MeshRef {
    const char* name;
    int count;
    const float* positions;
    const float* normals;
};

const std::array<MeshRef, 2> kMeshes{{{"body", kDiceR1NumVerts, kDiceR1Verts, kDiceR1Normals},
                                      {"pips", kDiceR2NumVerts, kDiceR2Verts, kDiceR2Normals}}};

TEST(MeshTest, TrianglesInsideTheUnitCubeWithUnitOutwardNormalsAndFrontFacesOutside) {
    for (const MeshRef& mesh : kMeshes) {
        SCOPED_TRACE(mesh.name);
        ASSERT_GT(mesh.count, 0);
        ASSERT_EQ(mesh.count % 3, 0);
        int badNormals = 0, inward = 0, clockwise = 0, outside = 0;
        for (int i = 0; i < mesh.count; ++i) {
            const Vec p = at(mesh.positions, i);
            const Vec n = at(mesh.normals, i);
            for (float c : p) {
                // The die fits the unit cube centred on the origin, half-side 0.5, with a little
                // float slack.
                outside += std::fabs(c) > 0.5f + 1e-6f;
            }
            badNormals += std::fabs(std::sqrt(dot(n, n)) - 1.0f) > 1e-4f;
            // Outward: never into the die's material (a rim's foot faces into its opening).
            Vec out = p;
            // out is how far the corner lies past an inner box of half-side 0.4: c = 0.45 gives
            // 0.05 and c = 0.3 gives 0. A corner inside that box passes with any normal, while one
            // in the outer shell fails if its normal points back toward the box.
            for (float& c : out) {
                c -= std::clamp(c, -0.4f, 0.4f);
            }
            inward += dot(n, out) < -1e-4f;
        }
        for (int t = 0; t < mesh.count; t += 3) {
            const Vec a = at(mesh.positions, t);
            // By the right-hand rule the cross product of the two edges from a points out of the
            // front face. It is compared only with corner t's normal.
            const Vec faceNormal =
                cross(sub(at(mesh.positions, t + 1), a), sub(at(mesh.positions, t + 2), a));
            const Vec n = at(mesh.normals, t);
            // Counter-clockwise seen from outside: the winding agrees with the normals.
            clockwise += dot(faceNormal, n) <= 0;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(badNormals, 0);
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(clockwise, 0);
    }
}

// Body and pips together close the die: every edge is met once in each direction, so no
// crack lets the tray show through.
TEST(MeshTest, BodyAndPipsFormAClosedSurface) {
    using Key = std::tuple<float, float, float, float, float, float>;
    // Keys are directed edges a to b, matched by exact float equality.
    std::map<Key, int> edges;
    for (const MeshRef& mesh : kMeshes) {
        for (int t = 0; t < mesh.count; t += 3) {
            for (int e = 0; e < 3; ++e) {
                const Vec a = at(mesh.positions, t + e);
                const Vec b = at(mesh.positions, t + (e + 1) % 3);
                // Degenerate edges, with both ends at one point, join nothing and are skipped.
                if (a == b) {
                    continue;
                }
                ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
            }
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
        const auto& [ax, ay, az, bx, by, bz] = edge;
        const auto reverse = edges.find({bx, by, bz, ax, ay, az});
        // A closed, consistently wound surface meets each edge as often in reverse as forward. A
        // crack is counted once from each side.
        open += reverse == edges.end() || reverse->second != count;
    }
    EXPECT_EQ(open, 0);
}

// The indexed form must give back every triangle corner exactly, and share only corners
// that are the same in position and normal.
TEST(IndexedMeshTest, SharesIdenticalCornersAndGivesBackEveryTriangle) {
    struct Case {
        const char* what;
        std::vector<float> positions;
        std::vector<float> normals;
        int distinct;
    };
    // In the crease case corner 3 sits at corner 0's place with an x normal, so only corner 4
    // merges, into corner 2, and 6 corners become 5. In the last case the 1e-7 offset keeps corner
    // 3 apart.
    const std::vector<Case> cases = {
        {"a quad of two triangles shares its diagonal",
         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0},
         {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
         4},
        {"a crease: same place, other normal, not shared",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1},
         {0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0},
         5},
        {"nearly the same is not the same",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 1e-7f, 0, 0, 1, 0, 0, 0, 1, 0},
         {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
         4},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.positions.size() / 3);
        const auto mesh = IndexedMesh::fromTriangles(count, c.positions.data(), c.normals.data());
        ASSERT_TRUE(mesh) << c.what;
        EXPECT_EQ(mesh->vertexCount(), c.distinct) << c.what;
        ASSERT_EQ(mesh->indexCount(), count) << c.what;
        for (int i = 0; i < count; ++i) {
            const int v = mesh->indices[static_cast<size_t>(i)];
            ASSERT_LT(v, mesh->vertexCount()) << c.what;
            EXPECT_EQ(at(mesh->positions.data(), v), at(c.positions.data(), i)) << c.what;
            EXPECT_EQ(at(mesh->normals.data(), v), at(c.normals.data(), i)) << c.what;
        }
    }
    for (const MeshRef& ref : kMeshes) {
        SCOPED_TRACE(ref.name);
        const auto mesh = IndexedMesh::fromTriangles(ref.count, ref.positions, ref.normals);
        ASSERT_TRUE(mesh);
        // Fewer than a third as many distinct corners as triangle corners means each one is reused
        // more than three times on average.
        EXPECT_LT(mesh->vertexCount() * 3, ref.count) << "the die's corners are shared";
        ASSERT_EQ(mesh->indexCount(), ref.count);
        int wrong = 0;
        for (int i = 0; i < ref.count; ++i) {
            const int v = mesh->indices[static_cast<size_t>(i)];
            wrong += at(mesh->positions.data(), v) != at(ref.positions, i) ||
                     at(mesh->normals.data(), v) != at(ref.normals, i);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// More distinct corners than 16-bit indices reach: no indexed form (drawn as triangles).
TEST(IndexedMeshTest, TooManyDistinctCornersGiveNoIndexedForm) {
    // Every corner differs in x, so indices run 0 to count-1. At 65536 the largest index, 65535,
    // still fits 16 bits, and 65537 gives no mesh.
    for (const int count : {65535, 65536, 65537}) {
        std::vector<float> positions(static_cast<size_t>(count) * 3, 0.0f);
        const std::vector<float> normals(positions.size(), 1.0f);
        for (int i = 0; i < count; ++i) {
            positions[static_cast<size_t>(i) * 3] = static_cast<float>(i);
        }
        const auto mesh = IndexedMesh::fromTriangles(count, positions.data(), normals.data());
        EXPECT_EQ(mesh.has_value(), count <= 65536) << count;
        if (mesh) {
            EXPECT_EQ(mesh->vertexCount(), count);
            EXPECT_EQ(mesh->indices.back(), count - 1);
        }
    }
}

} // namespace
