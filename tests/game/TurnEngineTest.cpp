/*
 * Tests the board controller's turn flow on a manual run loop. They cover the contest for the
 * highest throw, throws and evaluations, picks and moves, kicks, saving, and what happens around
 * restarts. FakeDice3D is handed out through Dice3D's factory so a test decides when the die
 * rests. Recorder is the controller's observer and logs values, evaluations and moves with their
 * loop times, so counts and pacing can be checked. The fixture builds the board in a key window
 * and then hooks in the recorder. Its destructor unhooks the recorder and resets the shared alert
 * presenter, the die factory and SDC, so no state carries into the next test.
 */
#include "die3d/Dice3D.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/GameObserver.h"
#include "game/controller/PawnfareViewController.h"
#include "game/screens/WonDialog.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Window.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/GameTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The die view as the game sees it: records throws; the test says when it rests.
class FakeDice3D : public Dice3D {
public:
    // The frame goes straight to the base; nothing else is set up.
    explicit FakeDice3D(const pf::Rect& frame) : Dice3D(frame) {}
    // Records who threw instead of animating a roll; tests compare the list with kThrowerComputer
    // and kThrowerHuman.
    void ThrowDice3D(int thrower) override { throws.push_back(thrower); }
    // Hands the value over through the base's reportValue, the path a real rest takes; calling it
    // twice checks that only the first report counts.
    void comeToRest(int value) { reportValue(value); }
    std::vector<int> throws;
};

// Values and moves as they happen, with their times.
class Recorder : public GameObserver {
public:
    // The loop is held by reference and must outlive the recorder; the fixture passes its own run
    // loop.
    explicit Recorder(pf::test::ManualRunLoop& loop) : loop_(loop) {}
    // Each processed value is kept with its seat, whether it was a contest throw, and the loop
    // time it arrived.
    void valueProcessed(int seat, int value, bool contest) override {
        values.push_back({seat, value, contest, loop_.now()});
    }
    // Lit tokens and no move both end an evaluation, so both log only the time; the seat and token
    // list are dropped.
    void tokensLit(int, const std::vector<int>&) override { evaluations.push_back(loop_.now()); }
    void noMove(int) override { evaluations.push_back(loop_.now()); }
    // Logged when a move starts, not when it lands, so a test can count moves right after a tap.
    void moveStarted(int seat, int token, int from, int to) override {
        moves.push_back({seat, token, from, to});
    }
    struct Value {
        int seat, value;
        bool contest;
        // Seconds on the manual run loop, taken from now().
        double at;
    };
    struct Move {
        int seat, token, from, to;
    };
    std::vector<Value> values;
    std::vector<double> evaluations;
    std::vector<Move> moves;

private:
    pf::test::ManualRunLoop& loop_;
};

// A theme plist whose only key turns tokens on the path; TurnEngineTest adds it under the name
// "turning".
constexpr const char* kTurningTheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>rotateFiguresOnPath</key><true/>
</dict></plist>)";

class TurnEngineTest : public KeyWindowBoardTest {
protected:
    // With a theme that turns tokens on the path, "turning", among the themes.
    explicit TurnEngineTest(bool turningTheme = false) : recorder(runLoop) {
        // The scratch theme must be installed before the board is built so that SDC can switch to
        // it later.
        if (turningTheme) {
            scratch = std::make_unique<ScratchResources>();
            scratch->addThemeLike("turning", kTurningTheme);
            scratch->install();
        }
        // Set before buildInKeyWindow so the die view the build asks for comes from here. fakeDie
        // is a non-owning pointer to the die last made, and it stays null if the factory is never
        // called.
        Dice3D::setFactory([this](const pf::Rect& frame) {
            auto die = std::make_shared<FakeDice3D>(frame);
            fakeDie = die.get();
            return die;
        });
        buildInKeyWindow();
        // Hooked after the build, so setup during the build reaches no recorder.
        controller->observer = &recorder;
    }
    // The unhooking comes first, so nothing the controller reports while the test is torn down
    // lands in a recorder being destroyed.
    ~TurnEngineTest() override {
        controller->observer = nullptr;
        pf::AlertPresenter::resetSharedForTesting();
        Dice3D::setFactory(nullptr);
        SDC::resetForTesting(); // the dice mode is kept in memory too
    }

