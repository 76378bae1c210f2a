/*
 * Replaces the main RunLoop with one driven by a manual clock while this object lives, and
 * restores the previous main loop on destruction.
 */
#include "tests/support/ManualRunLoop.h"

namespace pf::test {

ManualRunLoop::ManualRunLoop(double startTime) : clock_(std::make_shared<ManualClock>(startTime)) {
    auto loop = std::make_unique<RunLoop>(clock_);
    loop_ = loop.get();
    previous_ = RunLoop::exchangeMain(std::move(loop));
}

ManualRunLoop::~ManualRunLoop() {
    RunLoop::exchangeMain(std::move(previous_));
}

} // namespace pf::test
