#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <optional>
#include <span>

class CObjRender;
class btCompoundShape;
class btTransform;

// The die's throws and frames, without any drawing: a human flick or a computer throw
// pushes the die, each frame steps the world, reads the value on top, tests for rest
// (then reports the value once) and plays the contact sounds.
class Dice3DRoll {
public:
    using Report = std::function<void(int value)>;
    using Sound = std::function<void(float gain, float pitch)>;

    static constexpr float kFrameTime = 1.0f / 30.0f;
    static constexpr float kSubstepTime = 1.0f / 60.0f;
    static constexpr int kMaxSubsteps = 10;
    static constexpr float kHumanForceFactor = 0.9f;
    static constexpr float kRestSpeed = 0.1f;
    // A die still spinning on its edge is not at rest: its top face may yet change.
    static constexpr float kRestSpin = 0.5f;
    static constexpr int kRestFrames = 3;
    // A die that jitters for ever still ends its throw (15 s of frames).
    static constexpr int kRollTimeoutFrames = 450;
    static constexpr float kStopGain = 0.3f;
    static constexpr float kSoundPitch = 0.9f;
    static constexpr float kContactImpulse = 0.3f;

    // sound plays "Dice.caf" with a gain and pitch; by default through SDC.
    Dice3DRoll(CObjRender& scene, Report report, Sound sound = {});

    void ThrowDice3D(int thrower);
    // The first touch of the set in the die view's points, or nothing for an empty set.
    void touchesBegan(std::optional<pf::Point> location);
    void touchesEnded(std::optional<pf::Point> location);
    void processTouchWithStartAndEnd(pf::Point start, pf::Point end);
    void computerThrowDice();
    // One frame's simulation: step, read-out, rest test with the report, contact sounds.
    void simulateFrame();
    void processTouchSound();

    // The value on top for a die pose: the face opposite the lowest plate (the first of
    // equals); `previous` when no plate lies below the tray's top.
    static int readOut(const btTransform& die, const btCompoundShape& plates, int previous);
    // The gain of a manifold's contact sound: the first impulse above the threshold,
    // scaled and clamped to 0.2..0.9; nothing when none is above it.
    static std::optional<float> contactSoundGain(std::span<const float> impulses);
    // The first rolling frame with contacts in the process is silent.
    static bool firstContactSeen();
    static void resetFirstContactForTesting();

    int ThrowerType = 0;
    bool bAllowHumanThrow = false;
    bool bTouchDown = false;
    pf::Point ptStartLoc;
    pf::Point ptEndLoc;
    pf::Point normVec;
    bool bPlaySound = true;
    int gDiceValue = 3;

    // Frames since the die was last pushed, and quiet frames in a row.
    int rollingFrames() const { return rollingFrames_; }
    // Rolls that ended by the timeout rather than at rest.
    int timeouts() const { return timeouts_; }

private:
    void push(float forceX, float forceZ);
    void sendDiceValueMsg();
    void playDiceSound(float gain);

    CObjRender& scene_;
    Report report_;
    Sound sound_;
    int rollingFrames_ = 0;
    int quietFrames_ = 0;
    int timeouts_ = 0;
};
