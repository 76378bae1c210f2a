#pragma once

#include "platform/services/AnalyticsSink.h"

#include <string>

namespace pf {

// Appends each hit as one JSON object per line to a local file, e.g.
// {"type":"event","category":"board","action":"startGame","label":"startGame",
//  "screen":"board","tracker":"PF-1","time":12.5}
// A file that cannot be written loses the hits quietly: analytics never stop the game.
class JsonLinesAnalyticsSink final : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path);
    void deliver(const std::vector<AnalyticsHit>& hits) override;
    const std::string& path() const { return path_; }

    static std::string formatLine(const AnalyticsHit& hit);

private:
    std::string path_;
};

} // namespace pf
