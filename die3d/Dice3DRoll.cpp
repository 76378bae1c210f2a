/*
 * Drives one die's throw without any drawing. A human flick or a computer throw pushes body 0 of
 * the shared CObjRender scene and sets its isRolling. Each simulateFrame then steps the Bullet
 * world, reads the top face, and counts quiet frames until the die rests or times out. At that
 * point it plays the stop sound and reports the value once. The first-contact flag is a
 * function-local static, so every Dice3DRoll in the process shares it.
 */
#include "die3d/Dice3DRoll.h"

#include "die3d/CObjRender.h"
#include "die3d/Dice3D.h"
#include "platform/foundation/Random.h"
#include "shared/SDC.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>

namespace {

// Only resetFirstContactForTesting clears it, so the silent first contact happens once per
// process, not once per throw.
bool& firstContactFlag() {
    static bool seen = false;
    return seen;
}

// A 32-bit random word as a float in [-1, 1].
float randomUnitCoordinate() {
    // Scaling by 2^-32 maps the word into 0..1, and doubling and subtracting 1 moves that to
    // -1..1. For example, word 0 gives -1 and word 2^31 gives 0.
    return static_cast<float>(pf::Random::arc4random()) * 0x1p-32f * 2.0f - 1.0f;
}

} // namespace

Dice3DRoll::Dice3DRoll(CObjRender& scene, Report report, Sound sound)
    : scene_(scene), report_(std::move(report)), sound_(std::move(sound)) {
    // With no sound given, every gain plays the same effect file through SDC.
    if (!sound_) {
        sound_ = [](float gain, float pitch) {
            SDC::ALplayEffectWithGainAndPitch("Dice.caf", gain, pitch);
        };
    }
}

bool Dice3DRoll::firstContactSeen() {
    return firstContactFlag();
}

void Dice3DRoll::resetFirstContactForTesting() {
    firstContactFlag() = false;
}

void Dice3DRoll::ThrowDice3D(int thrower) {
    ThrowerType = thrower;
    if (thrower == kThrowerComputer) {
        computerThrowDice();
    } else if (thrower == kThrowerHuman) {
        bAllowHumanThrow = true;
    }
}

void Dice3DRoll::touchesBegan(std::optional<pf::Point> location) {
    // A press starts a throw only after ThrowDice3D(kThrowerHuman) allowed one, with the die still
    // and no touch down. Taking bAllowHumanThrow here permits one flick per allowance.
    if (ThrowerType == kThrowerComputer || !bAllowHumanThrow || scene_.isRolling || bTouchDown ||
        !location) {
        return;
    }
    ptStartLoc = *location;
    bTouchDown = true;
    bAllowHumanThrow = false;
}

void Dice3DRoll::touchesEnded(std::optional<pf::Point> location) {
    // Only a touch that touchesBegan accepted can end in a throw.
    if (ThrowerType == kThrowerComputer || scene_.isRolling || !bTouchDown || !location) {
        return;
    }
    ptEndLoc = *location;
    processTouchWithStartAndEnd(ptStartLoc, ptEndLoc);
}

void Dice3DRoll::processTouchWithStartAndEnd(pf::Point start, pf::Point end) {
    if (scene_.isRolling) {
        return;
    }
    ptStartLoc = start;
    ptEndLoc = end;
    // After a tap bTouchDown stays true, so touchesBegan refuses new presses. The next release
    // with a different point throws from the first start point.
    if (start.x == end.x && start.y == end.y) {
        return; // a tap: the touch stays down
    }
    const pf::Point d = end - start;
    const double length = std::hypot(d.x, d.y);
    // Example: a flick from (0,0) to (30,40) has length 50 and unit vector (0.6,0.8). With
    // throwForce F it pushes (-0.54F, -0.72F).
    normVec = d * (1.0 / length);
    scene_.throwDir = {static_cast<float>(normVec.x), static_cast<float>(normVec.y)};
    const float k = scene_.throwForce * kHumanForceFactor;
    push(-k * scene_.throwDir[0], -k * scene_.throwDir[1]);
    scene_.isRolling = true;
    bTouchDown = false;
}

void Dice3DRoll::computerThrowDice() {
    float a = 0;
    float b = 0;
    float length = 0;
    // A zero direction has no unit vector: draw again rather than push with NaN.
    while (!(length > 0.0f)) {
        a = randomUnitCoordinate();
        b = randomUnitCoordinate();
        length = std::sqrt(a * a + b * b);
    }
    scene_.throwDir = {a / length, b / length};
    push(-scene_.throwForce * scene_.throwDir[0], -scene_.throwForce * scene_.throwDir[1]);
    scene_.isRolling = true;
}

