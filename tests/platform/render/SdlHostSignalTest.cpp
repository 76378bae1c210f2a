/*
 * Runs SignalQuitChild as a separate process once each for SIGTERM, SIGINT and SIGHUP, and checks
 * two things: that it exits normally with status 0, and that the value it saved just before
 * signalling itself is in the defaults file. runChild builds the child's environment from the
 * test's own, forcing SDL's offscreen video and dummy audio drivers, then spawns the child and
 * waits for it. The TempXdgFolders object is created before runChild, so the copied environment
 * points the child at those folders.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace pf {
namespace {

// The child saves, signals itself at once and has a slow disk; see SignalQuitChild.cpp.
int runChild(int signal, int64_t value) {
    // Every variable is kept except the two SDL driver settings, which are replaced below so the
    // child's values are fixed whatever the test's environment holds.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("SDL_VIDEODRIVER=") && !text.starts_with("SDL_AUDIODRIVER=")) {
            variables.push_back(text); // with the test's throwaway XDG folders
        }
    }
    variables.push_back("SDL_VIDEODRIVER=offscreen");
    variables.push_back("SDL_AUDIODRIVER=dummy");
    // posix_spawn needs a null-terminated array of char*; these pointers point into variables,
    // which stays alive until after the spawn.
    std::vector<char*> envp;
    for (std::string& text : variables) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string program = PAWNFARE_SIGNAL_QUIT_CHILD;
    std::string signalText = std::to_string(signal);
    std::string valueText = std::to_string(value);
    char* argv[] = {program.data(), signalText.data(), valueText.data(), nullptr};
    pid_t pid = -1;
    // If the spawn fails, pid stays -1, waitpid is skipped and -1 is returned, which the checks
    // below do not accept as a normal exit.
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = -1;
    if (pid > 0) {
        ::waitpid(pid, &status, 0);
    }
    return status;
}

class SdlHostSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SdlHostSignalTest, QuitsThroughTheRunLoopAndTheSaveJustMadeReachesTheFile) {
    test::TempXdgFolders xdg;
    const int status = runChild(GetParam(), 4242);
    // When the child died by a signal, the failure message names that signal.
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "?");
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Finding 4242 under "saved" shows that the save was written to the file before the child
    // exited, even though its disk is slow.
    const auto file = PropertyList::readFile(xdg.defaultsPath());
    ASSERT_TRUE(file && file->isDictionary()) << "no defaults file";
    const PlistValue* saved = file->find("saved");
    ASSERT_TRUE(saved && saved->isInteger());
    EXPECT_EQ(saved->integerValue(), 4242);
}

INSTANTIATE_TEST_SUITE_P(Signals, SdlHostSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM  ? "Terminate"
                                                : param.param == SIGINT ? "Interrupt"
                                                                        : "Hangup");
                         });

} // namespace
} // namespace pf
