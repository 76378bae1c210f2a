// The property-list writer against libplist's own: the same bytes for every
// kind of value, and text that XML cannot carry never reaches the output.
#include "platform/foundation/PlistXmlWriter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace pf {
namespace {

// A libplist date holding the seconds whole: its own constructor takes 32-bit
// seconds, its binary reader the double.
plist_t libplistDate(double seconds) {
    uint64_t raw = 0;
    std::memcpy(&raw, &seconds, sizeof raw);
    std::vector<uint8_t> list = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x33};
    for (int shift = 56; shift >= 0; shift -= 8)
        list.push_back(static_cast<uint8_t>(raw >> shift));
    list.push_back(8); // the offset table: the one object at 8
    std::vector<uint8_t> trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = 17;
    list.insert(list.end(), trailer.begin(), trailer.end());
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(list.data()), static_cast<uint32_t>(list.size()),
                   &node);
    return node;
}

// libplist's node tree, built the way the defaults were written before the
// writer of our own: the reference for its output.
plist_t referenceNode(const PlistValue& value) {
    switch (value.type()) {
    case PlistType::Null:
        return nullptr;
    case PlistType::Bool:
        return plist_new_bool(value.boolValue() ? 1 : 0);
    case PlistType::Integer:
        return plist_new_uint(static_cast<uint64_t>(value.integerValue()));
    case PlistType::Real:
        return plist_new_real(value.doubleValue());
    case PlistType::String:
        return plist_new_string(value.stringValue().c_str());
    case PlistType::Data: {
        const auto& data = value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case PlistType::Date:
        return libplistDate(value.dateValue());
    case PlistType::Array: {
        plist_t array = plist_new_array();
        for (const auto& element : value.array())
            if (plist_t node = referenceNode(element))
                plist_array_append_item(array, node);
        return array;
    }
    case PlistType::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (const auto& [key, element] : value.dictionary())
            if (plist_t node = referenceNode(element))
                plist_dict_set_item(dictionary, key.c_str(), node);
        return dictionary;
    }
    }
    return nullptr;
}

std::string libplistXml(const PlistValue& value) {
    std::unique_ptr<void, void (*)(void*)> root(referenceNode(value),
                                                [](void* node) { plist_free(node); });
    if (!root)
        return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string text(xml, length);
    plist_to_xml_free(xml);
    // The one place ours differs: libplist writes a carriage return raw, which
    // every XML reader, libplist's aside, reads back as a line feed.
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
        text.replace(at, 1, "&#13;");
    return text;
}

PlistData bytes(size_t count) {
    PlistData data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
}

// Data at every depth, since libplist narrows its base64 lines with the indentation.
PlistValue nestedData(int depth) {
    PlistValue value = PlistValue::data(bytes(100));
    for (int level = 0; level < depth; ++level)
        value = PlistValue(PlistArray{value, PlistValue::data(bytes(static_cast<size_t>(level)))});
    return value;
}

