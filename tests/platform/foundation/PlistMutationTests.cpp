// A saved game's settings file, as the game's defaults write it, in XML and in
// libplist's binary form, damaged at random (bytes flipped, inserted, deleted,
// overwritten) and read: never a crash, and whatever reads holds no key or
// string with a NUL, nests within the limit, counts what it left out as it
// reports it, and is written and read back the same. Seeded; the cases are
// fewer under the sanitizers. For a long run set PAWNFARE_PLIST_MUTATIONS=N
// (cases per form).

#include "platform/foundation/PlistReadLimits.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/FoundationTest.h"
#include "tests/support/LibplistReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define PLIST_MUTATIONS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIST_MUTATIONS_SANITIZED 1
#endif
#endif

namespace pf {
namespace {

// The saved record's keys as the game lays them out, for four seats of four
// tokens each, with values as a game under way has them.
void storeSavedGame(UserDefaults& defaults) {
    defaults.setBool(true, "runAlready");
    defaults.setInteger(3, "gameState");
    defaults.setInteger(1, "selectedThemeIndex");
    for (int seat = 1; seat <= 4; ++seat) {
        const std::string p = "p" + std::to_string(seat) + ".";
        defaults.setString(seat == 1 ? "Ana \xC3\xA9" : "Computer " + std::to_string(seat),
                           p + "name");
        defaults.setBool(seat == 1, p + "isHuman");
        defaults.setBool(seat <= 3, p + "isActive");
        defaults.setInteger(seat + 2, p + "lastDice");
        defaults.setInteger(seat == 3 ? 2 : 0, p + "kickOffCounter");
        for (int token = 0; token < 4; ++token) {
            const std::string f = p + "f" + std::to_string(token) + ".";
            defaults.setInteger(token + 1, f + "startPosition");
            defaults.setInteger(seat * 10 + token * 7, f + "krogecIndex");
            defaults.setBool(token == 0 && seat == 2, f + "isGlowing");
        }
    }
    defaults.setInteger(2, "currentPlayer");
    defaults.setInteger(4, "dice");
}

int casesPerForm() {
    if (const char* chosen = std::getenv("PAWNFARE_PLIST_MUTATIONS"); chosen && *chosen)
        return std::max(1, std::atoi(chosen));
#if defined(PLIST_MUTATIONS_SANITIZED)
    return 500;
#else
    return 2500;
#endif
}

void mutate(std::vector<uint8_t>& bytes, std::mt19937_64& random) {
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
        const size_t at = bytes.empty() ? 0 : random() % bytes.size();
        const auto byte = static_cast<uint8_t>(random());
        switch (random() % 4) {
        case 0:
            if (!bytes.empty())
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), byte);
            break;
        case 2:
            if (!bytes.empty())
                bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at));
            break;
        default:
            if (!bytes.empty())
                bytes[at] = byte;
            break;
        }
    }
}

// Arrays and dictionaries down the deepest path; false when a key or string holds a NUL.
bool soundValue(const PlistValue& value, int& depth) {
    if (value.isString())
        return value.text().find('\0') == std::string::npos;
    if (!value.isArray() && !value.isDictionary())
        return true;
    int deepest = 0;
    if (value.isArray()) {
        for (const PlistValue& element : value.array()) {
            int below = 0;
            if (!soundValue(element, below))
                return false;
            deepest = std::max(deepest, below);
        }
    } else {
        for (const auto& [key, member] : value.dictionary()) {
            int below = 0;
            if (key.find('\0') != std::string::npos || !soundValue(member, below))
                return false;
            deepest = std::max(deepest, below);
        }
    }
    depth = deepest + 1;
    return true;
}

const std::string kReplacement = "\xEF\xBF\xBD";

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Figures {
    int read = 0;
    int leftOut = 0;
};

void checkMutations(const std::vector<uint8_t>& original, uint64_t seed, Figures& figures) {
    std::mt19937_64 random(seed);
    const int cases = casesPerForm();
    for (int i = 0; i < cases; ++i) {
        std::vector<uint8_t> bytes = original;
        mutate(bytes, random);
        PropertyList::LeftOut leftOut;
        const std::optional<PlistValue> value = PropertyList::parse(bytes, &leftOut);
        if (!value)
            continue;
        SCOPED_TRACE("case " + std::to_string(i) + " of seed " + std::to_string(seed));
        ++figures.read;
        int depth = 0;
        ASSERT_TRUE(soundValue(*value, depth)) << "a key or string with a NUL";
        ASSERT_LE(depth, PlistReadLimits::kMaximumDepth);
        ASSERT_EQ(leftOut.first.size(), std::min(leftOut.count, PropertyList::LeftOut::kKept));
        for (const auto& item : leftOut.first)
            EXPECT_TRUE(item.text.find('\0') != std::string::npos || item.text.ends_with("..."));
        if (leftOut.count == 0) {
            EXPECT_TRUE(leftOut.rootKeysWithoutValue.empty());
        }
        if (!leftOut.rootKeysWithoutValue.empty()) {
            EXPECT_TRUE(value->isDictionary());
        }
        figures.leftOut += leftOut.count > 0;
        // What was read is a list of its own: written, it reads back the same.
        // Text XML cannot carry (a control character in a binary string) is
        // written as U+FFFD, which the settings file then keeps.
        const std::string xml = PropertyList::toXml(*value);
        ASSERT_FALSE(xml.empty());
        const std::optional<PlistValue> again = PropertyList::parse(bytesOf(xml));
        ASSERT_TRUE(again) << xml;
        const std::string back = PropertyList::toXml(*again);
        if (xml.find(kReplacement) == std::string::npos)
            EXPECT_EQ(back, xml);
        else
            EXPECT_EQ(PropertyList::toXml(*PropertyList::parse(bytesOf(back))), back);
    }
}

class PlistMutation : public test::FoundationTest {
protected:
    std::vector<uint8_t> savedGameFile() {
        UserDefaults& defaults = UserDefaults::standard();
        storeSavedGame(defaults);
        EXPECT_TRUE(defaults.waitUntilSaved());
        std::optional<std::vector<uint8_t>> bytes = PropertyList::readBytes(xdg.defaultsPath());
        EXPECT_TRUE(bytes);
        return bytes.value_or(std::vector<uint8_t>{});
    }
};

TEST_F(PlistMutation, ADamagedSavedGameIsReadSoundlyOrRefused) {
    const std::vector<uint8_t> xml = savedGameFile();
    const std::optional<PlistValue> whole = PropertyList::parse(xml);
    ASSERT_TRUE(whole && whole->isDictionary());
    EXPECT_EQ(whole->dictionary().size(), 2u + 4u * (5u + 4u * 3u) + 2u + 1u);
    const std::vector<uint8_t> binary = test::libplistBinary(xml);
    ASSERT_EQ(PropertyList::parse(binary), whole);
    Figures xmlFigures, binaryFigures;
    checkMutations(xml, 20240611, xmlFigures);
    checkMutations(binary, 20240612, binaryFigures);
    std::printf("cases per form %d: XML read %d; binary read %d, %d of them with left-outs\n",
                casesPerForm(), xmlFigures.read, binaryFigures.read, binaryFigures.leftOut);
    // Damage to a string's text mostly leaves a list that reads.
    EXPECT_GT(xmlFigures.read, 0);
    EXPECT_GT(binaryFigures.read, 0);
    EXPECT_EQ(xmlFigures.leftOut, 0) << "XML holds no NUL to leave out";
}

} // namespace
} // namespace pf
