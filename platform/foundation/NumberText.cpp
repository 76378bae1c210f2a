/*
 * Wraps std::from_chars so that the whole text must be the number. parseSeconds first screens
 * characters, allowing only digits and at most one point.
 */
#include "platform/foundation/NumberText.h"

#include <charconv>
#include <cmath>

namespace pf {

std::optional<long long> parseWholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars reports out of range beyond long long, so "99999999999999999999" gives nothing.
    // "-5" is accepted.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseSeconds(std::string_view text) {
    // from_chars alone would also take a sign, an exponent, "inf" and "nan".
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // "." alone has no digit and is refused; "5." and ".5" pass.
    if (!digit) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Values too large for a double fail here, through the error or the finiteness check.
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace pf
