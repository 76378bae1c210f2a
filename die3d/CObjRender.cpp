/*
 * Simulates one die rolling in a closed tray with Bullet physics, and builds the OpenGL ES camera
 * transform used to view it. The constructor calls initPhysics, which creates the collision
 * configuration, dispatcher, broadphase, solver and world, adds six static boxes as the tray, then
 * builds the die as a compound of six thin plates. The object owns every shape, motion state and
 * body through unique pointers; the destructor takes the bodies out of the world and then releases
 * the parts in an order where nothing is freed while another part still points at it. setDiceColor
 * picks body and pip colours from a fixed table.
 */
#include "die3d/CObjRender.h"

#include <GLES/gl.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

// Indexed by setDiceColor; only indices 0 to 4 are accepted.
const std::array<CObjRender::ColorScheme, 5> CObjRender::kDiceColorSchemes{{
    {{1, 1, 1, 1}, {0, 0, 0, 1}}, // white, black pips
    {{1, 0, 0, 1}, {0, 0, 0, 1}}, // red, black pips
    {{0, 0, 0, 1}, {1, 0, 0, 1}}, // black, red pips
    {{1, 1, 0, 1}, {1, 0, 1, 1}}, // yellow, magenta pips
    {{0, 0, 0, 1}, {1, 1, 1, 1}}, // black, white pips
}};

