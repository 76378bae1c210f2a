#pragma once

#include <string>

namespace pf {

// One usage-analytics hit as queued by a tracker.
struct AnalyticsHit {
    enum class Type { ScreenView, Event };

    Type type = Type::ScreenView;
    std::string trackerId;
    // The tracker's screen name when the hit was made: the screen viewed for a
    // screen view, the screen the event happened on for an event (may be empty).
    std::string screen;
    std::string category; // events only
    std::string action;
    std::string label;
    double time = 0; // seconds on the main run loop's clock when queued

    bool operator==(const AnalyticsHit&) const = default;
};

} // namespace pf
