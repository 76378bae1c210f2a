/*
 * Sends SIGHUP to the plain handler already set for SIGTERM, calling it as if SIGTERM had arrived.
 * This only happens when SIGTERM has such a handler and SIGHUP is still at its default. The
 * handler's address is kept in a static atomic that onHangup reads. The destructor puts back
 * SIGHUP's earlier action.
 */
#include "platform/render/HangupAsTerminate.h"

#include <atomic>

namespace pf {

namespace {

using SignalHandler = void (*)(int);

// Read by the signal handler: a lock-free atomic is safe there.
std::atomic<SignalHandler>& terminateHandler() {
    static std::atomic<SignalHandler> handler{nullptr};
    // Only lock-free atomics may be read inside a signal handler.
    static_assert(std::atomic<SignalHandler>::is_always_lock_free);
    return handler;
}

void onHangup(int) {
    if (SignalHandler handler = terminateHandler().load()) {
        handler(SIGTERM);
    }
}

} // namespace

HangupAsTerminate::HangupAsTerminate() {
    struct sigaction terminate {};
    struct sigaction hangup {};
    if (::sigaction(SIGTERM, nullptr, &terminate) != 0 ||
        ::sigaction(SIGHUP, nullptr, &hangup) != 0) {
        // If either action cannot be read, nothing is installed and isForwarding stays false.
        return;
    }
    const bool terminateHasHandler = (terminate.sa_flags & SA_SIGINFO) == 0 &&
                                     terminate.sa_handler != SIG_DFL &&
                                     terminate.sa_handler != SIG_IGN;
    const bool hangupIsDefault =
        (hangup.sa_flags & SA_SIGINFO) == 0 && hangup.sa_handler == SIG_DFL;
    if (!terminateHasHandler || !hangupIsDefault) {
        return;
    }
    terminateHandler().store(terminate.sa_handler);
    // The SIGTERM action is copied, so the forwarded call runs with its flags and blocked signals.
    struct sigaction forward = terminate;
    forward.sa_handler = onHangup;
    if (::sigaction(SIGHUP, &forward, &previous_) == 0) {
        installed_ = true;
    } else {
        terminateHandler().store(nullptr);
    }
}

HangupAsTerminate::~HangupAsTerminate() {
    if (installed_) {
        ::sigaction(SIGHUP, &previous_, nullptr);
        // The old action is restored first; a hangup that comes after the pointer is cleared calls
        // nothing.
        terminateHandler().store(nullptr);
    }
}

} // namespace pf
