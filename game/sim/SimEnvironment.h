#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>

// A windowless world for whole games: a manual clock under the main run loop, user
// defaults in a fresh temporary folder, seeded randomness, silent sound and a
// 768 x 1024 root view. Everything is put back when it goes.
class SimEnvironment {
public:
    explicit SimEnvironment(uint64_t seed);
    ~SimEnvironment();
    SimEnvironment(const SimEnvironment&) = delete;
    SimEnvironment& operator=(const SimEnvironment&) = delete;

    pf::RunLoop& loop() const { return *loop_; }
    double now() const { return clock_->now(); }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string savedConfigHome_;
    bool hadConfigHome_ = false;
    std::shared_ptr<pf::ManualClock> clock_;
    pf::RunLoop* loop_ = nullptr;
    std::unique_ptr<pf::RunLoop> previousLoop_;
};
