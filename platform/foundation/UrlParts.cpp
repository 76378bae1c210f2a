#include "platform/foundation/UrlParts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace pf {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    curl_free(text);
    return value;
}

bool isDottedLoopback(const std::string& host) {
    // Four decimal parts, the first 127.
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        const size_t dot = std::min(host.find('.', i), host.size());
        const std::string piece = host.substr(i, dot - i);
        if (piece.empty() || piece.size() > 3 ||
            !std::all_of(piece.begin(), piece.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(piece) > 255) {
            return false;
        }
        if (parts == 0 && piece != "127") {
            return false;
        }
        ++parts;
        i = dot + 1;
    }
    return parts == 4;
}

} // namespace

std::optional<UrlParts> parseUrl(const std::string& url) {
    if (url.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty() || urlScheme(url) != lowered(*scheme)) {
        // Without an explicit scheme libcurl guesses one; such text is relative here.
        return std::nullopt;
    }
    parts.scheme = lowered(*scheme);
    parts.host = lowered(*host);
    parts.port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    parts.path = part(handle.get(), CURLUPART_PATH).value_or("");
    if (auto query = part(handle.get(), CURLUPART_QUERY)) {
        parts.query = *query;
        parts.hasQuery = true;
    }
    return parts;
}

std::string urlScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return "";
    }
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return "";
        }
    }
    return lowered(url.substr(0, colon));
}

bool isLoopbackHost(const std::string& host) {
    const std::string h = lowered(host);
    return h == "localhost" || h == "::1" || h == "[::1]" || isDottedLoopback(h);
}

} // namespace pf