    // getFigureOfPlayer takes the token index first and the seat second, the reverse of this
    // helper's order.
    FigurcaView& token(int seatNumber, int index) {
        return *controller->getFigureOfPlayer(index, seatNumber);
    }
    // The half second lets the move onto the circle finish before the next step.
    void place(int seatNumber, int index, int circle) {
        controller->moveFigureToKrogec(&token(seatNumber, index), controller->krogci[circle].get());
        advance(0.5);
    }
    // Presses start the way the button would, with no sender.
    void start() { controller->startButtonClickEvent(nullptr, 64); }
    // Evaluates a throw of value for the current seat, as the die would hand it over.
    void evaluate(int value) {
        // Skips the die entirely by setting the value and the thrown state, then runs the state
        // machine. Tests use this to reach an evaluation without waiting on throw timers.
        controller->dice = value;
        controller->gameState = GameStateDiceThrown;
        controller->processState();
    }
    void tapValue(int value) {
        // Buttons 1 to 6 are indexed by value − 1, so value must be 1 to 6. For example, value 3
        // taps customDice3.
        pf::Button* buttons[6] = {controller->customDice1.get(), controller->customDice2.get(),
                                  controller->customDice3.get(), controller->customDice4.get(),
                                  controller->customDice5.get(), controller->customDice6.get()};
        // The harness returns the view the tap hit; the assert checks that the tap reached that
        // button and not a view above it. Failing here returns only from this helper.
        ASSERT_EQ(harness.tap(*buttons[value - 1]), buttons[value - 1]) << "value " << value;
    }
    std::string status(int seatNumber) {
        return controller->player(seatNumber)->plate->status->text();
    }
    // Seat 1 of three human seats wins with playing on allowed; the question shows.
    void winWithTheContinueQuestion() {
        SDC::setContinueWhenSomeoneWins(true);
        for (int s = 1; s <= 3; ++s) {
            seat(s, true);
        }
        controller->currentPlayerIndex = 1;
        for (int t = 1; t < 4; ++t) {
            place(1, t, 48 + t);
        }
        place(1, 0, controller->krogecById("p1.turn")->arrayIndex);
        evaluate(1);
        harness.tap(token(1, 0));
        advance(0.1);
        // The tap starts the move and 0.1 s later the won dialog is the state.
        ASSERT_EQ(controller->getGameState(), GameStateWonDialog);
        advance(1.1); // the dialog's fade-in
        auto dialog = controller->wonDialog.lock();
        ASSERT_TRUE(dialog);
        // Pressing OK on the dialog brings up the continue question 0.8 s later, because
        // continuing was allowed above.
        harness.tap(*dialog->btnOk);
        advance(0.8);
        ASSERT_TRUE(pf::AlertPresenter::shared().isShowingAlert());
    }

    // Set only when the turning theme was asked for.
    std::unique_ptr<ScratchResources> scratch;
    Recorder recorder;
    FakeDice3D* fakeDie = nullptr;
};

// With one seat taken, start leaves the game in setup and shows the two-players alert.
TEST_F(TurnEngineTest, AGameNeedsTwoSeats) {
    seat(3, true);
    start();
    runLoop.runUntilIdle();
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    const pf::AlertRequest* alert = pf::AlertPresenter::shared().visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, pf::localizedString("__two_players__"));
}

// Seat 1 is empty, so the contest opens at seat 2. Seat 2 throws 3 and seat 4 throws 5, so seat 4
// begins. Afterwards −1 marks seat 4, the one seat still in the contest, and 0 marks every other
// seat.
TEST_F(TurnEngineTest, TheContestBeginsAtTheFirstSeatAndTheHighestThrowBegins) {
    SDC::setDiceMode(DiceModeManual);
    seat(2, true);
    seat(4, true);
    start();
    EXPECT_EQ(controller->getGameState(), GameStateHighestDie);
    EXPECT_EQ(controller->currentPlayerIndex, 2);
    EXPECT_EQ(status(2), "throw for highest dice");
    EXPECT_EQ(controller->player(1)->plate->alpha(), 0.0) << "an empty seat's plate goes";
    EXPECT_TRUE(controller->startButton->isHidden());
    advance(0.75); // the automatic throw shows the panel
    ASSERT_FALSE(controller->customDiceView->isHidden());
    tapValue(3);
    // In manual mode the tapped value counts at once, and the next seat's step comes a second
    // later.
    advance(1.05);
    EXPECT_EQ(controller->currentPlayerIndex, 4);
    advance(0.75);
    tapValue(5);
    advance(1.05);
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
    EXPECT_EQ(controller->currentPlayerIndex, 4);
    EXPECT_EQ(controller->playersHighDices, (std::vector<int>{0, 0, 0, -1}));
    EXPECT_EQ(status(1), std::string(controller->player(4)->name) + " begins");
}

