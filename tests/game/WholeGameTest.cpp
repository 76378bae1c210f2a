/*
 * Plays whole games of the board game in a seeded simulated environment through the WholeGame
 * harness, then checks the harness's summary and its list of broken rules. The parameterized cases
 * choose seats, dice mode and play-on, play to the end, and expect a finished game with a winner
 * in an active seat, no violations, and the controller back in set-up. Observers watch the play as
 * it happens. RestartAt cuts a game short at a chosen moment. TraceWriter writes JSON lines, which
 * parseLine and expectTraceInOrder read back to check that starts pair with ends and that each
 * kick and win follows its move. storeRecord writes a SavedRecord into user defaults so a game
 * resumes one step from a win, and HarnessChecks breaks one rule at a time to see each report,
 * told once for each time a fault appears.
 */
#include "game/sim/WholeGame.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/PawnfareViewController.h"
#include "game/rules/SavedRecord.h"
#include "game/sim/SimEnvironment.h"
#include "game/sim/TraceWriter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "shared/SDC.h"
#include "tests/support/AlertHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sstream>
#include <string>

namespace {

// One parameter of WholeGames. name becomes the instance name, and tapCircles defaults to false,
// so only a case written with six fields sets it.
struct GameCase {
    const char* name;
    uint64_t seed;
    std::array<SeatSetup, 4> seats;
    int diceMode;
    bool continueOn;
    bool tapCircles = false;
};

constexpr SeatSetup kEmpty{false, false};
constexpr SeatSetup kComputer{true, false};
constexpr SeatSetup kHuman{true, true};

// Each collected violation becomes its own non-fatal failure, so every broken rule is listed and
// the test goes on to its remaining checks.
void expectNoViolations(const WholeGame& game) {
    for (const std::string& what : game.violations()) {
        ADD_FAILURE() << what;
    }
}

class WholeGames : public ::testing::TestWithParam<GameCase> {};

TEST_P(WholeGames, PlayToAWinKeepingEveryInvariant) {
    const GameCase& c = GetParam();
    // Created before the game and destroyed after it, by reverse declaration order, so the game
    // lives wholly inside the seeded environment.
    SimEnvironment environment(c.seed);
    WholeGameOptions options;
    options.seats = c.seats;
    options.diceMode = c.diceMode;
    options.continueOn = c.continueOn;
    WholeGame game(options);
    game.setHumanTapsCircles(c.tapCircles);
    const GameSummary summary = game.playToEnd();
    EXPECT_TRUE(summary.finished);
    EXPECT_GT(summary.throws, 20);
    EXPECT_GE(summary.winner, 1);
    // winner is a 1-based seat number, so winner - 1 indexes seats; seat 2 winning reads seats[1].
    EXPECT_TRUE(c.seats[static_cast<size_t>(summary.winner - 1)].active);
    expectNoViolations(game);
    // Once the game is won, the controller has returned to its set-up state.
    EXPECT_EQ(game.controller().getGameState(), GameStateSetup);
}

// The lambda names each instance after its GameCase, for example
// Seeds/WholeGames.PlayToAWinKeepingEveryInvariant/FourComputers2d.
INSTANTIATE_TEST_SUITE_P(
    Seeds, WholeGames,
    ::testing::Values(
        GameCase{"FourComputers2d",
                 1,
                 {kComputer, kComputer, kComputer, kComputer},
                 DiceModeComputer,
                 false},
        GameCase{"FourComputers2dPlayOn",
                 2,
                 {kComputer, kComputer, kComputer, kComputer},
                 DiceModeComputer,
                 true},
        GameCase{"ThreeComputersManualPlayOn",
                 3,
                 {kComputer, kEmpty, kComputer, kComputer},
                 DiceModeManual,
                 true},
        GameCase{"TwoComputers3d", 4, {kEmpty, kComputer, kEmpty, kComputer}, DiceMode3D, false},
        GameCase{
            "HumanAndComputer2d", 5, {kHuman, kComputer, kEmpty, kEmpty}, DiceModeComputer, false},
        GameCase{"HumansManualTappingCircles",
                 6,
                 {kEmpty, kHuman, kHuman, kEmpty},
                 DiceModeManual,
                 true,
                 true},
        GameCase{"MixedFourSeatsPlayOn",
                 7,
                 {kHuman, kComputer, kHuman, kComputer},
                 DiceModeComputer,
                 true},
        GameCase{"HumanAndComputer3d", 8, {kComputer, kEmpty, kEmpty, kHuman}, DiceMode3D, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Many seeds of computer games, quickly; any six in a row cover every seat count with and
// without playing on (gamesim --games N plays as many as wanted).
TEST(WholeGameSeeds, SeedsOfTwoThreeAndFourSeatsKeepTheInvariants) {
    // Fails the build if fewer than six seeds are configured, since six are needed for full
    // coverage.
    static_assert(PAWNFARE_WHOLE_GAME_SEEDS >= 6);
    for (uint64_t seed = 100; seed < 100 + PAWNFARE_WHOLE_GAME_SEEDS; ++seed) {
        SimEnvironment environment(seed);
        WholeGameOptions options;
        // The seat count cycles with period 3 and continueOn with period 2, so seed 100 gives
        // three seats playing on, 101 gives four seats not playing on, and 102 gives two seats
        // playing on.
        const int seats = 2 + static_cast<int>(seed % 3);
        for (int seat = 0; seat < seats; ++seat) {
            // Only the first seats are filled in; the seats after them keep what WholeGameOptions
            // gives them.
            options.seats[static_cast<size_t>(seat)] = kComputer;
        }
        options.continueOn = seed % 2 == 0;
        WholeGame game(options);
        const GameSummary summary = game.playToEnd();
        EXPECT_TRUE(summary.finished) << "seed " << seed;
        expectNoViolations(game);
    }
}

// Follows the trace to cut a game short at a chosen moment.
class RestartAt : public GameObserver {
public:
    explicit RestartAt(std::string event) : event_(std::move(event)) {}
    // A move from below 64 counts as a walk and one from above 64 as a take-out; a move from
    // exactly 64 sets neither flag.
    void moveStarted(int, int, int from, int) override {
        if ((event_ == "walk" && from < 64) || (event_ == "takeout" && from > 64)) {
            hit = true;
        }
    }
    // Counts every processed value, so the test can show that none arrives after the restart.
    void valueProcessed(int, int, bool) override { ++values; }
    // Only ever set to true; one watcher serves a single test.
    bool hit = false;
    int values = 0;

private:
    std::string event_;
};

struct RestartCase {
    const char* name;
    const char* event;
};

class RestartMidway : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartMidway, LeavesNothingRunningAndTheNextGamePlaysToItsEnd) {
    SimEnvironment environment(11);
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kComputer, kEmpty};
    WholeGame game(options);
    RestartAt watcher(GetParam().event);
    game.setListener(&watcher);
    game.start();
    PawnfareViewController& controller = game.controller();
    // The face-chain case watches the controller's randomDiceCount rather than an observer event.
    if (std::string(GetParam().event) == "faces") {
        // In the middle of the 2D die's five faces.
        while (controller.randomDiceCount < 3) {
            // Small steps let the loop stop soon after the third face, while the chain is still
            // running.
            game.run(0.05);
        }
    } else {
        while (!watcher.hit) {
            game.run(0.05);
        }
        game.run(0.1); // the walk or take-out is under way
    }
    // Taken just before the restart, so any value processed by a leftover timer or animation would
    // raise the count.
    const int valuesBefore = watcher.values;
    controller.restartGame();
    // A long run gives anything still scheduled from the cut-short game the chance to fire; the
    // checks below would then catch it.
    game.run(30);
    EXPECT_EQ(controller.getGameState(), GameStateSetup);
    EXPECT_EQ(watcher.values, valuesBefore) << "no value after the restart";
    EXPECT_TRUE(controller.movePath.empty());
    for (int seat = 1; seat <= 4; ++seat) {
        // The restart clears kicks for all four seats, including the empty fourth seat.
        EXPECT_EQ(controller.player(seat)->kickOffCounter, 0);
        for (int token = 0; token < 4; ++token) {
            // Tests elsewhere set startPosition to 0 to put a token outside its yard, so a
            // positive value here means every token is back in its yard.
            EXPECT_GT(controller.getFigureOfPlayer(token, seat)->startPosition, 0);
        }
    }
    // The same harness and controller then play a fresh game after the restart.
    const GameSummary summary = game.playToEnd();
    EXPECT_TRUE(summary.finished);
    expectNoViolations(game);
}

INSTANTIATE_TEST_SUITE_P(Moments, RestartMidway,
                         ::testing::Values(RestartCase{"InAWalk", "walk"},
                                           RestartCase{"InATakeOut", "takeout"},
                                           RestartCase{"InTheFaceChain", "faces"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(GameTrace, WritesTheEventsInOrderAsJsonLines) {
    SimEnvironment environment(21);
    WholeGameOptions options;
    options.seats = {kEmpty, kComputer, kEmpty, kComputer};
    WholeGame game(options);
    std::ostringstream out;
    TraceWriter trace(out);
    game.setListener(&trace);
    game.playToEnd();

    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    // The first two lines are matched exactly. Seed 21 with seats 2 and 4 makes seat 2 the first
    // to throw.
    EXPECT_EQ(line, R"({"ev":"start","game":1,"seats":[2,4]})");
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"ev":"turn","seat":2})");
    std::getline(lines, line);
    // rfind with position 0 is a prefix test. The thrown value varies, so only the prefix and the
    // closing contest flag are checked.
    EXPECT_EQ(line.rfind(R"({"ev":"throw","seat":2,"value":)", 0), 0u) << line;
    EXPECT_NE(line.find(R"("contest":true})"), std::string::npos) << line;

    const std::string all = out.str();
    for (const char* event : {"\"begins\"", "\"lit\"", "\"move\"", "\"won\""}) {
        EXPECT_NE(all.find(event), std::string::npos) << event;
    }
    // 22 is the length of the closing line with its newline: the 21 characters of
    // {"ev":"end","game":1} plus one.
    EXPECT_EQ(all.substr(all.size() - 22), "{\"ev\":\"end\",\"game\":1}\n");
}

// The trace's events by name and seat, one a line.
struct TraceLine {
    std::string ev;
    int seat = 0;
};

// field finds "name": and returns the raw text up to the next comma or closing brace. For
// {"ev":"move","seat":1,...} it returns "move" with its quotes for ev and 1 for seat.
TraceLine parseLine(const std::string& line) {
    TraceLine parsed;
    const auto field = [&line](const std::string& name) -> std::string {
        // The key includes its closing quote, so looking up "seat" never matches "seats" in a
        // start line.
        const std::string key = "\"" + name + "\":";
        const size_t at = line.find(key);
        if (at == std::string::npos) {
            return {};
        }
        const size_t begin = at + key.size();
        const size_t end = line.find_first_of(",}", begin);
        return line.substr(begin, end - begin);
    };
    parsed.ev = field("ev");
    // Strips the surrounding quotes; a value shorter than two characters is kept as it is.
    parsed.ev = parsed.ev.size() >= 2 ? parsed.ev.substr(1, parsed.ev.size() - 2) : parsed.ev;
    const std::string seat = field("seat");
    // An absent seat or a list value gives 0 instead of reaching stoi.
    parsed.seat = seat.empty() || seat[0] == '[' ? 0 : std::stoi(seat);
    return parsed;
}

// Every start has its end before the next start; every kick and win comes right
// after the move that made it (only that move's kick before its win). Returns the
// games ended.
int expectTraceInOrder(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line;
    bool inGame = false;
    int ended = 0;
    TraceLine lastMove;
    // Stays true across kick lines, so a move, then a kick, then a win still passes. Any other
    // event in between clears it.
    bool moveIsLast = false;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const TraceLine event = parseLine(line);
        if (event.ev == "start") {
            EXPECT_FALSE(inGame) << "line " << number << ": a start before the last game's end";
            inGame = true;
        } else if (event.ev == "end") {
            EXPECT_TRUE(inGame) << "line " << number << ": an end without its start";
            inGame = false;
            ++ended;
        } else if (event.ev == "won") {
            // A win must also name the seat of the move before it, while a kick only needs a move
            // just before it.
            EXPECT_TRUE(moveIsLast && lastMove.seat == event.seat)
                << "line " << number << ": a win not right after its move";
        } else if (event.ev == "kick") {
            EXPECT_TRUE(moveIsLast) << "line " << number << ": a kick not right after its move";
        }
        if (event.ev == "move") {
            lastMove = event;
            moveIsLast = true;
        } else if (event.ev != "kick") {
            moveIsLast = false;
        }
    }
    // A trace that stops mid-game fails here, even though every earlier line was in order.
    EXPECT_FALSE(inGame) << "the last game has no end";
    return ended;
}

// Seeds where the board's start-up question used to come after the first start.
class PlayOnTrace : public ::testing::TestWithParam<uint64_t> {};

TEST_P(PlayOnTrace, EveryGameStartsOnceEndsAndTellsEachWinAfterItsMove) {
    SimEnvironment environment(GetParam());
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kComputer, kComputer};
    options.continueOn = true;
    WholeGame game(options);
    std::ostringstream out;
    TraceWriter trace(out);
    game.setListener(&trace);
    constexpr int kGames = 3;
    for (int g = 0; g < kGames; ++g) {
        // With play-on, each playToEnd call continues on the same controller, so three calls
        // should give three start/end pairs.
        EXPECT_TRUE(game.playToEnd().finished) << "game " << g + 1;
    }
    expectNoViolations(game);
    EXPECT_EQ(expectTraceInOrder(out.str()), kGames);
    const std::string all = out.str();
    size_t starts = 0;
    // Each search resumes one character past the last hit, so every start event is counted once.
    for (size_t at = all.find("\"ev\":\"start\""); at != std::string::npos;
         at = all.find("\"ev\":\"start\"", at + 1)) {
        ++starts;
    }
    EXPECT_EQ(starts, static_cast<size_t>(kGames));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayOnTrace, ::testing::Values(7u, 8u));

// Writes each key with the setter that matches its type; a value of any other type is not written.
// synchronize runs once, after all the keys.
void storeRecord(const SavedRecord& record) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    for (const auto& [key, value] : savedRecordValues(record)) {
        if (value.type == SavedValue::Type::Bool) {
            defaults.setBool(value.boolean, key);
        } else if (value.type == SavedValue::Type::Integer) {
            defaults.setInteger(value.integer, key);
        } else if (value.type == SavedValue::Type::String) {
            defaults.setString(value.text, key);
        }
    }
    defaults.synchronize();
}

