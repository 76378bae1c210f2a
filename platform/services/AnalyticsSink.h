#pragma once

#include "platform/services/AnalyticsHit.h"

#include <vector>

namespace pf {

// Where the analytics client delivers its queued hits at each dispatch.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void deliver(const std::vector<AnalyticsHit>& hits) = 0;
};

} // namespace pf
