/*
 * Installs handlers for five fatal signals that write a plain-text crash report, then raise the
 * signal again with its default action so the process ends as it would have. start() does every
 * allocating step first: it resolves and creates the report folder, copies the path prefix into
 * the file-scope signalState, warms up backtrace() and installs an alternate signal stack, and
 * only then installs the handlers. The handler side uses only fixed buffers and raw open and write
 * calls over that prepared state. stopForTesting() puts back the actions that start() saved.
 */
#include "platform/services/CrashReporter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace pf {

namespace {

struct FatalSignal {
    int number;
    const char* name;
};

// The order matters: previousActions[i] holds the action that was in place for fatalSignals[i]
// before start().
constexpr std::array<FatalSignal, 5> fatalSignals = {{
    {SIGSEGV, "SIGSEGV"},
    {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"},
}};

// Everything the handler touches is prepared before any signal can come:
// no allocation, no stdio, no locale inside the handler.
constexpr size_t pathCapacity = 4096;

// Filled by start() before the handlers go in; the handler only reads it, apart from the handling
// flag.
struct SignalState {
    // NUL-terminated prefix ending in "/crash-", always shorter than pathCapacity so that
    // writeReport's larger buffer still has room for the time, the pid and the suffix.
    char reportPathPrefix[pathCapacity] = {};
    size_t reportPathPrefixLength = 0;
    std::array<struct sigaction, fatalSignals.size()> previousActions{};
    std::vector<char> alternateStack;
    // Set by the first handler to run, and cleared again by start().
    std::atomic<bool> handling{false};
};

// The reporter's state, reachable from a signal handler (hence not a member).
SignalState signalState;

// Loops because write may take only part of the text. An interrupted call is retried; any other
// error, or a write of zero bytes, drops the rest.
void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void writeText(int fd, const char* text) {
    writeAll(fd, text, std::strlen(text));
}

// Decimal digits of a non-negative number into buffer; returns the length.
size_t formatUnsigned(unsigned long long value, char* buffer) {
    // Twenty-four bytes covers the 20 digits of the largest unsigned long long. No terminator is
    // written into buffer.
    char digits[24];
    size_t count = 0;
    // The do-while makes zero still give the single digit "0". Digits come out lowest first and
    // are reversed into buffer: 305 gives 5, 0, 3 and then "305".
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i) {
        buffer[i] = digits[count - 1 - i];
    }
    return count;
}

void writeNumber(int fd, unsigned long long value) {
    char buffer[24];
    writeAll(fd, buffer, formatUnsigned(value, buffer));
}

const char* signalName(int number) {
    for (const FatalSignal& s : fatalSignals) {
        if (s.number == number) {
            return s.name;
        }
    }
    // Only reached for a signal outside fatalSignals.
    return "signal";
}

void restoreDefaultAndRaise(int number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Resetting to SIG_DFL first makes the raise below end the process instead of entering this
    // handler again.
    sigaction(number, &action, nullptr);
    // Blocked while this handler runs; delivered with the default action on return.
    raise(number);
}

// The file name is the prefix, the seconds since the epoch, '-', the pid and ".txt", i.e.
// crash-<seconds>-<pid>.txt in the report folder.
void writeReport(int number) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    char path[pathCapacity + 64];
    std::memcpy(path, signalState.reportPathPrefix, signalState.reportPathPrefixLength);
    size_t length = signalState.reportPathPrefixLength;
    length += formatUnsigned(static_cast<unsigned long long>(now.tv_sec), path + length);
    path[length++] = '-';
    length += formatUnsigned(static_cast<unsigned long long>(getpid()), path + length);
    // Five bytes, so the terminator that open needs is copied too.
    std::memcpy(path + length, ".txt", 5);

    // O_EXCL refuses to overwrite an existing report with the same second and pid. In that case,
    // or on any other open failure, no report is written.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    writeText(fd, "Pawnfare crash report\nsignal: ");
    writeNumber(fd, static_cast<unsigned long long>(number));
    writeText(fd, " (");
    writeText(fd, signalName(number));
    writeText(fd, ")\npid: ");
    writeNumber(fd, static_cast<unsigned long long>(getpid()));
    writeText(fd, "\ntime: ");
    writeNumber(fd, static_cast<unsigned long long>(now.tv_sec));
    writeText(fd, "\nbacktrace:\n");
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, fd);
    // Flushed to disk before returning, since the default action that follows ends the process.
    fsync(fd);
    ::close(fd);
}

void handleFatalSignal(int number) {
    // A second fault while reporting (or in another thread) ends the process at once.
    if (!signalState.handling.exchange(true)) {
        // Saved and put back so that the open and write calls of the report leave the interrupted
        // code's errno as it was.
        const int savedErrno = errno;
        writeReport(number);
        errno = savedErrno;
    }
    restoreDefaultAndRaise(number);
}

// Creates each prefix ending before a '/', skipping the leading one, and then the full path. For
// /a/b that is mkdir("/a") and then mkdir("/a/b"). Folders that already exist are accepted, and
// the final stat requires the path to be a folder.
bool makeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME is used only when it is absolute; otherwise the password database entry is used, and an
// empty string is returned when neither gives a folder.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const struct passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

} // namespace

CrashReporter& CrashReporter::shared() {
    static CrashReporter instance;
    return instance;
}

std::string CrashReporter::defaultReportFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    std::string base = state != nullptr && state[0] == '/' ? std::string(state) : "";
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty()) {
            // An empty result makes start() fail.
            return {};
        }
        base = home + "/.local/state";
    }
    return base + "/pawnfare/crashes";
}

// After a successful start a second call returns true without installing anything again. A failed
// call returns before any handler is installed.
bool CrashReporter::start() {
    if (started_) {
        return true;
    }
    const std::string folder = defaultReportFolder();
    const std::string prefix = folder + "/crash-";
    // The length check keeps the prefix and its terminator inside reportPathPrefix.
    if (folder.empty() || prefix.size() >= pathCapacity || !makeFolders(folder)) {
        return false;
    }
    std::memcpy(signalState.reportPathPrefix, prefix.c_str(), prefix.size() + 1);
    signalState.reportPathPrefixLength = prefix.size();

    // backtrace() loads its unwinder on first use, which allocates: do it now.
    void* warmUp[1];
    backtrace(warmUp, 1);

    // Own stack so that a stack overflow can still be reported.
    if (signalState.alternateStack.empty()) {
        signalState.alternateStack.resize(static_cast<size_t>(SIGSTKSZ) * 4);
        stack_t stack{};
        stack.ss_sp = signalState.alternateStack.data();
        stack.ss_size = signalState.alternateStack.size();
        sigaltstack(&stack, nullptr);
    }

    // Cleared so that a restarted reporter can write a report again.
    signalState.handling = false;
    for (size_t i = 0; i < fatalSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = handleFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_ONSTACK runs the handler on the alternate stack. The empty mask leaves other signals
        // unblocked, while the signal itself stays blocked during the handler.
        action.sa_flags = SA_ONSTACK;
        sigaction(fatalSignals[i].number, &action, &signalState.previousActions[i]);
    }
    folder_ = folder;
    started_ = true;
    return true;
}

void CrashReporter::stopForTesting() {
    if (!started_) {
        return;
    }
    for (size_t i = 0; i < fatalSignals.size(); ++i) {
        sigaction(fatalSignals[i].number, &signalState.previousActions[i], nullptr);
    }
    started_ = false;
    folder_.clear();
}

} // namespace pf
