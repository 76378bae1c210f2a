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

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

enum class Outcome { Offered, Refused, NothingAsked };

struct ForeignFile {
    const char* what;
    // The file, from the values of the saved record's own file and its text.
    std::function<Bytes(const pf::PlistDictionary& values, const std::string& xml)> file;
    Outcome outcome;
    const char* refusal;    // when refused
    const char* droppedKey; // named on stderr at start, as shown there
};

TEST_F(SavedGameTest, AFileAnyReaderReadsIsReadTheSameAndNoValueIsTakenForAnother) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<ForeignFile> table = {
        {"the file as it was saved",
         [](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(xml); },
         Outcome::Offered, nullptr, nullptr},
        {"a byte-order mark before the XML",
         [&bom](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(bom + xml); },
         Outcome::Offered, nullptr, nullptr},
        {"a space before the XML",
         [](const pf::PlistDictionary&, const std::string& xml) { return bytesOf(" " + xml); },
         Outcome::Offered, nullptr, nullptr},
        {"the same values in a binary file",
         [](const pf::PlistDictionary& values, const std::string&) { return binaryListOf(values); },
         Outcome::Offered, nullptr, nullptr},
        {"the die as a binary UID",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, {{"dice", 3}});
         },
         Outcome::Refused, "\"dice\" is another type, not an integer", nullptr},
        {"the state as a binary UID",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, {{"gameState", 4}});
         },
         Outcome::Refused, "\"gameState\" is another type, not an integer", nullptr},
        {"the die as a UID in XML",
         [](pf::PlistDictionary values, const std::string&) {
             values["dice"] = pf::PlistDictionary{{"CF$UID", 3}};
             return bytesOf(pf::PropertyList::toXml(values));
         },
         Outcome::Refused, "\"dice\" is another type, not an integer", nullptr},
        {"a key with a NUL inside that would be cut to the die's",
         [](const pf::PlistDictionary& values, const std::string&) {
             return binaryListOf(values, {}, {{std::string("dice\0Q", 6), 6}});
         },
         Outcome::Offered, nullptr, "\"dice\\0Q\""},
        {"a key with a NUL inside that would be cut to the state's, alone",
         [](pf::PlistDictionary values, const std::string&) {
             values.erase("gameState");
             return binaryListOf(values, {}, {{std::string("gameState\0", 10), 2}});
         },
         Outcome::NothingAsked, nullptr, "\"gameState\\0\""},
    };
    for (const ForeignFile& row : table) {
        SCOPED_TRACE(row.what);
        storeRecord(sampleRecord(GameStateThrow));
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

        testing::internal::CaptureStderr();
        PawnfareViewController& board = buildInWindow();
        pf::UserDefaults& defaults = pf::UserDefaults::standard();
        const std::string atStart = testing::internal::GetCapturedStderr();
        EXPECT_EQ(atStart, row.droppedKey
                               ? "pawnfare: settings file " + xdg.defaultsPath() + ": left out " +
                                     row.droppedKey +
                                     ": a key with a NUL inside is no other key, and a settings "
                                     "file cannot store it\n"
                               : std::string());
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
        case Outcome::Offered:
            appear();
            ASSERT_TRUE(pf::test::isShowingAlert());
            ASSERT_TRUE(pf::test::pressAlertButton("Yes"));
            runLoop.runUntilIdle();
            EXPECT_EQ(board.getGameState(), GameStateThrow);
            EXPECT_EQ(board.dice, 4);
            board.saveGameState();
            const std::optional<pf::PlistValue> after = fileOnDisk();
            ASSERT_TRUE(after);
            EXPECT_EQ(after->find("dice")->integerValue(), 4);
            const auto text = pf::PropertyList::readBytes(xdg.defaultsPath());
            ASSERT_TRUE(text);
            EXPECT_TRUE(text->size() > 5 && std::equal(text->begin(), text->begin() + 5, "<?xml"))
                << "written back as plain XML";
            break;
        }
        pf::test::resetAlerts();
    }
}

} // namespace
