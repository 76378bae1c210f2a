// The saved game in a settings file as other programs leave it: what any
// property-list reader reads is read the same, and nothing in it is taken for
// a value it is not.

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/game/SavedGameTestSupport.h"
#include "tests/support/AlertHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies each character as one byte, so embedded NULs and high bytes pass through and no
// terminator is added.
Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Damaged: the file is moved aside and the game starts with empty settings.
enum class Outcome { Offered, Refused, NothingAsked, Damaged };

// One table row; what names it in SCOPED_TRACE, and the remaining fields say how the game must
// react.
struct ForeignFile {
    const char* what;
    // The file, from the values of the saved record's own file and its text.
    std::function<Bytes(const pf::PlistDictionary& values, const std::string& xml)> file;
    Outcome outcome;
    const char* refusal; // when refused
    // The lines on stderr at start, each after "pawnfare: settings file PATH: "
    // (for a damaged file, the line that says so instead).
    std::vector<std::string> atStart = {};
    // A setting of the file's own that a save writes back as it read.
    std::optional<std::pair<std::string, pf::PlistValue>> kept = {};
};

const std::string kNulKeyReason =
    ": a key with a NUL inside is no other key, and a settings file cannot store it";
const std::string kNulStringReason = ": a settings file cannot store a string with a NUL inside";

// The saved XML with `member` added at the end of its dictionary, as raw bytes.
Bytes withMember(const std::string& xml, const std::string& member) {
    // rfind picks the last </dict>, which closes the root dictionary, since nested ones close
    // earlier. With no such tag the position is npos and std::string::insert throws
    // std::out_of_range.
    std::string text = xml;
    text.insert(text.rfind("</dict>"), member);
    return bytesOf(text);
}

// A string object of `length` characters whose count claims `claimed`: its
// text runs into what follows it.
size_t overlongString(pf::test::BinaryPlistBuilder& list, const std::string& text,
                      uint8_t claimed) {
    // The marker's high four bits stay and the claimed count is ORed into the low four, so only
    // counts up to 15 stay inside that byte; the text follows the marker directly.
    std::vector<uint8_t> object{static_cast<uint8_t>(0x50 | claimed)};
    object.insert(object.end(), text.begin(), text.end());
    return list.raw(std::move(object));
}

