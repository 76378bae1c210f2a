/*
 * Reads absolute URLs with libcurl's URL API and builds decisions on what it finds. parseUrl fills
 * a UrlParts, and allowedRedirectTarget compares two of them by host and port. isSecureOrLoopback
 * sits on top of the loopback checks. safeMailtoURL splits a mailto address by hand: it checks the
 * decoded address and any cc with isOnePlainMailAddress, keeps only the subject, cc and body
 * fields, whose names are decoded by decodedFieldName, and re-encodes the address and the values
 * through mailtoSafeText.
 */
#include "platform/foundation/UrlParts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>

namespace pf {

namespace {

// The text is taken by value and lowered in place. The cast to unsigned char keeps bytes above
// 0x7F out of tolower's negative range.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// With this deleter, the handle from curl_url() is released on every return path of parseUrl.
struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// libcurl reports an absent part, such as a missing query, as an error code; that gives nothing
// here. Text that libcurl allocated is copied and then released with curl_free.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    curl_free(text);
    return value;
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Expects a hex digit already checked: '7' gives 7, and 'B' is lowered to 'b' and gives 11.
int hexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? c - '0'
               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Letters, digits, -._~ and the delimiters a mailto value may hold as they are. Commas,
// semicolons and quotes are encoded: a mail program may be started with the fields joined
// into one list that these would end or split.
bool isSafeInMailto(char c) {
    // Comma, semicolon, quotes, '&', '=', '?', '#' and '%' are not listed, so mailtoSafeText
    // encodes them; a '%' is kept only when it starts a valid escape.
    static const std::string kMarks = "-._~!$()*+:@";
    // ASCII only, whatever the locale says of other bytes.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kMarks.find(c) != std::string::npos;
}

// Keeps valid percent-escapes and safe characters as they are, encodes the rest.
std::string mailtoSafeText(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string safe;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // i + 2 < size makes sure two characters follow. "%41" is kept undecoded, while a trailing
        // "%2" becomes "%25" followed by "2".
        if (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            safe.append(text, i, 3);
            i += 2;
        } else if (isSafeInMailto(c)) {
            safe.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            safe += '%';
            safe += kHex[byte >> 4];
            safe += kHex[byte & 0xF];
        }
    }
    return safe;
}

// A field name decoded and lower-cased; nothing when its escapes are broken.
std::optional<std::string> decodedFieldName(const std::string& name) {
    std::string decoded;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            decoded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
            continue;
        }
        // A '%' without two hex digits after it rejects the whole name, and safeMailtoURL then
        // drops the field.
        if (i + 2 >= name.size() || !isHexDigit(name[i + 1]) || !isHexDigit(name[i + 2])) {
            return std::nullopt;
        }
        decoded.push_back(
            static_cast<char>(std::tolower(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2]))));
        i += 2;
    }
    return decoded;
}

// The text with its percent-escapes decoded; nothing when an escape is broken.
std::optional<std::string> percentDecoded(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    return decoded;
}

