/*
 * Tests SDC's stored rule settings, its theme list and selection, theme flags and colours, theme
 * images and sound effects, each against a fresh temporary resource folder. SetUp points the main
 * bundle at that folder before resetting FMSDCont, SDC and the named-image cache. It also rebuilds
 * the shared audio player on a RecordingAudioBackend, so every play can be counted and inspected.
 * Most theme tests call makeThemes before their first SDC::themes() read, because the list is
 * built once and then kept. Settings are checked through SDC's getters and also directly in the
 * standard user defaults.
 */
#include "shared/SDC.h"
#include "shared/AudioSamplePlayer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/shared/SharedTestSupport.h"
#include "tests/support/FoundationTest.h"
#include "tests/support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace fs = std::filesystem;
using pf::PlistArray;
using pf::PlistDictionary;
using pf::PlistValue;

namespace {

// Serialises the dictionary as property-list XML text, the form that writeText then stores as a
// theme.plist.
std::string themePlist(const PlistDictionary& dictionary) {
    return pf::PropertyList::toXml(PlistValue(dictionary));
}

class SDCTest : public pf::test::FoundationTest {
protected:
    // The resource path is set before the resets, so any theme list built later scans this test's
    // folder and not an earlier one. The player is reset onto the recording backend so that each
    // play lands in `audio`.
    void SetUp() override {
        pf::Bundle::setMainResourcePathForTesting(resources.path());
        FMSDCont::resetForTesting();
        SDC::resetForTesting();
        pf::Image::clearNamedCache();
        audio = std::make_shared<pf::test::RecordingAudioBackend>();
        AudioSamplePlayer::resetSharedInstanceForTesting(audio);
    }
    // Clears the player's backend and restores the main bundle so nothing leaks into the next
    // test. The folder itself is removed later, by the destructor of `resources`, which runs after
    // TearDown.
    void TearDown() override {
        AudioSamplePlayer::resetSharedInstanceForTesting();
        SDC::resetForTesting();
        FMSDCont::resetForTesting();
        pf::Bundle::resetMainForTesting();
        pf::Image::clearNamedCache();
    }

    static pf::UserDefaults& defaults() { return pf::UserDefaults::standard(); }
    // Raw value under the key in the standard defaults, or null when the key is absent. This shows
    // what SDC wrote without going through SDC's own getters.
    static const PlistValue* stored(const std::string& key) {
        return defaults().storedObjectForKey(key);
    }

    // Three themes, made in an order that is not the list's, a bundle without a
    // readable dictionary, and entries that are not theme bundles.
    void makeThemes() {
        // wood's dice3DColor 3 and its RGBA array are read back by the colour tests. classic
        // stores "YES" and 1 in place of booleans, to show that such values count as true.
        resources.writeText("wood.theme.bundle/theme.plist",
                            themePlist({{"rotateFiguresOnPath", true},
                                        {"wobbleGlowOnPath", true},
                                        {"dice3DColor", 3},
                                        {"plateNameColorRGBA", PlistArray{255, 128, 0, 255}}}));
        resources.writeText("classic.theme.bundle/theme.plist",
                            themePlist({{"rotateGlowOnPath", true},
                                        {"useAlphaStepsOnGlow", "YES"},
                                        {"wobbleOnlyEndOfPath", 1}}));
        // Truncated XML, so this bundle is listed but has no readable dictionary.
        resources.writeText("broken.theme.bundle/theme.plist", "<plist><dict><key>");
        // A bundle without any theme.plist. It is still listed as "Zeta", and its capital letter
        // sorts it first, at index 0.
        resources.makeFolder("Zeta.theme.bundle");
        resources.makeFolder("notes");
        // An empty stem, a missing dot before "theme" and a trailing suffix: none of these appear
        // in the list.
        resources.makeFolder("xtheme.bundle");
        resources.makeFolder(".theme.bundle");
        resources.makeFolder("old.theme.bundle.bak");
        // A regular file with the bundle suffix, also absent from the list. Only these folders
        // count as themes.
        resources.writeText("plain.theme.bundle", "a file, not a bundle");
        resources.writeText("logo.250.png", "");
    }

    // Names in list order. Each name is the bundle name without ".theme.bundle", so
    // wood.theme.bundle gives "wood".
    static std::vector<std::string> themeNames() {
        std::vector<std::string> names;
        for (const auto& entry : SDC::themes()) {
            names.push_back(entry.name);
        }
        return names;
    }

