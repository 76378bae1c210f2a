/*
 * Tests Localization and LocalizationCatalog against catalogs that moBytes writes into a temporary
 * resource folder. The fixture writes de, pt_BR and en catalogs, points the main Bundle at them
 * and clears any language override; its destructor undoes both. Most tests set locale variables
 * and call Localization::reload() before lookups, but two check that a language override or a
 * bundle change takes effect without a reload. Catalog tests feed parse() whole, truncated and
 * corrupted byte vectors, and one reads real msgfmt output when that tool is installed.
 */
#include "platform/foundation/Localization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizationCatalog.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempXdgFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace pf {
namespace {

// A compiled catalog as msgfmt lays it out, in either byte order.
std::vector<uint8_t> moBytes(const std::map<std::string, std::string>& messages,
                             bool bigEndian = false) {
    std::vector<uint8_t> out;
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    };
    // The header is seven 4-byte words, 28 bytes in all. The key table follows it, then the value
    // table, with 8 bytes per entry, then the strings. For two messages, keys start at 28, values
    // at 44 and text at 60.
    const uint32_t n = uint32_t(messages.size());
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t text = translations + 8 * n;
    // Written through word(), like every header field, so it comes out in the chosen byte order.
    word(0x950412de);
    word(0);
    word(n);
    word(originals);
    word(translations);
    // A hash table size and offset of zero, so the file carries no hash table.
    word(0);
    word(0);
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> keyTable, valueTable;
    // std::map iterates in sorted key order, so the key table is sorted. Each offset is text plus
    // the bytes already appended, and lengths exclude the trailing NUL. For {a:b, key:value}: a
    // sits at 60, key at 62, b at 66 and value at 68.
    for (const auto& [key, value] : messages) {
        keyTable.emplace_back(uint32_t(key.size()), text + uint32_t(strings.size()));
        strings += key + '\0';
    }
    for (const auto& [key, value] : messages) {
        valueTable.emplace_back(uint32_t(value.size()), text + uint32_t(strings.size()));
        strings += value + '\0';
    }
    for (auto [length, offset] : keyTable)
        word(length), word(offset);
    for (auto [length, offset] : valueTable)
        word(length), word(offset);
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Makes the LC_MESSAGES folders first, since the stream does not create them.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class LocalizationTest : public ::testing::Test {
protected:
    // Locale variables are cleared before anything reads them, so the host's own settings cannot
    // pick the language.
    LocalizationTest() : resources(folders.root() + "/resources") {
        environment.clearLocale();
        addCatalog("de", {{"YELLOW", "GELB"}, {"No", "Nein"}});
        addCatalog("pt_BR", {{"YELLOW", "AMARELO"}});
        addCatalog("en", {{"YELLOW", "Yellow"}});
        Bundle::setMainResourcePathForTesting(resources);
        Localization::setLanguageForTesting(std::nullopt);
    }
    // Restores the real bundle and drops the override, so neither leaks into the next test.
    ~LocalizationTest() override {
        Bundle::resetMainForTesting();
        Localization::setLanguageForTesting(std::nullopt);
    }

    std::string catalogPath(const std::string& language) const {
        return resources + "/locale/" + language + "/LC_MESSAGES/pawnfare.mo";
    }
    void addCatalog(const std::string& language,
                    const std::map<std::string, std::string>& messages) {
        writeBytes(catalogPath(language), moBytes(messages));
    }

    test::TempXdgFolders folders;
    test::ScopedEnvironment environment;
    std::string resources;
};

struct LanguageCase {
    test::LocaleVariables locale;
    std::string expected;
    std::string yellow;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    PrintTo(c.locale, out);
}

class LanguageChoice : public LocalizationTest,
                       public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, PicksTheFirstLanguageWithACatalog) {
    const LanguageCase& c = GetParam();
    environment.setLocale(c.locale);
    Localization::reload();
    EXPECT_EQ(Localization::language(), c.expected);
    EXPECT_EQ(localizedString("YELLOW"), c.yellow);
}