void Dice3DRoll::push(float forceX, float forceZ) {
    btRigidBody* die = scene_.bodies[0];
    // The force lies in the x-z plane. Bullet applies it at throwOffsetY above the centre, which
    // adds torque as well as the push.
    die->applyForce(btVector3(forceX, 0, forceZ), btVector3(0, scene_.throwOffsetY, 0));
    // Both counters restart, so the rest test and the timeout measure from this push.
    rollingFrames_ = 0;
    quietFrames_ = 0;
}

void Dice3DRoll::simulateFrame() {
    // At 1/60 s substeps, one 1/30 s frame normally takes two substeps. Up to 10 are allowed to
    // catch up on lag.
    scene_.dynamicsWorld->stepSimulation(kFrameTime, kMaxSubsteps, kSubstepTime);
    btRigidBody* die = scene_.bodies[0];
    btTransform pose;
    die->getMotionState()->getWorldTransform(pose);
    // The value is read every frame, even at rest. gDiceValue mirrors it.
    scene_.diceValue = readOut(pose, scene_.dieShape(), scene_.diceValue);
    gDiceValue = scene_.diceValue;

    if (scene_.isRolling) {
        ++rollingFrames_;
        const bool quiet = die->getLinearVelocity().length() < kRestSpeed &&
                           die->getAngularVelocity().length() < kRestSpin;
        // Rest needs both speed and spin low in three frames running; any lively frame restarts
        // the count.
        quietFrames_ = quiet ? quietFrames_ + 1 : 0;
        const bool timedOut = rollingFrames_ >= kRollTimeoutFrames;
        if (quietFrames_ >= kRestFrames || timedOut) {
            // A roll that stopped only at 450 frames, without three quiet frames, counts as a
            // timeout.
            if (quietFrames_ < kRestFrames) {
                ++timeouts_;
            }
            playDiceSound(kStopGain);
            scene_.isRolling = false;
            sendDiceValueMsg();
        }
    }
    // This runs after the rest test, so on the frame the die stops no contact sound plays.
    processTouchSound();
}

int Dice3DRoll::readOut(const btTransform& die, const btCompoundShape& plates, int previous) {
    // Only plates whose centre lies below y 100 can win. If none does, or the shape has no
    // children, the previous value is kept.
    float lowest = 100.0f;
    int lowestIndex = -1;
    const int count = plates.getNumChildShapes();
    // Children beyond kFaceValues are ignored. A strict < keeps the first of equally low plates.
    for (int i = 0; i < count && i < static_cast<int>(CObjRender::kFaceValues.size()); ++i) {
        const btVector3 centre = die * plates.getChildTransform(i).getOrigin();
        if (centre.y() < lowest) {
            lowest = centre.y();
            lowestIndex = i;
        }
    }
    if (lowestIndex < 0) {
        return previous;
    }
    return CObjRender::kFaceValues[static_cast<size_t>(lowestIndex)];
}

std::optional<float> Dice3DRoll::contactSoundGain(std::span<const float> impulses) {
    for (float impulse : impulses) {
        if (impulse > kContactImpulse) {
            // The gain is impulse/50, clamped to 0.2..0.9. For example, 5 gives 0.2 and 20 gives
            // 0.4.
            return std::fmax(std::fmin(impulse / 50.0f, 0.9f), 0.2f);
        }
    }
    return std::nullopt;
}

void Dice3DRoll::processTouchSound() {
    if (!scene_.isRolling) {
        return;
    }
    btDispatcher* dispatcher = scene_.dynamicsWorld->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    // The first rolling frame with any manifold only sets the shared flag and stays silent.
    if (manifolds >= 1 && !firstContactFlag()) {
        firstContactFlag() = true;
        return;
    }
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        std::array<float, MANIFOLD_CACHE_SIZE> impulses{};
        // Contacts are capped at the cache size so the fixed array cannot overflow.
        const int contacts = std::min(manifold->getNumContacts(), MANIFOLD_CACHE_SIZE);
        for (int c = 0; c < contacts; ++c) {
            impulses[static_cast<size_t>(c)] = manifold->getContactPoint(c).getAppliedImpulse();
        }
        const std::optional<float> gain = contactSoundGain(
            std::span<const float>(impulses.data(), static_cast<size_t>(contacts)));
        // Each manifold can play its own sound, so one frame may play several.
        if (gain && bPlaySound) {
            playDiceSound(*gain);
        }
    }
}

void Dice3DRoll::sendDiceValueMsg() {
    if (report_) {
        report_(scene_.diceValue);
    }
}

void Dice3DRoll::playDiceSound(float gain) {
    sound_(gain, kSoundPitch);
}
