/*
 * Records every launch, open-URL and activation call in a bounded deque on the shared instance.
 * Launch is answered with true and every URL with false. Tests read the record through calls() and
 * clear it with resetForTesting().
 */
#include "platform/services/SocialSdk.h"

#include <utility>

namespace pf {

SocialSdk& SocialSdk::shared() {
    static SocialSdk instance;
    return instance;
}

void SocialSdk::resetForTesting() {
    shared().calls_.clear();
}

bool SocialSdk::applicationDidFinishLaunching(const LaunchOptions& options) {
    Call call;
    call.kind = CallKind::Launch;
    call.launchOptions = options;
    record(std::move(call));
    return true;
}

bool SocialSdk::applicationOpenUrl(const std::string& url, const std::string& sourceApplication,
                                   const std::string& annotation) {
    Call call;
    call.kind = CallKind::OpenUrl;
    call.url = url;
    call.sourceApplication = sourceApplication;
    call.annotation = annotation;
    record(std::move(call));
    return false;
}

void SocialSdk::activateApp() {
    Call call;
    call.kind = CallKind::Activate;
    record(std::move(call));
}

void SocialSdk::record(Call call) {
    // Activation comes with every focus change; a long session must not grow without end.
    if (calls_.size() >= maxRecordedCalls) {
        // The oldest entry is dropped first: with the cap of 256, the 257th call evicts the first
        // one.
        calls_.pop_front();
    }
    calls_.push_back(std::move(call));
}

} // namespace pf