// Seat 1 has three tokens at the end of its home path and the fourth on its turn
// circle; its throw of 1 is evaluated when the game resumes.
SavedRecord oneStepFromAWin(const PawnfareViewController& board) {
    // Maps a board space id to that space's arrayIndex.
    const auto index = [&board](const char* id) { return board.krogecById(id)->arrayIndex; };
    SavedRecord record;
    // A thrown 1 for seat 1 in the DiceThrown state, so resuming evaluates that throw at once.
    record.gameState = GameStateDiceThrown;
    record.currentPlayer = 1;
    record.dice = 1;
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.isActive = seat <= 2;
        for (int n = 0; n < 4; ++n) {
            // Every seat first gets tokens with first fields 1 to 4 and space 0; seat 1's tokens
            // are then replaced below.
            saved.tokens[static_cast<size_t>(n)] = {n + 1, 0, false};
        }
    }
    record.seat(1).lastDice = 1;
    // The fourth token, index 3, sits on p1.turn; the other three fill end.2 to end.4, leaving
    // only end.1 free.
    record.seat(1).tokens = {{{0, index("p1.end.2"), false},
                              {0, index("p1.end.3"), false},
                              {0, index("p1.end.4"), false},
                              {0, index("p1.turn"), false}}};
    return record;
}

