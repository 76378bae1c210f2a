/*
 * Keeps the game's rule settings, theme selection, theme images and sound paths in one
 * process-wide SettingsState reached through state(). Rule settings live in the standard user
 * defaults. The dice mode is read once into memory. The other three are read again only when the
 * defaults' change stamp moves, and each fresh read writes its value back. The theme list is built
 * lazily from the sorted ".theme.bundle" folders, and setTheme picks one by name, empties the
 * per-theme image and sound maps, raises the image generation and copies the plist flags.
 * resetForTesting wipes the state but keeps the generation rising.
 */
#include "shared/SDC.h"

#include "shared/AudioSamplePlayer.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringKeyedMap.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>

namespace {

// The rule settings' keys in the user defaults. Settings files already on disk
// hold them, so they stay as they are.
const std::string& diceModeKey() {
    static const std::string key = "pawnfare3diceMode";
    return key;
}
const std::string& throwSixChanceFactorKey() {
    static const std::string key = "pawnfare3throwSixChanceFactor";
    return key;
}
const std::string& disableThreeThrowsKey() {
    static const std::string key = "pawnfare3disableThreeThrows";
    return key;
}
const std::string& continueWhenSomeoneWinsKey() {
    static const std::string key = "pawnfare3continueWhenSomeoneWins";
    return key;
}

constexpr std::string_view kThemeBundleSuffix = ".theme.bundle";

struct ThemeFlags {
    bool rotateFiguresOnPath = false;
    bool rotateGlowOnPath = false;
    bool useAlphaStepsOnGlow = false;
    bool wobbleGlowOnPath = false;
    bool wobbleOnlyEndOfPath = false;
};

// A theme file's path in the current theme's bundle, and its image while the
// named-image lookup would still answer with that same image.
struct ThemeImageEntry {
    std::string path;
    std::shared_ptr<pf::Image> image;
    pf::Image::NamedCacheState resolvedUnder;
};

// A setting's value as last read and written back, valid while the defaults'
// change stamp still reads `stamp`: reading again would give the same value,
// and writing it back would change nothing.
struct ReadSetting {
    uint64_t stamp = 0; // no defaults ever reads 0
    int value = 0;
};

struct SettingsState {
    std::optional<int> diceMode;
    ReadSetting throwSixChanceFactor;
    ReadSetting disableThreeThrows;
    ReadSetting continueWhenSomeoneWins;
    std::optional<std::vector<SDC::ThemeEntry>> themes;
    int themeIndex = -1;
    std::optional<std::string> themeName;
    ThemeFlags flags;
    // file -> its path and image in the current theme; emptied when the theme changes.
    pf::StringKeyedMap<ThemeImageEntry> themeImages;
    uint64_t themeImagesGeneration = 1; // goes up whenever themeImages is emptied
    // sound file -> its full path in the current theme, under soundsFolder.
    pf::StringKeyedMap<std::string> themeSounds;
    std::string soundsFolder;
};

// A function-local static, so the state is built on first call rather than during static
// initialization; every SDC method shares this one instance.
SettingsState& state() {
    static SettingsState settings;
    return settings;
}

// Saturates the 64-bit defaults value instead of wrapping: 5000000000 becomes INT_MAX (2147483647)
// and -5000000000 becomes INT_MIN.
int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Reads the setting with `readAndWriteBack` unless nothing in the defaults changed since its
// last read.
template <typename ReadAndWriteBack>
int readSetting(ReadSetting& setting, ReadAndWriteBack readAndWriteBack) {
    const pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (setting.stamp != defaults.changeStamp()) {
        setting.value = readAndWriteBack();
        // Taken after the lambda's write-back, so whatever stamp that write leaves is the one
        // recorded, and the write alone does not cause another read on the next call.
        setting.stamp = defaults.changeStamp();
    }
    return setting.value;
}

std::vector<SDC::ThemeEntry> loadThemes(const std::string& resourceFolder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // Iteration stops at the first error; a missing or unreadable folder gives an empty list, and
    // names read before the error are kept.
    for (fs::directory_iterator it(resourceFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A separate error code, so a failed type check only skips this entry instead of ending
        // the loop.
        std::error_code typeError;
        // The length check rejects a bare ".theme.bundle", which would give an empty theme name.
        if (name.size() > kThemeBundleSuffix.size() && name.ends_with(kThemeBundleSuffix) &&
            it->is_directory(typeError)) {
            names.push_back(name);
        }
    }
    // Directory order differs between filesystems; the saved game needs a stable one.
    std::sort(names.begin(), names.end());

    std::vector<SDC::ThemeEntry> themes;
    for (const std::string& name : names) {
        SDC::ThemeEntry entry;
        // For example, "wood.theme.bundle" gives the name "wood".
        entry.name = name.substr(0, name.size() - kThemeBundleSuffix.size());
        const auto list =
            pf::PropertyList::readFile((fs::path(resourceFolder) / name / "theme.plist").string());
        // A missing, unreadable or non-dictionary theme.plist still lists the theme, only without
        // a dictionary, so positions keep matching the bundle folders.
        if (list && list->isDictionary()) {
            entry.dictionary = list->dictionary();
        }
        themes.push_back(std::move(entry));
    }
    return themes;
}

// A missing dictionary, a missing key, or a value whose boolValue is false all read as false.
bool flag(const pf::PlistDictionary* dictionary, const std::string& key) {
    if (dictionary == nullptr) {
        return false;
    }
    const auto found = dictionary->find(key);
    return found != dictionary->end() && found->second.boolValue();
}

// Maps a 0 to 255 number onto 0 to 1: 204 gives 0.8, 300 clamps to 1 and -5 to 0. NaN is caught
// first because std::clamp would pass it through.
double component(const pf::PlistValue& value) {
    const double number = value.doubleValue() / 255.0;
    return std::isnan(number) ? 0.0 : std::clamp(number, 0.0, 1.0);
}

} // namespace

// Rule settings

int SDC::diceMode() {
    // Read from the defaults once per process, or once after resetForTesting. Unlike the other
    // three settings, later changes made directly in the defaults are not seen here.
    if (!state().diceMode) {
        const int64_t stored = pf::UserDefaults::standard().integerForKey(diceModeKey());
        // A stored value outside the enum, e.g. 7, falls back to DiceMode3D. Going through
        // setDiceMode also writes the value back, so the key holds a valid mode afterwards.
        setDiceMode(stored < DiceMode3D || stored > DiceModeManual ? DiceMode3D
                                                                   : static_cast<int>(stored));
    }
    return *state().diceMode;
}

void SDC::setDiceMode(int mode) {
    // Anything outside 0 to 2 is kept as DiceMode3D, both in memory and in the defaults.
    if (mode < DiceMode3D || mode > DiceModeManual) {
        mode = DiceMode3D;
    }
    state().diceMode = mode;
    pf::UserDefaults::standard().setInteger(mode, diceModeKey());
}

// The other three are read afresh each time and written back, so a read leaves the key present.

int SDC::throwSixChanceFactor() {
    // The clamped value is what gets written back, so a stored number too large for int is
    // replaced in the defaults by INT_MAX.
    return readSetting(state().throwSixChanceFactor, [] {
        const int factor =
            clampToInt(pf::UserDefaults::standard().integerForKey(throwSixChanceFactorKey()));
        setThrowSixChanceFactor(factor);
        return factor;
    });
}

// No in-memory copy is updated here; the getter relies on the defaults' change stamp to notice
// this write.
void SDC::setThrowSixChanceFactor(int factor) {
    pf::UserDefaults::standard().setInteger(factor, throwSixChanceFactorKey());
}

bool SDC::disableThreeThrows() {
    // Stored as 0 or 1, so the int-based ReadSetting cache can hold a bool.
    const int disable = readSetting(state().disableThreeThrows, [] {
        const bool stored = pf::UserDefaults::standard().boolForKey(disableThreeThrowsKey());
        setDisableThreeThrows(stored);
        return stored ? 1 : 0;
    });
    return disable != 0;
}

void SDC::setDisableThreeThrows(bool disable) {
    pf::UserDefaults::standard().setBool(disable, disableThreeThrowsKey());
}

bool SDC::continueWhenSomeoneWins() {
    const int continuePlaying = readSetting(state().continueWhenSomeoneWins, [] {
        const bool stored = pf::UserDefaults::standard().boolForKey(continueWhenSomeoneWinsKey());
        setContinueWhenSomeoneWins(stored);
        return stored ? 1 : 0;
    });
    return continuePlaying != 0;
}

void SDC::setContinueWhenSomeoneWins(bool continuePlaying) {
    pf::UserDefaults::standard().setBool(continuePlaying, continueWhenSomeoneWinsKey());
}

// Themes

const std::vector<SDC::ThemeEntry>& SDC::themes() {
    SettingsState& settings = state();
    // Loaded once and kept until resetForTesting, so bundles added to the folder afterwards are
    // not listed.
    if (!settings.themes) {
        settings.themes = loadThemes(resourceFolder());
    }
    return *settings.themes;
}

void SDC::setTheme(const std::string& name) {
    const std::vector<ThemeEntry>& list = themes();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const ThemeEntry& entry) { return entry.name == name; });
    // An unknown name changes nothing: the previous theme, its caches and its flags stay.
    if (found == list.end()) {
        return;
    }
    SettingsState& settings = state();
    // The position in the sorted list; it stays valid because the list is only rebuilt after
    // resetForTesting.
    settings.themeIndex = static_cast<int>(found - list.begin());
    settings.themeName = name;
    // Cached paths point into the old bundle. Raising the generation tells each ThemeImageRef that
    // the image it keeps is stale.
    settings.themeImages.clear();
    ++settings.themeImagesGeneration;
    settings.themeSounds.clear();
    // A theme without a readable plist passes nullptr, which turns every flag off rather than
    // keeping the previous theme's.
    const pf::PlistDictionary* dictionary = found->dictionary ? &*found->dictionary : nullptr;
    settings.flags.rotateFiguresOnPath = flag(dictionary, "rotateFiguresOnPath");
    settings.flags.rotateGlowOnPath = flag(dictionary, "rotateGlowOnPath");
    settings.flags.useAlphaStepsOnGlow = flag(dictionary, "useAlphaStepsOnGlow");
    settings.flags.wobbleGlowOnPath = flag(dictionary, "wobbleGlowOnPath");
    settings.flags.wobbleOnlyEndOfPath = flag(dictionary, "wobbleOnlyEndOfPath");
}

