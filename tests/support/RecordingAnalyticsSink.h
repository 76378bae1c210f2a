#pragma once

#include "platform/services/AnalyticsClient.h"
#include "platform/services/AnalyticsSink.h"

#include <memory>
#include <vector>

namespace pf::test {

// Keeps every hit the analytics client dispatches, in order, with the batch
// each came in.
class RecordingAnalyticsSink final : public AnalyticsSink {
public:
    // Makes a recorder and installs it as the shared client's sink.
    static std::shared_ptr<RecordingAnalyticsSink> installOnSharedClient() {
        auto sink = std::make_shared<RecordingAnalyticsSink>();
        AnalyticsClient::shared().setSink(sink);
        return sink;
    }

    void deliver(const std::vector<AnalyticsHit>& hits) override;

    const std::vector<AnalyticsHit>& hits() const { return hits_; }
    const std::vector<size_t>& batchSizes() const { return batchSizes_; }
    void clear();

private:
    std::vector<AnalyticsHit> hits_;
    std::vector<size_t> batchSizes_;
};

} // namespace pf::test