TEST(GameTrace, AWinningMoveOfOneStepIsToldBeforeItsWin) {
    SimEnvironment environment(5);
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kEmpty, kEmpty};
    WholeGame game(options);
    PawnfareViewController& board = game.controller();
    pf::UserDefaults::standard().setBool(true, "runAlready");
    storeRecord(oneStepFromAWin(board));
    pf::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(pf::test::pressAlertButton("Yes"));
    std::ostringstream out;
    TraceWriter trace(out);
    // The trace is attached only after resuming, so it holds just the resumed throw's events.
    game.setListener(&trace);
    game.run(5);

    const int turn = board.krogecById("p1.turn")->arrayIndex;
    const int end1 = board.krogecById("p1.end.1")->arrayIndex;
    std::istringstream lines(out.str());
    std::vector<std::string> events;
    for (std::string line; std::getline(lines, line);) {
        events.push_back(line);
    }
    // Token 3 goes from p1.turn to p1.end.1 on the throw of 1, which fills the last home space.
    const std::string move =
        "{\"ev\":\"move\",\"seat\":1,\"token\":3,\"from\":" + std::to_string(turn) +
        ",\"to\":" + std::to_string(end1) + "}";
    const auto at = std::find(events.begin(), events.end(), move);
    ASSERT_NE(at, events.end()) << out.str();
    // Checked before dereferencing the next line, so a move that ends the trace fails cleanly.
    ASSERT_NE(at + 1, events.end()) << out.str();
    EXPECT_EQ(*(at + 1), R"({"ev":"won","seat":1})") << out.str();
    expectNoViolations(game);
}

