// Checks the localisation sources resources/locale/*.po and the catalogs the build compiles
// from them into the resource folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Messages = std::map<std::string, std::string>;

// Every text the game looks up.
const std::vector<std::string> kGameKeys = {
    "YELLOW",
    "RED",
    "GREEN",
    "BLUE",
    "kicks: %d",
    "tap to setup player",
    "throw for highest dice",
    "throw dice",
    "tap on token",
    "%@ begins",
    "no moves",
    "OK",
    "Yes",
    "No",
    "Just use players",
    "__two_players__",
    "__continue_game__",
    "__game_not_finished__",
    "%@ WON!",
    "PLAYER SETTINGS",
    "Leave game",
    "Done",
    "Cancel",
    "Join",
    "DICE MODE",
    "3D Dice",
    "Computer Dice",
    "Manual Dice",
    "SETTINGS",
    "__continue__",
    "__three_throws__",
    "__throw_six__",
    "SELECT THEME",
    "Restart Game",
};

// Reads the whole file in binary mode so .mo bytes stay as they are; a file that cannot be opened
// gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string unquote(const std::string& quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            const char next = quoted[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += quoted[i];
        }
    }
    return out;
}

// A small reader for the subset of the PO format the catalogs use; the header entry is left out.
Messages readPo(const fs::path& path) {
    Messages messages;
    std::ifstream in(path);
    std::string line;
    std::string id;
    std::string text;
    // Points at whichever of id or text the next quoted continuation line extends; it is null
    // before the first msgid, so stray quoted lines are ignored.
    std::string* current = nullptr;
    // Stores the pending entry only once its msgstr was seen and its msgid is non-empty, which
    // drops the header entry; a repeated msgid keeps the later text.
    auto flush = [&] {
        if (current == &text && !id.empty()) {
            messages[id] = text;
        }
        id.clear();
        text.clear();
        current = nullptr;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgid ", 0) == 0) {
            // An entry is complete when the next msgid starts, so it is stored before id is
            // overwritten; the flush after the loop stores the last one.
            flush();
            id = unquote(line.substr(6));
            current = &id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            text = unquote(line.substr(7));
            current = &text;
        } else if (!line.empty() && line[0] == '"' && current) {
            *current += unquote(line);
        }
    }
    flush();
    return messages;
}

// Makes the byte at at+3 the most significant, so bytes 01 02 03 04 give 0x04030201; at() throws
// if the range runs past the end.
uint32_t little32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// Reads a compiled catalog (little-endian .mo, as msgfmt writes on this machine).
Messages readMo(const fs::path& path) {
    Messages messages;
    const std::string bytes = readText(path);
    // A file shorter than five header words, or whose first word is not the catalog magic value,
    // is reported and yields an empty map.
    if (bytes.size() < 20 || little32(bytes, 0) != 0x950412deu) {
        ADD_FAILURE() << path << " is not a compiled catalog";
        return messages;
    }
    // The header gives the string count, then the offsets of the original and translated tables;
    // each table entry is eight bytes, a length then an offset.
    const uint32_t count = little32(bytes, 8);
    const uint32_t originals = little32(bytes, 12);
    const uint32_t translations = little32(bytes, 16);
    for (uint32_t i = 0; i < count; ++i) {
        // For entry i the length is at table + 8i and the offset at table + 8i + 4; for i = 2 that
        // is table + 16 and table + 20.
        const std::string key = bytes.substr(little32(bytes, originals + 8 * i + 4),
                                             little32(bytes, originals + 8 * i));
        const std::string value = bytes.substr(little32(bytes, translations + 8 * i + 4),
                                               little32(bytes, translations + 8 * i));
        // The empty key is the header entry, skipped just as readPo skips it, so whole maps can be
        // compared.
        if (!key.empty()) {
            messages[key] = value;
        }
    }
    return messages;
}