    // Constructed before SetUp, and its folder is deleted after TearDown.
    TempResourceFolder resources;
    std::shared_ptr<pf::test::RecordingAudioBackend> audio;
};

// Rule settings

TEST_F(SDCTest, SettingsDefaultToZeroAndReadsLeaveTheKeysPresent) {
    // The first read of each setting writes its default into defaults, so the checks below find
    // all four keys present and holding zero or false.
    EXPECT_EQ(SDC::diceMode(), DiceMode3D);
    EXPECT_EQ(SDC::throwSixChanceFactor(), 0);
    EXPECT_FALSE(SDC::disableThreeThrows());
    EXPECT_FALSE(SDC::continueWhenSomeoneWins());

    ASSERT_NE(stored("pawnfare3diceMode"), nullptr);
    EXPECT_EQ(stored("pawnfare3diceMode")->integerValue(), 0);
    ASSERT_NE(stored("pawnfare3throwSixChanceFactor"), nullptr);
    EXPECT_EQ(stored("pawnfare3throwSixChanceFactor")->integerValue(), 0);
    ASSERT_NE(stored("pawnfare3disableThreeThrows"), nullptr);
    EXPECT_FALSE(stored("pawnfare3disableThreeThrows")->boolValue());
    ASSERT_NE(stored("pawnfare3continueWhenSomeoneWins"), nullptr);
    EXPECT_FALSE(stored("pawnfare3continueWhenSomeoneWins")->boolValue());

    // synchronize writes the defaults to the file at xdg.defaultsPath(). Finding the key there
    // shows that the read default was persisted, not just held in memory.
    ASSERT_TRUE(defaults().synchronize());
    const auto file = pf::PropertyList::readFile(xdg.defaultsPath());
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("pawnfare3continueWhenSomeoneWins"), nullptr);
}

// given is the value passed in or stored; kept is the mode SDC reports and also writes back.
struct DiceModeCase {
    int given;
    int kept;
};

// Prints only given, so each parameterised case is labelled by its input.
void PrintTo(const DiceModeCase& c, std::ostream* out) {
    *out << c.given;
}

class DiceModeTest : public SDCTest, public ::testing::WithParamInterface<DiceModeCase> {};

// 0, 1 and 2 are kept. Everything else, including 3, -1, INT_MAX and INT_MIN, becomes 0
// (DiceMode3D), and the corrected value is what gets stored.
TEST_P(DiceModeTest, ValuesOutsideTheModesBecome3D) {
    SDC::setDiceMode(GetParam().given);
    EXPECT_EQ(SDC::diceMode(), GetParam().kept);
    EXPECT_EQ(stored("pawnfare3diceMode")->integerValue(), GetParam().kept);
}

