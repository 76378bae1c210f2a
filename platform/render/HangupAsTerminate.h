#pragma once

#include <signal.h>

namespace pf {

// While it lives, SIGHUP (the terminal went away) goes to SIGTERM's handler as a SIGTERM.
// Made once the window host's library has set its handlers, a hangup then quits through the
// window's quit event as SIGTERM and SIGINT do. A hangup that is ignored (nohup) stays
// ignored, and without a SIGTERM handler nothing changes. One at a time.
class HangupAsTerminate {
public:
    HangupAsTerminate();
    ~HangupAsTerminate();
    HangupAsTerminate(const HangupAsTerminate&) = delete;
    HangupAsTerminate& operator=(const HangupAsTerminate&) = delete;

    bool isForwarding() const { return installed_; }

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

} // namespace pf