// Catalogs exist only for de, pt_BR and en. de_AT with a modifier falls back to bare de, while
// pt_PT finds no catalog and ends at en. fr in the first slot has no catalog, so the search moves
// on to the last slot. An earlier slot set to C stops the search at en.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageChoice,
    ::testing::Values(LanguageCase{{nullptr, nullptr, nullptr, "de_DE.UTF-8"}, "de", "GELB"},
                      LanguageCase{{nullptr, nullptr, nullptr, "de_AT.UTF-8@euro"}, "de", "GELB"},
                      LanguageCase{{nullptr, nullptr, nullptr, "pt_BR.UTF-8"}, "pt_BR", "AMARELO"},
                      LanguageCase{{nullptr, nullptr, nullptr, "pt_PT.UTF-8"}, "en", "Yellow"},
                      LanguageCase{{"fr:de", nullptr, nullptr, "en_US.UTF-8"}, "de", "GELB"},
                      LanguageCase{{"fr", nullptr, nullptr, "pt_BR.UTF-8"}, "pt_BR", "AMARELO"},
                      LanguageCase{{nullptr, "de_DE.UTF-8", nullptr, "pt_BR.UTF-8"}, "de", "GELB"},
                      LanguageCase{{nullptr, nullptr, "de_CH.UTF-8", "pt_BR.UTF-8"}, "de", "GELB"},
                      LanguageCase{{nullptr, "C", nullptr, "de_DE.UTF-8"}, "en", "Yellow"},
                      LanguageCase{{nullptr, nullptr, nullptr, "C"}, "en", "Yellow"},
                      LanguageCase{{nullptr, nullptr, nullptr, "POSIX"}, "en", "Yellow"},
                      LanguageCase{{nullptr, nullptr, nullptr, nullptr}, "en", "Yellow"},
                      LanguageCase{{nullptr, nullptr, nullptr, "fr_FR.UTF-8"}, "en", "Yellow"}));

TEST_F(LocalizationTest, AMissingKeyShowsAsItself) {
    environment.set("LANG", "de_DE.UTF-8");
    Localization::reload();
    EXPECT_EQ(localizedString("No"), "Nein");
    EXPECT_EQ(localizedString("Just use players"), "Just use players");
    EXPECT_EQ(localizedString(""), "");
}

TEST_F(LocalizationTest, WithoutAnyCatalogKeysShowAsThemselves) {
    fs::remove_all(resources + "/locale");
    environment.set("LANG", "de_DE.UTF-8");
    Localization::reload();
    EXPECT_EQ(Localization::language(), "en");
    EXPECT_EQ(localizedString("YELLOW"), "YELLOW");
}

TEST_F(LocalizationTest, ADamagedCatalogIsReportedAndKeysShowAsThemselves) {
    // Seven bytes is shorter than the 28-byte header, so parsing must fail.
    writeBytes(catalogPath("de"), {0xde, 0x12, 0x04, 0x95, 1, 2, 3});
    environment.set("LANG", "de_DE.UTF-8");
    Localization::reload();
    ::testing::internal::CaptureStderr();
    // The report is expected during these lookups, after reload has returned, and only once across
    // both of them.
    EXPECT_EQ(localizedString("YELLOW"), "YELLOW");
    EXPECT_EQ(localizedString("No"), "No");
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(catalogPath("de")), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

TEST_F(LocalizationTest, SetLanguageForTestingOverridesTheEnvironment) {
    environment.set("LANG", "de_DE.UTF-8");
    Localization::setLanguageForTesting("pt_BR");
    // There is no reload here: the override applies to the next lookup, and clearing it returns to
    // the environment's language.
    EXPECT_EQ(localizedString("YELLOW"), "AMARELO");
    Localization::setLanguageForTesting(std::nullopt);
    EXPECT_EQ(localizedString("YELLOW"), "GELB");
}

TEST_F(LocalizationTest, CatalogFollowsTheMainBundle) {
    environment.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(localizedString("YELLOW"), "GELB");
    std::string other = folders.root() + "/other";
    writeBytes(other + "/locale/de/LC_MESSAGES/pawnfare.mo", moBytes({{"YELLOW", "Gelb!"}}));
    Bundle::setMainResourcePathForTesting(other);
    // Switching the bundle alone, with no reload, makes lookups read the catalog under the new
    // resource path.
    EXPECT_EQ(localizedString("YELLOW"), "Gelb!");
}

TEST(LocalizationCatalog, ReadsBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        auto catalog =
            LocalizationCatalog::parse(moBytes({{"a", "b"}, {"key", "value"}}, bigEndian));
        ASSERT_TRUE(catalog.has_value());
        EXPECT_EQ(catalog->size(), 2u);
        ASSERT_NE(catalog->find("key"), nullptr);
        EXPECT_EQ(*catalog->find("key"), "value");
        EXPECT_EQ(catalog->find("missing"), nullptr);
    }
}

