// The real program without a window (SDL's offscreen driver), each run in a throwaway
// home: quitting at any moment of its start, with or without a saved game and its resume
// question; quitting on a signal; one copy at a time.
// Usage: pawnfare_program_tests [--quits=N] [--seed=S] [gtest options]

#include "game/rules/GameState.h"
#include "game/rules/SavedRecord.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/PropertyList.h"
#include "tests/game/ChildEnvironment.h"
#include "tests/game/RecordDefaults.h"
#include "tests/game/SampleSavedRecords.h"
#include "tests/support/FileText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Set by --quits; the number of quit rounds run for each kind of home.
int gQuitsPerHome = PAWNFARE_QUITS_DEFAULT;
// A fixed seed repeats the same quit instants on every run; --seed changes it.
unsigned gSeed = 20261216;

// A generous bound for a start and a quit under the sanitizers on a loaded machine.
constexpr double kLongestRun = 120;

// The process catches the signal: it has a handler for it.
bool catches(pid_t pid, int number) {
    // Reads the Linux /proc status file. SigCgt is a hexadecimal mask of caught signals where bit
    // n-1 stands for signal n, so SIGTERM (15) is bit 14.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:")) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (number - 1)) & 1;
        }
    }
    // No SigCgt line, for instance because the process has ended and the file cannot be read,
    // counts as not caught.
    return false;
}

// A folder of its own for the program's XDG homes, removed with this object.
class Home {
public:
    // mkdtemp replaces the XXXXXX in place; if it fails, root_ stays empty and made() is false.
    // The defaults file is written only when a record is given.
    explicit Home(const std::optional<pf::PlistDictionary>& defaults = std::nullopt) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pawnfare-program-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            root_ = pattern;
        }
        fs::create_directories(configFolder());
        if (defaults) {
            pf::PropertyList::writeFileAtomically(defaultsPath(), pf::PlistValue(*defaults));
        }
    }
    // The error_code form keeps remove_all from throwing out of the destructor.
    ~Home() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    bool made() const { return !root_.empty(); }
    const std::string& root() const { return root_; }
    std::string configFolder() const { return root_ + "/config/pawnfare"; }
    std::string defaultsPath() const { return configFolder() + "/defaults.plist"; }
    std::string lockPath() const { return configFolder() + "/pawnfare.lock"; }

private:
    std::string root_;
};

