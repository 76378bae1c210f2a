/*
 * Appends each delivered batch's hits to one flat list and records how many hits that batch
 * carried.
 */
#include "tests/support/RecordingAnalyticsSink.h"

namespace pf::test {

void RecordingAnalyticsSink::deliver(const std::vector<AnalyticsHit>& hits) {
    hits_.insert(hits_.end(), hits.begin(), hits.end());
    batchSizes_.push_back(hits.size());
}

void RecordingAnalyticsSink::clear() {
    hits_.clear();
    batchSizes_.clear();
}

} // namespace pf::test
