/*
 * Turns the promotion server settings in the user defaults into a checked PromoleafServer.
 * serverForAddress parses the address and refuses it, with a one-time stderr note, unless it
 * passes every check. server() adds the four digest strings, each empty when unset, only after the
 * address is accepted. isOnServer compares a later address with the accepted server's host and
 * port.
 */
#include "promotion/PromoleafSettings.h"

#include "platform/foundation/UrlParts.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <set>

namespace {

std::string stringSetting(const char* key) {
    return pf::UserDefaults::standard().stringForKey(key).value_or("");
}

void reportRefused(const std::string& address, const char* why) {
    static std::set<std::string> reported;
    // insert reports whether the address is new, so each refused address is printed once per
    // process, however often the settings are read.
    if (reported.insert(address).second) {
        std::fprintf(stderr, "pawnfare: promotion server address \"%s\" not used: %s\n",
                     address.c_str(), why);
    }
}

} // namespace

std::optional<PromoleafServer> PromoleafSettings::serverForAddress(const std::string& address) {
    // An unset setting reads as an empty string and is refused without a report.
    if (address.empty()) {
        return std::nullopt;
    }
    const std::optional<pf::UrlParts> parts = pf::parseUrl(address);
    if (!parts) {
        reportRefused(address, "not an absolute address");
        return std::nullopt;
    }
    if (!pf::isSecureOrLoopback(*parts)) {
        reportRefused(address, "it must be https (plain http only to this machine)");
        return std::nullopt;
    }
    if (parts->hasQuery || address.find('#') != std::string::npos ||
        address.find('@') != std::string::npos) {
        reportRefused(address, "it may hold no query, fragment or user name");
        return std::nullopt;
    }
    // Every byte up to 0x20 counts, so a plain space is refused along with control characters.
    for (const char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            reportRefused(address, "it holds a space or a control character");
            return std::nullopt;
        }
    }
    PromoleafServer server;
    server.address = address;
    while (!server.address.empty() && server.address.back() == '/') {
        server.address.pop_back();
    }
    server.scheme = parts->scheme;
    server.host = parts->host;
    server.port = parts->port;
    return server;
}

std::optional<PromoleafServer> PromoleafSettings::server() {
    std::optional<PromoleafServer> found = serverForAddress(stringSetting(kServerURLKey));
    if (found) {
        found->digestDigits = stringSetting(kDigestDigitsKey);
        found->digestDotLetters = stringSetting(kDigestDotLettersKey);
        found->digestLetters = stringSetting(kDigestLettersKey);
        found->affiliateSeparator = stringSetting(kAffiliateSeparatorKey);
    }
    return found;
}

bool PromoleafSettings::isOnServer(const std::string& address, const PromoleafServer& server) {
    const std::optional<pf::UrlParts> parts = pf::parseUrl(address);
    // This check requires https even when the configured server uses plain http on loopback. It
    // compares host and port only, never the path.
    return parts && parts->scheme == "https" && address.find('@') == std::string::npos &&
           parts->host == server.host && parts->port == server.port;
}