namespace {

// Each plate is 0.02 thick with its centre at plus or minus 0.5 on one axis, so the six together
// form a hollow cube whose outer half-extent is 0.51.
struct Plate {
    btVector3 halfExtents;
    btVector3 centre;
};

// In child order: -x, +x, -z, +z, -y, +y.
const std::array<Plate, 6> kPlates{{
    {{0.01f, 0.5f, 0.5f}, {-0.5f, 0, 0}},
    {{0.01f, 0.5f, 0.5f}, {0.5f, 0, 0}},
    {{0.5f, 0.5f, 0.01f}, {0, 0, -0.5f}},
    {{0.5f, 0.5f, 0.01f}, {0, 0, 0.5f}},
    {{0.5f, 0.01f, 0.5f}, {0, -0.5f, 0}},
    {{0.5f, 0.01f, 0.5f}, {0, 0.5f, 0}},
}};

// A cube of side 2 * half. The floor's top face lies at -55.25 + 50 = -5.25, the ceiling's bottom
// at 8 - 10 = -2, and the walls' inner faces at 12.5 - 10 = 2.5 from the centre, enclosing a 5 by
// 5 space.
struct TrayBox {
    float half;
    btVector3 centre;
};

// Floor, ceiling, the walls at +z, -z, +x, -x.
const std::array<TrayBox, 6> kTray{{
    {50, {0, -55.25f, 0}},
    {10, {0, 8, 0}},
    {10, {0, -10, 12.5f}},
    {10, {0, -10, -12.5f}},
    {10, {12.5f, -10, 0}},
    {10, {-12.5f, -10, 0}},
}};

strVecCam minus(strVecCam a, strVecCam b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

strVecCam cross(strVecCam a, strVecCam b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector comes back unchanged rather than being divided by zero.
strVecCam normalised(strVecCam v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace

CObjRender::CObjRender() {
    initPhysics();
}

// Works through the collision objects from the last index down, so each removal leaves the indices
// still to visit unchanged. The world goes before the solver, broadphase, dispatcher and
// configuration it was built on, and the compound goes before the plate shapes it refers to.
CObjRender::~CObjRender() {
    for (int i = dynamicsWorld->getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* object = dynamicsWorld->getCollisionObjectArray()[i];
        if (btRigidBody* body = btRigidBody::upcast(object)) {
            dynamicsWorld->removeRigidBody(body);
        } else {
            dynamicsWorld->removeCollisionObject(object);
        }
    }
    bodies.clear();
    dieBody.reset();
    dieMotionState.reset();
    dieCompound_.reset();
    while (!diePlates_.empty()) {
        diePlates_.pop_back();
    }
    while (!staticBoxes_.empty()) {
        StaticBox& box = staticBoxes_.back();
        box.body.reset();
        box.motionState.reset();
        box.shape.reset();
        staticBoxes_.pop_back();
    }
    dynamicsWorld.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    collisionConfiguration.reset();
}

// The creation order is required: the dispatcher takes the configuration, and the world takes all
// four.
void CObjRender::initPhysics() {
    collisionConfiguration =
        std::make_unique<btDefaultCollisionConfiguration>(btDefaultCollisionConstructionInfo());
    dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamicsWorld = std::make_unique<btDiscreteDynamicsWorld>(
        dispatcher.get(), broadphase.get(), solver.get(), collisionConfiguration.get());
    dynamicsWorld->setGravity(btVector3(0, -20, 0));

    for (const TrayBox& box : kTray) {
        addStaticBox(std::make_unique<btBoxShape>(btVector3(box.half, box.half, box.half)),
                     box.centre.x(), box.centre.y(), box.centre.z());
    }

    dieScale = 1.0f;
    throwForce = 2250.0f;
    throwOffsetY = -0.85f;

    for (const Plate& plate : kPlates) {
        diePlates_.push_back(std::make_unique<btBoxShape>(plate.halfExtents));
    }
    dieCompound_ = std::make_unique<btCompoundShape>(true);
    for (size_t i = 0; i < kPlates.size(); ++i) {
        btTransform local;
        local.setIdentity();
        local.setOrigin(kPlates[i].centre);
        dieCompound_->addChildShape(local, diePlates_[i].get());
    }
    // Starts the die at y = -4.7; with its 0.51 half-extent, its bottom is at -5.21, just above
    // the floor top at -5.25.
    addDieBody(*dieCompound_, 0, -4.7f, 0);

    camEye = {0, 1, 0};
    camCenter = {0, 0, 0};
    camUp = {0, 0, 1};
    isRolling = false;
    diceValue = 3;
    setDiceColor(0);
}

// Mass 0 makes the body static in Bullet. The unique pointers move into the vector with their
// objects, so the addresses already given to the body and the world stay valid.
void CObjRender::addStaticBox(std::unique_ptr<btBoxShape> shape, float x, float y, float z) {
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(x, y, z));
    StaticBox box;
    box.shape = std::move(shape);
    box.motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(0, box.motionState.get(), box.shape.get(),
                                                  btVector3(0, 0, 0));
    box.body = std::make_unique<btRigidBody>(info);
    box.body->setFriction(0.9f);
    box.body->setRestitution(0.3f);
    dynamicsWorld->addRigidBody(box.body.get());
    staticBoxes_.push_back(std::move(box));
}

// With mass 1, the inertia comes from the compound shape. Restitution 1.0 makes the die bounce
// hard, and DISABLE_DEACTIVATION keeps it simulated even when it is at rest. bodies holds only a
// non-owning pointer.
void CObjRender::addDieBody(btCompoundShape& shape, float x, float y, float z) {
    const btScalar mass = 1;
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(mass, inertia);
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(x, y, z));
    dieMotionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, dieMotionState.get(), &shape, inertia);
    dieBody = std::make_unique<btRigidBody>(info);
    dieBody->setFriction(0.85f);
    dieBody->setRestitution(1.0f);
    dieBody->setActivationState(DISABLE_DEACTIVATION);
    dynamicsWorld->addRigidBody(dieBody.get());
    bodies.push_back(dieBody.get());
}

// An out-of-range scheme is ignored and the current colours are kept; initPhysics starts with
// scheme 0.
void CObjRender::setDiceColor(int scheme) {
    if (scheme < 0 || scheme >= static_cast<int>(kDiceColorSchemes.size())) {
        return;
    }
    bodyColor = kDiceColorSchemes[static_cast<size_t>(scheme)].body;
    pipColor = kDiceColorSchemes[static_cast<size_t>(scheme)].pips;
}

void CObjRender::applyCamera() const {
    lookAt(camEye, camCenter, camUp);
}

// The matrix is column-major for glMultMatrixf, so its rows are s, u and f, with f pointing from
// the centre back to the eye. With the defaults (eye (0,1,0), centre at the origin, up (0,0,1)), f
// = (0,1,0), s = (-1,0,0) and u = (0,0,1).
std::array<float, 16> CObjRender::lookAtMatrix(strVecCam eye, strVecCam center, strVecCam up) {
    const strVecCam f = normalised(minus(eye, center));
    const strVecCam sRaw = cross(up, f);
    const strVecCam s = normalised(sRaw);
    // The up row is built from the side vector before it was normalised.
    const strVecCam u = normalised(cross(f, sRaw));
    return {s.x, u.x, f.x, 0, s.y, u.y, f.y, 0, s.z, u.z, f.z, 0, 0, 0, 0, 1};
}

// Multiplies onto whatever matrix is current, then translates by minus the eye, so the eye ends up
// at the origin before the rotation takes effect.
void CObjRender::lookAt(strVecCam eye, strVecCam center, strVecCam up) {
    const std::array<float, 16> m = lookAtMatrix(eye, center, up);
    glMultMatrixf(m.data());
    glTranslatef(-eye.x, -eye.y, -eye.z);
}
