#include "platform/foundation/Timer.h"

namespace pf {

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> fire)
    : interval_(interval), repeats_(repeats), fire_(std::move(fire)) {}

void Timer::fire() {
    if (isValid() && fire_)
        fire_(*this);
}

void Timer::releaseCallback() {
    // Breaks cycles when the callback holds the timer; never called while it runs.
    fire_ = nullptr;
}

} // namespace pf
