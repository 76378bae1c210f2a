/*
 * Builds an IndexedMesh from a non-indexed triangle list. A hash map keyed on the raw bits of each
 * vertex's position and normal gives each distinct vertex one 16-bit index, assigned in order of
 * first appearance. Vertex data is appended only on first sight, while every input vertex appends
 * one index.
 */
#include "die3d/IndexedMesh.h"

#include <array>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

using VertexBits = std::array<uint32_t, 6>;

struct VertexBitsHash {
    size_t operator()(const VertexBits& v) const {
        // Each 32-bit word is XORed in and then multiplied, so every bit of all six words affects
        // the hash.
        uint64_t h = 1469598103934665603ull;
        for (uint32_t word : v) {
            h = (h ^ word) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

} // namespace

std::optional<IndexedMesh> IndexedMesh::fromTriangles(int count, const float* positions,
                                                      const float* normals) {
    constexpr size_t kMaxVertices = size_t{std::numeric_limits<uint16_t>::max()} + 1;
    IndexedMesh mesh;
    // A zero or negative count yields an empty mesh rather than nothing.
    if (count <= 0) {
        return mesh;
    }
    std::unordered_map<VertexBits, uint16_t, VertexBitsHash> seen;
    mesh.indices.reserve(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        VertexBits bits;
        // Comparing bits means 0.0 and -0.0 stay distinct, and NaNs merge only when their bits
        // match.
        std::memcpy(bits.data(), positions + 3 * i, 3 * sizeof(float));
        std::memcpy(bits.data() + 3, normals + 3 * i, 3 * sizeof(float));
        auto found = seen.find(bits);
        if (found == seen.end()) {
            // 65536 distinct vertices fill every 16-bit index, so a 65537th makes the mesh
            // unusable.
            if (seen.size() == kMaxVertices) {
                return std::nullopt;
            }
            found = seen.emplace(bits, static_cast<uint16_t>(seen.size())).first;
            mesh.positions.insert(mesh.positions.end(), positions + 3 * i, positions + 3 * i + 3);
            mesh.normals.insert(mesh.normals.end(), normals + 3 * i, normals + 3 * i + 3);
        }
        mesh.indices.push_back(found->second);
    }
    return mesh;
}
