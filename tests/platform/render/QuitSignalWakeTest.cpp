/*
 * Checks that a QuitSignalWake made over an EventFd counter makes SIGTERM and SIGINT signal that
 * counter while the handler installed before it still runs, and that the earlier handler is back
 * in place once the wake goes. markQuit copies SDL's behaviour: it re-installs itself with
 * signal() and records the signal in a flag. HandlerForTheTest installs one disposition for a
 * single test and restores the previous one when it is destroyed. A signal that is ignored or left
 * at its default is not taken over. The last test raises SIGHUP while HangupAsTerminate is active
 * and expects it to arrive as SIGTERM through the wake.
 */
#include "platform/render/QuitSignalWake.h"
#include "platform/render/EventFd.h"
#include "platform/render/HangupAsTerminate.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <string>

namespace pf {
namespace {

// Written inside the handler and read by the test after raise returns, so it is a volatile
// sig_atomic_t.
volatile sig_atomic_t marked = 0;

// As SDL's handler does: puts itself back with signal() and only marks the quit.
void markQuit(int signal) {
    // This re-install happens inside the handler on every raise, so the first test raises three
    // times to check that the wake is not lost afterwards.
    std::signal(signal, markQuit);
    marked = signal;
}

// The zero timeout makes poll return at once, with 1 only when the counter's descriptor is
// readable.
bool isSignalled(const EventFd& counter) {
    pollfd ready{counter.fd(), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

// Sets a signal's handler for one test and puts the one before back afterwards.
class HandlerForTheTest {
public:
    HandlerForTheTest(int signal, void (*handler)(int)) : signal_(signal) {
        // The action is zero-initialised, so it has no flags and an empty mask; previous_ receives
        // the disposition that the destructor restores.
        struct sigaction action {};
        action.sa_handler = handler;
        ::sigaction(signal, &action, &previous_);
        // Cleared so that a mark left over from an earlier test cannot satisfy an expectation.
        marked = 0;
    }
    ~HandlerForTheTest() { ::sigaction(signal_, &previous_, nullptr); }
    HandlerForTheTest(const HandlerForTheTest&) = delete;
    HandlerForTheTest& operator=(const HandlerForTheTest&) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
};

class QuitSignalWakeTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalWakeTest, EverySignalRunsTheHandlerThenSignalsTheCounterUntilItGoes) {
    const int signal = GetParam();
    HandlerForTheTest handler(signal, markQuit);
    EventFd counter;
    ASSERT_TRUE(counter.isValid());
    {
        // The wake lives only inside this block, so the checks after the block see the state it
        // leaves behind when it goes.
        QuitSignalWake wake(counter);
        EXPECT_TRUE(wake.isWaking(signal));
        // Again and again: the handler's signal() must not take the wake away.
        for (int i = 0; i < 3; ++i) {
            marked = 0;
            std::raise(signal);
            EXPECT_EQ(marked, signal) << "signal " << i;
            EXPECT_TRUE(isSignalled(counter)) << "signal " << i;
            // Empties the counter so the next raise has to signal it again to pass.
            counter.drain();
        }
    }
    // With the wake gone, the handler must be markQuit again, and a raise must still mark the
    // signal but leave the counter quiet.
    struct sigaction after {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, markQuit);
    marked = 0;
    std::raise(signal);
    EXPECT_EQ(marked, signal);
    EXPECT_FALSE(isSignalled(counter));
}

TEST_P(QuitSignalWakeTest, ASignalWithoutAHandlerIsLeftAsItIs) {
    const int signal = GetParam();
    // Both dispositions that are not handlers; the wake must leave each one as it found it.
    for (void (*disposition)(int) : {SIG_IGN, SIG_DFL}) {
        HandlerForTheTest handler(signal, disposition);
        EventFd counter;
        QuitSignalWake wake(counter);
        EXPECT_FALSE(wake.isWaking(signal));
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        EXPECT_EQ(current.sa_handler, disposition);
        // Only SIG_IGN is raised here, because the default action for these signals would end the
        // test process.
        if (disposition == SIG_IGN) {
            std::raise(signal);
            EXPECT_FALSE(isSignalled(counter));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, QuitSignalWakeTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "Terminate" : "Interrupt");
                         });

// SIGHUP starts at its default; the hangup is expected to reach markQuit as SIGTERM and also
// signal the counter.
TEST(QuitSignalWake, AHangupForwardedAfterItGoesThroughTheWakeToo) {
    HandlerForTheTest terminate(SIGTERM, markQuit);
    HandlerForTheTest hangup(SIGHUP, SIG_DFL);
    EventFd counter;
    QuitSignalWake wake(counter);
    HangupAsTerminate forward;
    ASSERT_TRUE(forward.isForwarding());
    std::raise(SIGHUP);
    EXPECT_EQ(marked, SIGTERM);
    EXPECT_TRUE(isSignalled(counter));
}

} // namespace
} // namespace pf
