/*
 * Implements PlistValue's typed reads. Each accessor settles the out-of-range and malformed
 * integers before switching on type(); type() reports both as Integer, and std::get<int64_t> would
 * throw for them. Strings convert through local parsers that skip leading whitespace, read a
 * leading number and ignore what follows. Reference accessors fall back to a function-local static
 * empty value, so they never return null.
 */
#include "platform/foundation/PlistValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace pf {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

size_t skipSpace(const std::string& s, size_t i = 0) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// A letter decides only when it is the first non-space character. Otherwise a sign and leading
// zeros are skipped and a digit 1 to 9 makes it true: "-007" is true, "0.5" false, and empty or
// all-space text false.
bool stringBool(const std::string& s) {
    size_t i = skipSpace(s);
    if (i == s.size())
        return false;
    char c = s[i];
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
        return true;
    if (c == '+' || c == '-')
        ++i;
    while (i < s.size() && s[i] == '0')
        ++i;
    return i < s.size() && s[i] >= '1' && s[i] <= '9';
}

int64_t stringInteger(const std::string& s) {
    size_t i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Accumulate towards the sign so the most negative value fits; saturate on overflow.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    // Reading stops at the first non-digit, so "12abc" gives 12 and text with no digits gives 0.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        if (negative) {
            // Division truncates toward zero, which for the negative kMin + digit is the ceiling,
            // so this holds exactly when value * 10 - digit would fall below kMin.
            if (value < (kMin + digit) / 10)
                return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10)
                return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

double stringDouble(const std::string& s) {
    size_t i = skipSpace(s);
    // std::from_chars accepts neither a leading '+' nor leading whitespace, so both are skipped
    // first. Text with no number at its start reads as 0.0.
    if (i < s.size() && s[i] == '+')
        ++i;
    double value = 0.0;
    auto result = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return value;
    return result.ec == std::errc() ? value : 0.0;
}

int64_t truncated(double d) {
    if (std::isnan(d))
        return 0;
    // 2^63 exactly; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // Values from 2^63 up saturate to the maximum and values below -2^63 to the minimum. NaN gives
    // 0.
    if (d >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (d < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

std::string formatDouble(double d) {
    // Non-finite values are spelled here, so NaN reads "nan" whatever its sign bit. Finite values
    // use to_chars' shortest round-trip form, such as 0.1 as "0.1", which fits well inside 64
    // characters.
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

} // namespace

// Requires at least one digit after the optional sign, so a bare "-" or "+" is refused.
std::optional<PlistValue> PlistValue::outOfRangeInteger(std::string digits) {
    std::string_view body(digits);
    if (body.starts_with('-') || body.starts_with('+'))
        body.remove_prefix(1);
    if (body.empty())
        return std::nullopt;
    for (char c : body)
        if (!(c >= '0' && c <= '9'))
            return std::nullopt;
    PlistValue value;
    value.value_ = PlistOutOfRangeInteger{std::move(digits)};
    return value;
}

PlistValue PlistValue::malformedInteger(std::string text) {
    PlistValue value;
    value.value_ = PlistMalformedInteger{std::move(text)};
    return value;
}

bool PlistValue::boolValue() const {
    if (isOutOfRangeInteger())
        return true; // never zero
    if (isMalformedInteger())
        return false;
    switch (type()) {
    case PlistType::Bool:
        return std::get<bool>(value_);
    case PlistType::Integer:
        return std::get<int64_t>(value_) != 0;
    case PlistType::Real:
        return std::get<double>(value_) != 0.0;
    case PlistType::String:
        return stringBool(std::get<std::string>(value_));
    default:
        return false;
    }
}

int64_t PlistValue::integerValue() const {
    // Saturation follows the written sign: a leading '-' gives the minimum, and anything else, "+"
    // included, gives the maximum.
    if (auto* big = std::get_if<PlistOutOfRangeInteger>(&value_))
        return big->digits.starts_with('-') ? std::numeric_limits<int64_t>::min()
                                            : std::numeric_limits<int64_t>::max();
    if (isMalformedInteger())
        return 0;
    switch (type()) {
    case PlistType::Bool:
        return std::get<bool>(value_) ? 1 : 0;
    case PlistType::Integer:
        return std::get<int64_t>(value_);
    case PlistType::Real:
        return truncated(std::get<double>(value_));
    case PlistType::String:
        return stringInteger(std::get<std::string>(value_));
    default:
        return 0;
    }
}

double PlistValue::doubleValue() const {
    if (auto* big = std::get_if<PlistOutOfRangeInteger>(&value_))
        return std::strtod(big->digits.c_str(), nullptr);
    if (isMalformedInteger())
        return 0.0;
    switch (type()) {
    case PlistType::Bool:
        return std::get<bool>(value_) ? 1.0 : 0.0;
    case PlistType::Integer:
        return static_cast<double>(std::get<int64_t>(value_));
    case PlistType::Real:
        return std::get<double>(value_);
    case PlistType::String:
        return stringDouble(std::get<std::string>(value_));
    // Only doubleValue reads a date as a number; boolValue and integerValue give false and 0 for
    // it.
    case PlistType::Date:
        return std::get<PlistDate>(value_).secondsSince2001;
    default:
        return 0.0;
    }
}

std::string PlistValue::stringValue() const {
    if (auto* big = std::get_if<PlistOutOfRangeInteger>(&value_))
        return big->digits;
    if (auto* malformed = std::get_if<PlistMalformedInteger>(&value_))
        return malformed->text;
    switch (type()) {
    case PlistType::Bool:
        return std::get<bool>(value_) ? "1" : "0";
    case PlistType::Integer:
        return std::to_string(std::get<int64_t>(value_));
    case PlistType::Real:
        return formatDouble(std::get<double>(value_));
    case PlistType::String:
        return std::get<std::string>(value_);
    default:
        return {};
    }
}

const std::string& PlistValue::text() const {
    static const std::string empty;
    // A reference into value_ stays valid only while this value lives and keeps its type.
    auto* text = std::get_if<std::string>(&value_);
    return text ? *text : empty;
}

const PlistData& PlistValue::dataValue() const {
    static const PlistData empty;
    auto* data = std::get_if<PlistData>(&value_);
    return data ? *data : empty;
}

double PlistValue::dateValue() const {
    auto* date = std::get_if<PlistDate>(&value_);
    return date ? date->secondsSince2001 : 0.0;
}

const PlistArray& PlistValue::array() const {
    static const PlistArray empty;
    auto* array = std::get_if<PlistArray>(&value_);
    return array ? *array : empty;
}

const PlistDictionary& PlistValue::dictionary() const {
    static const PlistDictionary empty;
    auto* dictionary = std::get_if<PlistDictionary>(&value_);
    return dictionary ? *dictionary : empty;
}

// Unlike the readers, these give nullptr on another type, because a shared static empty cannot be
// handed out for writing.
std::string* PlistValue::mutableText() {
    return std::get_if<std::string>(&value_);
}

PlistArray* PlistValue::mutableArray() {
    return std::get_if<PlistArray>(&value_);
}

PlistDictionary* PlistValue::mutableDictionary() {
    return std::get_if<PlistDictionary>(&value_);
}

const PlistValue* PlistValue::find(const std::string& key) const {
    auto* dictionary = std::get_if<PlistDictionary>(&value_);
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

const PlistValue* PlistValue::at(size_t index) const {
    auto* array = std::get_if<PlistArray>(&value_);
    return array && index < array->size() ? &(*array)[index] : nullptr;
}

} // namespace pf
