/*
 * Tests for UserDefaults against real settings files at the paths the fixture's xdg member
 * supplies. Most tests use the shared UserDefaults::standard(); resetStandardForTesting drops it,
 * so the next standard() reads the file again and a restart can be imitated. The tests cover how
 * reads convert values, when changes reach disk (end of a run-loop pass, synchronize, or
 * waitUntilSaved for the writer thread), values kept byte for byte, and files that are damaged,
 * unreadable or unwritable. They also kill a saving child process to check atomic replacement.
 * Messages are checked by capturing stderr and counting newlines, one line per report.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/BinaryPlistBuilder.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pf {
namespace {

// Adds helpers that read back or plant the settings file and find copies set aside as damaged, all
// at the path the standard store uses.
class UserDefaultsTest : public test::FoundationTest {
protected:
    // Parses the file as it is on disk now, without going through the store's in-memory values.
    std::optional<PlistValue> fileContents() const {
        return PropertyList::readFile(xdg.defaultsPath());
    }

    // Creates the folders first, so a file can be planted before any store exists. Binary mode
    // writes bytes such as a byte-order mark or NUL unchanged.
    void writeFile(const std::string& text) const {
        fs::create_directories(fs::path(xdg.defaultsPath()).parent_path());
        std::ofstream(xdg.defaultsPath(), std::ios::binary) << text;
    }

    // The folder must exist, since directory_iterator throws otherwise. A damaged file is expected
    // to leave exactly one entry with this prefix.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(xdg.defaultsPath()).parent_path()))
            if (entry.path().filename().string().starts_with("defaults.plist.corrupt-"))
                names.push_back(entry.path().string());
        return names;
    }
};

// Each typed getter yields its zero value for an absent key: null for the pointer getters and an
// empty optional for strings.
TEST_F(UserDefaultsTest, MissingKeysReadAsNothing) {
    auto& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.objectForKey("nothing"), nullptr);
    EXPECT_FALSE(defaults.boolForKey("nothing"));
    EXPECT_EQ(defaults.integerForKey("nothing"), 0);
    EXPECT_EQ(defaults.doubleForKey("nothing"), 0.0);
    EXPECT_FALSE(defaults.stringForKey("nothing").has_value());
    EXPECT_EQ(defaults.arrayForKey("nothing"), nullptr);
}

TEST_F(UserDefaultsTest, StandardLivesInTheXdgConfigFolder) {
    EXPECT_EQ(UserDefaults::standard().path(), xdg.defaultsPath());
}

TEST_F(UserDefaultsTest, FallsBackToDotConfigInHomeWhenXdgConfigHomeIsUnsetOrRelative) {
    // Covers three cases: the variable unset, set but empty, and set to a relative path. Each must
    // fall back to the home folder's .config.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        if (value)
            ::setenv("XDG_CONFIG_HOME", value, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(UserDefaults::standardPath(), xdg.home() + "/.config/pawnfare/defaults.plist");
    }
}

// Stored types convert on read. For example, "12abc" reads as the integer 12 and the double 12.0,
// 2.75 truncates to 2, true reads as 1, the integer 3 reads as true and as the string "3", "YES"
// and "true" read as true, and "no" reads as false.
TEST_F(UserDefaultsTest, ReadsConvertLikeTheTabletPlatform) {
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(3, "number");
    defaults.setString("12abc", "digits");
    defaults.setString("YES", "yes");
    defaults.setString("true", "true");
    defaults.setString("no", "no");
    defaults.setDouble(2.75, "real");
    defaults.setBool(true, "flag");

    EXPECT_TRUE(defaults.boolForKey("number"));
    EXPECT_EQ(*defaults.stringForKey("number"), "3");
    EXPECT_EQ(defaults.integerForKey("digits"), 12);
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_TRUE(defaults.boolForKey("true"));
    EXPECT_FALSE(defaults.boolForKey("no"));
    EXPECT_EQ(defaults.integerForKey("real"), 2);
    EXPECT_EQ(defaults.integerForKey("flag"), 1);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("digits"), 12.0);
}

// Each entry holds the exact XML the file has under one key, leading tab included, so expected
// file text can be built by concatenation.
struct ForeignValue {
    const char* key;
    const char* lines; // as the file holds them, one tab in
};

// Values the game does not own come through a save of its own keys byte for
// byte, dates of any year among them (not only 1901 to 2038).
TEST_F(UserDefaultsTest, ValuesTheGameDoesNotOwnSurviveASaveByteForByte) {
    // Keys are in byte order, and the whole saved file is compared with this text, so the writer
    // must emit keys in that order. The values are ones the store only carries: integers past 64
    // bits, a malformed integer, dates far outside the 32-bit time range, nested containers, an
    // escaped string and a UID-shaped dictionary.
    const std::vector<ForeignValue> table = {
        {"a.bigInteger", "\t<integer>-99999999999999999999</integer>\n"},
        {"a.data",
         "\t<data>\n\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
         "\tMzQ1Njc4OTo7PD0+P0BBQkNERUZH\n\t</data>\n"},
        {"a.date1600", "\t<date>1600-02-29T12:00:00Z</date>\n"},
        {"a.date1800", "\t<date>1800-01-01T00:00:00Z</date>\n"},
        {"a.date1901", "\t<date>1901-12-13T20:45:51Z</date>\n"},
        {"a.date2038", "\t<date>2038-01-19T03:14:08Z</date>\n"},
        {"a.date2100", "\t<date>2100-06-01T12:00:00Z</date>\n"},
        {"a.date9999", "\t<date>9999-12-31T23:59:59Z</date>\n"},
        {"a.malformedInteger", "\t<integer>0x6</integer>\n"},
        {"a.nested",
         "\t<dict>\n\t\t<key>list</key>\n\t\t<array>\n\t\t\t<real>0.10000000000000001</real>\n"
         "\t\t\t<date>1776-07-04T12:00:00Z</date>\n\t\t\t<integer>18446744073709551616</integer>\n"
         "\t\t\t<data>\n\t\t\tAAEC\n\t\t\t</data>\n\t\t</array>\n\t\t<key>when</key>\n"
         "\t\t<date>2200-01-01T00:00:00Z</date>\n\t</dict>\n"},
        {"a.real", "\t<real>1.0000000000000001e+300</real>\n"},
        {"a.realNegative", "\t<real>-2.5</real>\n"},
        {"a.string", "\t<string>a &amp; b &lt;c&gt;</string>\n"},
        {"a.uid", "\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>3</integer>\n\t</dict>\n"},
        {"gameState", "\t<integer>2</integer>\n"},
    };
    // Builds the complete file with only gameState's lines swapped in, so the files before and
    // after a save differ only there.
    auto fileWith = [&table](const std::string& gameState) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                           "\"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
                           "version=\"1.0\">\n<dict>\n";
        for (const ForeignValue& value : table) {
            text += std::string("\t<key>") + value.key + "</key>\n";
            text += value.key == std::string("gameState") ? gameState : value.lines;
        }
        return text + "</dict>\n</plist>\n";
    };
    // An editor's byte-order mark is read past and not written back.
    for (const std::string lead : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(lead.empty() ? "no byte-order mark" : "a byte-order mark");
        // Drops the shared store so each round reads its freshly planted file.
        UserDefaults::resetStandardForTesting();
        writeFile(lead + fileWith("\t<integer>2</integer>\n"));
        ::testing::internal::CaptureStderr();
        auto& defaults = UserDefaults::standard();
        // Silence here means nothing in the file was rejected or dropped on read.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // A date before 1901 must be kept, not dropped.
        ASSERT_NE(defaults.objectForKey("a.date1800"), nullptr);
        defaults.setInteger(3, "gameState");
        // Blocks until the writer thread has put the save on disk; true means the write succeeded.
        ASSERT_TRUE(defaults.waitUntilSaved());
        const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
        ASSERT_TRUE(bytes);
        // The expected text is built without the byte-order mark, so a leading mark must be gone
        // after the save while every other byte stays the same.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), fileWith("\t<integer>3</integer>\n"));
        // No aside copy: the file was not treated as damaged.
        EXPECT_TRUE(asideFiles().empty());
    }
}

// A binary file as another program wrote it: a UID stays one, written as
// libplist writes it in XML; a key with a NUL inside is dropped, said so on
// stderr, and never taken for the key it would be cut to.
TEST_F(UserDefaultsTest, ABinaryFilesUidStaysOneAndKeysWithANulAreDroppedAloud) {
    // The inner dictionary holds both "k\0x" and "k". If the NUL key were cut to "k", it would
    // clash with the real "k" and its value 2.
    test::BinaryPlistBuilder list;
    const size_t inner = list.dictionary({{list.ascii(std::string("k\0x", 3)), list.integer(1)},
                                          {list.ascii("k"), list.integer(2)}});
    // Likewise, "dice\0Q" cut short would overwrite dice's 3 with 6.
    const std::vector<uint8_t> binary =
        list.build(list.dictionary({{list.ascii("dice"), list.integer(3)},
                                    {list.ascii(std::string("dice\0Q", 6)), list.integer(6)},
                                    {list.ascii("a.uid"), list.uid(7)},
                                    {list.ascii("a.outer"), inner}}));
    writeFile(std::string(binary.begin(), binary.end()));
    ::testing::internal::CaptureStderr();
    auto& defaults = UserDefaults::standard();
    const std::string message = ::testing::internal::GetCapturedStderr();
    // Each report names the file and the key, with the NUL shown as \0. A nested key also names
    // the top-level setting it sits in. Top-level keys are reported before nested ones.
    const std::string file = "pawnfare: settings file " + xdg.defaultsPath() + ": left out ";
    const std::string why = ": a key with a NUL inside is no other key, and a settings file "
                            "cannot store it\n";
    EXPECT_EQ(message, file + "\"dice\\0Q\"" + why + file +
                           "\"k\\0x\" inside the setting \"a.outer\"" + why);
    EXPECT_EQ(defaults.integerForKey("dice"), 3);
    // Only dice, a.uid and a.outer remain.
    EXPECT_EQ(defaults.storedValues().size(), 3u);
    // A binary UID reads back as a one-entry dictionary, CF$UID to 7.
    const PlistValue uid(PlistDictionary{{"CF$UID", 7}});
    EXPECT_EQ(*defaults.objectForKey("a.uid"), uid);

    // Changing one key makes the store write the whole dictionary as XML, nested and UID values
    // included.
    defaults.setInteger(4, "dice");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const auto bytes = PropertyList::readBytes(xdg.defaultsPath());
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // The nested dictionary is written with only "k" and its value 2.
    EXPECT_NE(
        text.find("\t<key>a.outer</key>\n\t<dict>\n\t\t<key>k</key>\n\t\t<integer>2</integer>\n"
                  "\t</dict>\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\t<key>a.uid</key>\n\t<dict>\n\t\t<key>CF$UID</key>\n\t\t<integer>7</"
                        "integer>\n\t</dict>\n"),
              std::string::npos)
        << text;
    // After a restart from the XML file, the UID dictionary reads back equal to the value read
    // from the binary file.
    UserDefaults::resetStandardForTesting();
    auto& again = UserDefaults::standard();
    EXPECT_EQ(again.integerForKey("dice"), 4);
    EXPECT_EQ(*again.objectForKey("a.uid"), uid);
    EXPECT_TRUE(asideFiles().empty());
}

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
    auto& defaults = UserDefaults::standard();
    defaults.setBool(true, "runAlready");
    defaults.setInteger(-4, "gameState");
    defaults.setDouble(0.125, "factor");
    defaults.setString("Ana", "p1.name");
    // Covers each value kind: bool, negative integer, double, string, data, array and dictionary.
    defaults.setObject(PlistValue::data({9, 8, 7}), "blob");
    defaults.setObject(PlistArray{1, "two"}, "list");
    defaults.setObject(PlistDictionary{{"k", 5}}, "dict");
    PlistDictionary before = defaults.storedValues();
    // Lets the save scheduled by these changes run before the store is dropped.
    runUntilIdle();

    UserDefaults::resetStandardForTesting();
    auto& again = UserDefaults::standard();
    EXPECT_EQ(again.storedValues(), before);
    EXPECT_TRUE(again.boolForKey("runAlready"));
    EXPECT_EQ(again.integerForKey("gameState"), -4);
    EXPECT_EQ(*again.stringForKey("p1.name"), "Ana");
    EXPECT_EQ(again.dictionaryForKey("dict")->at("k").integerValue(), 5);
}

TEST_F(UserDefaultsTest, TheChangeStampMovesOnlyWithAChange) {
    auto& defaults = UserDefaults::standard();
    uint64_t stamp = defaults.changeStamp();
    // Reports whether the stamp moved since the previous call and remembers the new value.
    const auto changes = [&] {
        const uint64_t now = defaults.changeStamp();
        const bool moved = now != stamp;
        stamp = now;
        return moved;
    };
    defaults.setInteger(3, "dice");
    EXPECT_TRUE(changes());
    // Setting a value equal to the stored one does not count as a change.
    defaults.setInteger(3, "dice");
    EXPECT_FALSE(changes());
    // A string with a control byte is refused, so nothing changes.
    defaults.setString(std::string("bad\x01"), "p1.name"); // refused
    EXPECT_FALSE(changes());
    // Saving alone does not move the stamp.
    defaults.synchronize();
    runUntilIdle();
    EXPECT_FALSE(changes());
    defaults.removeObjectForKey("dice");
    EXPECT_TRUE(changes());
    // Removing a key that is already absent does not move the stamp either.
    defaults.removeObjectForKey("dice");
    EXPECT_FALSE(changes());

    UserDefaults::resetStandardForTesting();
    // A new store gets a different stamp even with the same contents, so anything keyed on the
    // stamp reads again after a reset.
    EXPECT_NE(UserDefaults::standard().changeStamp(), stamp);
}

TEST_F(UserDefaultsTest, ChangesAreWrittenAtTheEndOfThePass) {
    bool existedDuringPass = true;
    // Delay zero runs the block inside the next pass, so the three sets happen in one pass.
    RunLoop::main().performAfter(0, [&] {
        auto& defaults = UserDefaults::standard();
        defaults.setInteger(1, "a");
        defaults.setInteger(2, "b");
        // Sampled between sets: the file must not exist yet, because writing waits until the pass
        // ends.
        existedDuringPass = fs::exists(xdg.defaultsPath());
        defaults.setInteger(3, "c");
    });
    RunLoop::main().runOnePass();
    EXPECT_FALSE(existedDuringPass);
    auto file = fileContents();
    ASSERT_TRUE(file.has_value());
    // One write after the block holds changes made both before and after the sampling.
    EXPECT_EQ(file->find("a")->integerValue(), 1);
    EXPECT_EQ(file->find("c")->integerValue(), 3);
}

TEST_F(UserDefaultsTest, ChangesOutsideAPassAreWrittenOnTheNextPass) {
    // A change made with no pass running is not written at once.
    UserDefaults::standard().setString("x", "key");
    EXPECT_FALSE(fs::exists(xdg.defaultsPath()));
    runUntilIdle();
    ASSERT_TRUE(fileContents().has_value());
    EXPECT_EQ(fileContents()->find("key")->stringValue(), "x");
}

TEST_F(UserDefaultsTest, ChangesReachAMainLoopInstalledAfterTheFirstWrite) {
    UserDefaults::standard().setInteger(1, "first");
    {
        // A loop created after the first change must still receive the save, so the store is not
        // tied to the loop present when it first wrote.
        test::ManualRunLoop other;
        UserDefaults::standard().setInteger(2, "second");
        other.runUntilIdle();
        ASSERT_TRUE(fileContents().has_value());
        EXPECT_EQ(fileContents()->find("second")->integerValue(), 2);
    }
}

TEST_F(UserDefaultsTest, SynchronizeWritesAtOnce) {
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(7, "dice");
    // synchronize writes at once and returns true. With nothing pending it still returns true.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents()->find("dice")->integerValue(), 7);
    EXPECT_TRUE(defaults.synchronize()); // nothing pending
}

TEST_F(UserDefaultsTest, RemovedKeysStayRemoved) {
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(7, "dice");
    defaults.setInteger(2, "gameState");
    defaults.synchronize();
    defaults.removeObjectForKey("dice");
    // Setting a null PlistValue removes the key just as removeObjectForKey does.
    defaults.setObject(PlistValue(), "gameState"); // null removes too
    runUntilIdle();
    EXPECT_EQ(defaults.objectForKey("dice"), nullptr);
    // Both removals must reach disk, leaving an empty dictionary.
    EXPECT_TRUE(fileContents()->dictionary().empty());
}

TEST_F(UserDefaultsTest, PreferredLanguagesAreRegisteredButNeverWritten) {
    auto& defaults = UserDefaults::standard();
    // The preferred-languages key reads as a non-empty array without ever being set.
    const PlistArray* languages = defaults.arrayForKey("AppleLanguages");
    ASSERT_NE(languages, nullptr);
    EXPECT_FALSE(languages->empty());
    defaults.registerDefaults({{"fallback", 5}});
    EXPECT_EQ(defaults.integerForKey("fallback"), 5);
    defaults.setInteger(1, "other");
    defaults.synchronize();
    // Registered values, the languages included, are readable but never written to the file.
    EXPECT_EQ(fileContents()->find("AppleLanguages"), nullptr);
    EXPECT_EQ(fileContents()->find("fallback"), nullptr);
}

// A named case, so test names and failure messages show the name rather than the raw bytes.
struct DamagedFile {
    const char* name;
    std::string contents;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter.
void PrintTo(const DamagedFile& file, std::ostream* out) {
    *out << file.name;
}

class UserDefaultsDamaged : public UserDefaultsTest,
                            public ::testing::WithParamInterface<DamagedFile> {};

// For each damaged file, the store starts empty, the original bytes move to exactly one aside
// file, the original path is left free, and one stderr line names the aside file. Saving then
// works as usual.
TEST_P(UserDefaultsDamaged, IsMovedAsideWithOneMessageAndDefaultsStartEmpty) {
    writeFile(GetParam().contents);
    ::testing::internal::CaptureStderr();
    auto& defaults = UserDefaults::standard();
    std::string message = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(defaults.storedValues().empty());
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_FALSE(fs::exists(xdg.defaultsPath()));
    EXPECT_NE(message.find(aside[0]), std::string::npos) << message;
    // One newline means one message, however the file was damaged.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;

    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), GetParam().contents);

    // The program carries on and saves normally.
    defaults.setInteger(1, "runAlready");
    defaults.synchronize();
    EXPECT_EQ(fileContents()->find("runAlready")->integerValue(), 1);
}

// Garbage, an empty file and truncated XML count as damaged. So do well-formed property lists
// whose root is not a dictionary.
INSTANTIATE_TEST_SUITE_P(
    Files, UserDefaultsDamaged,
    ::testing::Values(DamagedFile{"Garbage", "this is not a property list"},
                      DamagedFile{"Empty", ""},
                      DamagedFile{
                          "Truncated",
                          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
                      DamagedFile{"ArrayRoot", PropertyList::toXml(PlistValue(PlistArray{1, 2}))},
                      DamagedFile{"StringRoot", PropertyList::toXml(PlistValue("text"))}),
    [](const ::testing::TestParamInfo<DamagedFile>& file) { return std::string(file.param.name); });

TEST_F(UserDefaultsTest, AnUnwritableFolderIsReportedOnceAndKeepsTheValues) {
    // A plain file where the folder should be makes every write fail.
    fs::create_directories(xdg.configHome());
    // A plain file at the path of the settings folder makes creating the folder, and so every
    // write, fail.
    std::ofstream(xdg.configHome() + "/pawnfare") << "in the way";
    ::testing::internal::CaptureStderr();
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(1, "a");
    EXPECT_FALSE(defaults.synchronize());
    defaults.setInteger(2, "a");
    // The second failure is not reported again: the count below expects one line.
    EXPECT_FALSE(defaults.synchronize());
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // A failed save keeps the newest value in memory.
    EXPECT_EQ(defaults.integerForKey("a"), 2);
    fs::remove(xdg.configHome() + "/pawnfare");
}

// The writer thread fails after the file was read: the failure is reported
// once, the values stay, and saving resumes when the folder is back.
TEST_F(UserDefaultsTest, AWriteThatFailsLaterIsReportedOnceAndTriedAgain) {
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(1, "a");
    ASSERT_TRUE(defaults.waitUntilSaved());
    const std::string folder = xdg.configHome() + "/pawnfare";
    // The first save succeeded; the folder is then replaced by a plain file, so later writes on
    // the writer thread fail.
    fs::remove_all(folder);
    std::ofstream(folder) << "in the way";
    ::testing::internal::CaptureStderr();
    defaults.setInteger(2, "a");
    EXPECT_FALSE(defaults.waitUntilSaved());
    defaults.setInteger(3, "a");
    EXPECT_FALSE(defaults.waitUntilSaved());
    EXPECT_FALSE(defaults.synchronize()); // still failing, still said once
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The single report names the settings path.
    EXPECT_NE(message.find(xdg.defaultsPath()), std::string::npos) << message;
    EXPECT_EQ(defaults.integerForKey("a"), 3);

    fs::remove(folder);
    // With the blocker gone, the pending contents are written without a further set, so the save
    // must also create the missing folder again.
    EXPECT_TRUE(defaults.waitUntilSaved()); // tried again without a new change
    EXPECT_EQ(fileContents()->find("a")->integerValue(), 3);
}

// synchronize() hands the text over and returns; reads in this process still
// see the newest contents, and a burst of saves ends with the last on disk.
TEST_F(UserDefaultsTest, ReadsSeeTheNewestSaveAndTheLastOfABurstIsWritten) {
    auto& defaults = UserDefaults::standard();
    for (int save = 1; save <= 500; ++save) {
        defaults.setInteger(save, "save");
        // The padding length changes each save, for example 300 bytes at save 3 and none at save
        // 7, so the file size keeps changing.
        defaults.setString(std::string(static_cast<size_t>(save % 7) * 100, 'x'), "padding");
        EXPECT_TRUE(defaults.synchronize());
        // Every hundredth save reads the file back from disk and expects that save's number.
        if (save % 100 == 0) {
            auto file = fileContents();
            ASSERT_TRUE(file.has_value());
            EXPECT_EQ(file->find("save")->integerValue(), save);
        }
    }
    UserDefaults::resetStandardForTesting();
    // After the burst, a fresh store must read the final value, 500.
    EXPECT_EQ(UserDefaults::standard().integerForKey("save"), 500);
}

// A save hands over only the members that changed; the file must still be the
// whole dictionary, laid out as the writer lays out all of it, whatever mix of
// changes, removals and keys read from the file came before.
TEST_F(UserDefaultsTest, EverySaveWritesTheWholeDictionaryAsTheWriterLaysItOut) {
    fs::create_directories(fs::path(xdg.defaultsPath()).parent_path());
    // The file is planted first, so keys read from it are part of the mix from the first save
    // onward.
    ASSERT_TRUE(PropertyList::writeFileAtomically(
        xdg.defaultsPath(), PlistValue(PlistDictionary{{"k1", 5}, {"k4", "from the file"}})));
    // A store of its own at the path, not the shared standard one.
    UserDefaults defaults(xdg.defaultsPath());
    auto fileText = [this] {
        std::ifstream in(xdg.defaultsPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A fixed seed makes every run replay the same sequence.
    std::mt19937 random(77);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // From zero to three changes per round, over keys k0 to k5. Case 3 removes a key and sets
        // it again in the same round.
        for (int change = 0, changes = int(random() % 4); change < changes; ++change) {
            const std::string key = "k" + std::to_string(random() % 6);
            switch (random() % 5) {
            case 0:
                defaults.removeObjectForKey(key);
                break;
            case 1:
                defaults.setString(std::string(random() % 40, 'a' + char(random() % 3)), key);
                break;
            case 2:
                defaults.setBool(random() % 2 == 0, key);
                break;
            case 3:
                defaults.removeObjectForKey(key);
                defaults.setInteger(int(random() % 3), key);
                break;
            default:
                defaults.setObject(PlistValue(PlistArray{int(random() % 3), "x"}), key);
                break;
            }
        }
        // Some saves are overtaken by the next before they reach the disk.
        if (round % 3 != 0) {
            defaults.synchronize();
            continue;
        }
        ASSERT_TRUE(defaults.waitUntilSaved());
        // The file must match, byte for byte, the XML of the full stored dictionary.
        EXPECT_EQ(fileText(), PropertyList::toXml(PlistValue(defaults.storedValues())));
    }
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsLeftAloneAndNothingIsSaved) {
    // A folder where the file should be cannot be read, even by root.
    fs::create_directories(xdg.defaultsPath() + "/inside");
    ::testing::internal::CaptureStderr();
    auto& defaults = UserDefaults::standard();
    defaults.setInteger(1, "a");
    // A file that exists but cannot be read blocks every save, so synchronize fails.
    EXPECT_FALSE(defaults.synchronize());
    runUntilIdle();
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(xdg.defaultsPath()), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The unreadable path is neither moved aside nor replaced.
    EXPECT_TRUE(fs::is_directory(xdg.defaultsPath() + "/inside"));
    EXPECT_TRUE(asideFiles().empty());
    // The value set in memory is still readable.
    EXPECT_EQ(defaults.integerForKey("a"), 1);
}

// A kill at any moment of a save must leave the old or the new file. A child
// process saves over and over; it is killed at varied moments. The folder is
// in memory when possible: fsync is then free, so the kills land all over the
// write and rename rather than mostly inside a disk flush.
TEST_F(UserDefaultsTest, AKillDuringASaveLeavesTheOldOrTheNewFile) {
    std::string folder = xdg.root();
    if (fs::is_directory("/dev/shm")) {
        std::string pattern = "/dev/shm/pawnfare-kill-XXXXXX";
        // mkdtemp replaces the X's in place. If it fails, the fixture's root is used instead.
        if (::mkdtemp(pattern.data()))
            folder = pattern;
    }
    const std::string path = folder + "/defaults.plist";
    // Generation g fills 16 KiB with one letter, for example 'b' for generation 1, so a mixed or
    // cut payload cannot match any generation.
    auto payload = [](int generation) { return std::string(16 * 1024, char('a' + generation)); };
    {
        // Generation 0 is on disk before any child runs, so a readable file always holds
        // generation 0, 1 or 2.
        UserDefaults initial(path);
        initial.setInteger(0, "generation");
        initial.setString(payload(0), "payload");
        ASSERT_TRUE(initial.synchronize());
    }
    // Made before forking, so each child starts saving at once.
    UserDefaults writer(path);
    // Kill moments spread over about three saves, however fast this build saves.
    auto started = std::chrono::steady_clock::now();
    // Times one save, from the set until it is on disk, to scale the kill delays.
    writer.setInteger(0, "probe");
    // Saves reach the disk on the writer thread: time one until it is there.
    ASSERT_TRUE(writer.waitUntilSaved());
    auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::mt19937 random(1234);
    // Delays range from 0 to three save times plus 200 microseconds. For example, a
    // 500-microsecond save gives up to 1700.
    std::uniform_int_distribution<long> delayMicroseconds(0, 3 * saveTime.count() + 200);
    int sawNew = 0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        // The child says when it starts and when its first save is done.
        int channel[2];
        // The child writes one byte when it starts and a second once its first save is on disk.
        ASSERT_EQ(::pipe(channel), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char byte = 1;
            (void)!::write(channel[1], &byte, 1);
            // Alternates generations 1 and 2, since 3 - 1 = 2 and 3 - 2 = 1, and saves until it is
            // killed.
            for (int generation = 1, saves = 0;; generation = 3 - generation, ++saves) {
                writer.setInteger(generation, "generation");
                writer.setString(payload(generation), "payload");
                if (saves == 0) {
                    // Told only once the first save is on disk.
                    writer.waitUntilSaved();
                    (void)!::write(channel[1], &byte, 1);
                } else {
                    writer.synchronize();
                }
            }
        }
        // Waits for the child to start; odd rounds also wait for its first save.
        char byte = 0;
        (void)!::read(channel[0], &byte, 1);
        // Every other round lets the first save finish, so later saves get cut too.
        if (iteration % 2 == 1)
            (void)!::read(channel[0], &byte, 1);
        ::close(channel[0]);
        ::close(channel[1]);
        // A random delay, then SIGKILL, lands the kill at a varied point of the save. waitpid
        // reaps the child before the file is read.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // The file must still parse, and its payload must match its generation: entirely old or
        // entirely new.
        auto file = PropertyList::readFile(path);
        ASSERT_TRUE(file.has_value()) << "torn file after iteration " << iteration;
        const PlistValue* generation = file->find("generation");
        const PlistValue* text = file->find("payload");
        ASSERT_TRUE(generation && text);
        ASSERT_GE(generation->integerValue(), 0);
        ASSERT_LE(generation->integerValue(), 2);
        EXPECT_EQ(text->stringValue(), payload(int(generation->integerValue())));
        // Counts rounds in which some child save reached the disk.
        sawNew += generation->integerValue() != 0 ? 1 : 0;
    }
    // Records the count as a property in gtest's report.
    RecordProperty("iterationsWithNewContents", sawNew);
    EXPECT_GT(sawNew, 0) << "the child never finished a save: the test proved nothing";
    // Removes only the in-memory folder made above.
    if (folder != xdg.root())
        fs::remove_all(folder);
}

} // namespace
} // namespace pf
