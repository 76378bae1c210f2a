/*
 * Builds one hit per call, stamped with the tracker's id and the screen name current at that
 * moment, and hands it to the client's queue, which does the delivery.
 */
#include "platform/services/AnalyticsTracker.h"

#include "platform/services/AnalyticsClient.h"

#include <utility>

namespace pf {

AnalyticsTracker::AnalyticsTracker(AnalyticsClient& client, std::string trackingId)
    : client_(client), trackingId_(std::move(trackingId)) {}

void AnalyticsTracker::sendScreenView() {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::ScreenView;
    // A screen view hit sets only its type, tracker id and screen; the category, action and label
    // fields are left unset here.
    hit.trackerId = trackingId_;
    hit.screen = screenName_;
    client_.enqueue(std::move(hit));
}

void AnalyticsTracker::sendEvent(const std::string& category, const std::string& action,
                                 const std::string& label) {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::Event;
    hit.trackerId = trackingId_;
    hit.screen = screenName_;
    hit.category = category;
    hit.action = action;
    hit.label = label;
    client_.enqueue(std::move(hit));
}

} // namespace pf
