#pragma once

#include <array>
#include <memory>
#include <vector>

class btBoxShape;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDefaultMotionState;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;

struct strVecCam {
    float x = 0;
    float y = 0;
    float z = 0;
};

// The die's rigid-body world: a closed tray (floor, ceiling, four walls) and one die
// made of six thin face plates, plus the die's colours and the camera it is drawn from.
// World units are die edges; y is up and the camera looks straight down.
class CObjRender {
public:
    // Value shown on top when the plate of that child index lies lowest.
    static constexpr std::array<int, 6> kFaceValues{1, 6, 2, 5, 3, 4};
    // Body and pip colours (red, green, blue, alpha) of the five schemes.
    struct ColorScheme {
        std::array<float, 4> body;
        std::array<float, 4> pips;
    };
    static const std::array<ColorScheme, 5> kDiceColorSchemes;

    CObjRender();
    ~CObjRender();
    CObjRender(const CObjRender&) = delete;
    CObjRender& operator=(const CObjRender&) = delete;

    // Colour schemes 0 to 4; any other value changes nothing.
    void setDiceColor(int scheme);
    // Multiplies the current GL matrix by the camera's view transform.
    void applyCamera() const;
    static void lookAt(strVecCam eye, strVecCam center, strVecCam up);
    // The rotation lookAt multiplies by (column-major); the translation by -eye follows it.
    static std::array<float, 16> lookAtMatrix(strVecCam eye, strVecCam center, strVecCam up);

    // The die's compound shape (its six plates are children 0 to 5).
    const btCompoundShape& dieShape() const { return *dieCompound_; }

    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld;
    std::unique_ptr<btDefaultMotionState> dieMotionState;
    std::unique_ptr<btRigidBody> dieBody;
    // Bodies drawn each frame; element 0 is the die.
    std::vector<btRigidBody*> bodies;
    // Unit direction (screen x, screen y) of the last throw.
    std::array<float, 2> throwDir{0, 0};
    strVecCam camEye{0, 1, 0};
    strVecCam camCenter{0, 0, 0};
    strVecCam camUp{0, 0, 1};
    bool isRolling = false;
    float dieScale = 1.0f;
    float throwForce = 2250.0f;
    float throwOffsetY = -0.85f;
    int diceValue = 3;
    std::array<float, 4> bodyColor{1, 1, 1, 1};
    std::array<float, 4> pipColor{0, 0, 0, 1};

private:
    struct StaticBox {
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btDefaultMotionState> motionState;
        std::unique_ptr<btRigidBody> body;
    };

    void initPhysics();
    void addStaticBox(std::unique_ptr<btBoxShape> shape, float x, float y, float z);
    void addDieBody(btCompoundShape& shape, float x, float y, float z);

    std::vector<StaticBox> staticBoxes_;
    std::vector<std::unique_ptr<btBoxShape>> diePlates_;
    std::unique_ptr<btCompoundShape> dieCompound_;
};
