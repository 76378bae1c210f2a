#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace pf {

// Stand-in for the social network's application SDK. It has no network of its
// own: it keeps a record of what the application told it, handles no URL
// (every open-URL answer is false) and is otherwise inert.
class SocialSdk {
public:
    using LaunchOptions = std::map<std::string, std::string>;

    enum class CallKind { Launch, OpenUrl, Activate };
    struct Call {
        CallKind kind = CallKind::Launch;
        LaunchOptions launchOptions; // Launch
        std::string url;             // OpenUrl
        std::string sourceApplication;
        std::string annotation;
    };

    static SocialSdk& shared();
    static void resetForTesting();

    // The application finished launching with these options; the result is true.
    bool applicationDidFinishLaunching(const LaunchOptions& options);
    // Asked to open a URL; this SDK handles none and answers false.
    bool applicationOpenUrl(const std::string& url, const std::string& sourceApplication,
                            const std::string& annotation);
    // The application became active.
    void activateApp();

    // The calls received, oldest first; only the most recent maxRecordedCalls are kept.
    const std::deque<Call>& calls() const { return calls_; }
    static constexpr size_t maxRecordedCalls = 256;

private:
    void record(Call call);
    std::deque<Call> calls_;
};

} // namespace pf
