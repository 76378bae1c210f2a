/*
 * Builds the requests the promotion component sends to its configured server and reads the answer
 * back. getAppParamsForServer gathers device, locale and app values plus a digest into one query.
 * That query serves both sendPromoleafRequestwithSuccessFailureCalledAfterClosed and
 * appendParamsToURL, which adds it to page addresses on that server. handlePromoleafAnswer decodes
 * the reply into the button fields the page shows later, and sets the app's badge. The event, goal
 * and token calls each send one GET and ignore the reply. Without a configured server, none of the
 * sending calls sends anything.
 */
#include "promotion/Promoleaf.h"

#include "promotion/PromoleafAnswer.h"
#include "promotion/PromoleafSDCont.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/HttpSession.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The empty check matters: an empty pattern matches at every position, and with an empty
// replacement the loop would not advance.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) {
        return text;
    }
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// "%1.2f" in the C locale, whatever locale the process runs in.
std::string twoDecimals(double value) {
    char text[64];
    // to_chars ignores the process locale, so 1.5 gives "1.50" even where the decimal mark is a
    // comma. A conversion failure gives "0.00".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text, result.ptr) : "0.00";
}

// The leading decimal number of a text, read as a single-precision number (0 when none).
float leadingFloat(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    float value = 0;
    // The fixed format reads leading digits and one point, then stops, so "2.3.1" gives 2.3 and
    // "abc" gives 0.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                        std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0f;
}

// Returns the stored string if it is non-empty. Otherwise it makes a UUID, stores it under the key
// and returns it, so later calls and later runs get the same value.
std::string storedIdentifier(const char* key) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (const pf::PlistValue* stored = defaults.objectForKey(key);
        stored && stored->isString() && !stored->stringValue().empty()) {
        return stored->stringValue();
    }
    std::string made = pf::makeUuidString();
    defaults.setString(made, key);
    return made;
}

std::string firstPreferredLanguage() {
    const pf::PlistArray* languages = pf::UserDefaults::standard().arrayForKey("AppleLanguages");
    if (languages && !languages->empty() && languages->front().isString()) {
        return languages->front().stringValue();
    }
    return "";
}

// Joins an address and a query: "?" before it, or "&" when the address has a
// query already; a fragment stays at the end.
std::string withQuery(const std::string& address, const std::string& query) {
    const size_t hash = address.find('#');
    const std::string head = address.substr(0, hash);
    const std::string fragment = hash == std::string::npos ? "" : address.substr(hash);
    return head + (head.find('?') == std::string::npos ? "?" : "&") + query + fragment;
}

std::string requestDigest(const std::string& advertisingIdentifier, const std::string& middle,
                          const PromoleafServer& server) {
    // The digest input joins four pieces in order: the lowercased identifier, the server's digits,
    // the lowercased middle value with each dot replaced by the server's dot letters, and the
    // server's letters.
    return Promoleaf::getMD5FromString(lowered(advertisingIdentifier) + server.digestDigits +
                                       replacedAll(lowered(middle), ".", server.digestDotLetters) +
                                       server.digestLetters);
}

void sendAndForget(const std::string& url) {
    pf::HttpSession::shared().get(url, PromoleafSettings::kRequestDeadline,
                                  [](pf::HttpResponse) {});
}

} // namespace

std::string Promoleaf::getMD5FromString(const std::string& text) {
    // Hashes only the text before the first NUL character, if there is one.
    return pf::md5Hex(text.substr(0, text.find('\0')));
}

// No advertising service here: a stand-by identifier made once and kept.
std::string Promoleaf::getAdvertisingIdentifier() {
    return storedIdentifier("advertisingIdentifier");
}

std::string Promoleaf::getIdentifierForVendor() {
    return storedIdentifier("identifierForVendor");
}