const pf::PlistDictionary* SDC::theme() {
    return themeWithIndex(state().themeIndex);
}

const pf::PlistValue* SDC::themeObjectForKey(const std::string& key) {
    const pf::PlistDictionary* dictionary = theme();
    if (dictionary == nullptr) {
        return nullptr;
    }
    const auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

int SDC::themeIndex() {
    return state().themeIndex;
}

std::optional<std::string> SDC::themeName() {
    return state().themeName;
}

const pf::PlistDictionary* SDC::themeWithIndex(int index) {
    const std::vector<ThemeEntry>& list = themes();
    // An index out of range, including the -1 before any selection, or a theme without a
    // dictionary gives nullptr.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || !list[index].dictionary) {
        return nullptr;
    }
    return &*list[index].dictionary;
}

std::optional<std::string> SDC::themeFilenameWithIndex(int index) {
    const std::vector<ThemeEntry>& list = themes();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return std::nullopt;
    }
    return list[index].name;
}

// For theme "wood" and file "die.png" this gives "wood.theme.bundle/die.png", which is relative to
// the resource folder, not a full path.
std::optional<std::string> SDC::themeFile(const std::string& file) {
    if (!state().themeName) {
        return std::nullopt;
    }
    return *state().themeName + std::string(kThemeBundleSuffix) + "/" + file;
}

