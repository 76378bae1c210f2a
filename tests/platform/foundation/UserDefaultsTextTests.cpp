// Strings a settings file cannot hold are refused where they are set, so the
// file stays readable by every property-list reader.
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "tests/support/BinaryPlistBuilder.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace pf {
namespace {

// A named bad string, so test names and messages show the name instead of the bytes.
struct BadText {
    const char* name;
    std::string text;
};

void PrintTo(const BadText& bad, std::ostream* out) {
    *out << bad.name;
}

// Each one, written as it is, makes the file ill-formed XML.
const BadText kBadTexts[] = {
    {"InvalidByte", "Ana\xff"},
    {"CutShortSequence", "Ana\xc5"},
    {"Overlong", "\xc0\xae"},
    {"LoneSurrogate", "x\xed\xb0\x80"},
    {"CodePointPastTheEnd", "\xf4\x90\x80\x80"},
    {"ControlCharacter", "Ana\x07"},
    {"Escape", "\x1b[2J"},
    {"Nul", std::string("An\0a", 4)},
    {"NonCharacterFFFE", "\xef\xbf\xbe"},
    {"NonCharacterFFFF", "a\xef\xbf\xbf"},
};

class UserDefaultsRefusesText : public test::FoundationTest,
                                public ::testing::WithParamInterface<BadText> {
protected:
    // Stores `value` over a good one and checks the refusal: one line naming
    // the key, the old value kept, and a file that still reads.
    void expectRefused(const PlistValue& value, const std::string& key, const std::string& named) {
        // First saves good values, so `before` and the file both reflect a known readable state.
        auto& defaults = UserDefaults::standard();
        defaults.setString("Computer 1", "p1.name");
        defaults.setString("kept", key);
        ASSERT_TRUE(defaults.waitUntilSaved());
        const PlistDictionary before = defaults.storedValues();

        ::testing::internal::CaptureStderr();
        // The refusal should print exactly one line, naming the key in quotes, and leave every
        // stored value as it was.
        defaults.setObject(value, key);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find("\"" + named + "\""), std::string::npos) << message;
        EXPECT_EQ(defaults.storedValues(), before);

        // A later save must still succeed and write a file that parses and passes isXmlText.
        defaults.setInteger(2, "gameState"); // a later save still writes a readable file
        ASSERT_TRUE(defaults.waitUntilSaved());
        const auto file = PropertyList::readFile(xdg.defaultsPath());
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->find("p1.name")->stringValue(), "Computer 1");
        EXPECT_EQ(file->find("gameState")->integerValue(), 2);
        const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
        EXPECT_TRUE(isXmlText(std::string(bytes->begin(), bytes->end())));
    }
};

TEST_P(UserDefaultsRefusesText, AsAValue) {
    expectRefused(PlistValue(GetParam().text), "p2.name", "p2.name");
}

// The bad text sits two levels deep, but the message names the top-level key.
TEST_P(UserDefaultsRefusesText, InsideAnArrayOrDictionary) {
    expectRefused(PlistArray{"fine", PlistArray{GetParam().text}}, "list", "list");
    expectRefused(PlistDictionary{{"inner", PlistDictionary{{"deep", GetParam().text}}}}, "dict",
                  "dict");
}

// The bad text is a key inside a dictionary value.
TEST_P(UserDefaultsRefusesText, AsANestedKey) {
    expectRefused(PlistDictionary{{GetParam().text, 1}}, "dict", "dict");
}

TEST_P(UserDefaultsRefusesText, AsTheKeyItself) {
    auto& defaults = UserDefaults::standard();
    // Only the "p1. prefix of the key is matched in the message. Nothing may be stored under the
    // full key.
    const std::string key = "p1." + GetParam().text;
    ::testing::internal::CaptureStderr();
    defaults.setInteger(1, key);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find("\"p1."), std::string::npos) << message;
    EXPECT_EQ(defaults.objectForKey(key), nullptr);
}

class UserDefaultsText : public test::FoundationTest {};

INSTANTIATE_TEST_SUITE_P(Texts, UserDefaultsRefusesText, ::testing::ValuesIn(kBadTexts),
                         [](const ::testing::TestParamInfo<BadText>& bad) {
                             return std::string(bad.param.name);
                         });

// Tab, newline, carriage return, multibyte text and XML's special characters are accepted without
// a message and read back from disk unchanged.
TEST_F(UserDefaultsText, TextXmlAllowsIsStoredAsItIs) {
    auto& defaults = UserDefaults::standard();
    const std::string texts[] = {
        "",       "tab\tline\nreturn\r", "\xc5\xbd\xc4\x8d \xf0\x9f\x98\x80",
        "<&>\"'", "\xef\xbf\xbd",        "\xef\xbf\xbd\xef\xb7\x90"};
    ::testing::internal::CaptureStderr();
    for (size_t i = 0; i < std::size(texts); ++i)
        defaults.setString(texts[i], "text" + std::to_string(i));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const auto file = PropertyList::readFile(xdg.defaultsPath());
    ASSERT_TRUE(file.has_value());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(file->find("text" + std::to_string(i))->stringValue(), texts[i]);
}

// A binary file from elsewhere may hold such text already (XML cannot, and is
// refused); the next save still writes a file every reader accepts.
TEST_F(UserDefaultsText, TextReadFromAFileIsWrittenBackReadable) {
    std::filesystem::create_directories(std::filesystem::path(xdg.defaultsPath()).parent_path());
    test::BinaryPlistBuilder list;
    // The string is split after \xff because otherwise the hex escape would also swallow the
    // following "a".
    const std::vector<uint8_t> binary =
        list.build(list.dictionary({{list.ascii("p1.name"), list.ascii("An\xff"
                                                                       "a\x01")}}));
    std::ofstream(xdg.defaultsPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(binary.data()), static_cast<long>(binary.size()));
    auto& defaults = UserDefaults::standard();
    // Changing another key rewrites the whole file, including the foreign string.
    defaults.setInteger(1, "gameState");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(isXmlText(std::string(bytes->begin(), bytes->end())));
    const auto file = PropertyList::readFile(xdg.defaultsPath());
    ASSERT_TRUE(file.has_value());
    ASSERT_NE(file->find("p1.name"), nullptr);
    // Each unwritable byte comes back as the same three-byte sequence rather than being dropped,
    // so the letters around it keep their places.
    EXPECT_EQ(file->find("p1.name")->stringValue(), "An\xef\xbf\xbd"
                                                    "a\xef\xbf\xbd");
}

} // namespace
} // namespace pf
