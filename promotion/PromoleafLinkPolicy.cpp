/*
 * Decides what the promotion web view may do with each navigation. decide lets web addresses load
 * and cancels anything else that is not a main-frame link click. It maps the page's own schemes
 * (close, safari, safaris, dialog, mailto) to a close, an address to open outside, or a delegate
 * action. Every outside address first passes through openable, which in turn asks
 * isOpenableOutside.
 */
#include "promotion/PromoleafLinkPolicy.h"

#include "platform/foundation/UrlParts.h"

namespace {

// Replaces every occurrence, not only a leading one. Each pattern passed in this file is
// non-empty.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

bool hasControlCharacters(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// Mail links leave with one plain address, subject, cc and body only: a page
// must not make the mail program attach files or add hidden recipients.
std::optional<std::string> openable(const std::string& url) {
    if (hasControlCharacters(url)) {
        return std::nullopt;
    }
    const std::optional<std::string> safe = pf::safeMailtoURL(url);
    if (safe && PromoleafLinkPolicy::isOpenableOutside(*safe)) {
        return safe;
    }
    return std::nullopt;
}

} // namespace

bool PromoleafLinkPolicy::isOpenableOutside(const std::string& url) {
    const std::string scheme = pf::urlScheme(url);
    // Something must follow "scheme:", so a bare "mailto:" is refused, being 7 characters for a
    // 6-letter scheme.
    if (hasControlCharacters(url) || url.size() <= scheme.size() + 1) {
        return false;
    }
    if (scheme == "mailto") {
        return true;
    }
    // Web addresses must name a host: "http:foo" or "https:///etc" open nothing useful.
    return (scheme == "http" || scheme == "https") && pf::parseUrl(url).has_value();
}

PromoleafLinkDecision PromoleafLinkPolicy::decide(const PromoleafNavigation& navigation) {
    const std::string& text = navigation.url;
    const std::string scheme = pf::urlScheme(text);
    const bool clicked = navigation.mainFrame && navigation.linkClicked;
    PromoleafLinkDecision decision;

    if (scheme == "http" || scheme == "https") {
        decision.load = true;
        return decision;
    }
    if (!clicked) {
        return decision; // sub-frames, redirects and first loads elsewhere: cancelled
    }
    if (scheme == "close") {
        decision.close = true;
        const std::string rest = replacedAll(text, "close://", "");
        if (!rest.empty()) {
            decision.openURL = openable(replacedAll(replacedAll(rest, "|", "://"), "%7C", "://"));
        }
    } else if (scheme == "safari") {
        // A "safari" link becomes a plain http address and a "safaris" link an https one. The
        // result still has to pass openable, so a rewritten address without a host opens nothing.
        decision.openURL = openable(replacedAll(text, "safari://", "http://"));
    } else if (scheme == "safaris") {
        decision.openURL = openable(replacedAll(text, "safaris://", "https://"));
    } else if (scheme == "dialog") {
        decision.close = true;
        if (text.size() > 9) {
            decision.action = text.substr(9);
        }
    } else if (scheme == "mailto") {
        decision.openURL = openable(text);
    }
    return decision;
}
