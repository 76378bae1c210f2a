/*
 * Checks the physics scene CObjRender builds: six static tray boxes followed by the die, a
 * compound of six thin plates, plus starting values, colour schemes and the camera matrix. The
 * last two tests step a Dice3DRoll over the scene to check that the untouched die comes to rest
 * showing 3 without a report, and that it never deactivates, so a throw after a long idle still
 * moves it.
 */
#include "die3d/CObjRender.h"
#include "die3d/Dice3D.h"
#include "die3d/Dice3DRoll.h"
#include "tests/die3d/DieTestSupport.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <array>

namespace {

// Half extents include Bullet's collision margin; the expected sizes below are compared with that.
btVector3 halfExtents(const btCollisionShape* shape) {
    EXPECT_EQ(shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    return static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
}

void expectVector(const btVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x(), x, tolerance);
    EXPECT_NEAR(v.y(), y, tolerance);
    EXPECT_NEAR(v.z(), z, tolerance);
}

TEST(SceneTest, WorldHoldsTheTrayAndTheDie) {
    CObjRender scene;
    btDiscreteDynamicsWorld& world = *scene.dynamicsWorld;
    // Seven collision objects: indices 0 to 5 are the tray, index 6 the die.
    ASSERT_EQ(world.getNumCollisionObjects(), 7);
    ASSERT_EQ(scene.bodies.size(), 1u);
    EXPECT_EQ(scene.bodies[0], scene.dieBody.get());
    expectVector(world.getGravity(), 0, -20, 0);

    struct Box {
        float half;
        float x, y, z;
    };
    // Floor, ceiling, walls at +z, -z, +x, -x, in the order they were added.
    const std::array<Box, 6> tray{{{50, 0, -55.25f, 0},
                                   {10, 0, 8, 0},
                                   {10, 0, -10, 12.5f},
                                   {10, 0, -10, -12.5f},
                                   {10, 12.5f, -10, 0},
                                   {10, -12.5f, -10, 0}}};
    for (size_t i = 0; i < tray.size(); ++i) {
        SCOPED_TRACE(i);
        btRigidBody* box =
            btRigidBody::upcast(world.getCollisionObjectArray()[static_cast<int>(i)]);
        ASSERT_NE(box, nullptr);
        // Inverse mass 0 makes each tray box static.
        EXPECT_EQ(box->getInvMass(), 0);
        EXPECT_FLOAT_EQ(box->getFriction(), 0.9f);
        EXPECT_FLOAT_EQ(box->getRestitution(), 0.3f);
        const btVector3 half = halfExtents(box->getCollisionShape());
        expectVector(half, tray[i].half, tray[i].half, tray[i].half);
        expectVector(box->getWorldTransform().getOrigin(), tray[i].x, tray[i].y, tray[i].z);
        EXPECT_TRUE(box->getWorldTransform().getBasis() == btMatrix3x3::getIdentity());
    }

    btRigidBody& die = *scene.dieBody;
    EXPECT_EQ(world.getCollisionObjectArray()[6], &die);
    // Inverse mass 1 means mass 1, the mass the expected inertia is computed with below.
    EXPECT_FLOAT_EQ(die.getInvMass(), 1.0f);
    EXPECT_FLOAT_EQ(die.getFriction(), 0.85f);
    EXPECT_FLOAT_EQ(die.getRestitution(), 1.0f);
    // DISABLE_DEACTIVATION keeps Bullet from putting the die to sleep.
    EXPECT_EQ(die.getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(die.getLinearDamping(), 0);
    EXPECT_EQ(die.getAngularDamping(), 0);
    EXPECT_FLOAT_EQ(die.getLinearSleepingThreshold(), 0.8f);
    EXPECT_FLOAT_EQ(die.getAngularSleepingThreshold(), 1.0f);
    EXPECT_EQ(die.getMotionState(), scene.dieMotionState.get());
    // No swept-sphere continuous collision detection.
    EXPECT_EQ(die.getCcdMotionThreshold(), 0);

    ASSERT_EQ(die.getCollisionShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    const auto& compound = static_cast<const btCompoundShape&>(*die.getCollisionShape());
    EXPECT_NE(compound.getDynamicAabbTree(), nullptr);
    ASSERT_EQ(compound.getNumChildShapes(), 6);
    struct Plate {
        btVector3 half, centre;
    };
    // Each plate is a 1 by 1 face 0.02 thick centred 0.5 out along its axis, so the die reaches
    // 0.51 from its centre; the children go -x, +x, -z, +z, -y, +y.
    const std::array<Plate, 6> plates{{{{0.01f, 0.5f, 0.5f}, {-0.5f, 0, 0}},
                                       {{0.01f, 0.5f, 0.5f}, {0.5f, 0, 0}},
                                       {{0.5f, 0.5f, 0.01f}, {0, 0, -0.5f}},
                                       {{0.5f, 0.5f, 0.01f}, {0, 0, 0.5f}},
                                       {{0.5f, 0.01f, 0.5f}, {0, -0.5f, 0}},
                                       {{0.5f, 0.01f, 0.5f}, {0, 0.5f, 0}}}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Plate& plate = plates[static_cast<size_t>(i)];
        const btVector3 half = halfExtents(compound.getChildShape(i));
        expectVector(half, plate.half.x(), plate.half.y(), plate.half.z());
        const btTransform& local = compound.getChildTransform(i);
        expectVector(local.getOrigin(), plate.centre.x(), plate.centre.y(), plate.centre.z());
        EXPECT_TRUE(local.getBasis() == btMatrix3x3::getIdentity());
    }
    btVector3 inertia;
    // The die's inertia must equal the compound's own inertia for mass 1.
    compound.calculateLocalInertia(1, inertia);
    expectVector(die.getLocalInertia(), inertia.x(), inertia.y(), inertia.z());
}

TEST(SceneTest, StartsWithTheDefaults) {
    CObjRender scene;
    // Starts at y -4.7, 0.04 above the resting height -4.74 (floor top -5.25 plus 0.51), so it
    // drops a little first.
    expectVector(scene.dieBody->getWorldTransform().getOrigin(), 0, -4.7f, 0);
    EXPECT_FALSE(scene.isRolling);
    EXPECT_EQ(scene.diceValue, 3);
    EXPECT_FLOAT_EQ(scene.dieScale, 1.0f);
    EXPECT_FLOAT_EQ(scene.throwForce, 2250.0f);
    EXPECT_FLOAT_EQ(scene.throwOffsetY, -0.85f);
    EXPECT_EQ(scene.camEye.y, 1.0f);
    EXPECT_EQ(scene.camUp.z, 1.0f);
    EXPECT_EQ(scene.bodyColor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(scene.pipColor, (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(SceneTest, ColourSchemes) {
    using C = std::array<float, 4>;
    const std::array<std::pair<C, C>, 5> expected{{{{1, 1, 1, 1}, {0, 0, 0, 1}},
                                                   {{1, 0, 0, 1}, {0, 0, 0, 1}},
                                                   {{0, 0, 0, 1}, {1, 0, 0, 1}},
                                                   {{1, 1, 0, 1}, {1, 0, 1, 1}},
                                                   {{0, 0, 0, 1}, {1, 1, 1, 1}}}};
    CObjRender scene;
    for (int scheme = 0; scheme < 5; ++scheme) {
        scene.setDiceColor(scheme);
        EXPECT_EQ(scene.bodyColor, expected[static_cast<size_t>(scheme)].first) << scheme;
        EXPECT_EQ(scene.pipColor, expected[static_cast<size_t>(scheme)].second) << scheme;
    }
    // Any value outside 0 to 4 falls back to scheme 4.
    for (int outside : {5, -1, 7, 1000}) {
        scene.setDiceColor(outside);
        EXPECT_EQ(scene.bodyColor, expected[4].first) << outside;
        EXPECT_EQ(scene.pipColor, expected[4].second) << outside;
    }
}

TEST(SceneTest, CameraLooksStraightDown) {
    CObjRender scene;
    const auto m = CObjRender::lookAtMatrix(scene.camEye, scene.camCenter, scene.camUp);
    // Rows (-1, 0, 0), (0, 0, 1), (0, 1, 0), stored column by column.
    const std::array<float, 16> expected{-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
    }
    // An eye on the centre divides by no zero length: everything but the corner stays 0.
    const auto degenerate = CObjRender::lookAtMatrix({1, 2, 3}, {1, 2, 3}, {0, 0, 1});
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(degenerate[i], 0.0f) << i;
    }
    EXPECT_EQ(degenerate[15], 1.0f);
}

TEST(SceneTest, SettlesOnItsMinusYPlateShowingThree) {
    CObjRender scene;
    int reports = 0;
    Dice3DRoll roll(
        scene, [&](int) { ++reports; }, [](float, float) {});
    // Sixty frames without a throw let the die settle; with isRolling false no report is made, yet
    // the shown value stays 3.
    for (int frame = 0; frame < 60; ++frame) {
        roll.simulateFrame();
    }
    btTransform pose;
    scene.dieMotionState->getWorldTransform(pose);
    EXPECT_NEAR(pose.getOrigin().y(), -4.74f, 0.01f);
    EXPECT_LT(scene.dieBody->getLinearVelocity().length(), 0.01f);
    EXPECT_EQ(scene.diceValue, 3);
    EXPECT_EQ(roll.gDiceValue, 3);
    EXPECT_FALSE(scene.isRolling);
    EXPECT_EQ(reports, 0);
}

TEST(SceneTest, TheDieNeverSleeps) {
    CObjRender scene;
    Dice3DRoll roll(
        scene, [](int) {}, [](float, float) {});
    // A long idle run before the throw checks that the die is still active and moves at once.
    for (int frame = 0; frame < 600; ++frame) {
        roll.simulateFrame();
    }
    EXPECT_EQ(scene.dieBody->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_TRUE(scene.dieBody->isActive());
    roll.ThrowDice3D(kThrowerComputer);
    roll.simulateFrame();
    // More than 10 after one frame shows the push took effect on the first step.
    EXPECT_GT(scene.dieBody->getLinearVelocity().length(), 10.0f);
}

} // namespace