// A bad value written straight to defaults is corrected on the first read and stored back
// corrected.
TEST_P(DiceModeTest, StoredValueIsCheckedOnTheFirstRead) {
    defaults().setInteger(GetParam().given, "pawnfare3diceMode");
    EXPECT_EQ(SDC::diceMode(), GetParam().kept);
    EXPECT_EQ(stored("pawnfare3diceMode")->integerValue(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Modes, DiceModeTest,
                         ::testing::Values(DiceModeCase{0, 0}, DiceModeCase{1, 1},
                                           DiceModeCase{2, 2}, DiceModeCase{3, 0},
                                           DiceModeCase{-1, 0}, DiceModeCase{INT_MAX, 0},
                                           DiceModeCase{INT_MIN, 0}));

TEST_F(SDCTest, StoredDiceModeBeyondIntIsThreeD) {
    // 2^33 + 1 = 8589934593. Narrowed to int it would be 1, a valid mode, so expecting 3D shows
    // the range check sees the full stored value.
    defaults().setInteger(int64_t{1} << 33 | 1, "pawnfare3diceMode");
    EXPECT_EQ(SDC::diceMode(), DiceMode3D);
}

// The stored 1 is ignored because diceMode keeps its first read, which was 2 (Manual). The other
// three settings read defaults on every call: 5 is seen despite the setter's 2, and the string
// "YES" reads as true.
TEST_F(SDCTest, DiceModeIsHeldAfterItsFirstReadTheOthersAreNot) {
    defaults().setInteger(2, "pawnfare3diceMode");
    EXPECT_EQ(SDC::diceMode(), DiceModeManual);
    defaults().setInteger(1, "pawnfare3diceMode");
    EXPECT_EQ(SDC::diceMode(), DiceModeManual);

    SDC::setThrowSixChanceFactor(2);
    defaults().setInteger(5, "pawnfare3throwSixChanceFactor");
    EXPECT_EQ(SDC::throwSixChanceFactor(), 5);
    defaults().setBool(true, "pawnfare3disableThreeThrows");
    EXPECT_TRUE(SDC::disableThreeThrows());
    defaults().setString("YES", "pawnfare3continueWhenSomeoneWins");
    EXPECT_TRUE(SDC::continueWhenSomeoneWins());
    // The read rewrote the "YES" string as a bool, so reading also normalises the stored type.
    EXPECT_TRUE(stored("pawnfare3continueWhenSomeoneWins")->isBool());
}

// No range check here: a negative factor is returned and stored unchanged.
TEST_F(SDCTest, SixChanceFactorIsStoredAsGiven) {
    SDC::setThrowSixChanceFactor(9);
    EXPECT_EQ(SDC::throwSixChanceFactor(), 9);
    SDC::setThrowSixChanceFactor(-4);
    EXPECT_EQ(SDC::throwSixChanceFactor(), -4);
    EXPECT_EQ(stored("pawnfare3throwSixChanceFactor")->integerValue(), -4);
}

// Each flag has its own key, so clearing one leaves the other set.
TEST_F(SDCTest, BooleanSettingsRoundTrip) {
    SDC::setDisableThreeThrows(true);
    SDC::setContinueWhenSomeoneWins(true);
    EXPECT_TRUE(SDC::disableThreeThrows());
    EXPECT_TRUE(SDC::continueWhenSomeoneWins());
    SDC::setDisableThreeThrows(false);
    EXPECT_FALSE(SDC::disableThreeThrows());
    EXPECT_TRUE(SDC::continueWhenSomeoneWins());
}

// Themes

TEST_F(SDCTest, ThemeListIsTheBundlesSortedByName) {
    // Sorting is by byte value, so "Zeta" comes before the lowercase names. These indexes (0 Zeta,
    // 1 broken, 2 classic, 3 wood) are relied on by later tests.
    makeThemes();
    EXPECT_EQ(themeNames(), (std::vector<std::string>{"Zeta", "broken", "classic", "wood"}));
    ASSERT_EQ(SDC::themes().size(), 4u);
    EXPECT_FALSE(SDC::themes()[0].dictionary.has_value()); // no theme.plist
    EXPECT_FALSE(SDC::themes()[1].dictionary.has_value()); // unreadable
    EXPECT_TRUE(SDC::themes()[2].dictionary.has_value());
}

// The list is kept from its first build: the same object is returned, and a bundle added
// afterwards stays unseen until a reset.
TEST_F(SDCTest, ThemeListIsBuiltOnce) {
    makeThemes();
    const auto* first = &SDC::themes();
    resources.makeFolder("aaa.theme.bundle");
    EXPECT_EQ(&SDC::themes(), first);
    EXPECT_EQ(SDC::themes().size(), 4u);
}

TEST_F(SDCTest, NoResourcesGiveAnEmptyListAndSelectionChangesNothing) {
    // A resource path that does not exist yields an empty list. setTheme then finds nothing,
    // leaving the index at -1 and no dictionary.
    pf::Bundle::setMainResourcePathForTesting(resources.file("missing"));
    FMSDCont::resetForTesting();
    EXPECT_TRUE(SDC::themes().empty());
    SDC::setTheme("classic");
    EXPECT_EQ(SDC::themeIndex(), -1);
    EXPECT_EQ(SDC::theme(), nullptr);
}

// The files exist, but with no theme selected every lookup returns null and playEffect plays
// nothing. Theme resources resolve only through a selected theme.
TEST_F(SDCTest, NothingIsSelectedAtFirst) {
    makeThemes();
    resources.writePng("classic.theme.bundle/board.png", 3);
    resources.writeSound("classic.theme.bundle/moveSound.caf");
    EXPECT_EQ(SDC::themeIndex(), -1);
    EXPECT_EQ(SDC::theme(), nullptr);
    EXPECT_FALSE(SDC::themeName().has_value());
    EXPECT_FALSE(SDC::rotateFiguresOnPath());
    EXPECT_FALSE(SDC::rotateGlowOnPath());
    EXPECT_EQ(SDC::themeImage("board.png"), nullptr);
    SDC::playEffect("moveSound.caf");
    EXPECT_TRUE(audio->plays().empty());
}

// setTheme finds the name in the sorted list, so classic gets index 2. Flags come from its
// dictionary: absent keys read false, while "YES" and 1 read true. Selecting wood replaces every
// flag, and themeFile joins wood's bundle name with the file.
TEST_F(SDCTest, SelectingAThemeSetsItsIndexNameAndFlags) {
    makeThemes();
    SDC::setTheme("classic");
    EXPECT_EQ(SDC::themeIndex(), 2);
    EXPECT_EQ(SDC::themeName(), "classic");
    ASSERT_NE(SDC::theme(), nullptr);
    EXPECT_EQ(SDC::theme(), SDC::themeWithIndex(2));
    EXPECT_FALSE(SDC::rotateFiguresOnPath());
    EXPECT_TRUE(SDC::rotateGlowOnPath());
    EXPECT_TRUE(SDC::useAlphaStepsOnGlow()); // "YES"
    EXPECT_FALSE(SDC::wobbleGlowOnPath());
    EXPECT_TRUE(SDC::wobbleOnlyEndOfPath()); // 1

    SDC::setTheme("wood");
    EXPECT_EQ(SDC::themeIndex(), 3);
    EXPECT_TRUE(SDC::rotateFiguresOnPath());
    EXPECT_FALSE(SDC::rotateGlowOnPath());
    EXPECT_FALSE(SDC::useAlphaStepsOnGlow());
    EXPECT_TRUE(SDC::wobbleGlowOnPath());
    EXPECT_FALSE(SDC::wobbleOnlyEndOfPath());
    EXPECT_EQ(SDC::themeFile("a.png"), "wood.theme.bundle/a.png");
}

// Only an exact, case-sensitive match of a listed name selects a theme. The full bundle name, an
// empty string and non-theme entries are all ignored, so wood and its flags stay.
TEST_F(SDCTest, UnknownOrMiscasedNamesKeepTheCurrentTheme) {
    makeThemes();
    SDC::setTheme("wood");
    for (const char* name : {"Wood", "WOOD", "wood.theme.bundle", "", "xtheme", "notes"}) {
        SDC::setTheme(name);
        EXPECT_EQ(SDC::themeIndex(), 3) << name;
        EXPECT_EQ(SDC::themeName(), "wood") << name;
        EXPECT_TRUE(SDC::rotateFiguresOnPath()) << name;
    }
}

// broken is listed, so selecting it succeeds with index 1. It has no dictionary, so theme() is
// null and every flag falls back to false, clearing wood's.
TEST_F(SDCTest, ThemeWithoutDictionaryHasAllFlagsOff) {
    makeThemes();
    SDC::setTheme("wood");
    SDC::setTheme("broken");
    EXPECT_EQ(SDC::themeIndex(), 1);
    EXPECT_EQ(SDC::theme(), nullptr);
    EXPECT_FALSE(SDC::rotateFiguresOnPath());
    EXPECT_FALSE(SDC::wobbleGlowOnPath());
}

// Both ends are bounds-checked, INT_MIN included. Index 0 has a name but no dictionary, so
// themeWithIndex gives null while the filename is present.
TEST_F(SDCTest, EntriesOutsideTheListAreNone) {
    makeThemes();
    const int count = static_cast<int>(SDC::themes().size());
    for (int index : {-1, count, count + 5, INT_MIN}) {
        EXPECT_EQ(SDC::themeWithIndex(index), nullptr) << index;
        EXPECT_FALSE(SDC::themeFilenameWithIndex(index).has_value()) << index;
        EXPECT_EQ(SDC::themeImageForThemeAtIndex("themePreview.png", index), nullptr);
    }
    EXPECT_EQ(SDC::themeFilenameWithIndex(0), "Zeta");
    EXPECT_EQ(SDC::themeWithIndex(0), nullptr); // listed, but without a dictionary
}

// Colours

struct ColorCase {
    // name only labels the case; value goes to colorFromKey; red to alpha are the expected
    // components in the range 0 to 1.
    const char* name;
    PlistValue value;
    double red, green, blue, alpha;
};

void PrintTo(const ColorCase& c, std::ostream* out) {
    *out << c.name;
}

class ColorFromKeyTest : public SDCTest, public ::testing::WithParamInterface<ColorCase> {};

// Each component is element / 255: 128 / 255 ≈ 0.502 and 127.5 / 255 = 0.5. Missing elements give
// 0 and extra ones are ignored. 300 and -5 come out as 1 and 0. A non-array, or any non-number
// element, gives all zeros.
TEST_P(ColorFromKeyTest, DividesByTwoHundredFiftyFive) {
    const ColorCase& c = GetParam();
    const pf::Color color = SDC::colorFromKey(c.value);
    EXPECT_NEAR(color.red(), c.red, 1e-3);
    EXPECT_NEAR(color.green(), c.green, 1e-3);
    EXPECT_NEAR(color.blue(), c.blue, 1e-3);
    EXPECT_NEAR(color.alpha(), c.alpha, 1e-3);
}

// "short" shows that a two-element array leaves alpha at 0, so {255, 255} yields a fully
// transparent yellow.
INSTANTIATE_TEST_SUITE_P(
    Values, ColorFromKeyTest,
    ::testing::Values(ColorCase{"orange", PlistArray{255, 128, 0, 255}, 1.0, 0.502, 0.0, 1.0},
                      ColorCase{"reals", PlistArray{127.5, 51.0, 25.5, 204.0}, 0.5, 0.2, 0.1, 0.8},
                      ColorCase{"extraElements", PlistArray{0, 0, 255, 255, 99}, 0, 0, 1, 1},
                      ColorCase{"short", PlistArray{255, 255}, 1, 1, 0, 0},
                      ColorCase{"empty", PlistArray{}, 0, 0, 0, 0},
                      ColorCase{"outOfRange", PlistArray{300, -5, 255, 255}, 1, 0, 1, 1},
                      ColorCase{"string", PlistValue("255,0,0,255"), 0, 0, 0, 0},
                      ColorCase{"number", PlistValue(255), 0, 0, 0, 0},
                      ColorCase{"dictionary", PlistValue(PlistDictionary{{"r", 255}}), 0, 0, 0, 0},
                      ColorCase{"stringElement", PlistArray{255, "x", 0, 255}, 0, 0, 0, 0},
                      ColorCase{"nestedArray", PlistArray{PlistArray{255}, 0, 0, 255}, 0, 0, 0, 0},
                      ColorCase{"null", PlistValue(), 0, 0, 0, 0}));

// themeObjectForKey gives null when no theme is selected, when the key is absent, or when the
// theme has no dictionary. colorFromKey turns null into a clear colour.
TEST_F(SDCTest, ThemeColoursAndAbsentKeys) {
    makeThemes();
    EXPECT_EQ(SDC::themeObjectForKey("plateNameColorRGBA"), nullptr); // nothing selected
    SDC::setTheme("wood");
    const pf::Color name = SDC::colorFromKey(SDC::themeObjectForKey("plateNameColorRGBA"));
    EXPECT_DOUBLE_EQ(name.red(), 1.0);
    EXPECT_NEAR(name.green(), 0.502, 1e-3);
    EXPECT_EQ(SDC::themeObjectForKey("dice3DColor")->integerValue(), 3);
    EXPECT_EQ(SDC::themeObjectForKey("plateKickOffsColorRGBA"), nullptr);
    EXPECT_TRUE(SDC::colorFromKey(SDC::themeObjectForKey("plateKickOffsColorRGBA")).isClear());
    SDC::setTheme("broken");
    EXPECT_EQ(SDC::themeObjectForKey("dice3DColor"), nullptr);
}

// Player numbers 0 and 5 give clear fill and glow colours, while 7 and -1 give black for both text
// colours.
TEST_F(SDCTest, DefaultPlayerColours) {
    EXPECT_EQ(SDC::defaultColorForPlayer(2), pf::Color::colorWithRGBA255(204, 0, 0));
    EXPECT_EQ(SDC::defaultGlowColorForPlayer(4), pf::Color::colorWithRGBA255(158, 227, 225));
    EXPECT_EQ(SDC::defaultTextColorForPlayer(3), pf::Color::colorWithRGBA255(0, 31, 0));
    EXPECT_EQ(SDC::defaultGlowTextColorForPlayer(1), pf::Color::colorWithRGBA255(173, 130, 1));
    EXPECT_TRUE(SDC::defaultColorForPlayer(0).isClear());
    EXPECT_TRUE(SDC::defaultGlowColorForPlayer(5).isClear());
    EXPECT_EQ(SDC::defaultTextColorForPlayer(7), pf::Color::blackColor());
    EXPECT_EQ(SDC::defaultGlowTextColorForPlayer(-1), pf::Color::blackColor());
}

// Theme images

TEST_F(SDCTest, ThemeImagesComeFromTheCurrentThemesBundle) {
    // themeImageForThemeAtIndex reads from the bundle at that index whether or not it is selected.
    // classic (index 2) has no preview, so it gives null.
    makeThemes();
    resources.writePng("classic.theme.bundle/board.png", 3);
    resources.writePng("wood.theme.bundle/board.png", 5);
    resources.writePng("wood.theme.bundle/themePreview.png", 7);

    SDC::setTheme("classic");
    const auto classic = SDC::themeImage("board.png");
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->pixelWidth(), 3);
    // The same pointer comes back on a repeat, because the lookup goes through the named-image
    // cache.
    EXPECT_EQ(SDC::themeImage("board.png"), classic); // the named-image cache

    SDC::setTheme("wood");
    ASSERT_NE(SDC::themeImage("board.png"), nullptr);
    EXPECT_EQ(SDC::themeImage("board.png")->pixelWidth(), 5);
    EXPECT_EQ(SDC::themeImage("missing.png"), nullptr);

    const auto preview = SDC::themeImageForThemeAtIndex("themePreview.png", 3);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pixelWidth(), 7);
    EXPECT_EQ(SDC::themeImageForThemeAtIndex("themePreview.png", 2), nullptr);
}