// Seats 1, 2 and 3 throw 4, 2 and 4. Seats 1 and 3 tie and stay marked −1; seat 2 is out and
// skipped. Seat 3 wins the rethrow 6 to 1, which makes five values in all.
TEST_F(TurnEngineTest, TiedSeatsThrowAgainAndBeatenSeatsAreSkipped) {
    SDC::setDiceMode(DiceModeManual);
    for (int s = 1; s <= 3; ++s) {
        seat(s, true);
    }
    start();
    for (int value : {4, 2, 4}) {
        advance(0.75);
        tapValue(value);
        advance(1.05);
    }
    EXPECT_EQ(controller->getGameState(), GameStateHighestDie);
    EXPECT_EQ(controller->playersHighDices, (std::vector<int>{-1, 0, -1, 0}));
    EXPECT_EQ(controller->currentPlayerIndex, 1);
    advance(0.75);
    tapValue(1);
    advance(1.05);
    EXPECT_EQ(controller->currentPlayerIndex, 3) << "seat 2 is out";
    advance(0.75);
    tapValue(6);
    advance(1.05);
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
    EXPECT_EQ(controller->currentPlayerIndex, 3);
    ASSERT_EQ(recorder.values.size(), 5u);
}

// The center tap at 0.2 s opens the panel early. The automatic throw due at 0.7 s and a second
// button press after the first value must both be dropped, leaving one value.
TEST_F(TurnEngineTest, OneValuePerThrowStepWhenTheHumanTapsBeforeTheAutomaticThrow) {
    SDC::setDiceMode(DiceModeManual);
    seat(1, true);
    seat(2, false);
    start();
    advance(0.2);
    harness.tap(*controller->centerButton); // before the 0.7 s automatic throw
    ASSERT_FALSE(controller->customDiceView->isHidden());
    advance(0.6); // the automatic throw arrives and is dropped
    tapValue(6);
    controller->customDiceButtonEvent(controller->customDice2.get(), 64); // a late second tap
    advance(0.1);
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].value, 6);
    EXPECT_EQ(controller->player(1)->lastDice, 6);
}

// Seat 1 is a computer, so its throw is logged as the computer's about 0.7 s after start. The
// first rest hides the board and counts; a later rest is ignored. Seat 2 is human, and its throw
// is logged as the human's.
TEST_F(TurnEngineTest, The3dDieIsShownAndThrownAndItsValueTakenOnce) {
    ASSERT_NE(fakeDie, nullptr);
    SDC::setDiceMode(DiceMode3D);
    seat(1, false);
    seat(2, true);
    start();
    advance(0.75);
    ASSERT_EQ(fakeDie->throws, (std::vector<int>{kThrowerComputer}));
    EXPECT_FALSE(controller->diceBoard->isHidden());
    EXPECT_FALSE(fakeDie->isHidden());
    fakeDie->comeToRest(4);
    fakeDie->comeToRest(6); // a stray second report
    EXPECT_TRUE(controller->diceBoard->isHidden());
    ASSERT_EQ(recorder.values.size(), 1u);
    EXPECT_EQ(recorder.values[0].value, 4);
    advance(1.05);
    EXPECT_EQ(controller->currentPlayerIndex, 2);
    advance(0.75);
    EXPECT_EQ(fakeDie->throws.back(), kThrowerHuman) << "the human flicks it";
}

// The restart comes between the throw and the rest, so the value that arrives afterwards leaves no
// record and no lastDice.
TEST_F(TurnEngineTest, ADieThatRestsAfterARestartChangesNothing) {
    SDC::setDiceMode(DiceMode3D);
    seat(1, false);
    seat(3, false);
    start();
    advance(0.75);
    controller->restartGame();
    fakeDie->comeToRest(5);
    EXPECT_TRUE(recorder.values.empty());
    EXPECT_EQ(controller->player(1)->lastDice, 0);
}

TEST_F(TurnEngineTest, WithoutADieView3dThrowsUseThe2dDie) {
    // The factory returns no die, so the board is built again without a 3D view, put back in the
    // window, and hooked to the recorder again.
    Dice3D::setFactory([](const pf::Rect&) { return std::shared_ptr<Dice3D>(); });
    BoardTest::build();
    window->setRootViewController(controller);
    controller->observer = &recorder;
    ASSERT_EQ(controller->dice3DGLView, nullptr);
    SDC::setDiceMode(DiceMode3D);
    seat(1, false);
    seat(2, false);
    start();
    // With the 2D die the value comes 0.7 s plus 0.5 s after start, inside the 1.3 s waited here.
    advance(0.75 + 0.55);
    ASSERT_EQ(recorder.values.size(), 1u);
    controller->observer = nullptr;
}

