#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <memory>

namespace pf::test {

// Makes RunLoop::main() a loop on a ManualClock for the lifetime of this
// object, then puts the previous main loop back.
class ManualRunLoop {
public:
    explicit ManualRunLoop(double startTime = 0.0);
    ~ManualRunLoop();
    ManualRunLoop(const ManualRunLoop&) = delete;
    ManualRunLoop& operator=(const ManualRunLoop&) = delete;

    RunLoop& loop() const { return *loop_; }
    ManualClock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }
    // Runs everything that falls due in the next `seconds`, in order.
    void advance(double seconds) { loop_->advance(seconds); }
    void runUntilIdle() { loop_->runUntilIdle(); }

private:
    std::shared_ptr<ManualClock> clock_;
    RunLoop* loop_;
    std::unique_ptr<RunLoop> previous_;
};

} // namespace pf::test
