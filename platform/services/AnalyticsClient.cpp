/*
 * Holds the process-wide analytics client. Each tracker is created once per identifier, and
 * enqueue stamps its hits with the main run loop's time and queues them, dropping the oldest when
 * the queue is full. dispatch moves the whole queue to the sink in one batch. A repeating timer
 * from setDispatchInterval calls dispatch. The sink is read from the environment when the client
 * is built.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/JsonLinesAnalyticsSink.h"

#include <cstdlib>
#include <utility>

namespace pf {

namespace {

std::unique_ptr<AnalyticsClient>& sharedClient() {
    // A function-local static lets resetForTesting destroy and replace the instance that shared()
    // lazily creates.
    static std::unique_ptr<AnalyticsClient> instance;
    return instance;
}

} // namespace

AnalyticsClient& AnalyticsClient::shared() {
    auto& instance = sharedClient();
    if (!instance) {
        instance = std::make_unique<AnalyticsClient>();
    }
    return *instance;
}

void AnalyticsClient::resetForTesting() {
    sharedClient().reset();
}

AnalyticsClient::AnalyticsClient() : sink_(sinkFromEnvironment()) {}

AnalyticsClient::~AnalyticsClient() {
    if (dispatchTimer_) {
        // The timer callback captures a raw this, so the timer must be invalidated before the
        // client goes away.
        dispatchTimer_->invalidate();
    }
}

std::shared_ptr<AnalyticsSink> AnalyticsClient::sinkFromEnvironment() {
    const char* path = std::getenv("PAWNFARE_ANALYTICS_LOG");
    // An unset or empty variable leaves no sink, and dispatch then discards its batch.
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    return std::make_shared<JsonLinesAnalyticsSink>(path);
}

AnalyticsTracker& AnalyticsClient::configureAtLaunch(const std::string& trackingId) {
    setTrackUncaughtExceptions(false);
    setDispatchInterval(10);
    AnalyticsTracker& tracker = trackerWithTrackingId(trackingId);
    // An explicit default overrides the first-made rule when other trackers already exist.
    setDefaultTracker(&tracker);
    tracker.setAllowIdfaCollection(true);
    return tracker;
}

void AnalyticsClient::setDispatchInterval(double seconds) {
    // The old timer is stopped first so that only one timer ever calls dispatch. A zero interval
    // is still recorded.
    if (dispatchTimer_) {
        dispatchTimer_->invalidate();
        dispatchTimer_.reset();
    }
    dispatchInterval_ = seconds;
    if (seconds > 0) {
        dispatchTimer_ = RunLoop::main().scheduleTimer(seconds, /*repeats=*/true,
                                                       [this](Timer&) { dispatch(); });
    }
}

AnalyticsTracker& AnalyticsClient::trackerWithTrackingId(const std::string& trackingId) {
    // Asking again for an identifier returns the same tracker. unique_ptr keeps each tracker's
    // address stable as the vector grows.
    for (const auto& tracker : trackers_) {
        if (tracker->trackingId() == trackingId) {
            return *tracker;
        }
    }
    trackers_.push_back(std::make_unique<AnalyticsTracker>(*this, trackingId));
    if (defaultTracker_ == nullptr) {
        defaultTracker_ = trackers_.back().get();
    }
    return *trackers_.back();
}

void AnalyticsClient::enqueue(AnalyticsHit hit) {
    hit.time = RunLoop::main().now();
    // At 1000 queued hits, the next one evicts the oldest.
    if (queue_.size() >= maxQueuedHits) {
        queue_.pop_front();
    }
    queue_.push_back(std::move(hit));
}

void AnalyticsClient::dispatch() {
    if (queue_.empty()) {
        return;
    }
    std::vector<AnalyticsHit> hits(std::make_move_iterator(queue_.begin()),
                                   std::make_move_iterator(queue_.end()));
    // The queue is cleared before delivery, so hits queued while the sink runs wait for the next
    // dispatch.
    queue_.clear();
    if (sink_) {
        sink_->deliver(hits);
    }
}

} // namespace pf
