#pragma once

#include "shared/FMSDCont.h"

#include "platform/foundation/PlistValue.h"
#include "platform/ui/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {
class Image;
}

enum DiceMode : int {
    DiceMode3D = 0,       // the three-dimensional die
    DiceModeComputer = 1, // the two-dimensional random die
    DiceModeManual = 2,   // humans tap the value of a real die
};

// The game's settings and themes container: the rule settings in the user
// defaults, the theme bundles and the current theme with its flags, images
// and colours, and the sound effects. Class-level only, like FMSDCont.
class SDC : public FMSDCont {
public:
    SDC() = delete;

    // A theme bundle "NAME.theme.bundle" in the resource folder, with its
    // "theme.plist" dictionary when that can be read.
    struct ThemeEntry {
        std::string name;
        std::optional<pf::PlistDictionary> dictionary;
    };

    // Rule settings
    static int diceMode();
    static void setDiceMode(int mode);
    static int throwSixChanceFactor();
    static void setThrowSixChanceFactor(int factor);
    static bool disableThreeThrows();
    static void setDisableThreeThrows(bool disable);
    static bool continueWhenSomeoneWins();
    static void setContinueWhenSomeoneWins(bool continuePlaying);

    // Themes, listed by bundle name in byte order (the saved game keeps a position in it).
    static const std::vector<ThemeEntry>& themes();
    static void setTheme(const std::string& name);
    static const pf::PlistDictionary* theme(); // nullptr before a selection or without a dictionary
    // The current theme dictionary's value for `key`; nullptr when there is none.
    static const pf::PlistValue* themeObjectForKey(const std::string& key);
    static int themeIndex(); // -1 before any selection
    static std::optional<std::string> themeName();
    static const pf::PlistDictionary* themeWithIndex(int index);
    static std::optional<std::string> themeFilenameWithIndex(int index);
    // "NAME.theme.bundle/<file>" for the current theme; nothing before a selection.
    static std::optional<std::string> themeFile(const std::string& file);

    static bool rotateFiguresOnPath();
    static bool rotateGlowOnPath();
    static bool useAlphaStepsOnGlow();
    static bool wobbleGlowOnPath();
    static bool wobbleOnlyEndOfPath();

    // Theme images through the cached named-image lookup.
    static std::shared_ptr<pf::Image> themeImage(std::string_view file);
    // Changes with every theme selection (and reset): while it and the named-image
    // cache's state read the same, themeImage gives the same image for a file it found.
    static uint64_t themeImagesGeneration();
    static std::shared_ptr<pf::Image> themeImageStretchableCap(const std::string& file, float cap);
    static std::shared_ptr<pf::Image> themeImageForThemeAtIndex(const std::string& file, int index);

    // (red, green, blue, alpha) of 0 to 255; missing elements count as 0, and
    // anything but an array of numbers gives transparent black.
    static pf::Color colorFromKey(const pf::PlistValue* rgba);
    static pf::Color colorFromKey(const pf::PlistValue& rgba) { return colorFromKey(&rgba); }

    static pf::Color defaultColorForPlayer(int player);
    static pf::Color defaultTextColorForPlayer(int player);
    static pf::Color defaultGlowColorForPlayer(int player);
    static pf::Color defaultGlowTextColorForPlayer(int player);

    // Sound effects: the current theme's (loaded at their first play) or files
    // relative to the resource folder.
    static void playEffect(const std::string& file);
    static void cleanEffects();
    static void ALpreloadEffect(const std::string& relativePath);
    static void ALplayEffectWithGainAndPitch(const std::string& relativePath, float gain,
                                             float pitch);
    static void ALplayEffect(const std::string& relativePath);

    // Forgets the theme list, the current theme and the dice mode held in memory.
    static void resetForTesting();
};
