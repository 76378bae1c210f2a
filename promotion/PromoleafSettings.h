#pragma once

#include <optional>
#include <string>

// Where the promotion server is and the fixed strings its request digests are
// made with. None of it ships with the program: it is read from the user
// defaults, so a build without a configured server sends nothing.
struct PromoleafServer {
    std::string address; // scheme, host, port and path, without a trailing "/"
    std::string scheme;  // "https", or "http" for a loopback host
    std::string host;
    std::string port;
    std::string digestDigits;       // three decimal digits
    std::string digestDotLetters;   // two letters standing in for each "." of the bundle id
    std::string digestLetters;      // three letters closing the text
    std::string affiliateSeparator; // two letters
};

class PromoleafSettings {
public:
    PromoleafSettings() = delete;

    static constexpr const char* kServerURLKey = "PromoleafServerURL";
    static constexpr const char* kDigestDigitsKey = "PromoleafDigestD3";
    static constexpr const char* kDigestDotLettersKey = "PromoleafDigestL2";
    static constexpr const char* kDigestLettersKey = "PromoleafDigestL3";
    static constexpr const char* kAffiliateSeparatorKey = "PromoleafDigestSep2";

    // Seconds the configuration, event and token requests may take in all,
    // redirects included; a server that answers slower has failed.
    static constexpr double kRequestDeadline = 20.0;

    // The configured server; nothing when no address is set or the address is
    // refused (not https, plain http to a host other than this machine, a
    // query, a fragment or credentials in it). A refused address is reported
    // once on stderr.
    static std::optional<PromoleafServer> server();
    // The same check for a given address, without the digest strings.
    static std::optional<PromoleafServer> serverForAddress(const std::string& address);

    // True when the address is https on the configured server's host and port.
    static bool isOnServer(const std::string& address, const PromoleafServer& server);
};
