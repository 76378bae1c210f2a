#include "tests/die3d/DieTestSupport.h"

#include "die3d/CObjRender.h"

namespace die3d::test {

btQuaternion rotationPuttingUp(const btVector3& faceNormal) {
    const btVector3 up(0, 1, 0);
    const btScalar d = faceNormal.dot(up);
    if (d > 0.999f) {
        return btQuaternion::getIdentity();
    }
    if (d < -0.999f) {
        return btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    return btQuaternion(faceNormal.cross(up).normalized(), btAcos(d));
}

void placeDie(CObjRender& scene, const btQuaternion& rotation) {
    btRigidBody* die = scene.bodies[0];
    btTransform pose(rotation, btVector3(0, -4.74f, 0));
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

} // namespace die3d::test
