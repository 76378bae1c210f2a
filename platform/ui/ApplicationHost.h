#pragma once

namespace pf {

class Application;

// Whatever shows the application and feeds it events: the SDL window in the
// program, nothing at all in headless tests.
class ApplicationHost {
public:
    virtual ~ApplicationHost() = default;
    // Sets up the display; false when that is impossible (the reason is on stderr).
    virtual bool open(Application& application) = 0;
    // Runs the main loop until the application quits; returns the exit status.
    virtual int runEventLoop(Application& application) = 0;
};

} // namespace pf
