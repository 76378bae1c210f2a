/*
 * Tests PlayerView, the plate that shows one seat's balloon, avatar, name, kick counter, last die
 * and status label. Each test builds a plate with makePlate, which puts it under the harness root
 * with the fixture's host as its controller. The test then calls the plate's methods and moves the
 * clock with advance. Checks compare model frames, presentation frames and alphas with expected
 * values. They also check pf::Animation::runningCount, so a pulse or fade that never ends fails
 * the test.
 */
#include "game/board/PlayerView.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"
#include "tests/game/GameTestSupport.h"

#include <cmath>

namespace {

// The balloon's resting frame inside the plate's 209 by 129 bounds; the glow pulse grows it and
// must bring it back to exactly this.
const pf::Rect kBalloonRest{0, 5, 209, 129};
const pf::Rect kAvatarRest{31, 30, 50, 50};

class PlayerViewTest : public BoardViewTest {
protected:
    // The plate is added under the harness root so taps, hit testing and animations reach it;
    // &host is passed as its controller.
    std::shared_ptr<PlayerView> makePlate(int seat) {
        auto plate = std::make_shared<PlayerView>(seat, &host);
        harness.root().addSubview(plate);
        return plate;
    }

    // Checks both frame() and presentationFrame() of the balloon, so a balloon whose model frame
    // is back but whose animation is still drawing it elsewhere fails.
    void expectAtRest(const PlayerView& plate) {
        EXPECT_TRUE(rectNear(plate.balloon->frame(), kBalloonRest));
        EXPECT_TRUE(rectNear(plate.balloon->presentationFrame(), kBalloonRest));
        EXPECT_TRUE(rectNear(plate.avatar->frame(), kAvatarRest));
        EXPECT_TRUE(rectNear(plate.name->frame(), {88, 27, 93, 30}));
        EXPECT_TRUE(rectNear(plate.kickOffs->frame(), {95, 62, 60, 20}));
        EXPECT_TRUE(rectNear(plate.lastDice->frame(), {165, 65, 15, 14}));
    }
};

// One seat's expected frame in the root (after rotation) and its rotation angle in radians.
struct Placement {
    int seat;
    pf::Rect box;
    double angle;
    // Prints only the seat so a failing case is named by it and not by raw bytes.
    friend void PrintTo(const Placement& p, std::ostream* out) { *out << "seat " << p.seat; }
};

class PlatePlacement : public PlayerViewTest, public ::testing::WithParamInterface<Placement> {};

// Seats 1 and 3 are turned a quarter turn, so their frame swaps to 129 by 209 while bounds keep
// 209 by 129.
TEST_P(PlatePlacement, FillsTheSeatBoxTurnedTowardsItsEdge) {
    auto plate = makePlate(GetParam().seat);
    EXPECT_TRUE(rectNear(plate->frame(), GetParam().box));
    EXPECT_NEAR(plate->bounds().width(), 209, 1e-6);
    EXPECT_NEAR(plate->bounds().height(), 129, 1e-6);
    const pf::AffineTransform expected =
        pf::AffineTransform::makeRotation(static_cast<float>(GetParam().angle));
    EXPECT_TRUE(plate->transform().nearlyEquals(expected, 1e-6));
}

// Seat 2's box ends at x 768 and y 1024; seat 7 is expected to get the same box and angle as seat
// 1.
INSTANTIATE_TEST_SUITE_P(Seats, PlatePlacement,
                         ::testing::Values(Placement{1, {639, 0, 129, 209}, 3 * M_PI / 2},
                                           Placement{2, {559, 895, 209, 129}, 0},
                                           Placement{3, {0, 815, 129, 209}, M_PI / 2},
                                           Placement{4, {0, 0, 209, 129}, M_PI},
                                           Placement{7, {639, 0, 129, 209}, 3 * M_PI / 2}));

// Asks for an exact identity rather than the near match the placement test accepts for angle 0.
TEST_F(PlayerViewTest, SeatTwoCarriesNoRotationAtAll) {
    EXPECT_TRUE(makePlate(2)->transform().isIdentity());
}

// Timeline for a 3 s message: at 0.4 s the fade-in is partway, at 2.9 s alpha is 1, at 3.1 s alpha
// is 0 and the timer is cleared.
TEST_F(PlayerViewTest, TimedMessageFadesInAndIsRemovedWhenItsTimeIsUp) {
    auto plate = makePlate(2);
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 0);
    plate->displayStatusMessageForSeconds("no moves", 3);
    EXPECT_EQ(plate->status->text(), "no moves");
    advance(0.4);
    EXPECT_GT(plate->status->presentationAlpha(), 0.0);
    EXPECT_LT(plate->status->presentationAlpha(), 1.0);
    advance(2.5);
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 1);
    advance(0.2); // 3.1 s
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 0);
    EXPECT_EQ(plate->statusTimer, nullptr);
    EXPECT_EQ(plate->status->text(), "no moves"); // the text stays until the next message
}