// The timeline: the human's value comes 0.5 s after the tap. The computer's step comes 1.0 s
// later, its automatic throw 0.7 s after that, and its value 0.5 s after the throw. The two values
// are therefore 2.2 s apart.
TEST_F(TurnEngineTest, StepsArePacedAsTheGameExpects) {
    SDC::setDiceMode(DiceModeComputer);
    seat(1, true);
    seat(2, false);
    start();
    // The human throws the 2D die: five faces 0.1 s apart, the value 0.5 s after the tap.
    const double tap = runLoop.now();
    ASSERT_EQ(harness.tap(*controller->centerButton), controller->centerButton.get());
    advance(0.55);
    ASSERT_EQ(recorder.values.size(), 1u)
        << controller->randomDiceCount << " state " << controller->gameState;
    EXPECT_NEAR(recorder.values[0].at - tap, 0.5, 1e-6);
    // The computer's automatic throw comes 0.7 s after its step, a second after the
    // contest throw before it.
    advance(1.0 + 0.7 + 0.5 + 0.05);
    ASSERT_EQ(recorder.values.size(), 2u);
    EXPECT_NEAR(recorder.values[1].at - recorder.values[0].at, 1.0 + 0.7 + 0.5, 1e-6);
}

// After an evaluation with no move for a human using the 2D die, the next step comes 1.5 s later.
// The status has not changed at 1.45 s and reads "throw dice" by 1.55 s.
TEST_F(TurnEngineTest, TheNextStepAfterAnEvaluationWaitsLongerForAHumanWithThe2dDie) {
    SDC::setDiceMode(DiceModeComputer);
    seat(1, true);
    seat(2, true);
    controller->gameState = GameStateThrow;
    controller->currentPlayerIndex = 1;
    evaluate(3); // no move: all tokens in the yard
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
    advance(1.45);
    EXPECT_NE(status(1), "throw dice");
    advance(0.1);
    EXPECT_EQ(status(1), "throw dice") << "1.5 s later";
}

// Throws of 2 keep the turn after rounds 1 and 2 and pass it after round 3. A six keeps the turn
// and resets the count to 0. Once three throws are disabled, a 5 passes the turn at once.
TEST_F(TurnEngineTest, ThreeThrowsWithoutAMoveThenTheTurnPasses) {
    seat(1, true);
    seat(2, true);
    controller->gameState = GameStateThrow;
    controller->currentPlayerIndex = 1;
    for (int round = 1; round <= 3; ++round) {
        evaluate(2);
        EXPECT_EQ(controller->currentPlayerIndex, round < 3 ? 1 : 2) << "round " << round;
    }
    controller->currentPlayerIndex = 1;
    evaluate(6); // a six without a move keeps the turn and does not count
    EXPECT_EQ(controller->currentPlayerIndex, 1);
    EXPECT_EQ(controller->threeThrowsCount, 0);
    SDC::setDisableThreeThrows(true);
    evaluate(5);
    EXPECT_EQ(controller->currentPlayerIndex, 2);
}

// With token 0 on circle 3, a six lights all four tokens and the entry circle. Then a 4 lights
// circles 4 to 7 in alpha steps of 1/4, so circle 5 glows at 0.5 and circle 7 is the end of the
// path.
TEST_F(TurnEngineTest, ASixLightsTheYardAndTheEntryAndAPathGlowsInAlphaSteps) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    place(1, 0, 3);
    evaluate(6);
    EXPECT_EQ(controller->getGameState(), GameStateChooseToken);
    EXPECT_EQ(status(1), "tap on token");
    for (int t = 0; t < 4; ++t) {
        EXPECT_TRUE(token(1, t).isGlowing) << t;
    }
    EXPECT_TRUE(controller->krogecById("p1.start")->isGlowing);
    controller->cancelAllGlows();
    evaluate(4);
    ASSERT_TRUE(SDC::useAlphaStepsOnGlow());
    for (int step = 1; step <= 4; ++step) {
        EXPECT_FLOAT_EQ(controller->krogci[3 + step]->glowImage->alpha(), step / 4.0f) << step;
    }
    EXPECT_EQ(token(1, 0).endPathKrogec, controller->krogci[7]);
}

