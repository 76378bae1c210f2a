#pragma once

#include <string>

namespace pf {

class AnalyticsClient;

// A tracker of the analytics client: remembers the current screen name and
// queues screen views and events on its client.
class AnalyticsTracker {
public:
    AnalyticsTracker(AnalyticsClient& client, std::string trackingId);
    AnalyticsTracker(const AnalyticsTracker&) = delete;
    AnalyticsTracker& operator=(const AnalyticsTracker&) = delete;

    const std::string& trackingId() const { return trackingId_; }

    // The screen name stays set for every later hit.
    void setScreenName(std::string name) { screenName_ = std::move(name); }
    const std::string& screenName() const { return screenName_; }

    void sendScreenView();
    void sendEvent(const std::string& category, const std::string& action,
                   const std::string& label);

    // There is no advertising identifier here; the flag is kept for what asks it.
    void setAllowIdfaCollection(bool allow) { allowIdfaCollection_ = allow; }
    bool allowIdfaCollection() const { return allowIdfaCollection_; }

private:
    AnalyticsClient& client_;
    std::string trackingId_;
    std::string screenName_;
    bool allowIdfaCollection_ = false;
};

} // namespace pf
