/*
 * Checks how a single value converts to bool, integer, real and string, from a table with one row
 * per value. Further tests check the type queries, that container accessors on a value of another
 * type give empty results or null, and that equality looks deep and compares types strictly.
 */
#include "platform/foundation/PlistValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pf {
namespace {

// One row: a value and what each of the four conversions must return for it.
struct Conversion {
    PlistValue value;
    bool asBool;
    int64_t asInteger;
    double asDouble;
    std::string asString;
};

// GoogleTest calls this to name a failing row, showing the type as its underlying integer and the
// value as text.
void PrintTo(const Conversion& c, std::ostream* out) {
    *out << "type " << int(c.value.type()) << " \"" << c.value.stringValue() << "\"";
}

class PlistValueConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(PlistValueConversion, ReadsAsEachType) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.boolValue(), c.asBool);
    EXPECT_EQ(c.value.integerValue(), c.asInteger);
    EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
    EXPECT_EQ(c.value.stringValue(), c.asString);
}

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Reals truncate toward zero (2.9 and -2.9 give 2 and -2) and clamp past the int64 range. Strings
// take their integer from leading spaces, a sign and digits: "42abc" gives 42, "3.75" gives 3.
// Their bool is true for "YES", "yes", "true" or a nonzero number, so "000" and "abc" are false.
// Data and arrays read as false, 0 and "".
INSTANTIATE_TEST_SUITE_P(
    Table, PlistValueConversion,
    ::testing::Values(
        Conversion{PlistValue(), false, 0, 0.0, ""}, Conversion{true, true, 1, 1.0, "1"},
        Conversion{false, false, 0, 0.0, "0"}, Conversion{0, false, 0, 0.0, "0"},
        Conversion{2, true, 2, 2.0, "2"}, Conversion{-7, true, -7, -7.0, "-7"},
        Conversion{2.9, true, 2, 2.9, "2.9"}, Conversion{-2.9, true, -2, -2.9, "-2.9"},
        Conversion{0.25, true, 0, 0.25, "0.25"}, Conversion{1e300, true, kMax, 1e300, "1e+300"},
        Conversion{-1e300, true, kMin, -1e300, "-1e+300"}, Conversion{"YES", true, 0, 0.0, "YES"},
        Conversion{"yes", true, 0, 0.0, "yes"}, Conversion{"true", true, 0, 0.0, "true"},
        Conversion{"NO", false, 0, 0.0, "NO"}, Conversion{"false", false, 0, 0.0, "false"},
        Conversion{"", false, 0, 0.0, ""}, Conversion{"42abc", true, 42, 42.0, "42abc"},
        Conversion{"  -12", true, -12, -12.0, "  -12"}, Conversion{"+5", true, 5, 5.0, "+5"},
        Conversion{"007", true, 7, 7.0, "007"}, Conversion{"0", false, 0, 0.0, "0"},
        Conversion{"000", false, 0, 0.0, "000"}, Conversion{"3.75", true, 3, 3.75, "3.75"},
        Conversion{"abc", false, 0, 0.0, "abc"},
        Conversion{"99999999999999999999", true, kMax, 1e20, "99999999999999999999"},
        Conversion{"-99999999999999999999", true, kMin, -1e20, "-99999999999999999999"},
        Conversion{PlistValue::data({1, 2}), false, 0, 0.0, ""},
        Conversion{PlistArray{1}, false, 0, 0.0, ""}));

TEST(PlistValue, NotANumberTruncatesToZero) {
    // NaN has no integer to truncate to, so it reads as 0.
    EXPECT_EQ(PlistValue(std::nan("")).integerValue(), 0);
}

TEST(PlistValue, TypeQueries) {
    EXPECT_TRUE(PlistValue().isNull());
    EXPECT_TRUE(PlistValue(true).isBool() && PlistValue(true).isNumber());
    EXPECT_TRUE(PlistValue(3).isInteger() && PlistValue(3).isNumber());
    // size_t and float constructors map to the integer and real types.
    EXPECT_TRUE(PlistValue(size_t(3)).isInteger());
    EXPECT_TRUE(PlistValue(3.0f).isReal());
    EXPECT_TRUE(PlistValue("x").isString() && !PlistValue("x").isNumber());
    EXPECT_TRUE(PlistValue::data({}).isData());
    EXPECT_TRUE(PlistValue::date(1.0).isDate());
    EXPECT_TRUE(PlistValue(PlistArray{}).isArray());
    EXPECT_TRUE(PlistValue(PlistDictionary{}).isDictionary());
}

TEST(PlistValue, ContainerAccessIsSafeOnOtherTypes) {
    PlistValue number(5);
    EXPECT_TRUE(number.array().empty());
    EXPECT_TRUE(number.dictionary().empty());
    EXPECT_TRUE(number.dataValue().empty());
    EXPECT_EQ(number.find("x"), nullptr);
    // at(), find() and mutableArray() give null rather than failing on a non-container, and at()
    // gives null past the end.
    EXPECT_EQ(number.at(0), nullptr);
    EXPECT_EQ(number.mutableArray(), nullptr);

    PlistValue dict(PlistDictionary{{"a", 1}, {"b", PlistArray{"x", "y"}}});
    ASSERT_NE(dict.find("b"), nullptr);
    EXPECT_EQ(dict.find("b")->at(1)->stringValue(), "y");
    EXPECT_EQ(dict.find("b")->at(2), nullptr);
    EXPECT_EQ(dict.find("missing"), nullptr);
    (*dict.mutableDictionary())["c"] = 3;
    EXPECT_EQ(dict.find("c")->integerValue(), 3);
}

TEST(PlistValue, EqualityIsDeepAndTypeStrict) {
    PlistValue a(PlistDictionary{{"k", PlistArray{1, 2.5, "s"}}});
    PlistValue b(PlistDictionary{{"k", PlistArray{1, 2.5, "s"}}});
    PlistValue c(PlistDictionary{{"k", PlistArray{1, 2.5, "t"}}});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Equal numbers of different types are unequal: an integer 1 is neither the real 1.0 nor true.
    EXPECT_NE(PlistValue(1), PlistValue(1.0));
    EXPECT_NE(PlistValue(1), PlistValue(true));
}

} // namespace
} // namespace pf