// Token 0 moves from 3 to 5 with a 2 and kicks seat 2's token 1 home to yard slot 2. Token 2 on
// circle 4 is only passed and stays. Only the mover's kick counter rises.
TEST_F(TurnEngineTest, AKickSendsTheTokenHomeAndCreditsTheMover) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    place(1, 0, 3);
    place(2, 1, 5);
    place(2, 2, 4); // passed on the way: steps aside, stays
    evaluate(2);
    harness.tap(token(1, 0));
    EXPECT_EQ(recorder.moves.size(), 1u);
    advance(0.65);
    EXPECT_EQ(token(1, 0).krogecIndex, 5);
    EXPECT_EQ(token(2, 1).startPosition, 2) << "the lowest free slot";
    EXPECT_EQ(token(2, 2).krogecIndex, 4);
    EXPECT_EQ(controller->player(1)->kickOffCounter, 1);
    EXPECT_EQ(controller->player(2)->kickOffCounter, 0);
}

// A pick by the computer does nothing while a human is choosing, and nothing while no one is
// choosing; the human's tokens keep glowing.
TEST_F(TurnEngineTest, AComputerPickOnlyActsForAComputerChoosing) {
    seat(1, true);
    seat(2, false);
    controller->currentPlayerIndex = 1;
    place(1, 0, 3);
    evaluate(2);
    controller->computerChooseFigure(); // a human's turn
    EXPECT_TRUE(recorder.moves.empty());
    EXPECT_TRUE(token(1, 0).isGlowing);
    controller->currentPlayerIndex = 2;
    controller->gameState = GameStateThrow;
    controller->computerChooseFigure(); // not choosing
    EXPECT_TRUE(recorder.moves.empty());
}

// Both seats have all tokens on circles 48 to 55, four per seat. nextPlayer finds no seat to play
// and drops to setup.
TEST_F(TurnEngineTest, WithNoSeatLeftToPlayTheGameGoesToSetUpInsteadOfLooping) {
    seat(1, false);
    seat(2, false);
    for (int s = 1; s <= 2; ++s) {
        for (int t = 0; t < 4; ++t) {
            place(s, t, 48 + 4 * (s - 1) + t);
        }
    }
    controller->gameState = GameStateThrow;
    controller->nextPlayer();
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
}

// A won-dialog close that arrives during play leaves the state and the seat as they were.
TEST_F(TurnEngineTest, ALateWinDialogCloseOrAnswerChangesNothing) {
    seat(1, true);
    seat(2, true);
    controller->gameState = GameStateThrow;
    controller->currentPlayerIndex = 2;
    controller->wonDialogClosed();
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
    EXPECT_EQ(controller->currentPlayerIndex, 2);
}

TEST_F(TurnEngineTest, ATakeOutWithoutAnEntryCircleMovesNothingButTheTurnGoesOn) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    evaluate(6);
    // Renaming the entry means krogecById no longer finds "p1.start", so the take-out has nowhere
    // to land.
    controller->krogecById("p1.start")->_id = "o";
    harness.tap(token(1, 0));
    advance(0.5);
    EXPECT_EQ(token(1, 0).startPosition, 1);
    EXPECT_EQ(controller->getGameState(), GameStateThrow);
    EXPECT_EQ(controller->currentPlayerIndex, 1) << "a six throws again";
}

// Token 0 is already on the ring, so tapping the lit entry takes out token 1, the first token
// still in the yard.
TEST_F(TurnEngineTest, ATapOnTheLitEntryTakesOutTheFirstTokenInTheYard) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    place(1, 0, 3);
    evaluate(6);
    KrogecView& entry = *controller->krogecById("p1.start");
    ASSERT_TRUE(entry.isGlowing);
    harness.tap(entry);
    ASSERT_EQ(recorder.moves.size(), 1u);
    EXPECT_EQ(recorder.moves[0].token, 1) << "token 0 stands on the ring";
    EXPECT_EQ(recorder.moves[0].to, entry.arrayIndex);
    advance(0.45);
    EXPECT_EQ(token(1, 1).krogecIndex, entry.arrayIndex);
    EXPECT_EQ(token(1, 0).krogecIndex, 3);
}

// A seat-2 token waiting on seat 1's entry is sent back to yard slot 1, and only the taker is
// credited.
TEST_F(TurnEngineTest, ATakeOutOntoAnOpponentSendsItHomeAndCreditsTheTaker) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    const int entry = controller->krogecById("p1.start")->arrayIndex;
    place(2, 0, entry);
    evaluate(6);
    harness.tap(token(1, 0));
    advance(0.45);
    EXPECT_EQ(token(1, 0).krogecIndex, entry);
    EXPECT_EQ(token(2, 0).startPosition, 1);
    EXPECT_EQ(controller->player(1)->kickOffCounter, 1);
    EXPECT_EQ(controller->player(2)->kickOffCounter, 0);
}