std::string Promoleaf::getSystemVersion() {
    const std::string version = pf::Device::current().systemVersion();
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = version.find('.', start);
        // Splits at every dot, then keeps the first dot and joins the remaining parts without one.
        // So "10.15.7" becomes "10.157", and "14" stays "14".
        parts.push_back(version.substr(start, dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    if (parts.size() == 1) {
        return parts.front();
    }
    std::string text = parts.front() + ".";
    for (size_t i = 1; i < parts.size(); ++i) {
        text += parts[i];
    }
    return text;
}

// A desktop has no such probe; the device counts as unmodified.
bool Promoleaf::isJailbroken() {
    return false;
}

std::string Promoleaf::versionParameter(const std::string& shortVersion) {
    // Reads the short version as a single-precision number and prints it with two decimals, so
    // "2.3.1" gives "2.30".
    return twoDecimals(leadingFloat(shortVersion));
}

std::string Promoleaf::getAppParams(const std::optional<std::string>& customString) {
    // Without a configured server the query is still built, using a default-constructed server's
    // digest values.
    return getAppParamsForServer(customString,
                                 PromoleafSettings::server().value_or(PromoleafServer{}));
}

std::string Promoleaf::getAppParamsForServer(const std::optional<std::string>& customString,
                                             const PromoleafServer& server) {
    const std::string m = PromoleafSDCont::deviceName();
    const std::string v = getSystemVersion();
    const std::string u = getAdvertisingIdentifier();
    const std::string uv = getIdentifierForVendor();
    const std::string r = pf::Locale::countryCode();
    const std::string l = firstPreferredLanguage();
    const std::string ai = pf::Bundle::main().bundleIdentifier();
    const std::string av = versionParameter(pf::Bundle::main().shortVersion());
    const std::string ver = twoDecimals(kComponentVersion);
    const std::string jb = isJailbroken() ? "1" : "0";
    // Here the digest is taken over the advertising identifier and the bundle identifier.
    const std::string k = requestDigest(u, ai, server);
    const std::string query = "m=" + m + "&v=" + v + "&u=" + u + "&l=" + l + "&r=" + r +
                              "&ai=" + ai + "&av=" + av + "&cs=" + customString.value_or("") +
                              "&jb=" + jb + "&ver=" + ver + "&uv=" + uv + "&k=" + k;
    // The values are joined unencoded, and the whole query is encoded in one pass.
    return pf::percentEncodeHost(query);
}

std::string Promoleaf::appendParamsToURL(const std::string& address) const {
    const std::optional<PromoleafServer> server = PromoleafSettings::server();
    // Only addresses on the configured server get the parameters. Any other address is returned as
    // given.
    if (!server || !PromoleafSettings::isOnServer(address, *server)) {
        return address;
    }
    return withQuery(address, getAppParamsForServer(PLCustomAppString_, *server));
}

void Promoleaf::promoleafEventActionLabel(const std::optional<std::string>& event,
                                          const std::optional<std::string>& action,
                                          const std::optional<std::string>& label) {
    const std::optional<PromoleafServer> server = PromoleafSettings::server();
    // In this call the digest is taken over the action in place of the bundle identifier.
    if (!event || event->empty() || !server) {
        return;
    }
    const std::string u = getAdvertisingIdentifier();
    const std::string query = "u=" + u + "&ai=" + pf::Bundle::main().bundleIdentifier() +
                              "&ver=" + twoDecimals(kComponentVersion) + "&aet=" + *event +
                              "&aei=" + action.value_or("") + "&aep=" + label.value_or("") +
                              "&k=" + requestDigest(u, action.value_or(""), *server);
    sendAndForget(server->address + "/pl_event.php?" + pf::percentEncodeHost(query));
}

void Promoleaf::promoleafGoalActionLabel(const std::optional<std::string>& goal,
                                         const std::optional<std::string>& action,
                                         const std::optional<std::string>& label) {
    if (!goal || goal->empty()) {
        return;
    }
    // The key joins goal and action, so each goal–action pair is reported at most once while the
    // stored flag lasts. The flag is set right after sending, whatever the server answers.
    const std::string key = "plg-" + *goal + "_" + action.value_or("");
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (!defaults.boolForKey(key)) {
        promoleafEventActionLabel(goal, action, label);
        defaults.setBool(true, key);
    }
}

void Promoleaf::promoleafActivateTokenWithSenderAndReceiver(
    const std::optional<std::string>& sender, const std::optional<std::string>& receiver) {
    const std::optional<PromoleafServer> server = PromoleafSettings::server();
    if (!sender || sender->empty() || !receiver || receiver->empty() || !server) {
        return;
    }
    // Sender and receiver are appended as given, with no encoding step.
    sendAndForget(server->address + "/pl_process_affiliate_token_activate.php?s=" + *sender +
                  "&r=" + *receiver);
}

std::string Promoleaf::affiliateToken() {
    // Without a server, the separator comes from a default-constructed server.
    const std::string separator =
        PromoleafSettings::server().value_or(PromoleafServer{}).affiliateSeparator;
    return getMD5FromString(
        lowered(getAdvertisingIdentifier() + separator + pf::Bundle::main().bundleIdentifier()));
}

void Promoleaf::sendPromoleafRequestwithSuccessFailureCalledAfterClosed(SuccessCallback success,
                                                                        FailureCallback failure,
                                                                        bool afterClosed) {
    // The button fields are cleared before any request. Until a marked answer arrives, the address
    // is empty and show does nothing.
    PLbuttonMode_ = 0;
    PLbuttonStyle_ = 0;
    PLbuttonURL_ = std::string();
    const std::optional<PromoleafServer> server = PromoleafSettings::server();
    if (!server) {
        return; // nothing configured: no request, and the button stays hidden
    }
    std::string url = withQuery(server->address + "/pl_q.php",
                                getAppParamsForServer(PLCustomAppString_, *server));
    if (afterClosed) {
        url += "&plclosed=1";
    }
    // The callback holds the page strongly, so the page lives at least until the answer is
    // handled.
    pf::HttpSession::shared().get(url, PromoleafSettings::kRequestDeadline,
                                  [page = self(), success = std::move(success),
                                   failure = std::move(failure)](pf::HttpResponse response) {
                                      page->handlePromoleafAnswer(response.body, response.error,
                                                                  success, failure);
                                  });
}

void Promoleaf::handlePromoleafAnswer(const std::vector<uint8_t>& body, const std::string& error,
                                      const SuccessCallback& success,
                                      const FailureCallback& failure) {
    // A transport error reaches failure only, and the body is not decoded.
    if (!error.empty()) {
        if (failure) {
            failure(error);
        }
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    PromoleafAnswer answer = PromoleafAnswer::decode(text);
    // A body that is not UTF-8 calls neither callback.
    if (answer.kind == PromoleafAnswer::Kind::NotText) {
        return;
    }
    // An Unmarked body still reaches success, with the fields as the request left them: mode and
    // style 0 and an empty address.
    if (answer.kind == PromoleafAnswer::Kind::Marked) {
        // The decoded object is empty when the JSON was refused, so this can clear an earlier
        // response.
        lastResponse_ = std::move(answer.object);
        PLbuttonMode_ = answer.buttonMode;
        PLbuttonStyle_ = answer.buttonStyle;
        PLbuttonURL_ = answer.buttonURL;
        pf::Application& application = pf::Application::shared();
        if (answer.showBadge) {
            // Badge permission is requested only when the main system version is 8 or later. The
            // badge is set to 1 either way.
            if (PromoleafSDCont::mainIOSVersion() >= 8) {
                application.registerUserNotificationSettings(pf::UserNotificationTypeBadge |
                                                             pf::UserNotificationTypeSound |
                                                             pf::UserNotificationTypeAlert);
            }
            application.setApplicationIconBadgeNumber(1);
        } else if (application.applicationIconBadgeNumber() > 0) {
            application.setApplicationIconBadgeNumber(0);
        }
    }
    if (success) {
        success(*this);
    }
}
