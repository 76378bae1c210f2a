// The real application plays four computers in child processes that are killed
// with SIGKILL at random moments. After each kill the defaults file must parse,
// and a record in it must pass the checks and resume into a game that plays to
// its end. Usage: pawnfare_savedgame_kill_tests [--kills=N] [gtest options]

#include "tests/game/SavedGameResume.h"

#include "game/rules/GameState.h"
#include "game/rules/SavedRecord.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/PropertyList.h"
#include "tests/game/ChildEnvironment.h"
#include "tests/game/RecordDefaults.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

int gKills = PAWNFARE_KILL_DEFAULT;

constexpr int kLanes = 8;
// Kills land anywhere from before the board is up to a few turns into play.
constexpr double kLatestKill = 3.0;

// Where each lane's games begin: lane 0 in set-up, lane 1 a throw or so from
// a win, the others at the first throw of a game for seats 1 to 4 in turn.
pf::PlistDictionary laneDefaults(int lane) {
    SavedRecord record;
    record.gameState = lane == 0 ? GameStateSetup : GameStateThrow;
    record.currentPlayer = lane == 0 ? 1 : 1 + lane % 4;
    record.dice = 1;
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.name = "Computer " + std::to_string(seat);
        saved.isActive = true;
        for (int n = 0; n < 4; ++n) {
            saved.tokens[static_cast<size_t>(n)] = {n + 1, 100 * seat + n + 1, false};
        }
        if (lane == 1) {
            // Three tokens on the far end of the home path, the last on the turn circle.
            const int home = 48 + 4 * (seat - 1);
            saved.tokens[0] = {0, (12 * (seat - 1) + 47) % 48, false};
            for (int n = 1; n < 4; ++n) {
                saved.tokens[static_cast<size_t>(n)] = {0, home + n, false};
            }
        }
    }
    pf::PlistDictionary defaults = recordDefaults(record);
    defaults["pawnfare3diceMode"] = 1;
    return defaults;
}

struct Lane {
    std::string folder;
    std::string defaultsPath() const { return folder + "/config/pawnfare/defaults.plist"; }
    std::string errorsPath() const { return folder + "/child.err"; }
    pid_t child = -1;
    double killAt = 0;
};

