/*
 * Turns hits into single-line JSON objects and appends them to the file at path_, opening the file
 * once per batch.
 */
#include "platform/services/JsonLinesAnalyticsSink.h"

#include "platform/foundation/Json.h"

#include <fstream>
#include <utility>

namespace pf {

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::string path) : path_(std::move(path)) {}

std::string JsonLinesAnalyticsSink::formatLine(const AnalyticsHit& hit) {
    nlohmann::json object;
    if (hit.type == AnalyticsHit::Type::ScreenView) {
        // Screen views get no category, action or label keys. Both kinds get screen, tracker and
        // time.
        object["type"] = "screenview";
    } else {
        object["type"] = "event";
        object["category"] = hit.category;
        object["action"] = hit.action;
        object["label"] = hit.label;
    }
    object["screen"] = hit.screen;
    object["tracker"] = hit.trackerId;
    object["time"] = hit.time;
    return dumpJson(object);
}

void JsonLinesAnalyticsSink::deliver(const std::vector<AnalyticsHit>& hits) {
    if (hits.empty()) {
        return;
    }
    // Opened in append mode on each call, so earlier lines stay. An empty batch returns before the
    // file is touched, and a file that cannot be opened drops the batch.
    std::ofstream file(path_, std::ios::app | std::ios::binary);
    if (!file) {
        return;
    }
    for (const AnalyticsHit& hit : hits) {
        file << formatLine(hit) << '\n';
    }
}

} // namespace pf