// Switching wood, classic and back to wood shows that an image kept for one theme is never
// returned for another.
TEST_F(SDCTest, ThemeImagesFollowEverySwitchAndAFreshResourceFolder) {
    makeThemes();
    resources.writePng("classic.theme.bundle/board.png", 3);
    resources.writePng("wood.theme.bundle/board.png", 5);
    for (const auto& [theme, width] : {std::pair{"wood", 5}, {"classic", 3}, {"wood", 5}}) {
        SDC::setTheme(theme);
        const auto board = SDC::themeImage("board.png");
        ASSERT_NE(board, nullptr) << theme;
        EXPECT_EQ(board->pixelWidth(), width) << theme;
    }

    // A test swapping the folder resets the containers and the image cache.
    TempResourceFolder other;
    // The new folder holds only classic, with an empty dictionary and a board 9 pixels wide.
    other.writeText("classic.theme.bundle/theme.plist", themePlist({}));
    other.writePng("classic.theme.bundle/board.png", 9);
    // The full reset sequence. An image kept from the old folder must not survive it, and no theme
    // is selected afterwards.
    pf::Bundle::setMainResourcePathForTesting(other.path());
    FMSDCont::resetForTesting();
    SDC::resetForTesting();
    pf::Image::clearNamedCache();
    EXPECT_EQ(SDC::themeImage("board.png"), nullptr); // nothing selected yet
    SDC::setTheme("classic");
    ASSERT_NE(SDC::themeImage("board.png"), nullptr);
    EXPECT_EQ(SDC::themeImage("board.png")->pixelWidth(), 9);
}