// A record left from before: the harness says "No" to it before its first start,
// so its answer cannot undo the game.
TEST(WholeGameStart, ARecordLeftFromBeforeIsDeclinedBeforeTheFirstStart) {
    SimEnvironment environment(9);
    pf::UserDefaults::standard().setBool(true, "runAlready");
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kEmpty, kEmpty};
    options.continueOn = true; // the play-on question is answered "Yes"
    WholeGame game(options);
    storeRecord(oneStepFromAWin(game.controller()));
    std::ostringstream out;
    TraceWriter trace(out);
    game.setListener(&trace);
    const GameSummary summary = game.playToEnd();
    EXPECT_TRUE(summary.finished);
    // A resumed record would end after one move, so more than 20 throws shows that a whole new
    // game was played.
    EXPECT_GT(summary.throws, 20) << "a whole game, not the saved one's last move";
    expectNoViolations(game);
    EXPECT_EQ(expectTraceInOrder(out.str()), 1);
    // The trace opens with a start for seats 1 and 2, not with the saved game's move.
    EXPECT_EQ(out.str().rfind(R"({"ev":"start","game":1,"seats":[1,2]})", 0), 0u) << out.str();
}

// One broken rule: act breaks it on a fresh board, and violation is text expected inside one of
// the harness's reports.
struct BrokenRule {
    const char* name;
    std::function<void(PawnfareViewController&)> act; // on a board in set-up, seats 1 and 2
    const char* violation;
};

