#pragma once

#include "platform/services/AnalyticsHit.h"
#include "platform/services/AnalyticsSink.h"
#include "platform/services/AnalyticsTracker.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class Timer;

// The usage-analytics client: trackers queue hits, and a repeating timer on
// RunLoop::main() hands everything queued to the sink every dispatch interval.
// The sink comes from PAWNFARE_ANALYTICS_LOG (a JSON-lines file) when set;
// otherwise there is none and dispatched hits are dropped.
class AnalyticsClient {
public:
    static AnalyticsClient& shared();
    // A fresh client (no trackers, no hits, no timer), the sink re-read from the environment.
    static void resetForTesting();

    AnalyticsClient();
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // The launch configuration: uncaught exceptions not reported, dispatch every
    // 10 s, a default tracker with this identifier that may collect the
    // advertising identifier.
    AnalyticsTracker& configureAtLaunch(const std::string& trackingId);

    // Only recorded: nothing here turns exceptions into hits.
    void setTrackUncaughtExceptions(bool track) { trackUncaughtExceptions_ = track; }
    bool trackUncaughtExceptions() const { return trackUncaughtExceptions_; }

    // Above zero: dispatch on a repeating timer of that period, counted from now.
    // Zero or below: no timer; hits wait for dispatch().
    void setDispatchInterval(double seconds);
    double dispatchInterval() const { return dispatchInterval_; }

    // The tracker with this identifier, made on first request; the first one
    // made becomes the default tracker.
    AnalyticsTracker& trackerWithTrackingId(const std::string& trackingId);
    AnalyticsTracker* defaultTracker() const { return defaultTracker_; }
    void setDefaultTracker(AnalyticsTracker* tracker) { defaultTracker_ = tracker; }

    // Hands every queued hit, oldest first, to the sink now.
    void dispatch();
    size_t queuedHitCount() const { return queue_.size(); }
    // When nothing dispatches (no interval set), the oldest hits make room.
    static constexpr size_t maxQueuedHits = 1000;

    void setSink(std::shared_ptr<AnalyticsSink> sink) { sink_ = std::move(sink); }
    const std::shared_ptr<AnalyticsSink>& sink() const { return sink_; }
    static std::shared_ptr<AnalyticsSink> sinkFromEnvironment();

private:
    friend class AnalyticsTracker;
    void enqueue(AnalyticsHit hit);

    bool trackUncaughtExceptions_ = true;
    double dispatchInterval_ = 0;
    std::shared_ptr<Timer> dispatchTimer_;
    std::vector<std::unique_ptr<AnalyticsTracker>> trackers_;
    AnalyticsTracker* defaultTracker_ = nullptr;
    std::deque<AnalyticsHit> queue_;
    std::shared_ptr<AnalyticsSink> sink_;
};

} // namespace pf
