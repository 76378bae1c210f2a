#pragma once

#include "platform/render/EventFd.h"

#include <signal.h>

namespace pf {

// While it lives, SIGTERM and SIGINT still go to the handlers the window host's library set,
// and then also signal a wake counter. A wait that polls the counter beside the display thus
// ends even for a signal that lands after the wait's last look at the library's queue, on
// whichever thread the handler runs. Made before HangupAsTerminate, a hangup wakes the same
// way. A signal without a handler stays as it is. One at a time; the counter outlives it.
class QuitSignalWake {
public:
    explicit QuitSignalWake(const EventFd& wake);
    // Returns once no handler is inside this one's, as the counter may go next.
    ~QuitSignalWake();
    QuitSignalWake(const QuitSignalWake&) = delete;
    QuitSignalWake& operator=(const QuitSignalWake&) = delete;

    bool isWaking(int signal) const;

private:
    struct sigaction previous_[2]{};
    bool installed_[2]{};
};

} // namespace pf
