/*
 * Runs PropertyList::parse in a forked child, so that a parse that runs away ends only the child.
 * The parent trims its heap, flushes stdio, forks, and reads fixed-size ChildReport records from a
 * pipe until end of file. The child caps its address space, sets an alarm, parses the warm-up
 * file, sends a first report with its resident set, then times the real parse and sends a final
 * report. The parent keeps the last report, reaps the child with wait4, and decides the ending
 * from the exit status and the report's flags. When no finished report arrives, the wall time of
 * the whole child is the figure kept.
 */
#include "bench/ForkedParse.h"

#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pf::bench {

namespace {

using Clock = std::chrono::steady_clock;

// What the child writes to the pipe: once before parsing, once after.
struct ChildReport {
    // Filled before the first send. The other fields are filled for the final send.
    uint64_t residentBefore = 0;
    uint64_t peakResident = 0;
    double seconds = 0;
    int32_t parses = 0;
    uint8_t finished = 0;
    uint8_t outOfMemory = 0;
    uint8_t read = 0;
};

uint64_t residentBytes() {
    unsigned long long size = 0, resident = 0;
    // The second field of statm is the resident page count, multiplied by the page size. If the
    // file cannot be read, this gives 0.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu %llu", &size, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

uint64_t peakResidentBytes(const rusage& usage) {
    // The kernel reports ru_maxrss in KiB, hence the factor of 1024.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024; // Linux gives KiB
}

void send(int fd, const ChildReport& report) {
    // Smaller than PIPE_BUF, so written whole or not at all.
    while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void runChild(int fd, const std::vector<uint8_t>& bytes,
                           const std::vector<uint8_t>& warmUp, const ParseLimits& limits) {
    // The soft and hard limits are equal, so the child cannot raise the cap. An allocation beyond
    // it fails, which operator new reports as bad_alloc.
    const rlimit cap{limits.addressSpaceBytes, limits.addressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &cap);
    ::alarm(static_cast<unsigned>(limits.timeoutSeconds));
    ChildReport report;
    try {
        (void)PropertyList::parse(warmUp);
        report.residentBefore = residentBytes();
        // The first report reaches the parent even if the child is killed later, so growth can
        // still be computed.
        send(fd, report);
        // The first parse gives the peak; it also meets the pages fork shares with
        // the parent, so the time comes from the parses after it, unless it alone
        // took as long as the timing asks.
        auto start = Clock::now();
        report.read = PropertyList::parse(bytes).has_value();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        report.peakResident = peakResidentBytes(usage);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        report.parses = 1;
        // If the first parse took less than leastSeconds, it is discarded and timing restarts.
        // With 0.2 s and 0.03 s per parse, 7 parses reach 0.21 s and the result is 0.03 s each.
        if (seconds < limits.leastSeconds) {
            start = Clock::now();
            report.parses = 0;
            do {
                report.read = PropertyList::parse(bytes).has_value();
                ++report.parses;
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            } while (seconds < limits.leastSeconds);
        }
        // If the first parse alone took long enough, parses stays 1 and its own time is used.
        report.seconds = seconds / report.parses;
        report.finished = 1;
    } catch (const std::bad_alloc&) {
        // The out-of-memory flag travels in the final report, which is still sent below.
        report.outOfMemory = 1;
    }
    send(fd, report);
    ::_exit(0);
}

} // namespace

ParseMeasurement measureParseInChild(const std::vector<uint8_t>& bytes,
                                     const std::vector<uint8_t>& warmUp,
                                     const ParseLimits& limits) {
    ParseMeasurement measurement;
    int fds[2];
    // If the pipe cannot be made, the measurement keeps its defaults: Ending::Failed, with nothing
    // known.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return measurement;
    }
    // The child starts from a heap without the parent's freed pages, so that its peak
    // resident set counts only what the parse adds; and with nothing buffered to print twice.
    ::malloc_trim(0);
    std::fflush(stdout);
    std::fflush(stderr);
    // The clock starts before the fork, so elapsed covers the child's whole life, including a run
    // cut short by a signal.
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return measurement;
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], bytes, warmUp, limits);
    }
    ::close(fds[1]);
    ChildReport last;
    int reports = 0;
    for (;;) {
        ChildReport report;
        // Only a complete record is kept. End of file, a short read or an error other than EINTR
        // ends the loop.
        const ssize_t got = ::read(fds[0], &report, sizeof report);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != static_cast<ssize_t>(sizeof report)) {
            break;
        }
        last = report;
        ++reports;
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 also fills usage with the child's own peak, which is used when the child never
    // reported finishing.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    if (reports > 0) {
        // When finished, the peak comes from the child's getrusage taken right after the first
        // parse. Otherwise it is the peak over the whole run.
        const uint64_t peak = last.finished ? last.peakResident : peakResidentBytes(usage);
        measurement.peakKnown = true;
        measurement.peakGrowthBytes =
            static_cast<double>(peak) - static_cast<double>(last.residentBefore);
        // Ninety percent of the default 6 GiB cap is about 5.4 GiB.
        measurement.nearCap =
            static_cast<double>(peak) >= 0.9 * static_cast<double>(limits.addressSpaceBytes);
    }
    measurement.seconds = elapsed;
    // A signal takes precedence over report flags. The alarm's SIGALRM counts as a timeout, and
    // any other signal as Signal.
    if (WIFSIGNALED(status)) {
        measurement.signal = WTERMSIG(status);
        measurement.ending = measurement.signal == SIGALRM ? ParseMeasurement::Ending::TimedOut
                                                           : ParseMeasurement::Ending::Signal;
    } else if (last.outOfMemory) {
        measurement.ending = ParseMeasurement::Ending::OutOfMemory;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && last.finished) {
        measurement.ending = ParseMeasurement::Ending::Finished;
        measurement.read = last.read != 0;
        measurement.parses = last.parses;
        measurement.seconds = last.seconds;
    }
    return measurement;
}

} // namespace pf::bench