// The kept theme image must give way wherever the named lookup would answer anew.
TEST_F(SDCTest, KeptThemeImageFollowsTheScreenAndAnEmptiedImageCache) {
    makeThemes();
    resources.writePng("classic.theme.bundle/board.png", 3);
    resources.writePng("classic.theme.bundle/board@2x.png", 6);
    SDC::setTheme("classic");
    const auto plain = SDC::themeImage("board.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pixelWidth(), 3);

    // At scale 2 the @2x file (width 6) is chosen. After resetFacts the scale-1 image returns as
    // the very same pointer, since it is still cached.
    pf::Screen::setScale(2.0);
    const auto sharp = SDC::themeImage("board.png");
    pf::Screen::resetFacts();
    ASSERT_NE(sharp, nullptr);
    EXPECT_EQ(sharp->pixelWidth(), 6);
    EXPECT_EQ(SDC::themeImage("board.png"), plain); // that screen's image is still cached

    // A file changed on disk shows once the cache is emptied, with the theme unchanged.
    resources.writePng("classic.theme.bundle/board.png", 4);
    EXPECT_EQ(SDC::themeImage("board.png"), plain);
    pf::Image::clearNamedCache();
    ASSERT_NE(SDC::themeImage("board.png"), nullptr);
    EXPECT_EQ(SDC::themeImage("board.png")->pixelWidth(), 4);

    // A file missing at first is found once it appears.
    EXPECT_EQ(SDC::themeImage("late.png"), nullptr);
    resources.writePng("classic.theme.bundle/late.png", 2);
    ASSERT_NE(SDC::themeImage("late.png"), nullptr);
    EXPECT_EQ(SDC::themeImage("late.png")->pixelWidth(), 2);
}

// The 12.7 cap is truncated to 12 and used for both the left and top caps. A missing file gives
// null.
TEST_F(SDCTest, StretchableThemeImageCutsTheCapToAnInteger) {
    makeThemes();
    resources.writePng("classic.theme.bundle/dialog.png", 40);
    SDC::setTheme("classic");
    const auto image = SDC::themeImageStretchableCap("dialog.png", 12.7f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->leftCapWidth(), 12);
    EXPECT_EQ(image->topCapHeight(), 12);
    EXPECT_EQ(SDC::themeImageStretchableCap("none.png", 12.0f), nullptr);
}

// Sound effects

TEST_F(SDCTest, ThemeEffectsLoadOnceAndFollowTheTheme) {
    // Two plays create only one buffer, so each path is loaded once. The label is the absolute
    // file path, and gain and pitch default to 1.
    makeThemes();
    resources.writeSound("classic.theme.bundle/moveSound.caf");
    resources.writeSound("wood.theme.bundle/moveSound.caf");

    SDC::setTheme("classic");
    SDC::playEffect("moveSound.caf");
    SDC::playEffect("moveSound.caf");
    EXPECT_EQ(audio->createdBufferCount(), 1u);
    const std::string classicPath = resources.file("classic.theme.bundle/moveSound.caf");
    EXPECT_EQ(audio->playedLabels(), (std::vector<std::string>{classicPath, classicPath}));
    EXPECT_FLOAT_EQ(audio->plays()[0].gain, 1.0f);
    EXPECT_FLOAT_EQ(audio->plays()[0].pitch, 1.0f);

    // After switching to wood and calling cleanEffects, wood's file loads as a second buffer,
    // while classic's stays loaded in the player.
    SDC::setTheme("wood");
    SDC::cleanEffects();
    SDC::playEffect("moveSound.caf");
    EXPECT_EQ(audio->plays().back().label, resources.file("wood.theme.bundle/moveSound.caf"));
    EXPECT_EQ(audio->createdBufferCount(), 2u);
    // the earlier theme's sound stays loaded
    EXPECT_TRUE(AudioSamplePlayer::sharedInstance()->isLoaded(classicPath));
}

TEST_F(SDCTest, MissingThemeSoundPlaysNothing) {
    makeThemes();
    SDC::setTheme("classic");
    SDC::playEffect("wonSound.caf");
    EXPECT_TRUE(audio->plays().empty());
}

// Root effect names resolve directly against the resource folder, not a theme. Gain and pitch pass
// through unchanged, and ALplayEffect uses gain 1.
TEST_F(SDCTest, RootEffectsPlayWithGainAndPitch) {
    resources.writeSound("Dice.caf");
    SDC::ALpreloadEffect("Dice.caf");
    SDC::ALplayEffectWithGainAndPitch("Dice.caf", 0.3f, 0.9f);
    SDC::ALplayEffect("Dice.caf");

    ASSERT_EQ(audio->plays().size(), 2u);
    EXPECT_EQ(audio->plays()[0].label, resources.file("Dice.caf"));
    EXPECT_FLOAT_EQ(audio->plays()[0].gain, 0.3f);
    EXPECT_FLOAT_EQ(audio->plays()[0].pitch, 0.9f);
    EXPECT_FLOAT_EQ(audio->plays()[1].gain, 1.0f);
}

// With no device the shared player is null, so preload, root effects and theme effects all do
// nothing and no plays are recorded.
TEST_F(SDCTest, EffectsAreSilentWithoutAnAudioDevice) {
    auto absent = std::make_shared<pf::test::RecordingAudioBackend>();
    absent->setDeviceAvailable(false);
    AudioSamplePlayer::resetSharedInstanceForTesting(absent);
    resources.writeSound("Dice.caf");
    makeThemes();
    SDC::setTheme("classic");
    SDC::ALpreloadEffect("Dice.caf");
    SDC::ALplayEffect("Dice.caf");
    SDC::playEffect("moveSound.caf");
    EXPECT_EQ(AudioSamplePlayer::sharedInstance(), nullptr);
    EXPECT_TRUE(absent->plays().empty());
}

} // namespace