pid_t spawnChild(const Lane& lane) {
    std::vector<std::string> variables = environmentAtHome(lane.folder);
    std::vector<char*> envp = spawnEnvironment(variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, lane.errorsPath().c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string program = PAWNFARE_KILL_CHILD;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const int status = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : -1;
}

struct Figures {
    int kills = 0;
    int noRecord = 0;
    std::array<int, 5> byState{};
    int playedToTheEnd = 0;
};

TEST(SavedGameKillTest, AKillAtAnyMomentLeavesARecordThatResumesAndPlaysToItsEnd) {
    // The child is the real game: without the resource folder it only says a board list is
    // missing.
    const char* resources = std::getenv("PAWNFARE_RESOURCES");
    ASSERT_TRUE(resources && *resources && fs::is_directory(resources))
        << "set PAWNFARE_RESOURCES to the built resource folder, e.g. "
           "PAWNFARE_RESOURCES=build/bin/resources"
        << (resources && *resources ? std::string(" (") + resources + " is not a folder)" : "");
    // On disk, not in memory: the child's saves then wait for real flushes.
    const fs::path base =
        fs::path(PAWNFARE_KILL_FOLDER) / ("pawnfare-kill-" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::array<Lane, kLanes> lanes;
    for (int i = 0; i < kLanes; ++i) {
        lanes[static_cast<size_t>(i)].folder = (base / std::to_string(i)).string();
        fs::create_directories(lanes[static_cast<size_t>(i)].folder + "/config/pawnfare");
        ASSERT_TRUE(pf::PropertyList::writeFileAtomically(
            lanes[static_cast<size_t>(i)].defaultsPath(), pf::PlistValue(laneDefaults(i))));
    }

    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> moment(0.05, kLatestKill);
    Figures figures;
    while (figures.kills < gKills) {
        const int round = std::min(kLanes, gKills - figures.kills);
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < round; ++i) {
            Lane& lane = lanes[static_cast<size_t>(i)];
            lane.killAt = moment(random);
            lane.child = spawnChild(lane);
            ASSERT_GT(lane.child, 0) << "cannot start " << PAWNFARE_KILL_CHILD;
        }
        // Kill each at its moment, earliest first.
        std::vector<Lane*> order;
        for (int i = 0; i < round; ++i) {
            order.push_back(&lanes[static_cast<size_t>(i)]);
        }
        std::sort(order.begin(), order.end(),
                  [](const Lane* a, const Lane* b) { return a->killAt < b->killAt; });
        for (Lane* lane : order) {
            std::this_thread::sleep_until(started + std::chrono::duration<double>(lane->killAt));
            int status = 0;
            const bool ended = ::waitpid(lane->child, &status, WNOHANG) == lane->child;
            ASSERT_FALSE(ended) << "the child ended by itself; its errors: "
                                << pf::test::fileText(lane->errorsPath());
            ::kill(lane->child, SIGKILL);
            ::waitpid(lane->child, &status, 0);
            lane->child = -1;
        }

        for (int i = 0; i < round; ++i) {
            const Lane& lane = lanes[static_cast<size_t>(i)];
            ++figures.kills;
            SCOPED_TRACE("kill " + std::to_string(figures.kills) + " in lane " + std::to_string(i));
            const std::optional<pf::PlistValue> file =
                pf::PropertyList::readFile(lane.defaultsPath());
            ASSERT_TRUE(file && file->isDictionary()) << "a torn defaults file";
            const std::string errors = pf::test::fileText(lane.errorsPath());
            ASSERT_EQ(errors.find("saved game discarded"), std::string::npos) << errors;
            const pf::PlistValue* state = file->find("gameState");
            if (!state) {
                ++figures.noRecord;
                continue;
            }
            ASSERT_TRUE(state->isInteger());
            ASSERT_GE(state->integerValue(), GameStateSetup);
            ASSERT_LE(state->integerValue(), GameStateDiceThrown);
            ++figures.byState[static_cast<size_t>(state->integerValue())];
            ResumeOutcome outcome =
                resumeRecord(file->dictionary(), static_cast<uint64_t>(figures.kills), 1, true);
            ASSERT_TRUE(outcome.offered) << outcome.error;
            ASSERT_FALSE(outcome.cannotStart);
            EXPECT_TRUE(outcome.wonAndReset) << outcome.error;
            EXPECT_TRUE(outcome.violations.empty()) << outcome.violations.front();
            figures.playedToTheEnd += outcome.wonAndReset ? 1 : 0;
        }
    }
    std::printf("kills %d: no record %d, records in state 0: %d, 1: %d, 2: %d, 3: %d, 4: %d; "
                "resumed and played to the end %d\n",
                figures.kills, figures.noRecord, figures.byState[0], figures.byState[1],
                figures.byState[2], figures.byState[3], figures.byState[4], figures.playedToTheEnd);
    // Kills must also land past the contest, or the test proved little. How many do depends
    // on the machine's speed (a sanitizer build is slow and spends longer in the contest).
    EXPECT_GE(figures.byState[2] + figures.byState[3] + figures.byState[4], figures.kills / 5);
    fs::remove_all(base);
}

} // namespace

int main(int argc, char** argv) {
    const pf::CommandLine line(
        "pawnfare_savedgame_kill_tests",
        "pawnfare_savedgame_kill_tests [--kills=N] [GoogleTest options]\n  --kills=N\n      Kill "
        "the game N times (" +
            std::to_string(gKills) +
            " unless given); run with PAWNFARE_RESOURCES set to the built resource folder.\n");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--kills=")) {
            const std::optional<long long> kills = pf::parseWholeNumber(arg.substr(8));
            if (!kills || *kills < 1 || *kills > std::numeric_limits<int>::max()) {
                return line.refuse("--kills must be " +
                                   pf::describeWholeNumbers(1, std::numeric_limits<int>::max()) +
                                   ", not \"" + arg.substr(8) + "\"");
            }
            gKills = static_cast<int>(*kills);
        } else {
            if (arg == "--help" || arg == "-h") {
                line.finish({pf::CommandLine::Outcome::Help, ""}); // GoogleTest's own follow
            }
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    testing::InitGoogleTest(&count, rest.data());
    return RUN_ALL_TESTS();
}
