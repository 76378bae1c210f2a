#pragma once

#include <atomic>

namespace pf {

// Source of time for the run loop, in seconds. Everything that waits asks a
// clock, so tests can replace real time with a manual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// Monotonic time (std::chrono::steady_clock) in seconds since an arbitrary start.
class SystemClock final : public Clock {
public:
    double now() const override;
};

// Time that moves only when told to; readable from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : time_(start) {}
    double now() const override { return time_.load(); }
    void set(double t) { time_.store(t); }

private:
    std::atomic<double> time_;
};

} // namespace pf
