#pragma once

#include "platform/foundation/Random.h"
#include "platform/ui/Geometry.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class CObjRender;
class Dice3DRoll;

namespace die3d::test {

// Random words given by the test, then zeros.
class ScriptedRandomSource final : public pf::RandomSource {
public:
    explicit ScriptedRandomSource(std::vector<uint32_t> words)
        : words_(words.begin(), words.end()) {}
    uint32_t next() override {
        if (words_.empty()) {
            return 0;
        }
        const uint32_t word = words_.front();
        words_.pop_front();
        return word;
    }

private:
    std::deque<uint32_t> words_;
};

// The rotations that put each of the six faces up, as (axis, angle) pairs: the face's
// outward axis turned onto +y.
btQuaternion rotationPuttingUp(const btVector3& faceNormal);
// The die resting on the floor with the given face up (and a turn about y).
void placeDie(CObjRender& scene, const btQuaternion& rotation);
// Outward normals of the faces that show 1 to 6 (index value - 1).
btVector3 faceNormalOfValue(int value);

// A throw as the game makes it: the computer's, or a human's flick of 100 points in a
// direction drawn from the seeded random source.
void throwLikeThePlayers(Dice3DRoll& roll, bool human);
// The die resting in the given pose, at rest.
void placeDie(CObjRender& scene, const btTransform& pose);
// The model-view matrix the die is drawn with (the camera, then the die's pose).
std::array<float, 16> dieModelview(const CObjRender& scene);
// Where the die's cube lies on the screen (points, y down) as a view with that frame shows
// it through the camera's 60-degree view, whether the view draws that far or not.
pf::Rect dieOnScreen(const CObjRender& scene, const pf::Rect& frame);
// All of the die's cube lies inside the closed tray (not sunk into a wall or the ceiling).
bool dieInsideTray(const CObjRender& scene);

} // namespace die3d::test