bool SDC::rotateFiguresOnPath() {
    return state().flags.rotateFiguresOnPath;
}
bool SDC::rotateGlowOnPath() {
    return state().flags.rotateGlowOnPath;
}
bool SDC::useAlphaStepsOnGlow() {
    return state().flags.useAlphaStepsOnGlow;
}
bool SDC::wobbleGlowOnPath() {
    return state().flags.wobbleGlowOnPath;
}
bool SDC::wobbleOnlyEndOfPath() {
    return state().flags.wobbleOnlyEndOfPath;
}

std::shared_ptr<pf::Image> SDC::themeImage(std::string_view file) {
    // Asked for many times a frame: the path is built once per theme and file, and the
    // image is kept for as long as the named-image cache would give the same one.
    SettingsState& settings = state();
    if (!settings.themeName) {
        return nullptr;
    }
    // Looked up with the string_view itself; a string is built only the first time a file is asked
    // for under this theme.
    auto found = settings.themeImages.find(file);
    if (found == settings.themeImages.end()) {
        const std::string name(file);
        // themeFile has a value here because themeName was checked above.
        found = settings.themeImages.emplace(name, ThemeImageEntry{*themeFile(name), {}, {}}).first;
    }
    ThemeImageEntry& entry = found->second;
    // The entry's image is fetched again whenever the named-image cache's state differs from the
    // state recorded when it was fetched.
    const pf::Image::NamedCacheState now = pf::Image::namedCacheState();
    if (!entry.image || entry.resolvedUnder != now) {
        // A missing file is looked for again next time, as the named lookup does.
        entry.image = pf::Image::imageNamed(entry.path);
        entry.resolvedUnder = now;
    }
    return entry.image;
}