// The second call at 2 s moves the deadline to 5 s, so at 3.5 s the label is still shown and at
// 5.1 s it is gone.
TEST_F(PlayerViewTest, ANewTimedMessageRestartsTheCount) {
    auto plate = makePlate(2);
    plate->displayStatusMessageForSeconds("first", 3);
    advance(2);
    plate->displayStatusMessageForSeconds("second", 3);
    EXPECT_EQ(plate->status->text(), "second");
    advance(1.5); // 3.5 s after the first
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 1);
    advance(1.6); // 3.1 s after the second
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 0);
}

// Zero or negative seconds keep the message until removeStatusMessage; the zero call also drops
// the pending 3 s timer.
TEST_F(PlayerViewTest, AnUntimedMessageCancelsAPendingRemoval) {
    auto plate = makePlate(2);
    plate->displayStatusMessageForSeconds("timed", 3);
    plate->displayStatusMessageForSeconds("kept", 0);
    EXPECT_EQ(plate->statusTimer, nullptr);
    advance(10);
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 1);
    plate->displayStatusMessageForSeconds("negative", -4);
    advance(10);
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 1);
    plate->removeStatusMessage();
    advance(1);
    // One second after removeStatusMessage the drawn alpha is already 0, so the fade-out takes at
    // most that long.
    EXPECT_DOUBLE_EQ(plate->status->presentationAlpha(), 0);
}

// Removing before any message was shown must leave alpha 0 and the text empty.
TEST_F(PlayerViewTest, RemovingWithNothingShownKeepsTheLabelHidden) {
    auto plate = makePlate(1);
    plate->removeStatusMessage();
    advance(1);
    EXPECT_DOUBLE_EQ(plate->status->alpha(), 0);
    EXPECT_EQ(plate->status->text(), "");
}

