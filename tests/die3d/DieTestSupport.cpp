/*
 * Helpers for the 3D die tests. They build rotations that bring a chosen face up, set the scene's
 * first body to a pose with all motion cleared, and throw the way computer and human players do.
 * They also rebuild the die's model-view matrix to find where its cube falls on screen and check
 * whether it lies inside the tray. Each helper that touches the die uses bodies[0] of the
 * CObjRender scene.
 */
#include "tests/die3d/DieTestSupport.h"

#include "die3d/CObjRender.h"
#include "die3d/Dice3D.h"
#include "die3d/Dice3DRoll.h"
#include "die3d/DieScreenBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace die3d::test {

btQuaternion rotationPuttingUp(const btVector3& faceNormal) {
    const btVector3 up(0, 1, 0);
    const btScalar d = faceNormal.dot(up);
    // Near-parallel normals would give an almost zero cross product that cannot be normalised. A
    // face pointing straight down is turned by pi about x instead.
    if (d > 0.999f) {
        return btQuaternion::getIdentity();
    }
    if (d < -0.999f) {
        return btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    return btQuaternion(faceNormal.cross(up).normalized(), btAcos(d));
}

void placeDie(CObjRender& scene, const btQuaternion& rotation) {
    placeDie(scene, btTransform(rotation, btVector3(0, -4.74f, 0)));
}

void placeDie(CObjRender& scene, const btTransform& pose) {
    btRigidBody* die = scene.bodies[0];
    // The body, its motion state and its interpolation transform are set together, because
    // dieModelview and dieInsideTray read the pose from the motion state.
    die->setWorldTransform(pose);
    die->getMotionState()->setWorldTransform(pose);
    die->setInterpolationWorldTransform(pose);
    die->setLinearVelocity(btVector3(0, 0, 0));
    die->setAngularVelocity(btVector3(0, 0, 0));
    die->clearForces();
}

btVector3 faceNormalOfValue(int value) {
    switch (value) {
    case 1:
        return {1, 0, 0};
    case 2:
        return {0, 0, 1};
    case 3:
        return {0, 1, 0};
    case 4:
        return {0, -1, 0};
    case 5:
        return {0, 0, -1};
    default:
        return {-1, 0, 0};
    }
}

void throwLikeThePlayers(Dice3DRoll& roll, bool human) {
    if (!human) {
        roll.ThrowDice3D(kThrowerComputer);
        return;
    }
    const double angle =
        static_cast<double>(pf::Random::arc4random()) * 0x1p-32 * 2 * std::numbers::pi;
    roll.ThrowDice3D(kThrowerHuman);
    roll.touchesBegan(pf::Point{215, 215});
    roll.touchesEnded(pf::Point{215 + 100 * std::cos(angle), 215 + 100 * std::sin(angle)});
}

std::array<float, 16> dieModelview(const CObjRender& scene) {
    const std::array<float, 16> camera =
        CObjRender::lookAtMatrix(scene.camEye, scene.camCenter, scene.camUp);
    btTransform pose;
    scene.bodies[0]->getMotionState()->getWorldTransform(pose);
    std::array<float, 16> die;
    pose.getOpenGLMatrix(die.data());
    // Entries 0 to 11 are the three basis columns, so the die is scaled while its translation in
    // 12 to 14 is left as is.
    for (size_t i = 0; i < 12; ++i) {
        die[i] *= scene.dieScale;
    }
    // camera x translate(-eye) x die, column-major.
    std::array<float, 16> view = camera;
    // The look-at matrix holds no translation, so -R·eye is written into its last column to bring
    // the eye to the origin.
    for (size_t row = 0; row < 3; ++row) {
        view[12 + row] = -(camera[row] * scene.camEye.x + camera[4 + row] * scene.camEye.y +
                           camera[8 + row] * scene.camEye.z);
    }
    std::array<float, 16> out{};
    for (size_t col = 0; col < 4; ++col) {
        for (size_t row = 0; row < 4; ++row) {
            for (size_t k = 0; k < 4; ++k) {
                out[col * 4 + row] += view[k * 4 + row] * die[col * 4 + k];
            }
        }
    }
    return out;
}

pf::Rect dieOnScreen(const CObjRender& scene, const pf::Rect& frame) {
    const std::array<float, 16> modelview = dieModelview(scene);
    const std::array<float, 16> projection = frustumMatrix(dieFrustum(
        static_cast<float>(frame.width()), static_cast<float>(frame.height()), FrameMargins{}));
    // A viewport of the frame in points, its rows turned to run down from the frame's top.
    const std::optional<WindowExtent> extent = unitCubeWindowExtent(
        modelview, projection,
        {0, 0, static_cast<int>(frame.width()), static_cast<int>(frame.height())});
    if (!extent) {
        // With no extent the result has an infinite origin and size.
        return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
    }
    // Window rows run upward, so the top edge in frame points is height - maxY. A frame 400 high
    // with maxY 300 puts the top 100 below frame.y().
    return {frame.x() + extent->minX, frame.y() + frame.height() - extent->maxY,
            extent->maxX - extent->minX, extent->maxY - extent->minY};
}

bool dieInsideTray(const CObjRender& scene) {
    // The tray's inner faces: walls at |x|, |z| = 2.5, the ceiling at y = -2.
    constexpr float kWall = 2.5f, kCeiling = -2.0f, kSlack = 0.01f;
    btTransform pose;
    scene.bodies[0]->getMotionState()->getWorldTransform(pose);
    // Bits 0, 1 and 2 of corner choose the sign of x, y and z, which gives all eight corners of
    // the unit cube.
    for (int corner = 0; corner < 8; ++corner) {
        const btVector3 p = pose * btVector3(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                             corner & 4 ? 0.5f : -0.5f);
        if (std::fabs(p.x()) > kWall + kSlack || std::fabs(p.z()) > kWall + kSlack ||
            p.y() > kCeiling + kSlack) {
            return false;
        }
    }
    return true;
}

} // namespace die3d::test