uint64_t SDC::themeImagesGeneration() {
    return state().themeImagesGeneration;
}

std::shared_ptr<pf::Image> SDC::themeImageStretchableCap(const std::string& file, float cap) {
    const std::shared_ptr<pf::Image> image = themeImage(file);
    if (!image) {
        return nullptr;
    }
    // Clamping to 0 to 1e6 before the cast keeps negative, NaN or huge caps from an out-of-range
    // float-to-int conversion, which is undefined. For example, 12.7 gives 12 for both arguments.
    const int caps = std::isnan(cap) ? 0 : static_cast<int>(std::clamp(cap, 0.0f, 1.0e6f));
    return image->stretchableImage(caps, caps);
}

// Ignores the current selection and the per-theme cache, so a file of any listed theme can be
// fetched by position.
std::shared_ptr<pf::Image> SDC::themeImageForThemeAtIndex(const std::string& file, int index) {
    const std::optional<std::string> name = themeFilenameWithIndex(index);
    if (!name) {
        return nullptr;
    }
    return pf::Image::imageNamed(*name + std::string(kThemeBundleSuffix) + "/" + file);
}

pf::Color SDC::colorFromKey(const pf::PlistValue* rgba) {
    if (rgba == nullptr || !rgba->isArray()) {
        return pf::Color::clearColor();
    }
    double components[4] = {0, 0, 0, 0};
    const pf::PlistArray& values = rgba->array();
    // Reads at most four elements and ignores the rest. [255, 0, 0] gives red with alpha 0, which
    // is fully transparent.
    for (size_t i = 0; i < 4 && i < values.size(); ++i) {
        // A single non-number among the first four rejects the whole colour.
        if (!values[i].isNumber()) {
            return pf::Color::clearColor();
        }
        components[i] = component(values[i]);
    }
    return {components[0], components[1], components[2], components[3]};
}

pf::Color SDC::defaultColorForPlayer(int player) {
    // Players 1 to 4 have colours; any other number gives clear.
    switch (player) {
    case 1:
        return pf::Color::colorWithRGBA255(255, 204, 0);
    case 2:
        return pf::Color::colorWithRGBA255(204, 0, 0);
    case 3:
        return pf::Color::colorWithRGBA255(0, 148, 74);
    case 4:
        return pf::Color::colorWithRGBA255(22, 180, 240);
    default:
        return pf::Color::clearColor();
    }
}

