/*
 * Exercises Dice3DRoll driving a CObjRender scene: throws by flick or by random draw, per-frame
 * stepping that detects rest or a timeout and reports one value, the static read-out of the top
 * face from a pose, and the contact and stop sounds. The RollTest fixture wires the roll's report
 * and sound callbacks into vectors, so tests assert on what was reported and played. Throws are
 * checked through the force and torque Bullet has accumulated on the die before any step. Rest,
 * reports and sounds are checked by stepping simulateFrame. Random draws and the process-wide
 * first-contact flag are reset per test so runs repeat.
 */
#include "die3d/CObjRender.h"
#include "die3d/Dice3D.h"
#include "die3d/Dice3DRoll.h"
#include "platform/foundation/Random.h"
#include "shared/AudioSamplePlayer.h"
#include "shared/SDC.h"
#include "tests/die3d/DieTestSupport.h"
#include "tests/support/RecordingAudioBackend.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using die3d::test::faceNormalOfValue;
using die3d::test::placeDie;
using die3d::test::rotationPuttingUp;
using die3d::test::ScriptedRandomSource;

namespace {

// One call of the roll's sound callback, kept in call order so tests can inspect the last one or
// count them.
struct Sound {
    float gain;
    float pitch;
};

// Declares scene, reports and sounds before roll, so all three are built before the roll
// constructor takes the scene and captures this in its callbacks, and they outlive the roll on
// teardown.
class RollTest : public ::testing::Test {
protected:
    RollTest()
        : roll(
              scene, [this](int value) { reports.push_back(value); },
              [this](float gain, float pitch) {
                  sounds.push_back({gain, pitch});
              }) {
        // The first-contact flag is static, so it is cleared here to keep one test's contacts from
        // affecting another's; seed 7 makes computer throws repeat.
        Dice3DRoll::resetFirstContactForTesting();
        pf::Random::seedForTesting(7);
    }
    // Restores the system random source so a scripted or seeded source set by one test does not
    // leak into later tests.
    ~RollTest() override { pf::Random::useSystemSource(); }

    btRigidBody& die() { return *scene.bodies[0]; }
    // Thirty frames let the die finish its short drop from the start height and come to rest
    // before a test acts.
    void settle() {
        for (int i = 0; i < 30; ++i) {
            roll.simulateFrame();
        }
    }
    // Frames until the die reports (or the limit).
    int rollToRest(int limit = 1000) {
        // Only a report added after this call counts, so earlier reports don't end the wait at
        // frame 1; -1 means none arrived within limit frames.
        const size_t before = reports.size();
        for (int frame = 1; frame <= limit; ++frame) {
            roll.simulateFrame();
            if (reports.size() > before) {
                return frame;
            }
        }
        return -1;
    }
    // Reads what has accumulated on the die since the last step, so it must run after a throw and
    // before any simulateFrame; the push must be horizontal.
    void expectPush(float fx, float fz) {
        const btVector3 force = die().getTotalForce();
        EXPECT_NEAR(force.x(), fx, 0.05f);
        EXPECT_NEAR(force.y(), 0, 1e-4f);
        EXPECT_NEAR(force.z(), fz, 0.05f);
        // The push acts 0.85 below the centre of mass: torque r x F.
        const btVector3 torque = die().getTotalTorque();
        // With r = (0, -0.85, 0) and F = (fx, 0, fz), r x F = (-0.85 fz, 0, 0.85 fx); fx = -2025
        // gives torque z -1721.25.
        EXPECT_NEAR(torque.x(), -0.85f * fz, 0.05f);
        EXPECT_NEAR(torque.y(), 0, 1e-4f);
        EXPECT_NEAR(torque.z(), 0.85f * fx, 0.05f);
    }