// One run of the program; killed and waited for if it is still running at the end.
class ProgramRun {
public:
    // Default run: offscreen video and an exit timer; std::to_string prints six decimals, so 0.2
    // becomes "0.200000".
    ProgramRun(const Home& home, double exitAfter, const std::string& name)
        : ProgramRun(
              home,
              {"SDL_VIDEODRIVER=offscreen", "PAWNFARE_EXIT_AFTER=" + std::to_string(exitAfter)},
              name) {}
    // With these variables (and no display unless they name one) instead.
    ProgramRun(const Home& home, const std::vector<std::string>& given, const std::string& name) {
        // Stderr goes to a file named after the run in the home, so runs sharing a home keep their
        // messages apart when their names differ.
        errorsPath_ = home.root() + "/" + name + ".err";
        std::vector<std::string> variables =
            environmentAtHome(home.root(), {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_",
                                            "PAWNFARE_EXIT_AFTER=", "PAWNFARE_ANALYTICS_LOG="});
        // Dummy audio is added before the given variables, so a given entry is placed after it.
        variables.push_back("SDL_AUDIODRIVER=dummy");
        variables.insert(variables.end(), given.begin(), given.end());
        std::vector<char*> envp = spawnEnvironment(variables);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Stdout goes to /dev/null. Stderr goes to the run's file and is truncated, so errors()
        // shows only this run's output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = PAWNFARE_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        // posix_spawn returns an error number instead of setting a pid; pid_ -1 then makes
        // started() false and keeps the destructor from signalling anything.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // SIGKILL then a blocking waitpid, so no program outlives its test and no zombie is left.
    ~ProgramRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    // The window is open: SDL has set its handler for SIGTERM.
    bool windowOpen() const { return catchesSignal(SIGTERM); }
    // SDL takes SIGTERM and SIGINT as it starts, SIGHUP is taken just after.
    bool catchesSignal(int number) const { return pid_ > 0 && catches(pid_, number); }
    // A non-blocking waitpid. Once the child is reaped, its status is kept and pid_ is cleared, so
    // later signals cannot reach a reused pid.
    bool running() {
        if (pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = status;
            return false;
        }
        return true;
    }
    void signal(int number) const {
        if (pid_ > 0) {
            ::kill(pid_, number);
        }
    }
    // The wait status once it has ended, or nothing if it is still running after `seconds`.
    std::optional<int> waitForEnd(double seconds = kLongestRun) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (running()) {
            if (std::chrono::steady_clock::now() > until) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }
    std::string errors() const { return pf::test::fileText(errorsPath_); }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string errorsPath_;
};

// Turns a wait status into text for failure messages, for example "killed by" followed by the
// signal's description.
std::string describe(std::optional<int> status) {
    if (!status) {
        return "still running";
    }
    if (WIFEXITED(*status)) {
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    }
    if (WIFSIGNALED(*status)) {
        return std::string("killed by ") + strsignal(WTERMSIG(*status));
    }
    return "wait status " + std::to_string(*status);
}

// A death by signal fails this even when the expected code is 0.
bool exitedWith(std::optional<int> status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// Polls `done` until it holds or `seconds` have passed.
template <typename Condition> bool eventually(Condition done, double seconds = kLongestRun) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct HomeKind {
    const char* name;
    std::optional<pf::PlistDictionary> defaults;
};

// Three starting points: no defaults file, a saved set-up and a saved game waiting for a throw,
// which gets the resume question.
std::vector<HomeKind> homeKinds() {
    return {
        {"no saved game", std::nullopt},
        {"a saved set-up", recordDefaults(setUpRecord(GameStateSetup))},
        {"a saved game", recordDefaults(sampleRecord(GameStateThrow))},
    };
}

// Each round starts all three homes at once and only then waits for them. The instant is 0.05 +
// 1.95 × (round + u) / N with u in [0, 1), so round r takes slice r of 0.05 to 2 s. With N 4,
// round 1 and u 0.5 it gives 0.78125 s.
TEST(ProgramLifeTest, QuittingAtAnyMomentOfTheStartEndsWell) {
    std::mt19937 random(gSeed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    for (int round = 0; round < gQuitsPerHome; ++round) {
        // Spread over the first two seconds, from before the board is up to well after the
        // resume question has shown.
        std::vector<HomeKind> kinds = homeKinds();
        std::vector<std::unique_ptr<Home>> homes;
        std::vector<std::unique_ptr<ProgramRun>> runs;
        std::vector<double> instants;
        for (const HomeKind& kind : kinds) {
            const double instant = 0.05 + 1.95 * (round + within(random)) / gQuitsPerHome;
            homes.push_back(std::make_unique<Home>(kind.defaults));
            ASSERT_TRUE(homes.back()->made());
            runs.push_back(std::make_unique<ProgramRun>(*homes.back(), instant, "quit"));
            ASSERT_TRUE(runs.back()->started()) << "cannot start " << PAWNFARE_PROGRAM;
            instants.push_back(instant);
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::optional<int> status = runs[i]->waitForEnd();
            EXPECT_TRUE(exitedWith(status, 0))
                << "with " << kinds[i].name << ", quit after " << instants[i]
                << " s: " << describe(status) << "; it said:\n"
                << runs[i]->errors();
        }
    }
}

// The 300 s timer keeps the run going so only the signal can end it.
TEST(ProgramLifeTest, TerminateInterruptAndHangupQuitThroughTheWindowAndKeepTheFile) {
    // Each signal must end the program as closing the window does, with the defaults file
    // whole and the saved game in it.
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        Home home(recordDefaults(sampleRecord(GameStateThrow)));
        ASSERT_TRUE(home.made());
        ProgramRun run(home, 300, "signal");
        ASSERT_TRUE(run.started());
        // A signal sent before the handler is set would take its default action and end the
        // process without saving, so the test waits for SigCgt to show it first.
        ASSERT_TRUE(eventually([&] { return run.catchesSignal(number) || !run.running(); }));
        ASSERT_TRUE(run.running()) << "it ended early; it said:\n" << run.errors();
        run.signal(number);
        const std::optional<int> status = run.waitForEnd();
        EXPECT_TRUE(exitedWith(status, 0)) << describe(status) << "; it said:\n" << run.errors();
        // The defaults file must still parse as a dictionary that holds gameState after the signal
        // quit.
        const auto file = pf::PropertyList::readFile(home.defaultsPath());
        ASSERT_TRUE(file && file->isDictionary());
        EXPECT_TRUE(file->find("gameState")) << "the saved game went missing";
    }
}

// Both copies share one home and so one lock path.
TEST(ProgramLifeTest, ASecondCopySaysTheGameIsRunningAndLeavesTheFirstOnesGameAlone) {
    Home home(recordDefaults(sampleRecord(GameStateThrow)));
    ASSERT_TRUE(home.made());
    ProgramRun first(home, 300, "first");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(eventually([&] { return first.windowOpen() || !first.running(); }));
    ASSERT_TRUE(first.running()) << first.errors();

    ProgramRun second(home, 5, "second");
    ASSERT_TRUE(second.started());
    const std::optional<int> status = second.waitForEnd();
    EXPECT_TRUE(exitedWith(status, 1)) << describe(status);
    // The second copy's whole stderr must be this one line, with exit status 1.
    EXPECT_EQ(second.errors(), "pawnfare: the game is already running\n");
    EXPECT_TRUE(first.running()) << "the first copy ended: " << first.errors();

    first.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(first.waitForEnd(), 0)) << first.errors();
    const auto file = pf::PropertyList::readFile(home.defaultsPath());
    ASSERT_TRUE(file && file->isDictionary());
    EXPECT_TRUE(file->find("gameState")) << "the saved game went missing";
    // Once the first has quit, the lock is free again.
    ProgramRun third(home, 0.2, "third");
    const std::optional<int> thirdStatus = third.waitForEnd();
    EXPECT_TRUE(exitedWith(thirdStatus, 0)) << describe(thirdStatus) << ": " << third.errors();
}

// SIGKILL gives the program no chance to clean up, yet the next start must still succeed.
TEST(ProgramLifeTest, AKilledCopyDoesNotBlockTheNextStart) {
    Home home;
    ASSERT_TRUE(home.made());
    {
        ProgramRun killed(home, 300, "killed");
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(eventually([&] { return killed.windowOpen() || !killed.running(); }));
        ASSERT_TRUE(killed.running()) << killed.errors();
        // The test process probes the lock; HeldElsewhere shows the running copy holds it. The
        // block ends the run and the probe before the next start.
        pf::InstanceLock probe(home.lockPath());
        EXPECT_EQ(probe.state(), pf::InstanceLock::State::HeldElsewhere);
        killed.signal(SIGKILL);
        killed.waitForEnd();
    }
    ProgramRun next(home, 0.2, "next");
    const std::optional<int> status = next.waitForEnd();
    EXPECT_TRUE(exitedWith(status, 0)) << describe(status) << ": " << next.errors();
}

// Each bad value must stop the program with status 2 and exactly the given message. No lock file
// shows it stopped before taking the lock, which is why one home serves every case.
TEST(ProgramLifeTest, AnExitTimerThatIsNotANumberOfSecondsStopsTheStart) {
    // Without a display: a refusal after the window's try would say "no display" instead.
    struct Case {
        const char* value;
        const char* said;
    };
    const Case cases[] = {
        {"abc", "pawnfare: PAWNFARE_EXIT_AFTER must be a number of seconds, not \"abc\"\n"},
        {"-1", "pawnfare: PAWNFARE_EXIT_AFTER must be a number of seconds, not \"-1\"\n"},
        {"5s", "pawnfare: PAWNFARE_EXIT_AFTER must be a number of seconds, not \"5s\"\n"},
        {" 5", "pawnfare: PAWNFARE_EXIT_AFTER must be a number of seconds, not \" 5\"\n"},
        {"100000",
         "pawnfare: PAWNFARE_EXIT_AFTER must be at most 86400 seconds (a day), not \"100000\"\n"},
    };
    Home home;
    ASSERT_TRUE(home.made());
    for (const Case& c : cases) {
        ProgramRun run(home, {std::string("PAWNFARE_EXIT_AFTER=") + c.value}, "bad-exit-after");
        ASSERT_TRUE(run.started());
        const std::optional<int> status = run.waitForEnd();
        EXPECT_TRUE(exitedWith(status, 2)) << c.value << ": " << describe(status);
        EXPECT_EQ(run.errors(), c.said);
    }
    EXPECT_FALSE(fs::exists(home.lockPath())) << "it went as far as the lock";
}

// A 1.5 s run must still leave the board screen hit in the log file named by the variable.
TEST(ProgramLifeTest, TheAnalyticsLogHasTheHitsOfARunShorterThanTheDispatchInterval) {
    Home home;
    ASSERT_TRUE(home.made());
    const std::string log = home.root() + "/analytics.jsonl";
    ProgramRun run(
        home,
        {"SDL_VIDEODRIVER=offscreen", "PAWNFARE_EXIT_AFTER=1.5", "PAWNFARE_ANALYTICS_LOG=" + log},
        "analytics");
    ASSERT_TRUE(run.started());
    const std::optional<int> status = run.waitForEnd();
    ASSERT_TRUE(exitedWith(status, 0)) << describe(status) << ": " << run.errors();
    const std::string hits = pf::test::fileText(log);
    EXPECT_NE(hits.find("\"screen\":\"board\""), std::string::npos) << "the log holds: " << hits;
}

} // namespace

// Takes --quits and --seed out of the arguments and hands the rest to gtest.
int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--quits=")) {
            // Skips the 8 characters of "--quits="; text atoi cannot read gives 0, which is raised
            // to 1.
            gQuitsPerHome = std::max(1, std::atoi(arg.c_str() + 8));
        } else if (arg.starts_with("--seed=")) {
            // Skips the 7 characters of "--seed=".
            gSeed = static_cast<unsigned>(std::strtoul(arg.c_str() + 7, nullptr, 10));
        } else {
            rest.push_back(argv[i]);
        }
    }
    // The count excludes the null pushed next; argv for InitGoogleTest must end with that null.
    int count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    testing::InitGoogleTest(&count, rest.data());
    return RUN_ALL_TESTS();
}