// Where a token comes out is its own seat's entry, whichever seat the controller
// holds as current when the pick arrives.
TEST_F(TurnEngineTest, ATakeOutLandsOnTheEntryOfTheTokensOwnSeat) {
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    evaluate(6);
    controller->currentPlayerIndex = 2;
    controller->figureTouched(&token(1, 0));
    const int entry = controller->krogecById("p1.start")->arrayIndex;
    ASSERT_EQ(recorder.moves.size(), 1u);
    EXPECT_EQ(recorder.moves[0].to, entry);
    advance(0.45);
    EXPECT_EQ(token(1, 0).krogecIndex, entry);
}

// Once a move is played, a six gives the same seat another throw and a lower value
// passes the turn.
struct AfterAMoveCase {
    const char* what;
    int throwValue;
    int ringIndex; // where token 0 stands before the throw; -1: in the yard
    // The circle index token 0 ends on.
    int landsOn;
    // The seat expected to throw next.
    int nextSeat;
};

class AfterAMoveTest : public TurnEngineTest,
                       public ::testing::WithParamInterface<AfterAMoveCase> {};

TEST_P(AfterAMoveTest, OnlyASixThrowsAgain) {
    const AfterAMoveCase& c = GetParam();
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    if (c.ringIndex >= 0) {
        place(1, 0, c.ringIndex);
    }
    evaluate(c.throwValue);
    harness.tap(token(1, 0));
    // Each step takes 0.3 s, plus 0.15 s slack; a walk of six waits 1.95 s.
    advance(0.3 * c.throwValue + 0.15);
    EXPECT_EQ(token(1, 0).krogecIndex, c.landsOn) << c.what;
    EXPECT_EQ(controller->getGameState(), GameStateThrow) << c.what;
    EXPECT_EQ(controller->currentPlayerIndex, c.nextSeat) << c.what;
    EXPECT_EQ(status(c.nextSeat), "throw dice") << c.what;
}

// Sixes keep seat 1: the walk goes from 3 to 9 and the take-out lands on circle 0. A five (3 to 8)
// or a one (3 to 4) passes the turn to seat 2. Cases are named by their index.
INSTANTIATE_TEST_SUITE_P(Moves, AfterAMoveTest,
                         ::testing::Values(AfterAMoveCase{"a walk of six", 6, 3, 9, 1},
                                           AfterAMoveCase{"a take-out", 6, -1, 0, 1},
                                           AfterAMoveCase{"a walk of five", 5, 3, 8, 2},
                                           AfterAMoveCase{"a walk of one", 1, 3, 4, 2}),
                         [](const auto& param) { return std::to_string(param.index); });

// For a rotation-and-scale transform, atan2(b, a) is the rotation angle. A quarter turn gives a =
// 0 and b = 1, so π/2.
double drawnAngle(const FigurcaView& token) {
    const pf::AffineTransform t = token.transform();
    return std::atan2(t.b, t.a);
}

// remainder folds the difference into about −π to π, so π and −π compare equal; the tolerance is
// 1e-4 rad.
bool sameAngle(double a, double b) {
    return std::fabs(std::remainder(a - b, 2 * M_PI)) < 1e-4;
}

class TurningTokensTest : public TurnEngineTest {
protected:
    // Passing true installs the turning theme before the board is built.
    TurningTokensTest() : TurnEngineTest(true) {}
};

TEST_F(TurningTokensTest, ATokenTurnedOnItsTurnCircleIsTurnedBackOnItsHomePath) {
    SDC::setTheme("turning");
    ASSERT_TRUE(SDC::rotateFiguresOnPath());
    controller->reloadTheme();
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    // The home path's first circle turned as the turn circle: only the drawn angle tells.
    KrogecView& turn = *controller->krogecById("p1.turn");
    KrogecView& home = *controller->krogecById("p1.end.1");
    // Giving the home path's first circle the turn circle's rotation makes only the drawn angle
    // show that the token was turned back.
    home.figureRotation = turn.figureRotation;
    place(1, 0, turn.arrayIndex - 1);
    evaluate(1);
    harness.tap(token(1, 0));
    advance(0.35);
    // On the turn circle a turning theme draws the token a quarter turn past the circle's
    // rotation.
    EXPECT_TRUE(sameAngle(drawnAngle(token(1, 0)), turn.figureRotation + M_PI / 2));
    advance(1.0);
    // The 1 passed the turn to seat 2, so seat 1 is made current again for the next step.
    controller->currentPlayerIndex = 1;
    evaluate(1);
    harness.tap(token(1, 0));
    advance(0.35);
    EXPECT_EQ(token(1, 0).krogecId, "p1.end.1");
    EXPECT_TRUE(sameAngle(drawnAngle(token(1, 0)), home.figureRotation));
}