// Each pulse grows for 0.2 s and shrinks for 0.3 s, and there are two pulses. Grown, the balloon
// gains 5 on every side (209 by 129 becomes 219 by 139 at -5, 0), and the avatar moves 5 right and
// 5 down. frame() already holds the grown box at 0.1 s, so it reads the end of the running
// animation. biggerEffectCount reads 1 at 0.51 s and 2 at 0.81 s.
TEST_F(PlayerViewTest, GlowPulsesTwiceAndEndsAtRest) {
    auto plate = makePlate(3);
    plate->startGlowing();
    // startGlowing switches the balloon to the seat's glow image.
    EXPECT_EQ(plate->balloon->image(), SDC::themeImage("balloon.p3.glow.png"));
    advance(0.1); // growing for 0.2 s
    EXPECT_TRUE(rectNear(plate->balloon->frame(), {-5, 0, 219, 139}));
    EXPECT_TRUE(rectNear(plate->avatar->frame(), {36, 35, 50, 50}));
    advance(0.41); // shrunk for 0.3 s; the second grow has begun
    EXPECT_EQ(plate->biggerEffectCount, 1);
    EXPECT_TRUE(rectNear(plate->balloon->frame(), {-5, 0, 219, 139}));
    advance(0.3); // the second shrink
    EXPECT_EQ(plate->biggerEffectCount, 2);
    EXPECT_TRUE(rectNear(plate->balloon->frame(), kBalloonRest));
    advance(1.0);
    EXPECT_EQ(plate->biggerEffectCount, 2);
    expectAtRest(*plate);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// Second start at 0.1 s, a theme reload at 0.45 s and a stop at 0.52 s. The stop swaps the image
// back at once, but the pulses still run out and end at rest.
TEST_F(PlayerViewTest, OverlappingPulseTrainsStillEndAtRest) {
    auto plate = makePlate(4);
    plate->startGlowing();
    advance(0.1);
    plate->startGlowing(); // in the middle of the first grow
    advance(0.35);
    plate->reloadImages(); // glowing: pulses again
    advance(0.07);
    plate->stopGlowing(); // the train runs on
    EXPECT_EQ(plate->balloon->image(), SDC::themeImage("balloon.p4.png"));
    advance(5);
    expectAtRest(*plate);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// Describes how the second glow request in PlateGlowingTwice is made and when.
struct SecondGlow {
    const char* name;
    double after;      // seconds after the first startGlowing
    bool nextPass;     // the second call comes from a later run-loop pass
    bool reloadImages; // a theme reload instead of a second startGlowing
    friend void PrintTo(const SecondGlow& c, std::ostream* out) { *out << c.name; }
};

class PlateGlowingTwice : public PlayerViewTest,
                          public ::testing::WithParamInterface<SecondGlow> {};

// Right after the second request the count reads 0 again, even at 0.6 s where one pulse of the
// first train had already counted.
TEST_P(PlateGlowingTwice, StillPulsesOverTime) {
    const SecondGlow& c = GetParam();
    auto plate = makePlate(2);
    plate->startGlowing();
    advance(c.after);
    if (c.nextPass) {
        // Posting to the main run loop and running until idle makes the second startGlowing come
        // from a later pass, not from inside this call.
        pf::RunLoop::main().post([&plate] { plate->startGlowing(); });
        runLoop.runUntilIdle();
    } else if (c.reloadImages) {
        plate->reloadImages();
    } else {
        plate->startGlowing();
    }
    EXPECT_EQ(plate->biggerEffectCount, 0);
    // The balloon stays grown for a while instead of snapping back in one instant.
    for (double step : {0.1, 0.2}) {
        advance(step);
        EXPECT_GT(plate->balloon->presentationFrame().width(), kBalloonRest.width() + 1)
            << "at " << runLoop.now();
    }
    advance(3);
    EXPECT_GE(plate->biggerEffectCount, 2);
    expectAtRest(*plate);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// The last argument names each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    Restarts, PlateGlowingTwice,
    ::testing::Values(SecondGlow{"AtOnce", 0, false, false}, SecondGlow{"NextPass", 0, true, false},
                      SecondGlow{"DuringTheGrow", 0.1, false, false},
                      SecondGlow{"DuringTheShrink", 0.3, false, false},
                      SecondGlow{"ThemeReloadDuringTheShrink", 0.3, false, true},
                      SecondGlow{"DuringTheSecondPulse", 0.6, false, false}),
    [](const auto& glow) { return std::string(glow.param.name); });

// Samples the drawn width every 25 ms for 2 s and counts rising edges; the 0.01 margin ignores
// tiny changes. The restart comes at sample 32, which is 0.8 s. Three grows are expected in all.
TEST_F(PlayerViewTest, ARestartDuringTheTrainPulsesMoreThanTwice) {
    auto plate = makePlate(1);
    plate->startGlowing();
    // Count the times the balloon starts to grow.
    int grows = 0;
    bool rising = false;
    double last = plate->balloon->presentationFrame().width();
    for (int i = 1; i <= 80; ++i) {
        advance(0.025);
        if (i == 32) {
            plate->startGlowing(); // 0.8 s: during the second shrink
        }
        const double width = plate->balloon->presentationFrame().width();
        if (width > last + 0.01 && !rising) {
            ++grows;
        }
        rising = width > last + 0.01;
        last = width;
    }
    EXPECT_EQ(grows, 3);
    expectAtRest(*plate);
    EXPECT_EQ(pf::Animation::runningCount(), 0u);
}

// records[0] belongs to seat 1, so the index is the seat minus one (seat 3 uses records[2] below).
TEST_F(PlayerViewTest, KickCounterShowsOnlyWhenAboveZero) {
    auto plate = makePlate(1);
    plate->updateKickOffs();
    EXPECT_TRUE(plate->kickOffs->isHidden());
    host.records[0].kickOffCounter = 2;
    plate->updateKickOffs();
    EXPECT_FALSE(plate->kickOffs->isHidden());
    // The expected text is built from the localized format with %d replaced by 2, so the test
    // holds in any language whose format keeps %d.
    const std::string format = pf::localizedString("kicks: %d");
    const size_t marker = format.find("%d");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_EQ(plate->kickOffs->text(), format.substr(0, marker) + "2" + format.substr(marker + 2));
}

TEST_F(PlayerViewTest, LastDieShowsItsValueOrHides) {
    auto plate = makePlate(1);
    plate->showLastDice(4);
    EXPECT_FALSE(plate->lastDice->isHidden());
    EXPECT_EQ(plate->lastDice->image(), SDC::themeImage("mini.dice.4.png"));
    ASSERT_NE(plate->lastDice->image(), nullptr);
    // Zero hides the die but leaves its last image in place.
    plate->showLastDice(0);
    EXPECT_TRUE(plate->lastDice->isHidden());
    EXPECT_EQ(plate->lastDice->image(), SDC::themeImage("mini.dice.4.png"));
}

// Avatar names seen here: avatar_none for an empty seat, avatar_p3_comp for a computer and
// avatar_p3 for a human. updateAvatarImage reads the plate's own isHuman, not the record, which is
// still false here.
TEST_F(PlayerViewTest, AvatarFollowsTheSeatAndThePlatesOwnHumanFlag) {
    auto plate = makePlate(3);
    EXPECT_EQ(plate->avatar->image(), SDC::themeImage("avatar_none.png"));
    host.records[2].isActive = true;
    host.records[2].isHuman = false;
    host.records[2].name = "Ana";
    host.records[2].lastDice = 5;
    plate->joinGame();
    EXPECT_EQ(plate->name->text(), "Ana");
    EXPECT_FALSE(plate->isHuman);
    EXPECT_EQ(plate->avatar->image(), SDC::themeImage("avatar_p3_comp.png"));
    EXPECT_FALSE(plate->lastDice->isHidden());

    plate->isHuman = true;
    plate->updateAvatarImage();
    EXPECT_EQ(plate->avatar->image(), SDC::themeImage("avatar_p3.png"));

    host.records[2].isActive = false;
    // leaveGame puts back the seat's default name, sets the record's lastDice to 0 and hides the
    // die, but keeps isHuman.
    plate->leaveGame();
    EXPECT_EQ(plate->name->text(), "seat 3");
    EXPECT_EQ(host.records[2].lastDice, 0);
    EXPECT_TRUE(plate->lastDice->isHidden());
    EXPECT_TRUE(plate->isHuman); // leaving keeps the flag
    EXPECT_EQ(plate->avatar->image(), SDC::themeImage("avatar_none.png"));
    ASSERT_NE(plate->avatar->image(), nullptr);
}

// With a null controller, each call and a tap must leave the avatar unchanged and not crash;
// SUCCEED marks that the end was reached.
TEST_F(PlayerViewTest, WithoutAControllerThePlateKeepsItsLook) {
    auto plate = std::make_shared<PlayerView>(2, nullptr);
    harness.root().addSubview(plate);
    const auto before = plate->avatar->image();
    plate->updateAvatarImage();
    plate->joinGame();
    plate->leaveGame();
    plate->updateKickOffs();
    EXPECT_EQ(plate->avatar->image(), before);
    harness.tap(*plate);
    advance(1);
    SUCCEED();
}

// In game state 2 a tap does nothing and starts no animation. In state 0 it asks the host to edit
// seat 2 and starts an animation.
TEST_F(PlayerViewTest, TapsOpenTheEditorOnlyInTheSetUpState) {
    auto plate = makePlate(2);
    host.gameState = 2;
    harness.tap(*plate);
    EXPECT_TRUE(host.editedSeats.empty());
    EXPECT_EQ(pf::Animation::runningCount(), 0u); // no pulse either

    host.gameState = 0;
    harness.tap(*plate);
    ASSERT_EQ(host.editedSeats.size(), 1u);
    EXPECT_EQ(host.editedSeats[0], 2);
    EXPECT_GT(pf::Animation::runningCount(), 0u);
}

// Seat 1's box is x 639 to 768 and y 0 to 209, so the tap at 700, 190 falls inside it even though
// the plate is turned.
TEST_F(PlayerViewTest, TurnedPlatesTakeTapsInsideTheirBox) {
    auto plate = makePlate(1);
    harness.tapAt({700, 190});
    ASSERT_EQ(host.editedSeats.size(), 1u);
    EXPECT_EQ(host.editedSeats[0], 1);
}

// The plate is freed with its 2 s timer pending; advancing past the deadline must not reach the
// freed plate.
TEST_F(PlayerViewTest, APendingTimerDiesWithThePlate) {
    auto plate = makePlate(2);
    plate->displayStatusMessageForSeconds("bye", 2);
    plate->removeFromSuperview();
    plate.reset();
    advance(3);
    SUCCEED();
}

} // namespace
