#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A triangle list with each distinct vertex (the same position and normal, bit for bit)
// stored once and the triangles as indices into them: the GL then lights each corner the
// triangles share once instead of once per triangle, and draws exactly the same pixels.
struct IndexedMesh {
    std::vector<float> positions; // three per vertex
    std::vector<float> normals;   // three per vertex
    std::vector<uint16_t> indices;

    int vertexCount() const { return static_cast<int>(positions.size() / 3); }
    int indexCount() const { return static_cast<int>(indices.size()); }

    // `count` vertices of non-indexed triangles, three floats each in both tables;
    // nothing when the distinct vertices do not fit 16-bit indices (GL ES 1 has no others).
    static std::optional<IndexedMesh> fromTriangles(int count, const float* positions,
                                                    const float* normals);
};