// Reads the saved state from user defaults and returns −1 when no record exists.
int savedState() {
    const pf::PlistValue* value = pf::UserDefaults::standard().objectForKey("gameState");
    return value ? static_cast<int>(value->integerValue()) : -1;
}

// Start saves the contest state. Seat 1 throws 6 and seat 2 throws 2, so seat 1's throw step saves
// the throw state, and the evaluation of 3 saves the thrown state.
TEST_F(TurnEngineTest, TheGameIsSavedWhenItStartsAndAtTheThrowAndEvaluationSteps) {
    SDC::setDiceMode(DiceModeManual);
    seat(1, true);
    seat(2, true);
    start();
    EXPECT_EQ(savedState(), GameStateHighestDie);
    advance(0.75);
    tapValue(6);
    advance(1.05);
    advance(0.75);
    tapValue(2);
    advance(1.05); // seat 1 begins: the throw step saves
    ASSERT_EQ(controller->getGameState(), GameStateThrow);
    EXPECT_EQ(savedState(), GameStateThrow);
    advance(0.75);
    tapValue(3);
    advance(0.35); // the evaluation saves
    EXPECT_EQ(savedState(), GameStateDiceThrown);
}

TEST_F(TurnEngineTest, AMoveUnderWayIsNotSavedAsAChoiceStillToMake) {
    // In computer dice mode the choose step comes 1.5 s after the evaluation, inside the 1.8 s
    // walk of six.
    SDC::setDiceMode(DiceModeComputer); // the choose step comes 1.5 s after the evaluation
    seat(1, true);
    seat(2, true);
    controller->currentPlayerIndex = 1;
    place(1, 0, 3);
    evaluate(6);
    EXPECT_EQ(savedState(), GameStateDiceThrown);
    harness.tap(token(1, 0)); // at once: a walk of six steps, 1.8 s
    advance(1.6);             // the choose step has come round during the walk
    EXPECT_EQ(savedState(), GameStateDiceThrown) << "the record would hold the new place with "
                                                    "the old throw still to move";
    advance(0.3);
    EXPECT_EQ(token(1, 0).krogecIndex, 9);
    EXPECT_EQ(savedState(), GameStateThrow);
}

// Answering No leaves both the live state and the saved record at setup.
TEST_F(TurnEngineTest, NoToPlayingOnLeavesASetUpRecordSoAFinishedGameIsNotOfferedAgain) {
    winWithTheContinueQuestion();
    ASSERT_TRUE(pf::AlertPresenter::shared().pressButtonWithTitle(pf::localizedString("No")));
    advance(0.1);
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_EQ(savedState(), GameStateSetup);
}

// The question outlives the game it was asked for: its answer acts only on a win.
TEST_F(TurnEngineTest, AnAnswerToPlayingOnAfterTheBoardWasResetLeavesTheNewGameAlone) {
    // Each answer runs against a fresh win. A restart and start happen while the question still
    // shows, so answering afterwards must leave the new contest, its seat and the start button
    // alone.
    for (const char* answer : {"Yes", "No"}) {
        winWithTheContinueQuestion();
        controller->restartGame(); // the settings screen's restart while the question shows
        start();
        ASSERT_EQ(controller->getGameState(), GameStateHighestDie) << answer;
        const int contestSeat = controller->currentPlayerIndex;
        ASSERT_TRUE(pf::AlertPresenter::shared().pressButtonWithTitle(pf::localizedString(answer)));
        advance(0.1);
        EXPECT_EQ(controller->getGameState(), GameStateHighestDie) << answer;
        EXPECT_EQ(controller->currentPlayerIndex, contestSeat) << answer;
        EXPECT_EQ(controller->roundStartPlayer, contestSeat) << answer;
        EXPECT_TRUE(controller->startButton->isHidden()) << answer;
        // The restart and the extra second clear timers before the next answer's win.
        controller->restartGame();
        advance(1.0);
    }
}

// A walk step or take-out left from before a restart must not touch the next game.
struct MoveAtRestartCase {
    const char* what;
    int throwValue;
    int ringIndex; // where token 0 stands before the throw; -1: in the yard
};

class MoveAtRestartTest : public TurnEngineTest,
                          public ::testing::WithParamInterface<MoveAtRestartCase> {};

