#pragma once

#include <optional>
#include <string>

namespace pf {

// The pieces of an absolute URL with an authority ("scheme://host..."),
// as libcurl's URL parser reads them. Scheme and host are lower-case; the
// port is the explicit one or the scheme's default ("" when it has none).
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
    std::string path;
    std::string query; // without the "?"; "" when none
    bool hasQuery = false;
    bool hasCredentials = false; // a user name or password before the host
    std::string url;             // the whole address as the parser writes it back
};

// Nothing for relative addresses, addresses without a host, and text that is
// not a URL at all.
std::optional<UrlParts> parseUrl(const std::string& url);

// The scheme before the first ":" in lower case ("" when the text has none,
// or when what stands before it is not a scheme).
std::string urlScheme(const std::string& url);

// True for localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const std::string& host);

// https, or plain http to this machine only.
bool isSecureOrLoopback(const UrlParts& parts);

// Where a redirect from `requested` to the absolute address `target` may go:
// the same host and port, over https (plain http only when that host is this
// machine), without credentials. Gives the address to fetch next, as parsed;
// nothing when the redirect is refused.
std::optional<std::string> allowedRedirectTarget(const std::string& requested,
                                                 const std::string& target);

// A "mailto" address reduced to what a mail program needs: one plain address (checked once
// decoded: no list, no control character, no leading "-") and the subject, cc and body fields
// (names matched without regard to case or percent-encoding, written lower-case; values stay
// percent-encoded as they came, with any other character that is not safe in a value encoded;
// a cc must be one plain address too). Everything else (attach, bcc, to, a fragment...) is
// dropped. Nothing when the address, or a cc, is not one plain address. Other addresses come
// back unchanged.
std::optional<std::string> safeMailtoURL(const std::string& url);

} // namespace pf
