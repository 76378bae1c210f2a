/*
 * Turns integer text and binary integers into PlistValues, keeping any value beyond int64_t as
 * decimal digits in an out-of-range integer instead of clamping it. fromText checks the form
 * first, so only a sign and digits reach magnitude(); the other two work on raw bits and spell
 * large values with decimal().
 */
#include "platform/foundation/PlistIntegers.h"

#include <limits>
#include <optional>
#include <string_view>

namespace pf::PlistIntegers {

namespace {

constexpr uint64_t kLargest = std::numeric_limits<int64_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The magnitude of decimal digits, nullopt beyond 64 bits.
std::optional<uint64_t> magnitude(std::string_view digits) {
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (char c : digits) {
        const auto digit = static_cast<uint64_t>(c - '0');
        // value > (kMax - digit) / 10 holds exactly when value * 10 + digit would pass kMax, so
        // the loop stops before any wrap.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

__extension__ typedef unsigned __int128 UInt128;

std::string decimal(UInt128 magnitude, bool negative) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return (negative ? "-" : "") + digits;
}

} // namespace

PlistValue fromText(std::string text) {
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    bool allDigits = !digits.empty();
    for (char c : digits)
        allDigits = allDigits && isDigit(c);
    if (!allDigits)
        return PlistValue::malformedInteger(std::move(text));
    const std::optional<uint64_t> value = magnitude(digits);
    // A negative magnitude may be one larger: "-9223372036854775808" gives 2^63, and 0 - 2^63 in
    // unsigned arithmetic is int64_t's minimum. The text is already a sign and digits, so
    // outOfRangeInteger cannot give nullopt here.
    if (!value || *value > kLargest + (negative ? 1 : 0))
        return *PlistValue::outOfRangeInteger(std::move(text));
    return negative ? PlistValue(static_cast<int64_t>(0 - *value))
                    : PlistValue(static_cast<int64_t>(*value));
}

PlistValue fromSixteenBytes(uint64_t high, uint64_t low) {
    constexpr uint64_t kSignBit = uint64_t(1) << 63;
    // The 128 bits fit in int64_t exactly when the high half only repeats bit 63 of the low half:
    // all zeros with it clear, or all ones with it set.
    if ((high == 0 && low < kSignBit) || (high == ~uint64_t(0) && low >= kSignBit))
        return PlistValue(static_cast<int64_t>(low));
    const bool negative = (high & kSignBit) != 0;
    UInt128 value = static_cast<UInt128>(high) << 64 | low;
    if (negative)
        value = ~value + 1;
    return *PlistValue::outOfRangeInteger(decimal(value, negative));
}

PlistValue fromUnsigned(uint64_t value) {
    if (value <= kLargest)
        return PlistValue(static_cast<int64_t>(value));
    return *PlistValue::outOfRangeInteger(decimal(value, false));
}

} // namespace pf::PlistIntegers
