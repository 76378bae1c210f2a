#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pf {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue>;
using PlistData = std::vector<uint8_t>;

// A moment as property lists keep it: seconds since 2001-01-01 00:00:00 UTC.
struct PlistDate {
    double secondsSince2001 = 0.0;
    bool operator==(const PlistDate&) const = default;
};

// An integer from a file that does not fit in 64 bits, kept as written:
// an optional sign, then decimal digits.
struct PlistOutOfRangeInteger {
    std::string digits;
    bool operator==(const PlistOutOfRangeInteger&) const = default;
};

// An <integer> element of a file whose text is no integer at all ("0x6",
// "6abc", " 7"), kept as its text.
struct PlistMalformedInteger {
    std::string text;
    bool operator==(const PlistMalformedInteger&) const = default;
};

enum class PlistType { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };

// One property-list value. Typed reads convert the way the tablet platform's
// number and string objects do, so stored settings read back as expected
// whatever type wrote them.
class PlistValue {
public:
    PlistValue() = default;
    PlistValue(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) PlistValue(T value) : value_(static_cast<int64_t>(value)) {}
    template <std::floating_point T> PlistValue(T value) : value_(static_cast<double>(value)) {}
    PlistValue(const char* value) : value_(std::string(value)) {}
    PlistValue(std::string value) : value_(std::move(value)) {}
    PlistValue(PlistData value) : value_(std::move(value)) {}
    PlistValue(PlistDate value) : value_(value) {}
    PlistValue(PlistArray value) : value_(std::move(value)) {}
    PlistValue(PlistDictionary value) : value_(std::move(value)) {}

    static PlistValue data(PlistData bytes) { return PlistValue(std::move(bytes)); }
    static PlistValue date(double secondsSince2001) {
        return PlistValue(PlistDate{secondsSince2001});
    }
    // An integer beyond 64 bits; nullopt unless `digits` has the form above.
    static std::optional<PlistValue> outOfRangeInteger(std::string digits);
    static PlistValue malformedInteger(std::string text);

    // Out-of-range and malformed integers are of type Integer too: that is
    // what the file says they are.
    PlistType type() const {
        return value_.index() > static_cast<size_t>(PlistType::Dictionary)
                   ? PlistType::Integer
                   : static_cast<PlistType>(value_.index());
    }
    bool isNull() const { return type() == PlistType::Null; }
    bool isBool() const { return type() == PlistType::Bool; }
    bool isInteger() const { return type() == PlistType::Integer; }
    bool isReal() const { return type() == PlistType::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == PlistType::String; }
    bool isData() const { return type() == PlistType::Data; }
    bool isDate() const { return type() == PlistType::Date; }
    bool isArray() const { return type() == PlistType::Array; }
    bool isDictionary() const { return type() == PlistType::Dictionary; }
    // An integer too large (or too negative) for int64_t, read from a file: its
    // integerValue() saturates, stringValue() gives the digits as written.
    bool isOutOfRangeInteger() const {
        return std::holds_alternative<PlistOutOfRangeInteger>(value_);
    }
    // An integer element whose text is no integer: it reads as 0 and false,
    // stringValue() gives the text.
    bool isMalformedInteger() const {
        return std::holds_alternative<PlistMalformedInteger>(value_);
    }

    // Numbers: non-zero. Strings: "Y"/"y"/"T"/"t" first, or a non-zero leading
    // number ("YES", "true", "2" are true). Anything else: false.
    bool boolValue() const;
    // Reals truncate (saturating); strings parse optional sign and leading digits;
    // out-of-range integers saturate.
    int64_t integerValue() const;
    // Strings parse their leading decimal number; dates give their seconds.
    double doubleValue() const;
    // Numbers are formatted ("1"/"0" for booleans); other non-strings give "".
    std::string stringValue() const;

    // The contents when of that type, else an empty value.
    const std::string& text() const;
    const PlistData& dataValue() const;
    double dateValue() const;
    const PlistArray& array() const;
    const PlistDictionary& dictionary() const;
    // For building values in place; nullptr when of another type.
    std::string* mutableText();
    PlistArray* mutableArray();
    PlistDictionary* mutableDictionary();

    // The member of a dictionary, nullptr when absent or not a dictionary.
    const PlistValue* find(const std::string& key) const;
    // The element of an array, nullptr when out of range or not an array.
    const PlistValue* at(size_t index) const;

    bool operator==(const PlistValue& other) const = default;

private:
    // In PlistType's order; the out-of-range and malformed integers come last.
    std::variant<std::monostate, bool, int64_t, double, std::string, PlistData, PlistDate,
                 PlistArray, PlistDictionary, PlistOutOfRangeInteger, PlistMalformedInteger>
        value_;
};

} // namespace pf