TEST_F(SavedGameTest, AFileAnyReaderReadsIsReadTheSameAndNoValueIsTakenForAnother) {
    const std::string bom = "\xEF\xBB\xBF";
    using List = pf::test::BinaryPlistBuilder;
    const std::vector<ForeignFile> table = {
        {"the file as it was saved",
         [](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(xml); },
         Outcome::Offered, nullptr},
        {"a byte-order mark before the XML",
         [&bom](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(bom + xml); },
         Outcome::Offered, nullptr},
        {"a space before the XML",
         [](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(" " + xml); },
         Outcome::Offered, nullptr},
        {"the same values in a binary file",
         [](const pf::PlistDictionary& values, const std::string&) { return binaryListOf(values); },
         Outcome::Offered, nullptr},
        {"the die as a binary UID",
         [](const pf::PlistDictionary& values, const std::string&) {
             // dice stored as a UID object of value 3 instead of an integer must be refused, not
             // read as 3.
             return binaryListOf(values, {{"dice", 3}});
         },
         Outcome::Refused, "\"dice\" is another type, not an integer"},
        {"the state as a binary UID",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, {{"gameState", 4}});
         },
         Outcome::Refused, "\"gameState\" is another type, not an integer"},
        {"the die as a UID in XML",
         [](pf::PlistDictionary values, const std::string&) {
             // A dictionary with a single CF$UID key is how XML property lists spell a UID, so the
             // die must not be taken from it either.
             values["dice"] = pf::PlistDictionary{{"CF$UID", 3}};
             return bytesOf(pf::PropertyList::toXml(values));
         },
         Outcome::Refused, "\"dice\" is another type, not an integer"},
        {"a key with a NUL inside that would be cut to the die's",
         [](const pf::PlistDictionary& values, const std::string&) {
             // The explicit length keeps the NUL and the Q. A reader that cut the key at the NUL
             // would write 6 over the die; the game must instead leave the key out, warn, and
             // still offer the saved die of 4.
             return binaryListOf(values, {}, {{std::string("dice\0Q", 6), 6}});
         },
         Outcome::Offered,
         nullptr,
         {"left out \"dice\\0Q\"" + kNulKeyReason}},
        {"a key with a NUL inside that would be cut to the state's, alone",
         [](pf::PlistDictionary values, const std::string&) {
             values.erase("gameState");
             // With the real state removed, the cut key would be the only gameState; once it is
             // left out there is no saved game to offer.
             return binaryListOf(values, {}, {{std::string("gameState\0", 10), 2}});
         },
         Outcome::NothingAsked,
         nullptr,
         {"left out \"gameState\\0\"" + kNulKeyReason}},
        // XML holds no NUL: such a file is no XML, whatever it would be cut to.
        {"a raw NUL inside an XML key that would be cut to the die's",
         [](const pf::PlistDictionary&, const std::string& xml) {
             // The 41 bytes include the embedded NUL, so the text goes in whole; any NUL makes the
             // whole file damaged rather than one key skipped.
             return withMember(xml,
                               std::string("\t<key>dice\0Q</key>\n\t<integer>6</integer>\n", 41));
         },
         Outcome::Damaged, nullptr},
        {"a raw NUL inside an XML key that would be cut to the state's, alone",
         [](pf::PlistDictionary values, const std::string&) {
             values.erase("gameState");
             // The XML is rebuilt without gameState, so only the damage check stands between the
             // file and a cut key.
             return withMember(
                 pf::PropertyList::toXml(values),
                 std::string("\t<key>gameState\0</key>\n\t<integer>2</integer>\n", 45));
         },
         Outcome::Damaged, nullptr},
        {"a UTF-16 key with a lone surrogate that would be read as the die's",
         [](pf::PlistDictionary values, const std::string&) {
             values.erase("dice");
             return binaryListOf(values, [](List& list, BinaryMembers& members) {
                 // The literal is split because a hex escape takes every hex digit after it, and c
                 // and e are hex digits. 0xD800 here is a high surrogate with no low one after it.
                 members.emplace_back(list.utf16(std::u16string(u"di\xD800"
                                                                u"ce")),
                                      list.integer(4));
             });
         },
         Outcome::Damaged, nullptr},
        // One string shared everywhere costs a copy at each place.
        {"one long string shared past the bound of the expanded size",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, [](List& list, BinaryMembers& members) {
                 // 64 KiB stored once and referred to 1100 times expands to 1100 times 65536 =
                 // 72,089,600 bytes, though the file itself stays small.
                 const size_t text = list.ascii(std::string(size_t(64) << 10, 'x'));
                 members.emplace_back(list.ascii("cache"),
                                      list.array(std::vector<size_t>(1100, text)));
             });
         },
         Outcome::Damaged, nullptr},
        {"a dictionary of keys with a NUL inside, referred to from many places",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, [](List& list, BinaryMembers& members) {
                 BinaryMembers inner;
                 // Five keys, k\0a to k\0e, sit in one dictionary referred to 50 times. The
                 // expected output names three and counts 2 more, so each key is reported once,
                 // not once per reference.
                 for (char c : std::string("abcde"))
                     inner.emplace_back(list.ascii(std::string("k\0", 2) + c), list.integer(1));
                 const size_t shared = list.dictionary(inner);
                 members.emplace_back(list.ascii("list"),
                                      list.array(std::vector<size_t>(50, shared)));
             });
         },
         Outcome::Offered,
         nullptr,
         {"left out \"k\\0a\" inside the setting \"list\"" + kNulKeyReason,
          "left out \"k\\0b\" inside the setting \"list\"" + kNulKeyReason,
          "left out \"k\\0c\" inside the setting \"list\"" + kNulKeyReason,
          "left out 2 more keys and strings with a NUL inside"}},
        {"a string value with a NUL inside",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, [](List& list, BinaryMembers& members) {
                 // A NUL in a string of a setting the game does not use is left out with a
                 // warning, and the game is still offered.
                 members.emplace_back(list.ascii("k"), list.ascii(std::string("a\0b", 3)));
             });
         },
         Outcome::Offered,
         nullptr,
         {"left out the string \"a\\0b\" inside the setting \"k\"" + kNulStringReason}},
        {"a player's name with a NUL inside",
         [](pf::PlistDictionary values, const std::string&) {
             // In a game setting the same NUL is both reported at start and refuses the saved
             // game.
             values["p2.name"] = std::string("An\0a", 4);
             return binaryListOf(values);
         },
         Outcome::Refused,
         "\"p2.name\" is a string with a NUL inside, which a settings file cannot store",
         {"left out the string \"An\\0a\" inside the setting \"p2.name\"" + kNulStringReason}},
        {"a string running into the offset table, beside a key with a NUL inside",
         [](const pf::PlistDictionary& values, const std::string&) {
             // Built by hand so objects can be placed: every saved value, a key with a NUL, then a
             // tail key whose value index points two objects ahead, past the root.
             List list;
             BinaryMembers members;
             for (const auto& [key, value] : values)
                 members.emplace_back(list.ascii(key), binaryObjectOf(list, value));
             members.emplace_back(list.ascii(std::string("x\0", 2)), list.integer(1));
             // The string is the last object, after the root: its count runs into the table.
             const size_t tail = list.ascii("tail");
             members.emplace_back(tail, tail + 2);
             const size_t root = list.dictionary(members);
             // The overlong string must land at exactly that index, so its claimed 14 characters,
             // of which only 3 are written, run past the last object.
             EXPECT_EQ(overlongString(list, "abc", 14), tail + 2);
             return list.build(root);
         },
         Outcome::Damaged, nullptr},
        {"a UID past 32 bits in a setting the game does not own",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, [](List& list, BinaryMembers& members) {
                 // The game never reads this setting, yet after a save it must read back equal to
                 // the kept value.
                 members.emplace_back(list.ascii("archive"),
                                      list.raw({0x87, 0, 0, 0, 1, 0, 0, 0, 7}));
             });
         },
         Outcome::Offered,
         nullptr,
         {},
         std::pair<std::string, pf::PlistValue>(
             "archive", pf::PlistDictionary{{"CF$UID", int64_t(0x100000007)}})},
    };
    for (const ForeignFile& row : table) {
        SCOPED_TRACE(row.what);
        // Each row starts from fresh defaults and no file, then stores the sample record so that
        // the saved XML is the game's own.
        pf::UserDefaults::resetStandardForTesting();
        std::filesystem::remove(xdg.defaultsPath());
        storeRecord(sampleRecord(GameStateThrow));
        // Dropped again so that the file written for this row is what the standard defaults read
        // next.
        pf::UserDefaults::resetStandardForTesting();
        const std::optional<pf::PlistValue> saved = fileOnDisk();
        ASSERT_TRUE(saved && saved->isDictionary());
        std::ifstream in(xdg.defaultsPath(), std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        in.close();
        const Bytes file = row.file(saved->dictionary(), xml);
        std::ofstream(xdg.defaultsPath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));

        // stderr is captured while the board is built and the defaults are fetched, which is when
        // the settings file is read.
        testing::internal::CaptureStderr();
        PawnfareViewController& board = buildInWindow();
        pf::UserDefaults& defaults = pf::UserDefaults::standard();
        const std::string atStart = testing::internal::GetCapturedStderr();
        const std::string prefix = "pawnfare: settings file " + xdg.defaultsPath();
        if (row.outcome == Outcome::Damaged) {
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the damaged notice; the moved file's name goes on after .corrupt-.
            EXPECT_EQ(atStart.rfind(prefix + " is damaged; moved it to " + xdg.defaultsPath() +
                                        ".corrupt-",
                                    0),
                      0u)
                << atStart;
            // With the file moved aside, nothing of it, not even runAlready, may reach the
            // defaults, and no saved game is offered.
            EXPECT_FALSE(defaults.boolForKey("runAlready")) << "nothing of the file is taken";
            appear();
            EXPECT_FALSE(pf::test::isShowingAlert());
            EXPECT_EQ(board.getGameState(), GameStateSetup);
            std::filesystem::remove(xdg.defaultsPath());
            pf::test::resetAlerts();
            continue;
        }
        std::string expected;
        // Each expected line gets the prefix and a newline; an empty list demands a silent stderr.
        for (const std::string& line : row.atStart)
            expected += prefix + ": " + line + "\n";
        EXPECT_EQ(atStart, expected);
        EXPECT_TRUE(defaults.boolForKey("runAlready")) << "the settings are kept";

        switch (row.outcome) {
        case Outcome::Refused:
            expectRefusedOnAppearing(row.refusal);
            break;
        case Outcome::NothingAsked:
            appear();
            EXPECT_FALSE(pf::test::isShowingAlert());
            EXPECT_EQ(board.getGameState(), GameStateSetup);
            break;
        case Outcome::Offered: {
            appear();
            ASSERT_TRUE(pf::test::isShowingAlert());
            // Accepting the offer must bring back the sample record's throw state and its die of
            // 4.
            ASSERT_TRUE(pf::test::pressAlertButton("Yes"));
            runLoop.runUntilIdle();
            EXPECT_EQ(board.getGameState(), GameStateThrow);
            EXPECT_EQ(board.dice, 4);
            // Saving again checks a round trip: the row's own setting stays as read, the die
            // survives, and the file is XML even when a binary one was read.
            board.saveGameState();
            const std::optional<pf::PlistValue> after = fileOnDisk();
            ASSERT_TRUE(after);
            if (row.kept) {
                ASSERT_NE(after->find(row.kept->first), nullptr);
                EXPECT_EQ(*after->find(row.kept->first), row.kept->second) << "kept as it was";
            }
            EXPECT_EQ(after->find("dice")->integerValue(), 4);
            const auto text = pf::PropertyList::readBytes(xdg.defaultsPath());
            ASSERT_TRUE(text);
            // The size check comes first, so the five-byte comparison never reads past the end.
            EXPECT_TRUE(text->size() > 5 && std::equal(text->begin(), text->begin() + 5, "<?xml"))
                << "written back as plain XML";
            break;
        }
        // Damaged rows continue before the switch, so this case is never reached.
        case Outcome::Damaged:
            break;
        }
        pf::test::resetAlerts();
    }
}

} // namespace
