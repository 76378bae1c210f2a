#pragma once

#include <atomic>
#include <functional>

namespace pf {

// A one-shot or repeating timer handed out by RunLoop::scheduleTimer. The run
// loop keeps it alive until it is invalidated (a one-shot timer invalidates
// itself after firing), so dropping the returned pointer does not stop it.
class Timer {
public:
    Timer(double interval, bool repeats, std::function<void(Timer&)> fire);

    void invalidate() { valid_.store(false); }
    bool isValid() const { return valid_.load(); }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }

    // Called by the run loop only.
    void fire();
    void releaseCallback();

private:
    double interval_;
    bool repeats_;
    std::atomic<bool> valid_{true};
    std::function<void(Timer&)> fire_;
};

} // namespace pf