pf::Color SDC::defaultTextColorForPlayer(int player) {
    // Any player number outside 1 to 4 gives black here, not clear.
    switch (player) {
    case 1:
        return pf::Color::colorWithRGBA255(64, 52, 0);
    case 2:
        return pf::Color::colorWithRGBA255(59, 0, 0);
    case 3:
        return pf::Color::colorWithRGBA255(0, 31, 0);
    case 4:
        return pf::Color::colorWithRGBA255(0, 37, 51);
    default:
        return pf::Color::blackColor();
    }
}

pf::Color SDC::defaultGlowColorForPlayer(int player) {
    switch (player) {
    case 1:
        return pf::Color::colorWithRGBA255(255, 234, 151);
    case 2:
        return pf::Color::colorWithRGBA255(255, 156, 156);
    case 3:
        return pf::Color::colorWithRGBA255(29, 222, 125);
    case 4:
        return pf::Color::colorWithRGBA255(158, 227, 225);
    default:
        return pf::Color::clearColor();
    }
}

pf::Color SDC::defaultGlowTextColorForPlayer(int player) {
    switch (player) {
    case 1:
        return pf::Color::colorWithRGBA255(173, 130, 1);
    case 2:
        return pf::Color::colorWithRGBA255(86, 3, 0);
    case 3:
        return pf::Color::colorWithRGBA255(16, 66, 23);
    case 4:
        return pf::Color::colorWithRGBA255(16, 80, 107);
    default:
        return pf::Color::blackColor();
    }
}

// Sound effects

void SDC::playEffect(const std::string& file) {
    // Played on every step of a walk: the full path is built once per theme and file.
    SettingsState& settings = state();
    // Cached sound paths are full paths under the resource folder, so all of them are dropped when
    // that folder differs from the one they were built under.
    if (settings.soundsFolder != resourceFolder()) {
        settings.themeSounds.clear();
        settings.soundsFolder = resourceFolder();
    }
    auto found = settings.themeSounds.find(file);
    if (found == settings.themeSounds.end()) {
        // Goes by the theme's position. Before any selection that is -1, so the effect is not
        // played and nothing is cached.
        const std::optional<std::string> name = themeFilenameWithIndex(themeIndex());
        if (!name) {
            return;
        }
        found =
            settings.themeSounds
                .emplace(file, resourcePath(*name + std::string(kThemeBundleSuffix) + "/" + file))
                .first;
    }
    // Without a shared player nothing plays, but the built path stays cached.
    if (AudioSamplePlayer* player = AudioSamplePlayer::sharedInstance()) {
        player->preloadAudioSample(found->second); // loads once per path
        player->playAudioSampleGainPitch(found->second, 1.0f, 1.0f);
    }
}

// Sounds of earlier themes stay loaded; the new theme's load at their first play.
void SDC::cleanEffects() {}

// These paths are relative to the resource folder rather than to a theme bundle, and they are
// built again on every call.
void SDC::ALpreloadEffect(const std::string& relativePath) {
    if (AudioSamplePlayer* player = AudioSamplePlayer::sharedInstance()) {
        player->preloadAudioSample(resourcePath(relativePath));
    }
}

void SDC::ALplayEffectWithGainAndPitch(const std::string& relativePath, float gain, float pitch) {
    if (AudioSamplePlayer* player = AudioSamplePlayer::sharedInstance()) {
        player->playAudioSampleGainPitch(resourcePath(relativePath), gain, pitch);
    }
}

void SDC::ALplayEffect(const std::string& relativePath) {
    ALplayEffectWithGainAndPitch(relativePath, 1.0f, 1.0f);
}

void SDC::resetForTesting() {
    // Images kept under the old generation must not pass for the new state's.
    const uint64_t generation = state().themeImagesGeneration + 1;
    // Also drops the dice mode and the settings' stamps, so the next getter calls read the
    // defaults again.
    state() = SettingsState{};
    state().themeImagesGeneration = generation;
}