// gtest finds this PrintTo by argument lookup and prints the case name instead of the struct's
// bytes.
void PrintTo(const BrokenRule& rule, std::ostream* out) {
    *out << rule.name;
}

class HarnessChecks : public ::testing::TestWithParam<BrokenRule> {};

// Each check of the harness, shown a board or an event against the rules, says so.
TEST_P(HarnessChecks, ReportsTheBrokenRule) {
    SimEnvironment environment(3);
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kEmpty, kEmpty};
    WholeGame game(options);
    pf::RunLoop& loop = pf::RunLoop::main();
    // Lets the new board settle first, so that any violation found later comes from act.
    loop.runUntilIdle();
    ASSERT_TRUE(game.violations().empty());
    GetParam().act(game.controller());
    // The empty task ensures at least one pass of the loop runs after act.
    loop.post([] {});
    loop.runUntilIdle(); // the checks after a pass
    const auto& found = game.violations();
    const std::string expected = GetParam().violation;
    // Matching is by substring, so a report may add detail around the expected text; a failure
    // prints the first report found.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&expected](const std::string& what) {
        return what.find(expected) != std::string::npos;
    })) << (found.empty() ? std::string("no violation") : found.front());
}

// Activates seats 1 and 2, then presses start, so the board leaves set-up with those two seats
// playing.
void startWithSeats(PawnfareViewController& board) {
    board.player(1)->isActive = true;
    board.player(2)->isActive = true;
    board.startButtonClickEvent(nullptr, 64);
}

