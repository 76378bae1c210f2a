/*
 * Parses the text of <real>, <date> and <data> elements into numbers and bytes, refusing anything
 * outside the exact forms accepted. Each parser first trims or skips XML white space and then
 * consumes its input piece by piece. dateFromText chains takeNumber and take over a shrinking
 * view, then converts the checked fields with daysFromCivil. isXmlSpace is shared with the reader.
 */
#include "platform/foundation/PlistXmlLeaves.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pf::PlistXmlLeaves {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The digits at the front of `text`, taken off it; nullopt unless there are
// between one and `most` of them.
std::optional<int64_t> takeNumber(std::string_view& text, size_t most) {
    // More digits than `most` fail outright instead of stopping early, so a month written "012" is
    // refused; at most 12 digits keep the value well inside int64_t.
    size_t length = 0;
    int64_t value = 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') {
        if (length == most)
            return std::nullopt;
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    if (length == 0)
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, year 0 included,
// as the C library's calendar counts them.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Counting years from March puts each leap day at the end of its year. Trace 1970-01-01: year
    // becomes 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080
    // - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Rounds the era down for negative years, so year -1 falls in era -1.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool isLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int64_t year, int64_t month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<double> realFromText(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a '-' but not a '+', so a leading '+' is removed here and "+-5" is refused.
    const bool plus = take(text, '+');
    if (text.empty() || (plus && text.front() == '-'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Any character after the number rejects the text; this check holds on out-of-range input too,
    // where from_chars still reports how far the pattern reached.
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Past what a double holds: infinity, or zero for a tiny one.
        const size_t exponent = text.find_first_of("eE");
        // Only the exponent's sign is looked at: "1e-400" gives 0.0 and "-1e400" gives minus
        // infinity.
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() &&
                          text[exponent + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return text.front() == '-' ? -magnitude : magnitude;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> dateFromText(std::string_view text) {
    text = trimmed(text);
    if (text.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const bool negative = take(text, '-');
    // A leading '-' makes the year negative; the year itself may have up to 12 digits.
    const auto year = takeNumber(text, 12);
    std::optional<int64_t> month, day, hour, minute, second;
    if (!year || !take(text, '-') || !(month = takeNumber(text, 2)) || !take(text, '-') ||
        !(day = takeNumber(text, 2)) || !take(text, 'T') || !(hour = takeNumber(text, 2)) ||
        !take(text, ':') || !(minute = takeNumber(text, 2)) || !take(text, ':') ||
        !(second = takeNumber(text, 2)) || !take(text, 'Z') || !text.empty())
        return std::nullopt;
    const int64_t signedYear = negative ? -*year : *year;
    // Day limits follow the signed year, so 29 February passes only in leap years; a second of 60
    // is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(signedYear, *month) ||
        *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    constexpr int64_t kSecondsFrom1970To2001 = 978307200;
    const int64_t days = daysFromCivil(signedYear, *month, *day);
    const int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second;
    // Example: 2001-01-01T00:00:00Z gives 11323 days, which is 978307200 seconds, and so 0.
    return static_cast<double>(seconds - kSecondsFrom1970To2001);
}

std::optional<PlistData> dataFromBase64(std::string_view text) {
    PlistData data;
    data.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int digits = 0;  // in the group under way
    int padding = 0; // "=" seen: only more of them and white space may follow
    for (char c : text) {
        if (isXmlSpace(c))
            continue;
        if (c == '=') {
            // Padding may only follow at least two digits of a group, and no more than two '=' may
            // appear.
            if (++padding > 2 || digits < 2)
                return std::nullopt;
            continue;
        }
        const int digit = base64Digit(c);
        // Any character outside the alphabet, or a digit after '=', fails the whole text.
        if (digit < 0 || padding > 0)
            return std::nullopt;
        group = group << 6 | static_cast<uint32_t>(digit);
        if (++digits == 4) {
            data.push_back(static_cast<uint8_t>(group >> 16));
            data.push_back(static_cast<uint8_t>(group >> 8));
            data.push_back(static_cast<uint8_t>(group));
            group = 0;
            digits = 0;
        }
    }
    // A last group of two or three digits holds one or two bytes, padded or not.
    if (digits == 1 || (padding > 0 && digits + padding != 4))
        return std::nullopt;
    if (digits == 2) {
        data.push_back(static_cast<uint8_t>(group >> 4));
    } else if (digits == 3) {
        // Three leftover digits hold 18 bits: "TWE=" leaves group 79236, giving bytes 77 and 97.
        data.push_back(static_cast<uint8_t>(group >> 10));
        data.push_back(static_cast<uint8_t>(group >> 2));
    }
    return data;
}

} // namespace pf::PlistXmlLeaves