// One plain address once decoded: a name of letters, digits and . _ + -, not starting with a
// dash (a mail program could read it as an option), an "@" and a host of letters, digits, dots
// and dashes. No list, no display name, no control character, nothing outside ASCII.
bool isOnePlainMailAddress(const std::string& encoded) {
    // The check runs on the decoded text, so an encoded comma in "a%2Cb@h" decodes to "a,b@h" and
    // is rejected.
    const std::optional<std::string> address = percentDecoded(encoded);
    if (!address || address->empty() || address->front() == '-') {
        return false;
    }
    const size_t at = address->find('@');
    // These refuse, in turn: no name before the '@', no '@' at all, nothing after it, and a second
    // '@'.
    if (at == 0 || at == std::string::npos || at + 1 == address->size() ||
        address->find('@', at + 1) != std::string::npos) {
        return false;
    }
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    for (size_t i = 0; i < address->size(); ++i) {
        const char c = (*address)[i];
        // The '@' at index `at` is the one character allowed on neither side. '_' and '+' are
        // allowed only in the name.
        const bool ok = i < at ? alnum(c) || c == '.' || c == '_' || c == '+' || c == '-'
                               : i == at || alnum(c) || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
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
    // The text goes to libcurl as a C string, so an embedded NUL would cut it short. Such input is
    // refused.
    if (url.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    // CURLU_NON_SUPPORT_SCHEME lets schemes that libcurl cannot fetch, such as mailto, still be
    // parsed.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(),
                                CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto host = part(handle.get(), CURLUPART_HOST);
    // A missing or empty host, as in a URL without an authority, gives nothing.
    if (!scheme || !host || host->empty() || urlScheme(url) != lowered(*scheme)) {
        // Without an explicit scheme libcurl guesses one; such text is relative here.
        return std::nullopt;
    }
    parts.scheme = lowered(*scheme);
    parts.host = lowered(*host);
    // With CURLU_DEFAULT_PORT, an https address with or without ":443" yields the port "443", so
    // both compare equal in allowedRedirectTarget.
    parts.port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    parts.path = part(handle.get(), CURLUPART_PATH).value_or("");
    if (auto query = part(handle.get(), CURLUPART_QUERY)) {
        parts.query = *query;
        parts.hasQuery = true;
    }
    parts.hasCredentials = part(handle.get(), CURLUPART_USER).has_value() ||
                           part(handle.get(), CURLUPART_PASSWORD).has_value();
    // This is libcurl's normalised rewrite, not the input text.
    parts.url = part(handle.get(), CURLUPART_URL).value_or("");
    return parts;
}

// The first character must be a letter and the rest letters, digits, '+', '-' or '.'. "Mailto:x"
// gives "mailto", and "a b:c" gives "".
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
    // IPv6 loopback is accepted with or without brackets.
    return h == "localhost" || h == "::1" || h == "[::1]" || isDottedLoopback(h);
}

bool isSecureOrLoopback(const UrlParts& parts) {
    // The scheme compared here is already lower-case, as parseUrl leaves it.
    return parts.scheme == "https" || (parts.scheme == "http" && isLoopbackHost(parts.host));
}

std::optional<std::string> allowedRedirectTarget(const std::string& requested,
                                                 const std::string& target) {
    const std::optional<UrlParts> from = parseUrl(requested);
    const std::optional<UrlParts> to = parseUrl(target);
    // The ports were filled with scheme defaults, so a redirect to the same host with an explicit
    // ":443" after an https request passes. A move to plain http on a host that is not loopback is
    // refused.
    if (!from || !to || to->url.empty() || to->hasCredentials || !isSecureOrLoopback(*to) ||
        to->host != from->host || to->port != from->port) {
        return std::nullopt;
    }
    return to->url;
}

std::optional<std::string> safeMailtoURL(const std::string& url) {
    if (urlScheme(url) != "mailto") {
        // The text has no mailto scheme, so it is returned as given.
        return url;
    }
    static const char* const kKept[] = {"subject", "cc", "body"};
    // urlScheme found a scheme, so a ':' is present here.
    const std::string rest = url.substr(url.find(':') + 1);
    // The fragment is cut before the query is split, so a '#' never reaches a field value.
    const std::string withoutFragment = rest.substr(0, rest.find('#'));
    const size_t question = withoutFragment.find('?');
    const std::string address = withoutFragment.substr(0, question);
    if (!isOnePlainMailAddress(address)) {
        return std::nullopt;
    }
    // The address passed the decoded check; re-encoding only escapes characters that
    // mailtoSafeText does not list, and leaves valid escapes as they are.
    std::string safe = "mailto:" + mailtoSafeText(address);
    if (question == std::string::npos) {
        return safe;
    }
    const std::string query = withoutFragment.substr(question + 1);
    char separator = '?';
    size_t start = 0;
    // The loop runs while start <= size, so an empty query or a trailing '&' yields an empty
    // field, whose name "" is not kept.
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string field = query.substr(start, end - start);
        start = end + 1;
        const size_t equals = field.find('=');
        const std::optional<std::string> name = decodedFieldName(field.substr(0, equals));
        // "?Subject=hi&bcc=x&body=a%20b" becomes "?subject=hi&body=a%20b". Repeated kept fields
        // all stay, in their order.
        if (!name || std::find(std::begin(kKept), std::end(kKept), *name) == std::end(kKept)) {
            continue;
        }
        const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
        // One bad cc refuses the whole URL rather than just dropping the field.
        if (*name == "cc" && !isOnePlainMailAddress(value)) {
            return std::nullopt;
        }
        // The first kept field is joined with '?', each later one with '&'.
        safe += separator + *name + "=" + mailtoSafeText(value);
        separator = '&';
    }
    return safe;
}

} // namespace pf