    CObjRender scene;
    std::vector<int> reports;
    std::vector<Sound> sounds;
    Dice3DRoll roll;
};

TEST_F(RollTest, FlicksPushAlongTheirDirectionBeforeTheStep) {
    struct Case {
        pf::Point start, end;
        float fx, fz;
    };
    // A flick maps the normalised screen delta (dx, dy) to world force -2025 * (dx, 0, dy), nine
    // tenths of the scene's 2250 throw force. In the 3-4-5 case the delta (-30, -40) has length
    // 50, so the unit (-0.6, -0.8) gives (1215, 1620).
    const std::vector<Case> cases{
        {{100, 100}, {200, 100}, -2025, 0}, // right on the screen: world -x
        {{100, 100}, {100, 300}, 0, -2025}, // down on the screen: world -z
        {{50, 80}, {20, 40}, 1215, 1620},   // up and left, a 3-4-5 flick
        {{10, 10}, {10.5, 10}, -2025, 0},   // only the direction counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        // A fresh scene and roll per case keep one case's accumulated force from adding to the
        // next.
        CObjRender fresh;
        Dice3DRoll flick(fresh, nullptr, [](float, float) {});
        flick.ThrowDice3D(kThrowerHuman);
        flick.touchesBegan(c.start);
        flick.touchesEnded(c.end);
        EXPECT_TRUE(fresh.isRolling);
        EXPECT_FALSE(flick.bTouchDown);
        const btVector3 force = fresh.bodies[0]->getTotalForce();
        EXPECT_NEAR(force.x(), c.fx, 0.05f);
        EXPECT_NEAR(force.z(), c.fz, 0.05f);
        const btVector3 torque = fresh.bodies[0]->getTotalTorque();
        EXPECT_NEAR(torque.x(), -0.85f * c.fz, 0.05f);
        EXPECT_NEAR(torque.z(), 0.85f * c.fx, 0.05f);
        // normVec is the unit flick direction even for the half-pixel flick, and throwDir[0] holds
        // the same x as a float.
        EXPECT_NEAR(std::hypot(flick.normVec.x, flick.normVec.y), 1.0, 1e-9);
        EXPECT_FLOAT_EQ(fresh.throwDir[0], static_cast<float>(flick.normVec.x));
    }
}

TEST_F(RollTest, ComputerThrowPushesWithTheFullForceFromTwoRandomWords) {
    // 0xC0000000 gives 0.5 and 0x40000000 gives -0.5: the direction (1, -1) / sqrt 2.
    pf::Random::setSourceForTesting(
        std::make_unique<ScriptedRandomSource>(std::vector<uint32_t>{0xC0000000u, 0x40000000u}));
    roll.ThrowDice3D(kThrowerComputer);
    EXPECT_EQ(roll.ThrowerType, kThrowerComputer);
    EXPECT_TRUE(scene.isRolling);
    // The computer push uses the full 2250 against the direction: (-1, 1) / sqrt 2 times 2250 is
    // about -1591 on x and +1591 on z.
    const float c = 2250.0f / std::sqrt(2.0f);
    expectPush(-c, c);
    EXPECT_NEAR(scene.throwDir[0], 0.70710678f, 1e-6f);
    EXPECT_NEAR(scene.throwDir[1], -0.70710678f, 1e-6f);
}

TEST_F(RollTest, ComputerThrowWithAZeroDirectionDrawsAgain) {
    // Two words of 2^31 give the point (0, 0); the next pair gives (1, 0).
    pf::Random::setSourceForTesting(std::make_unique<ScriptedRandomSource>(
        std::vector<uint32_t>{0x80000000u, 0x80000000u, 0xFFFFFFFFu, 0x80000000u}));
    // The zero pair is drawn again rather than normalised; the second pair's (1, 0) gives push
    // (-2250, 0), and one step later the velocity must still be finite.
    roll.ThrowDice3D(kThrowerComputer);
    expectPush(-2250, 0);
    EXPECT_TRUE(std::isfinite(scene.throwDir[0]) && std::isfinite(scene.throwDir[1]));
    roll.simulateFrame();
    EXPECT_TRUE(std::isfinite(die().getLinearVelocity().length()));
}

TEST_F(RollTest, ATapLeavesTheTouchDownAndTheNextReleaseThrowsFromIt) {
    roll.ThrowDice3D(kThrowerHuman);
    roll.touchesBegan(pf::Point{100, 100});
    // A release at the start point has zero length, so no throw happens and the touch stays down
    // for the next release.
    roll.touchesEnded(pf::Point{100, 100});
    EXPECT_TRUE(roll.bTouchDown);
    EXPECT_FALSE(scene.isRolling);
    EXPECT_TRUE(die().getTotalForce().isZero());
    // The next touch-down is ignored; its release throws from the tapped point.
    roll.touchesBegan(pf::Point{300, 300});
    EXPECT_EQ(roll.ptStartLoc, (pf::Point{100, 100}));
    // From the stored (100, 100) to (100, 200) the delta normalises to (0, 1), giving push (0,
    // -2025).
    roll.touchesEnded(pf::Point{100, 200});
    EXPECT_TRUE(scene.isRolling);
    expectPush(0, -2025);
}

TEST_F(RollTest, TouchRulesOfTheThrowStates) {
    // Not armed: nothing begins.
    roll.touchesBegan(pf::Point{1, 1});
    EXPECT_FALSE(roll.bTouchDown);
    // An empty touch set is ignored.
    roll.ThrowDice3D(kThrowerHuman);
    roll.touchesBegan(std::nullopt);
    EXPECT_FALSE(roll.bTouchDown);
    EXPECT_TRUE(roll.bAllowHumanThrow);
    // Another code is only stored; the armed flick stays armed.
    roll.ThrowDice3D(0);
    EXPECT_EQ(roll.ThrowerType, 0);
    EXPECT_TRUE(roll.bAllowHumanThrow);
    // With ThrowerType 0 a touch-down is accepted: it sets bTouchDown and uses up the armed flag.
    roll.touchesBegan(pf::Point{10, 10});
    EXPECT_TRUE(roll.bTouchDown);
    EXPECT_FALSE(roll.bAllowHumanThrow);
    // A computer throw with the touch still down: rolling, the touch left set, touches ignored.
    roll.ThrowDice3D(kThrowerComputer);
    EXPECT_TRUE(scene.isRolling);
    EXPECT_TRUE(roll.bTouchDown);
    // The computer throw rolls to a report though the touch was never released, and the report
    // leaves the touch set.
    EXPECT_GT(rollToRest(), 0);
    EXPECT_TRUE(roll.bTouchDown);
}

TEST_F(RollTest, AfterAComputerThrowTouchesWaitForTheNextHumanCode) {
    roll.ThrowDice3D(kThrowerComputer);
    ASSERT_GT(rollToRest(), 0);
    roll.bAllowHumanThrow = true; // even armed, code 20 ignores touches
    roll.touchesBegan(pf::Point{10, 10});
    EXPECT_FALSE(roll.bTouchDown);
    // Only a new human code makes the next flick throw.
    roll.ThrowDice3D(kThrowerHuman);
    roll.touchesBegan(pf::Point{10, 10});
    roll.touchesEnded(pf::Point{20, 10});
    EXPECT_TRUE(scene.isRolling);
}

TEST_F(RollTest, AFlickWhileRollingIsIgnoredAndAnArmedFlickWaitsForRest) {
    roll.ThrowDice3D(kThrowerHuman);
    roll.touchesBegan(pf::Point{0, 0});
    roll.touchesEnded(pf::Point{0, 50});
    ASSERT_TRUE(scene.isRolling);
    roll.simulateFrame();
    roll.ThrowDice3D(kThrowerHuman); // arms during the roll
    roll.touchesBegan(pf::Point{0, 0});
    EXPECT_FALSE(roll.bTouchDown);
    roll.processTouchWithStartAndEnd({0, 0}, {50, 0});
    EXPECT_EQ(roll.ptEndLoc, (pf::Point{0, 50})); // untouched while rolling
    // The arm set during the roll survives the rest, so the later flick (50, 0) pushes (-2025, 0)
    // without another ThrowDice3D.
    ASSERT_GT(rollToRest(), 0);
    roll.touchesBegan(pf::Point{0, 0});
    roll.touchesEnded(pf::Point{50, 0});
    EXPECT_TRUE(scene.isRolling);
    expectPush(-2025, 0);
}

// A throw ends with exactly one report, of the value the final pose reads, and the stop
// sound through the sample player.
TEST(RollOutcomeTest, OneReportOfTheFinalReadOutAndOneStopSound) {
    auto audio = std::make_shared<pf::test::RecordingAudioBackend>();
    // Routes the shared sample player to a recording backend so the stop sound can be read back by
    // label, gain and pitch; this roll gets no sound callback.
    AudioSamplePlayer::resetSharedInstanceForTesting(audio);
    SDC::ALpreloadEffect("Dice.caf");
    Dice3DRoll::resetFirstContactForTesting();
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        pf::Random::seedForTesting(seed);
        CObjRender scene;
        std::vector<int> reports;
        Dice3DRoll roll(scene, [&](int value) { reports.push_back(value); });
        roll.bPlaySound = false; // contact sounds off: only the stop sound remains
        // Ten frames settle the die before the record is cleared, so sounds from the initial drop
        // are not counted.
        for (int i = 0; i < 10; ++i) {
            roll.simulateFrame();
        }
        audio->clearRecord();
        roll.ThrowDice3D(kThrowerComputer);
        int frames = 0;
        // Steps until the first report, capped at 1000 frames so a die that never stops fails the
        // test instead of hanging it.
        while (reports.empty() && frames < 1000) {
            roll.simulateFrame();
            ++frames;
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(scene.isRolling);
        btTransform pose;
        scene.dieMotionState->getWorldTransform(pose);
        // The report must match a fresh read-out of the motion state's pose, and the die must be
        // under both rest limits.
        EXPECT_EQ(reports[0], Dice3DRoll::readOut(pose, scene.dieShape(), 0));
        EXPECT_LT(scene.dieBody->getLinearVelocity().length(), Dice3DRoll::kRestSpeed);
        EXPECT_LT(scene.dieBody->getAngularVelocity().length(), Dice3DRoll::kRestSpin);
        ASSERT_EQ(audio->plays().size(), 1u);
        EXPECT_NE(audio->plays()[0].label.find("Dice.caf"), std::string::npos);
        // Gain 0.3 is also what the timeout test sees for its last callback sound.
        EXPECT_FLOAT_EQ(audio->plays()[0].gain, 0.3f);
        EXPECT_FLOAT_EQ(audio->plays()[0].pitch, 0.9f);
        // A hundred more frames at rest must neither report again nor replay the stop sound.
        for (int i = 0; i < 100; ++i) {
            roll.simulateFrame();
        }
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(audio->plays().size(), 1u);
    }
    // Restores the process-wide random source and sample player for later tests.
    pf::Random::useSystemSource();
    AudioSamplePlayer::resetSharedInstanceForTesting();
}

TEST_F(RollTest, ASecondPushDuringTheRollStillGivesOneReport) {
    settle();
    roll.ThrowDice3D(kThrowerComputer);
    for (int i = 0; i < 5; ++i) {
        roll.simulateFrame();
    }
    // A second computer throw five frames in, before the first roll has reported, adds a push to
    // the same roll.
    roll.ThrowDice3D(kThrowerComputer);
    ASSERT_GT(rollToRest(), 0);
    // Sixty extra frames at rest check that the second push left no second report pending.
    for (int i = 0; i < 60; ++i) {
        roll.simulateFrame();
    }
    EXPECT_EQ(reports.size(), 1u);
}

// Floating without gravity in the middle of the tray, so only the spin changes.
void floatDie(CObjRender& scene, const btVector3& spin) {
    scene.dynamicsWorld->setGravity(btVector3(0, 0, 0));
    placeDie(scene, btQuaternion::getIdentity());
    // y -3.6 keeps the die clear of the floor (resting centre -4.74) and the ceiling (underside
    // -2, touched at centre -2.51).
    btTransform pose(btQuaternion::getIdentity(), btVector3(0, -3.6f, 0));
    scene.bodies[0]->setWorldTransform(pose);
    // The motion state is set too, since the read-outs here take the pose from dieMotionState.
    scene.bodies[0]->getMotionState()->setWorldTransform(pose);
    scene.bodies[0]->setAngularVelocity(spin);
    // Marks a roll in progress so simulateFrame watches for rest without any throw having been
    // made.
    scene.isRolling = true;
}

TEST_F(RollTest, ADieStillSpinningIsNotAtRest) {
    floatDie(scene, btVector3(2, 0, 0));
    for (int i = 0; i < 10; ++i) {
        roll.simulateFrame();
        // A pure spin about x keeps linear speed under kRestSpeed every frame, so rest must also
        // require low spin.
        EXPECT_LT(die().getLinearVelocity().length(), Dice3DRoll::kRestSpeed);
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(scene.isRolling);
    // Stopped: the report comes on the third quiet frame in a row, not the first.
    die().setAngularVelocity(btVector3(0, 0, 0));
    roll.simulateFrame();
    roll.simulateFrame();
    EXPECT_TRUE(reports.empty());
    roll.simulateFrame();
    ASSERT_EQ(reports.size(), 1u);
    // The reported value is also stored in scene.diceValue.
    EXPECT_EQ(reports[0], scene.diceValue);
}

TEST_F(RollTest, ADieThatNeverRestsReportsItsReadOutAfterTheTimeout) {
    // With no gravity and zero damping the spin never drops, so only the timeout can end the roll.
    floatDie(scene, btVector3(0.3f, 0, 0.7f));
    int frames = 0;
    while (reports.empty() && frames < 1000) {
        roll.simulateFrame();
        ++frames;
    }
    // The report comes on exactly the timeout frame.
    EXPECT_EQ(frames, Dice3DRoll::kRollTimeoutFrames);
    ASSERT_EQ(reports.size(), 1u);
    btTransform pose;
    scene.dieMotionState->getWorldTransform(pose);
    EXPECT_EQ(reports[0], Dice3DRoll::readOut(pose, scene.dieShape(), 0));
    EXPECT_FALSE(scene.isRolling);
    EXPECT_EQ(roll.timeouts(), 1);
    ASSERT_FALSE(sounds.empty());
    // The last callback sound is the stop sound at gain 0.3, played on a timeout as on rest.
    EXPECT_FLOAT_EQ(sounds.back().gain, 0.3f);
}

TEST(ReadOutTest, TwentyFourAxisAlignedPoses) {
    CObjRender scene;
    for (int value = 1; value <= 6; ++value) {
        // Each face value is turned to the top, then spun in quarter turns about the vertical y
        // axis, giving 24 poses that must all read the same value.
        const btQuaternion up = rotationPuttingUp(faceNormalOfValue(value));
        for (int quarter = 0; quarter < 4; ++quarter) {
            const btQuaternion turn(btVector3(0, 1, 0), SIMD_HALF_PI * static_cast<float>(quarter));
            const btTransform pose(turn * up, btVector3(0.3f, -4.74f, -1.2f));
            EXPECT_EQ(Dice3DRoll::readOut(pose, scene.dieShape(), 0), value)
                << value << " turned " << quarter;
        }
    }
}

TEST(ReadOutTest, TiltedPosesKeepTheFaceOnTop) {
    CObjRender scene;
    for (int value = 1; value <= 6; ++value) {
        const btQuaternion up = rotationPuttingUp(faceNormalOfValue(value));
        for (const btVector3& axis : {btVector3(1, 0, 0), btVector3(0, 0, 1), btVector3(1, 0, 1)}) {
            // Tilts up to 44 degrees, short of the 45 where two faces tie, about x, z and the
            // diagonal must not change the read-out.
            for (float degrees : {-40.0f, -20.0f, 10.0f, 30.0f, 44.0f}) {
                const btQuaternion tilt(axis.normalized(), degrees * SIMD_PI / 180.0f);
                const btTransform pose(tilt * up, btVector3(0, -4.5f, 0));
                EXPECT_EQ(Dice3DRoll::readOut(pose, scene.dieShape(), 0), value)
                    << value << " tilted " << degrees;
            }
        }
    }
}

TEST(ReadOutTest, EqualHeightsGoToTheFirstPlateAndNoPlateKeepsThePrevious) {
    CObjRender scene;
    // On the edge between the -x and -y plates (children 0 and 4): child 0 wins, value 1.
    const float c = 0.70710677f;
    // The basis is a 45 degree turn about z, putting the -x and -y plate centres both at height
    // -0.354 relative to the die centre.
    const btTransform edge(btMatrix3x3(c, -c, 0, c, c, 0, 0, 0, 1), btVector3(0, -4.6f, 0));
    EXPECT_EQ(Dice3DRoll::readOut(edge, scene.dieShape(), 0), 1);
    // A die far above the tray: no plate is below y = 100.
    const btTransform high(btQuaternion::getIdentity(), btVector3(0, 500, 0));
    // The third argument is returned when no plate qualifies: 4 here and 6 for the NaN position.
    EXPECT_EQ(Dice3DRoll::readOut(high, scene.dieShape(), 4), 4);
    const btTransform lost(btQuaternion::getIdentity(), btVector3(0, NAN, 0));
    EXPECT_EQ(Dice3DRoll::readOut(lost, scene.dieShape(), 6), 6);
}

TEST(ContactSoundTest, GainFromTheFirstImpulseAboveTheThreshold) {
    struct Case {
        std::vector<float> impulses;
        std::optional<float> gain;
    };
    // Impulses up to 0.3 are silent; the first above it sets the gain: 20 gives 0.4 and 30 gives
    // 0.6, 5 and 0.31 are raised to 0.2, 400 is capped at 0.9, and later impulses are ignored.
    const std::vector<Case> cases{
        {{}, std::nullopt}, {{0.3f}, std::nullopt}, {{0.1f, 0.2f, 0.29f}, std::nullopt},
        {{5}, 0.2f},        {{20}, 0.4f},           {{45}, 0.9f},
        {{400}, 0.9f},      {{0.2f, 30, 45}, 0.6f}, {{0.31f, 45}, 0.2f},
    };
    for (const Case& c : cases) {
        const std::optional<float> gain = Dice3DRoll::contactSoundGain(c.impulses);
        ASSERT_EQ(gain.has_value(), c.gain.has_value()) << c.impulses.size();
        if (gain) {
            EXPECT_FLOAT_EQ(*gain, *c.gain);
        }
    }
}

TEST_F(RollTest, FirstContactOfTheProcessIsSilentThenOneSoundPerManifold) {
    settle();
    sounds.clear();
    // Not rolling: no contact sounds.
    die().setLinearVelocity(btVector3(0, -30, 0));
    roll.simulateFrame();
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(Dice3DRoll::firstContactSeen());

    settle();
    scene.isRolling = true;
    die().setLinearVelocity(btVector3(0, -30, 0));
    // The first rolling frame with a contact sets the process-wide flag and stays silent.
    roll.simulateFrame();
    EXPECT_TRUE(Dice3DRoll::firstContactSeen());
    EXPECT_TRUE(sounds.empty()) << "the first frame with contacts is silent";

    // Against the +x wall and the floor at once: two manifolds, two sounds.
    placeDie(scene, btQuaternion::getIdentity());
    // The +x wall's inner face is at x = 2.5 and the floor top at -5.25, and the die reaches 0.51
    // from its centre, so this pose sits 0.001 from both; the velocity drives it into both at
    // once.
    btTransform pose(btQuaternion::getIdentity(), btVector3(2.5f - 0.511f, -4.739f, 0));
    die().setWorldTransform(pose);
    die().getMotionState()->setWorldTransform(pose);
    die().setLinearVelocity(btVector3(40, -40, 0));
    scene.isRolling = true;
    roll.simulateFrame();
    // One sound for each manifold with a contact above the threshold; here several.
    btDispatcher* dispatcher = scene.dynamicsWorld->getDispatcher();
    size_t loud = 0;
    // Counts manifolds, not contacts: break stops at the first loud contact, matching one sound
    // per manifold.
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        for (int c = 0; c < manifold->getNumContacts(); ++c) {
            if (manifold->getContactPoint(c).getAppliedImpulse() > 0.3f) {
                ++loud;
                break;
            }
        }
    }
    EXPECT_GE(loud, 2u);
    ASSERT_EQ(sounds.size(), loud);
    for (const Sound& s : sounds) {
        EXPECT_GE(s.gain, 0.2f);
        EXPECT_LE(s.gain, 0.9f);
        // Contact sounds play at pitch 0.9 with gain in contactSoundGain's 0.2 to 0.9 range.
        EXPECT_FLOAT_EQ(s.pitch, 0.9f);
    }
}

} // namespace