struct Case {
    const char* name;
    PlistValue value;
    bool readsBackEqual = true; // nan never equals itself; dates keep whole seconds
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class PlistXmlMatchesLibplist : public ::testing::TestWithParam<Case> {};

TEST_P(PlistXmlMatchesLibplist, ByteForByteAndReadsBackEqual) {
    const PlistValue& value = GetParam().value;
    const std::string xml = PropertyList::toXml(value);
    EXPECT_EQ(xml, libplistXml(value));
    // Read back the way the program reads its files.
    auto back = PropertyList::parse(std::vector<uint8_t>(xml.begin(), xml.end()));
    ASSERT_TRUE(back.has_value());
    if (GetParam().readsBackEqual) {
        EXPECT_EQ(*back, value);
    }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, PlistXmlMatchesLibplist,
    ::testing::Values(
        Case{"Integers", PlistArray{0, 1, -1, 42, std::numeric_limits<int64_t>::max(),
                                    std::numeric_limits<int64_t>::min()}},
        Case{"Booleans", PlistArray{true, false}},
        Case{"Reals",
             PlistArray{0.0, -0.0, 0.5, 1.0, 3.0, 0.1, 1.0 / 3, 1e300, -1e-300, 1e16, 1.5e17,
                        9.3e18, 5e-324, 123456789.125, kNan, kInfinity, -kInfinity},
             false},
        Case{"WholeReals", PlistArray{2.0, -7.0, 100.0, 1e22, 4503599627370496.0}},
        Case{"Strings", PlistArray{"", "plain", "a<b>&c\"d'e]]>f", "tab\tline\nreturn\r",
                                   "\xc5\xbe\xc4\x8d \xf0\x9f\x98\x80", "&amp; stays &amp;"}},
        Case{"KeysNeedingEscapes",
             PlistDictionary{{"", "empty key"}, {"k<&>\"'", 1}, {"\xc5\xbe", 2}}},
        Case{"Data", PlistArray{PlistValue::data({}), PlistValue::data(bytes(1)),
                                PlistValue::data(bytes(2)), PlistValue::data(bytes(3)),
                                PlistValue::data(bytes(57)), PlistValue::data(bytes(200))}},
        Case{"DataAtTheTop", PlistValue::data(bytes(120))},
        Case{"DataNestedTwelveDeep", nestedData(12)},
        Case{"Dates",
             PlistArray{PlistValue::date(0), PlistValue::date(0.4), PlistValue::date(-0.5),
                        PlistValue::date(-978307199.5), PlistValue::date(700000000),
                        PlistValue::date(-2e9)},
             false},
        // Beyond 32-bit seconds: years 1 to 9999 read back whole.
        Case{"DatesOfAnyYear",
             PlistArray{PlistValue::date(-4e9), PlistValue::date(4e9), PlistValue::date(-3e9),
                        PlistValue::date(2.5e11), PlistValue::date(-63113904000.0),
                        PlistValue::date(252423993599.0)}},
        // Written as libplist writes them, though its reader takes no such year.
        Case{"DatesBeyondFourDigitYears",
             PlistArray{PlistValue::date(1e14), PlistValue::date(-64092211200.0),
                        PlistValue::date(252423993600.0), PlistValue::date(3.2e15),
                        PlistValue::date(1e17), PlistValue::date(-1e300), PlistValue::date(kNan),
                        PlistValue::date(kInfinity)},
             false},
        Case{"EmptyContainers", PlistDictionary{{"a", PlistArray{}}, {"d", PlistDictionary{}}}},
        Case{"StringAtTheTop", "top"},
        Case{"Nested",
             PlistDictionary{
                 {"gameState", 3},
                 {"list", PlistArray{1, "two", PlistArray{PlistArray{}, 2.5},
                                     PlistDictionary{{"x", PlistValue::data(bytes(60))}}}},
                 {"p1.name", "Ana & Bo"},
                 {"deep", PlistDictionary{{"inner", PlistDictionary{{"deeper", false}}}}}}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(PlistXml, RandomRealsMatchLibplist) {
    std::mt19937_64 random(7);
    PlistArray reals;
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        reals.emplace_back(i % 2 ? value : double(int64_t(bits % 2000000) - 1000000) / 64);
    }
    const PlistValue value(std::move(reals));
    EXPECT_EQ(PropertyList::toXml(value), libplistXml(value));
}

TEST(PlistXml, NullsAreLeftOutAndANullRootWritesNothing) {
    const PlistValue value(PlistDictionary{{"gone", PlistValue()},
                                           {"kept", PlistArray{PlistValue(), 1}},
                                           {"only nulls", PlistArray{PlistValue()}}});
    EXPECT_EQ(PropertyList::toXml(value), libplistXml(value));
    EXPECT_EQ(PropertyList::toXml(PlistValue()), "");
}

// What a file must never get, whatever a caller stores.
TEST(PlistXml, TextXmlCannotCarryIsWrittenAsReplacementCharacters) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"a\xff"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                    // not UTF-8 at all
        {"a\xc3", "a\xEF\xBF\xBD"},                               // cut short
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // lone surrogate
        {"a\x01z", "a\xEF\xBF\xBDz"},                             // C0 control
        {"\x1b[31m", "\xEF\xBF\xBD[31m"},
        {"\xef\xbf\xbe|\xef\xbf\xbf", "\xEF\xBF\xBD|\xEF\xBF\xBD"}, // U+FFFE, U+FFFF
        {"\xef\xbf\xbd ok", "\xEF\xBF\xBD ok"},                     // U+FFFD itself stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string xml = PropertyList::toXml(PlistValue(PlistDictionary{{c.text, c.text}}));
        EXPECT_TRUE(isXmlText(xml));
        auto back = PropertyList::parse(std::vector<uint8_t>(xml.begin(), xml.end()));
        ASSERT_TRUE(back.has_value());
        ASSERT_NE(back->find(c.written), nullptr);
        EXPECT_EQ(back->find(c.written)->stringValue(), c.written);
    }
    // A NUL inside a string: replaced rather than cutting the string short.
    const std::string withNul("a\0b", 3);
    const std::string xml = PropertyList::toXml(PlistValue(withNul));
    EXPECT_NE(xml.find("<string>a\xEF\xBF\xBD"
                       "b</string>"),
              std::string::npos)
        << xml;
}

} // namespace
} // namespace pf