TEST(LocalizationCatalog, SkipsTheHeaderEmptyTranslationsAndContexts) {
    // The empty key is the header, and an empty translation counts as missing. A key holding the
    // \x04 separator is a context entry, not found by its bare text. A plural pair with NUL-joined
    // key and value is found by its first key and gives its first form.
    auto catalog = LocalizationCatalog::parse(
        moBytes({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                 {"untranslated", ""},
                 {"menu\x04Open", "Offnen"},
                 {std::string("file\0files", 10), std::string("Datei\0Dateien", 13)}}));
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(catalog->find(""), nullptr);
    EXPECT_EQ(catalog->find("untranslated"), nullptr);
    EXPECT_EQ(catalog->find("Open"), nullptr);
    ASSERT_NE(catalog->find("file"), nullptr);
    EXPECT_EQ(*catalog->find("file"), "Datei");
}

TEST(LocalizationCatalog, RejectsDamagedBytesWithoutReadingOutOfBounds) {
    std::vector<uint8_t> good = moBytes({{"alpha", "beta"}, {"gamma", "delta"}});
    // Cuts at 20 and 27 bytes fall inside the 28-byte header, and the cut at 40 falls inside the
    // key table. The last cut drops the end of the final string.
    std::vector<std::vector<uint8_t>> cases = {{}, {0xde, 0x12, 0x04, 0x95}};
    for (size_t cut : {size_t(20), size_t(27), size_t(40), good.size() - 3})
        cases.emplace_back(good.begin(), good.begin() + long(cut));
    // Overwrites one little-endian word, matching the default order of moBytes. Offsets 8 to 16
    // are header fields, and 28 and 32 are the first key entry's length and offset.
    auto corrupt = [&](size_t at, uint32_t value) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    cases.push_back(corrupt(8, 0xffffffff));  // message count
    cases.push_back(corrupt(12, 0xfffffff0)); // originals table offset
    cases.push_back(corrupt(16, 0x7fffffff)); // translations table offset
    cases.push_back(corrupt(28, 0xffffffff)); // first key length
    cases.push_back(corrupt(32, 0xfffffffc)); // first key offset
    cases.push_back(corrupt(4, 0x00050000));  // unknown major revision
    cases.push_back(corrupt(0, 0x12345678));  // not a catalog
    for (const auto& bytes : cases)
        EXPECT_FALSE(LocalizationCatalog::parse(bytes).has_value()) << bytes.size() << " bytes";
}

TEST(LocalizationCatalog, AFolderInsteadOfAFileIsNoCatalog) {
    test::TempXdgFolders folders;
    // The temporary root is a folder, not a file, so readFile must give no catalog.
    EXPECT_FALSE(LocalizationCatalog::readFile(folders.root()).has_value());
}

TEST(LocalizationCatalog, ReadsWhatMsgfmtMakes) {
    test::TempXdgFolders folders;
    const std::string po = folders.root() + "/de.po", mo = folders.root() + "/de.mo";
    // The .po source that msgfmt compiles: a header entry and two messages with UTF-8 text.
    std::ofstream(po)
        << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
           "msgid \"GREEN\"\nmsgstr \"GR\xc3\x9cN\"\n\n"
           "msgid \"no moves\"\nmsgstr \"keine Z\xc3\xbcge\"\n";
    // Single quotes guard the temporary paths for the shell. When msgfmt is missing, the test is
    // skipped rather than failed.
    if (std::system(("msgfmt -o '" + mo + "' '" + po + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "msgfmt is not installed";
    auto catalog = LocalizationCatalog::readFile(mo);
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(*catalog->find("GREEN"), "GR\xc3\x9cN");
    EXPECT_EQ(*catalog->find("no moves"), "keine Z\xc3\xbcge");
}

} // namespace
} // namespace pf