// seat and slot are 1-based, so yardIndex(b, 2, 1) reads krogciStart[1][0].
int yardIndex(const PawnfareViewController& board, int seat, int slot) {
    return board.krogciStart[static_cast<size_t>(seat - 1)][static_cast<size_t>(slot - 1)]
        ->arrayIndex;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HarnessChecks,
    ::testing::Values(BrokenRule{"SecondStart",
                                 [](PawnfareViewController& b) {
                                     b.observer->gameStarted({1, 2});
                                     // A second start with no end between the two.
                                     b.observer->gameStarted({1, 2});
                                 },
                                 "a game started before the last one ended"},
                      BrokenRule{"WinBeforeItsMove",
                                 [](PawnfareViewController& b) {
                                     b.observer->tokensLit(1, {0});
                                     // The win is told before moveStarted, so no move comes right
                                     // before it.
                                     b.observer->playerWon(1);
                                     b.observer->moveStarted(1, 0, 44, 48);
                                 },
                                 "a win not told right after the move that made it, seat 1"},
                      BrokenRule{"KickBeforeItsMove",
                                 [](PawnfareViewController& b) {
                                     startWithSeats(b);
                                     // A kick with no move at all before it.
                                     b.observer->tokenKicked(2, 0, yardIndex(b, 2, 1));
                                 },
                                 "a kick not told right after the move that made it, seat 2"},
                      BrokenRule{"TakeOutOnAThree",
                                 [](PawnfareViewController& b) {
                                     startWithSeats(b);
                                     // The dice show 3 while a token moves from its yard to
                                     // p1.start.
                                     b.dice = 3;
                                     b.observer->moveStarted(1, 0, yardIndex(b, 1, 1),
                                                             b.krogecById("p1.start")->arrayIndex);
                                 },
                                 "a take-out on a 3, seat 1"},
                      BrokenRule{"KickOfASeatThatDoesNotPlay",
                                 [](PawnfareViewController& b) {
                                     startWithSeats(b);
                                     // Seat 3 was never activated, yet one of its tokens is
                                     // reported kicked.
                                     b.observer->tokenKicked(3, 0, yardIndex(b, 3, 1));
                                 },
                                 "a kick of a token of a seat that does not play, seat 3"},
                      BrokenRule{"TokenOutForASeatThatDoesNotPlay",
                                 [](PawnfareViewController& b) {
                                     startWithSeats(b);
                                     FigurcaView& token = *b.getFigureOfPlayer(0, 4);
                                     // startPosition 0 with a board index puts a token of the
                                     // inactive seat 4 outside its yard.
                                     token.startPosition = 0;
                                     token.krogecIndex = 20;
                                 },
                                 "a token outside its yard of a seat that does not play, seat 4"},
                      BrokenRule{"TokenOutInSetUp",
                                 [](PawnfareViewController& b) {
                                     // Seat 2 is active, but start is never pressed, so the board
                                     // is still in set-up.
                                     b.player(2)->isActive = true;
                                     FigurcaView& token = *b.getFigureOfPlayer(1, 2);
                                     token.startPosition = 0;
                                     token.krogecIndex = 30;
                                 },
                                 "a token outside its yard before the first move, seat 2"},
                      BrokenRule{"KicksInSetUp",
                                 [](PawnfareViewController& b) { b.player(1)->kickOffCounter = 2; },
                                 "kicks counted before the first move, seat 1"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace

namespace {

size_t countOf(const std::vector<std::string>& found, const std::string& what) {
    // Counts the reports that contain what as a substring.
    return static_cast<size_t>(std::count_if(found.begin(), found.end(), [&what](const auto& s) {
        return s.find(what) != std::string::npos;
    }));
}

// The board is checked only after passes that changed what the checks read: a fault that
// lasts is told once, and again when it comes back after being mended.
TEST(HarnessChecksOnce, ALastingFaultIsToldOnceAndAgainWhenItReturns) {
    SimEnvironment environment(3);
    WholeGameOptions options;
    options.seats = {kComputer, kComputer, kEmpty, kEmpty};
    WholeGame game(options);
    pf::RunLoop& loop = pf::RunLoop::main();
    loop.runUntilIdle();
    PawnfareViewController& board = game.controller();
    const std::string fault = "kicks counted before the first move, seat 1";
    auto passes = [&loop](int count) {
        for (int pass = 0; pass < count; ++pass) {
            loop.post([] {});
            loop.runUntilIdle();
        }
    };

    // The fault holds through three passes but must be reported only once.
    board.player(1)->kickOffCounter = 2;
    passes(3);
    EXPECT_EQ(countOf(game.violations(), fault), 1u);

    // Mending the fault adds no report, so the count stays at 1.
    board.player(1)->kickOffCounter = 0;
    passes(2);
    EXPECT_EQ(countOf(game.violations(), fault), 1u);

    // The same fault coming back is a new occurrence, reported a second time.
    board.player(1)->kickOffCounter = 2;
    passes(2);
    EXPECT_EQ(countOf(game.violations(), fault), 2u);
}

} // namespace
