#include "platform/render/QuitSignalWake.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sched.h>
#include <unistd.h>

namespace pf {

namespace {

using SignalHandler = void (*)(int);

constexpr int kSignals[] = {SIGTERM, SIGINT};

// What the handler reads, set before it is installed: lock-free atomics and, for each
// signal, the action that puts it back in front.
struct Shared {
    std::atomic<int> wakeFd{-1};
    std::atomic<bool> stopping{false};
    std::atomic<int> inside{0}; // handlers running now, on any thread
    std::atomic<SignalHandler> chained[2]{};
    struct sigaction ours[2]{};
};

Shared& shared() {
    static Shared state;
    static_assert(std::atomic<int>::is_always_lock_free);
    static_assert(std::atomic<SignalHandler>::is_always_lock_free);
    return state;
}

int indexOf(int signal) {
    return signal == SIGTERM ? 0 : 1;
}

void onQuitSignal(int signal) {
    const int savedErrno = errno;
    Shared& state = shared();
    state.inside.fetch_add(1);
    const int index = indexOf(signal);
    if (const SignalHandler chained = state.chained[index].load()) {
        chained(signal);
        // SDL's handler puts itself back with signal(); this one goes back in front of it.
        if (!state.stopping.load()) {
            ::sigaction(signal, &state.ours[index], nullptr);
        }
    }
    // After the chained handler, so the wait that this ends finds what it left.
    if (const int fd = state.wakeFd.load(); fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    state.inside.fetch_sub(1);
    errno = savedErrno;
}

void waitForHandlersToLeave(const Shared& state) {
    while (state.inside.load() != 0) {
        ::sched_yield();
    }
}

} // namespace

QuitSignalWake::QuitSignalWake(const EventFd& wake) {
    Shared& state = shared();
    state.stopping.store(false);
    state.wakeFd.store(wake.fd());
    for (const int signal : kSignals) {
        const int index = indexOf(signal);
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) {
            continue;
        }
        state.chained[index].store(current.sa_handler);
        state.ours[index] = current;
        state.ours[index].sa_handler = onQuitSignal;
        if (::sigaction(signal, &state.ours[index], &previous_[index]) == 0) {
            installed_[index] = true;
        } else {
            state.chained[index].store(nullptr);
        }
    }
}

QuitSignalWake::~QuitSignalWake() {
    Shared& state = shared();
    // A handler that got past the check before this may still put itself back: it is waited
    // for before the previous handlers return, and later ones leave theirs in place.
    state.stopping.store(true);
    state.wakeFd.store(-1);
    waitForHandlersToLeave(state);
    for (const int signal : kSignals) {
        const int index = indexOf(signal);
        if (installed_[index]) {
            ::sigaction(signal, &previous_[index], nullptr);
        }
    }
    waitForHandlersToLeave(state);
    for (auto& chained : state.chained) {
        chained.store(nullptr);
    }
}

bool QuitSignalWake::isWaking(int signal) const {
    return (signal == SIGTERM || signal == SIGINT) && installed_[indexOf(signal)];
}

} // namespace pf