// Lists %@, %d, %s, %i and %% in order of occurrence, so comparing the lists also catches
// reordered placeholders.
std::vector<std::string> placeholders(const std::string& text) {
    static const std::regex format("%[@dsi%]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), format);
         it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

// Empty when the variable is unset, which SetUp turns into a fatal failure.
fs::path sourceFolder() {
    const char* folder = std::getenv("PAWNFARE_SOURCE_DIR");
    return folder ? fs::path(folder) / "resources" / "locale" : fs::path();
}

fs::path compiledCatalog(const std::string& language) {
    const char* folder = std::getenv("PAWNFARE_RESOURCES");
    return fs::path(folder ? folder : "") / "locale" / language / "LC_MESSAGES" / "pawnfare.mo";
}

class LocaleCatalogsTest : public ::testing::Test {
protected:
    // A fatal assertion here skips the test body, so no test runs against a missing or empty
    // catalog.
    void SetUp() override {
        ASSERT_FALSE(sourceFolder().empty()) << "PAWNFARE_SOURCE_DIR is not set";
        english_ = readPo(sourceFolder() / "en.po");
        german_ = readPo(sourceFolder() / "de.po");
        ASSERT_FALSE(english_.empty());
        ASSERT_FALSE(german_.empty());
    }
    Messages english_;
    Messages german_;
};

TEST_F(LocaleCatalogsTest, EveryTextTheGameShowsHasAnEnglishText) {
    for (const auto& key : kGameKeys) {
        const auto found = english_.find(key);
        ASSERT_NE(found, english_.end()) << "\"" << key << "\" is missing from en.po";
        EXPECT_FALSE(found->second.empty()) << key;
    }
}

TEST_F(LocaleCatalogsTest, ShortTextsAreTheirOwnEnglishAndLongOnesAreWritten) {
    for (const auto& [key, text] : english_) {
        // The length check keeps "____", whose prefix and suffix overlap, from counting as a long
        // key.
        const bool isLongKey = key.size() > 4 && key.starts_with("__") && key.ends_with("__");
        if (isLongKey) {
            EXPECT_NE(text, key);
            EXPECT_GT(text.size(), 10u) << key;
        } else {
            EXPECT_EQ(text, key) << "a short text is keyed by its English wording";
        }
    }
}

TEST_F(LocaleCatalogsTest, GermanTranslatesExactlyTheEnglishKeys) {
    // Checks both directions: each English key needs a non-empty German text, and the second loop
    // flags German keys English lacks.
    for (const auto& [key, text] : english_) {
        const auto found = german_.find(key);
        ASSERT_NE(found, german_.end()) << "\"" << key << "\" is missing from de.po";
        EXPECT_FALSE(found->second.empty()) << key;
    }
    for (const auto& [key, text] : german_) {
        EXPECT_TRUE(english_.count(key)) << "\"" << key << "\" is only in de.po";
    }
}

TEST_F(LocaleCatalogsTest, FormatStringsKeepTheirPlaceholders) {
    for (const Messages* messages : {&english_, &german_}) {
        for (const auto& [key, text] : *messages) {
            EXPECT_EQ(placeholders(key), placeholders(text)) << key << " -> " << text;
        }
    }
    // Checks the pattern itself, since a pattern matching nothing would let the loop pass with
    // empty lists on both sides.
    EXPECT_EQ(placeholders("%@ begins"), std::vector<std::string>{"%@"});
}

TEST_F(LocaleCatalogsTest, CompiledCatalogsHoldTheSourcesMessages) {
    // Whole maps must match, so the compiled file holds exactly the source entries, header
    // excepted.
    EXPECT_EQ(readMo(compiledCatalog("en")), english_);
    const Messages german = readMo(compiledCatalog("de"));
    EXPECT_EQ(german, german_);
    ASSERT_TRUE(german.count("YELLOW"));
    EXPECT_EQ(german.at("YELLOW"), "GELB");
    // The bytes are compared raw, so a catalog stored in another encoding fails here.
    EXPECT_EQ(german.at("GREEN"), "GR\xC3\x9CN") << "catalogs are UTF-8";
}

} // namespace
