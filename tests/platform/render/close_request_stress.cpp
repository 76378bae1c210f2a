// Closes the posting child (ClosePostingChild.cpp) by its close request, as a window
// manager's close button does, or with --terminate by SIGTERM, as `kill` does, again and
// again, each time at a seeded moment after its posters started; every run must exit 0 with
// nothing on stderr. With --posters 0 the child is idle, with nothing scheduled; with
// --hold-before-wait MS its loop holds that long between its last look at the queues and its
// wait, where a signal must not be missed. --latest US: the moments fall within that many
// microseconds after the posters started. Needs an X display.
// Usage: close_request_stress --child PATH [--runs N] [--posters N] [--seed N] [--terminate]
//        [--hold-before-wait MS] [--latest US] [--quit-limit SECONDS]

#include "platform/foundation/CommandLine.h"
#include "tests/support/FileText.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a loaded machine only makes a run slower.
constexpr auto kStartLimit = std::chrono::seconds(60);

struct Options {
    std::string child;
    int runs = 100;
    int posters = -1; // twice the cores unless given: posters that are preempted mid-wake-up
    unsigned seed = 1;
    bool terminate = false;
    int holdBeforeWaitMs = 0;
    int latestUs = 30000;
    int quitLimitSeconds = 60; // generous: only a quit that never comes takes that long
};

// Gives the exit status when the stress must not run (its usage, or a refusal).
std::optional<int> parse(int argc, char** argv, Options& options) {
    pf::CommandLine line("close_request_stress",
                         "close_request_stress --child PATH [--runs N] [--posters N] [--seed N] "
                         "[--terminate] [--hold-before-wait MS] [--latest US] "
                         "[--quit-limit SECONDS]");
    line.addText("--child", options.child);
    line.addWholeNumber("--runs", options.runs, 1, INT_MAX);
    line.addWholeNumber("--posters", options.posters, 0, 4096);
    line.addWholeNumber("--seed", options.seed, 0, UINT_MAX);
    line.addFlag("--terminate", [&options] { options.terminate = true; });
    line.addWholeNumber("--hold-before-wait", options.holdBeforeWaitMs, 0, 10000);
    line.addWholeNumber("--latest", options.latestUs, 0, 60000000);
    line.addWholeNumber("--quit-limit", options.quitLimitSeconds, 1, 3600);
    if (const auto stop = line.read(argc, argv)) {
        return stop;
    }
    if (options.child.empty()) {
        return line.refuse("--child is needed");
    }
    if (options.posters < 0) {
        options.posters = 2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return std::nullopt;
}

// What a window manager sends when the close button is pressed.
void sendCloseRequest(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A line from FD, or nothing if none came before DEADLINE or the writer went.
std::optional<std::string> readLine(int fd, Clock::time_point deadline) {
    std::string line;
    while (Clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int got = ::poll(&ready, 1, static_cast<int>(std::max<long>(1, left.count())));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        char c = 0;
        if (::read(fd, &c, 1) != 1) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return std::nullopt;
}

// The child's status, or nothing if it had not ended by DEADLINE (then it is killed).
std::optional<int> waitForExit(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status;
}

struct Outcome {
    bool started = false;
    std::optional<int> status; // nothing: it did not end in time
    std::string stderrText;
};

Outcome runOnce(const Options& options, Display* display, const std::string& stderrPath,
                std::chrono::microseconds closeAfter) {
    Outcome outcome;
    int out[2];
    if (::pipe(out) != 0) {
        outcome.stderrText = "no pipe";
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = options.child;
    std::string posters = std::to_string(options.posters);
    std::string hold = std::to_string(options.holdBeforeWaitMs);
    char* argv[] = {program.data(), posters.data(), hold.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        outcome.stderrText = std::string("cannot start the child: ") + std::strerror(spawned);
        return outcome;
    }
    const std::optional<std::string> line = readLine(out[0], Clock::now() + kStartLimit);
    ::close(out[0]);
    if (line) {
        outcome.started = true;
        std::this_thread::sleep_for(closeAfter);
        if (options.terminate) {
            ::kill(pid, SIGTERM);
        } else {
            sendCloseRequest(display,
                             static_cast<Window>(std::strtoul(line->c_str(), nullptr, 10)));
        }
    } else {
        ::kill(pid, SIGKILL);
    }
    outcome.status =
        waitForExit(pid, Clock::now() + std::chrono::seconds(options.quitLimitSeconds));
    outcome.stderrText = pf::test::fileText(stderrPath);
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    Options parsed;
    if (const auto stop = parse(argc, argv, parsed)) {
        return *stop;
    }
    const Options* options = &parsed;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("close_request_stress: no X display\n", stderr);
        return 2;
    }
    // A throwaway home, so that nothing of the children reaches the user's folders.
    const char* temporary = std::getenv("TMPDIR");
    std::string homeTemplate =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/close-request-stress-XXXXXX";
    char* home = ::mkdtemp(homeTemplate.data());
    if (!home) {
        std::perror("close_request_stress: mkdtemp");
        return 2;
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"}) {
        ::setenv(variable, home, 1);
    }
    const std::string stderrPath = std::string(home) + "/stderr.txt";

    // Each close comes at its own moment: while the child starts drawing, while it waits for
    // events, or in the middle of a wake-up.
    std::mt19937 random(options->seed);
    std::uniform_int_distribution<int> closeAfterMicroseconds(0, options->latestUs);
    int exitedWell = 0;
    int withStderr = 0;
    int hung = 0;
    int failed = 0;
    for (int run = 1; run <= options->runs; ++run) {
        const std::chrono::microseconds closeAfter(closeAfterMicroseconds(random));
        const Outcome outcome = runOnce(*options, display, stderrPath, closeAfter);
        const bool exitZero =
            outcome.status && WIFEXITED(*outcome.status) && WEXITSTATUS(*outcome.status) == 0;
        exitedWell += exitZero ? 1 : 0;
        withStderr += outcome.stderrText.empty() ? 0 : 1;
        hung += outcome.started && !outcome.status ? 1 : 0;
        if (exitZero && outcome.stderrText.empty() && outcome.started) {
            continue;
        }
        ++failed;
        std::string how = !outcome.started  ? "never showed its window"
                          : !outcome.status ? "did not quit"
                          : WIFEXITED(*outcome.status)
                              ? "exit " + std::to_string(WEXITSTATUS(*outcome.status))
                              : std::string("signal ") + strsignal(WTERMSIG(*outcome.status));
        std::fprintf(stderr, "run %d (closed after %lld us): %s\n", run,
                     static_cast<long long>(closeAfter.count()), how.c_str());
        if (!outcome.stderrText.empty()) {
            std::fprintf(stderr, "  its stderr: %s", outcome.stderrText.c_str());
        }
    }
    ::unlink(stderrPath.c_str());
    ::rmdir(home);
    XCloseDisplay(display);
    std::printf("%s stress: runs %d, exits 0: %d, did not quit: %d, runs with stderr: %d, "
                "posters %d\n",
                options->terminate ? "terminate" : "close request", options->runs, exitedWell, hung,
                withStderr, options->posters);
    return failed == 0 ? 0 : 1;
}