// Both seats are computers. After the move starts, the restart and start come while it still
// animates. The yard circles taken here are checked against the circles after the old move's
// completions fall due.
TEST_P(MoveAtRestartTest, LeavesTheNextGamesContestAlone) {
    SDC::setDiceMode(DiceModeComputer);
    seat(1, false);
    seat(2, false);
    controller->currentPlayerIndex = 1;
    if (GetParam().ringIndex >= 0) {
        place(1, 0, GetParam().ringIndex);
    }
    controller->gameState = GameStateThrow;
    evaluate(GetParam().throwValue);
    ASSERT_TRUE(token(1, 0).isGlowing);
    controller->figureTouched(&token(1, 0));
    ASSERT_EQ(recorder.moves.size(), 1u);
    advance(0.1); // the step or take-out animates

    controller->restartGame();
    start();
    ASSERT_EQ(controller->getGameState(), GameStateHighestDie);
    std::vector<int> yardIndex;
    for (int t = 0; t < 4; ++t) {
        ASSERT_GT(token(1, t).startPosition, 0) << GetParam().what;
        yardIndex.push_back(token(1, t).krogecIndex);
    }

    // The old move's completions fall due before the contest's first throw.
    advance(0.65);
    EXPECT_EQ(controller->getGameState(), GameStateHighestDie) << GetParam().what;
    EXPECT_EQ(controller->currentPlayerIndex, 1) << GetParam().what;
    EXPECT_EQ(recorder.moves.size(), 1u) << GetParam().what;
    for (int t = 0; t < 4; ++t) {
        EXPECT_GT(token(1, t).startPosition, 0) << GetParam().what << " token " << t;
        EXPECT_EQ(token(1, t).krogecIndex, yardIndex[static_cast<size_t>(t)])
            << GetParam().what << " token " << t;
    }
    // Both seats throw for the highest value: the automatic throw 0.7 s after the
    // start, its value 0.5 s later, the next seat's step a second after that.
    advance(0.05 + 0.5 + 1.0 + 0.7 + 0.5 + 0.05);
    ASSERT_GE(recorder.values.size(), 2u) << GetParam().what;
    EXPECT_EQ(recorder.values[0].seat, 1);
    EXPECT_TRUE(recorder.values[0].contest) << GetParam().what;
    EXPECT_EQ(recorder.values[1].seat, 2);
    EXPECT_TRUE(recorder.values[1].contest) << GetParam().what;
    EXPECT_EQ(recorder.moves.size(), 1u) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveAtRestartTest,
                         ::testing::Values(MoveAtRestartCase{"a walk", 3, 5},
                                           MoveAtRestartCase{"a take-out", 6, -1}),
                         [](const auto& param) { return std::to_string(param.index); });

// The evaluation of 3 schedules a step 1.5 s on, and the restart comes before it. When the stale
// step fires it only shows the start button again: the state stays setup and the center button
// stays hidden.
TEST_F(TurnEngineTest, AStaleStepAfterARestartOnlyShowsTheStartButton) {
    SDC::setDiceMode(DiceModeComputer);
    seat(1, true);
    seat(2, true);
    controller->gameState = GameStateThrow;
    controller->currentPlayerIndex = 1;
    evaluate(3); // schedules the next step 1.5 s on
    controller->restartGame();
    controller->startButton->setHidden(true);
    advance(1.6);
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_FALSE(controller->startButton->isHidden());
    EXPECT_TRUE(controller->centerButton->isHidden());
    EXPECT_EQ(status(1), pf::localizedString("tap to setup player"));
}

// With a 2, token 0 goes from 3 onto a seat-2 token at 5, and token 1 goes from 20 onto one at 22.
// Over 200 rounds each pick should land near 100, and each must exceed 70.
TEST_F(TurnEngineTest, AComputerPicksAtRandomAmongItsBestMoves) {
    seat(1, false);
    seat(2, true);
    // Two tokens that would each kick with a 2: about half the picks each.
    int picks[2] = {0, 0};
    for (int round = 0; round < 200; ++round) {
        controller->restartGame();
        controller->currentPlayerIndex = 1;
        place(1, 0, 3);
        place(1, 1, 20);
        place(2, 0, 5);
        place(2, 1, 22);
        recorder.moves.clear();
        evaluate(2);
        controller->computerChooseFigure();
        ASSERT_EQ(recorder.moves.size(), 1u);
        ++picks[recorder.moves[0].token];
        // A second lets the picked move finish before the next round's restart.
        advance(1.0);
    }
    EXPECT_GT(picks[0], 70);
    EXPECT_GT(picks[1], 70);
}

} // namespace
