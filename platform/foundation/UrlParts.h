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
};

// Nothing for relative addresses, addresses without a host, and text that is
// not a URL at all.
std::optional<UrlParts> parseUrl(const std::string& url);

// The scheme before the first ":" in lower case ("" when the text has none,
// or when what stands before it is not a scheme).
std::string urlScheme(const std::string& url);

// True for localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const std::string& host);

} // namespace pf
