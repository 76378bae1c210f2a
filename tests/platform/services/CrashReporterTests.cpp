/*
 * Tests CrashReporter in two groups. Each fatal-signal case runs in a forked child that starts the
 * reporter and then crashes. The parent then checks that the child died by that same signal and
 * left exactly one crash-* report naming the signal and holding a backtrace. The other tests cover
 * the report folder, which follows XDG_STATE_HOME and falls back to ~/.local/state when that is
 * unset, empty or relative; repeated start calls; restoring the earlier handlers through
 * stopForTesting; and an unusable folder making start fail. TempXdgFolders gives each test its own
 * folders.
 */
#include "platform/services/CrashReporter.h"

#include "tests/support/FileText.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writing to a page mapped read-only raises SIGSEGV from a real memory fault, unlike the cases
// that call raise.
void writeToReadOnlyPage() {
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

struct CrashCase {
    const char* name;
    int signal;
    void (*crash)();
};

// GoogleTest uses this to print a case by its signal name in failure messages.
void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs crash() in a child that started the reporter; returns the child's status.
int crashInChild(void (*crash)()) {
    // Forking keeps the crash and the reporter's handlers inside the child, so the test process
    // survives.
    const pid_t child = fork();
    if (child == 0) {
        // A core limit of zero stops each crash from leaving a core file.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (!pf::CrashReporter::shared().start()) {
            // Exit codes 3 (the reporter did not start) and 4 (the crash did not end the process)
            // tell the two failures apart; both are normal exits, so WIFSIGNALED fails.
            _exit(3);
        }
        crash();
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The error_code overload makes a missing folder give an empty list instead of throwing.
std::vector<fs::path> reportsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    return files;
}

class CrashReporterTest : public ::testing::TestWithParam<CrashCase> {
protected:
    pf::test::TempXdgFolders xdg;
};

TEST_P(CrashReporterTest, FatalSignalLeavesOneReportWithABacktrace) {
    const CrashCase& c = GetParam();
    const int status = crashInChild(c.crash);
    // The default action still ends the process, by the same signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);

    // The reporter writes its reports under the state home, in pawnfare/crashes.
    const auto reports = reportsIn(fs::path(xdg.stateHome()) / "pawnfare" / "crashes");
    ASSERT_EQ(reports.size(), 1u);
    // rfind starting at position 0 is a prefix check: it gives 0 only when the name begins with
    // "crash-".
    EXPECT_EQ(reports[0].filename().string().rfind("crash-", 0), 0u);
    const std::string report = pf::test::fileText(reports[0]);
    EXPECT_NE(report.find("signal: " + std::to_string(c.signal) + " (" + c.name + ")"),
              std::string::npos)
        << report;
    const size_t backtrace = report.find("backtrace:\n");
    ASSERT_NE(backtrace, std::string::npos) << report;
    // backtrace_symbols_fd lines end in the frame address, "[0x...]".
    EXPECT_NE(report.find("[0x", backtrace), std::string::npos) << report;
}

// The case list has two SIGSEGV entries, so the name generator adds the index to keep every test
// name unique.
INSTANTIATE_TEST_SUITE_P(Signals, CrashReporterTest,
                         ::testing::Values(CrashCase{"SIGSEGV", SIGSEGV, writeToReadOnlyPage},
                                           CrashCase{"SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }},
                                           CrashCase{"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
                                           CrashCase{"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
                                           CrashCase{"SIGILL", SIGILL, [] { raise(SIGILL); }},
                                           CrashCase{"SIGABRT", SIGABRT, [] { std::abort(); }}),
                         [](const ::testing::TestParamInfo<CrashCase>& param) {
                             return std::string(param.param.name) + "_" +
                                    std::to_string(param.index);
                         });

class CrashFolderTest : public ::testing::Test {
protected:
    // Stopping the reporter restores the earlier handlers, so a start made in one test does not
    // carry over into the next.
    void TearDown() override { pf::CrashReporter::shared().stopForTesting(); }
    pf::test::TempXdgFolders xdg;
};

TEST_F(CrashFolderTest, ReportFolderFollowsXdgStateHome) {
    EXPECT_EQ(pf::CrashReporter::defaultReportFolder(), xdg.stateHome() + "/pawnfare/crashes");
    // Unset or relative (invalid by the XDG rules): under the home folder.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/state"}) {
        if (value == nullptr) {
            unsetenv("XDG_STATE_HOME");
        } else {
            setenv("XDG_STATE_HOME", value, 1);
        }
        EXPECT_EQ(pf::CrashReporter::defaultReportFolder(),
                  xdg.home() + "/.local/state/pawnfare/crashes");
    }
}

TEST_F(CrashFolderTest, StartCreatesTheFolderAndInstallsOnce) {
    pf::CrashReporter& reporter = pf::CrashReporter::shared();
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    ASSERT_TRUE(reporter.start());
    EXPECT_TRUE(fs::is_directory(xdg.stateHome() + "/pawnfare/crashes"));
    EXPECT_EQ(reporter.reportFolder(), xdg.stateHome() + "/pawnfare/crashes");
    struct sigaction installed {};
    sigaction(SIGSEGV, nullptr, &installed);
    EXPECT_NE(installed.sa_handler, before.sa_handler);
    // A second start on a reporter that is already started also returns true.
    EXPECT_TRUE(reporter.start());

    // The handlers from before (the default, or a sanitizer's) come back.
    reporter.stopForTesting();
    sigaction(SIGSEGV, nullptr, &installed);
    EXPECT_EQ(installed.sa_handler, before.sa_handler);
}

TEST_F(CrashFolderTest, UnusableFolderFailsQuietly) {
    // A plain file where the state folder should be.
    std::ofstream(xdg.root() + "/blocker") << "x";
    setenv("XDG_STATE_HOME", (xdg.root() + "/blocker").c_str(), 1);
    EXPECT_FALSE(pf::CrashReporter::shared().start());
    EXPECT_FALSE(pf::CrashReporter::shared().isStarted());
}

} // namespace
