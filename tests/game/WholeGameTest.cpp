#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/PawnfareViewController.h"
#include "game/sim/SimEnvironment.h"
#include "game/sim/TraceWriter.h"
#include "game/sim/WholeGame.h"
#include "shared/SDC.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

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

void expectNoViolations(const WholeGame& game) {
    for (const std::string& what : game.violations()) {
        ADD_FAILURE() << what;
    }
}

class WholeGames : public ::testing::TestWithParam<GameCase> {};

TEST_P(WholeGames, PlayToAWinKeepingEveryInvariant) {
    const GameCase& c = GetParam();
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
    EXPECT_TRUE(c.seats[static_cast<size_t>(summary.winner - 1)].active);
    expectNoViolations(game);
    EXPECT_EQ(game.controller().getGameState(), GameStateSetup);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, WholeGames,
    ::testing::Values(
        GameCase{"FourComputers2d", 1, {kComputer, kComputer, kComputer, kComputer},
                 DiceModeComputer, false},
        GameCase{"FourComputers2dPlayOn", 2, {kComputer, kComputer, kComputer, kComputer},
                 DiceModeComputer, true},
        GameCase{"ThreeComputersManualPlayOn", 3, {kComputer, kEmpty, kComputer, kComputer},
                 DiceModeManual, true},
        GameCase{"TwoComputers3d", 4, {kEmpty, kComputer, kEmpty, kComputer},
                 DiceMode3D, false},
        GameCase{"HumanAndComputer2d", 5, {kHuman, kComputer, kEmpty, kEmpty}, DiceModeComputer,
                 false},
        GameCase{"HumansManualTappingCircles", 6, {kEmpty, kHuman, kHuman, kEmpty},
                 DiceModeManual, true, true},
        GameCase{"MixedFourSeatsPlayOn", 7, {kHuman, kComputer, kHuman, kComputer},
                 DiceModeComputer, true},
        GameCase{"HumanAndComputer3d", 8, {kComputer, kEmpty, kEmpty, kHuman},
                 DiceMode3D, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Many seeds of computer games, quickly.
TEST(WholeGameSeeds, TwentySeedsOfTwoThreeAndFourSeatsKeepTheInvariants) {
    for (uint64_t seed = 100; seed < 120; ++seed) {
        SimEnvironment environment(seed);
        WholeGameOptions options;
        const int seats = 2 + static_cast<int>(seed % 3);
        for (int seat = 0; seat < seats; ++seat) {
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
    void moveStarted(int, int, int from, int) override {
        if ((event_ == "walk" && from < 64) || (event_ == "takeout" && from > 64)) {
            hit = true;
        }
    }
    void valueProcessed(int, int, bool) override { ++values; }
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
    if (std::string(GetParam().event) == "faces") {
        // In the middle of the 2D die's five faces.
        while (controller.randomDiceCount < 3) {
            game.run(0.05);
        }
    } else {
        while (!watcher.hit) {
            game.run(0.05);
        }
        game.run(0.1); // the walk or take-out is under way
    }
    const int valuesBefore = watcher.values;
    controller.restartGame();
    game.run(30);
    EXPECT_EQ(controller.getGameState(), GameStateSetup);
    EXPECT_EQ(watcher.values, valuesBefore) << "no value after the restart";
    EXPECT_TRUE(controller.movePath.empty());
    for (int seat = 1; seat <= 4; ++seat) {
        EXPECT_EQ(controller.player(seat)->kickOffCounter, 0);
        for (int token = 0; token < 4; ++token) {
            EXPECT_GT(controller.getFigureOfPlayer(token, seat)->startPosition, 0);
        }
    }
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
    EXPECT_EQ(line, R"({"ev":"start","game":1,"seats":[2,4]})");
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"ev":"turn","seat":2})");
    std::getline(lines, line);
    EXPECT_EQ(line.rfind(R"({"ev":"throw","seat":2,"value":)", 0), 0u) << line;
    EXPECT_NE(line.find(R"("contest":true})"), std::string::npos) << line;

    const std::string all = out.str();
    for (const char* event : {"\"begins\"", "\"lit\"", "\"move\"", "\"won\""}) {
        EXPECT_NE(all.find(event), std::string::npos) << event;
    }
    EXPECT_EQ(all.substr(all.size() - 22), "{\"ev\":\"end\",\"game\":1}\n");
}

} // namespace
