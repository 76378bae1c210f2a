/*
 * Keeps one process-wide translation state behind a mutex. Each public lookup locks it and calls
 * ensureLoaded, which picks the first candidate language whose .mo file exists under the bundle's
 * resources and parses that file. reload and setLanguageForTesting only clear the loaded flag, so
 * the actual work happens on the next lookup.
 */
#include "platform/foundation/Localization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizationCatalog.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace pf {

namespace {

constexpr const char* kEnglish = "en";

struct State {
    std::mutex mutex;
    std::optional<std::string> forcedLanguage;
    bool loaded = false;
    std::string language = kEnglish;
    std::string resourcePath;
    std::optional<LocalizationCatalog> catalog;
};

State& state() {
    // A function-local static, so it is constructed on first use.
    static State instance;
    return instance;
}

std::string catalogPath(const std::string& language) {
    return Bundle::main().pathByAppending("locale/" + language + "/LC_MESSAGES/pawnfare.mo");
}

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Called with the state locked.
void ensureLoaded(State& s) {
    const std::string& resources = Bundle::main().resourcePath();
    // A change of the bundle's resource path also forces a fresh load.
    if (s.loaded && s.resourcePath == resources)
        return;
    s.loaded = true;
    s.resourcePath = resources;
    s.catalog.reset();
    std::vector<std::string> candidates;
    // A forced language replaces the environment candidates entirely; English is still appended
    // after it.
    if (s.forcedLanguage)
        candidates.push_back(*s.forcedLanguage);
    else
        candidates = Locale::catalogCandidates();
    // English is tried last, so it wins only when no earlier candidate has a file.
    candidates.push_back(kEnglish);
    // Stays "en" even when no file exists at all; the catalog then stays empty and keys come back
    // unchanged.
    s.language = kEnglish;
    for (const auto& candidate : candidates) {
        std::string path = catalogPath(candidate);
        if (!exists(path))
            continue;
        s.language = candidate;
        // A damaged file still fixes the language and ends the search, so lookups then return the
        // key itself.
        s.catalog = LocalizationCatalog::readFile(path);
        if (!s.catalog)
            std::fprintf(
                stderr, "pawnfare: translation catalog %s is damaged; showing untranslated texts\n",
                path.c_str());
        return;
    }
}

} // namespace

std::string localizedString(const std::string& key) {
    return Localization::localizedString(key);
}

std::string Localization::localizedString(const std::string& key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    // A missing catalog or missing key both fall through to returning the key.
    if (s.catalog)
        if (const std::string* text = s.catalog->find(key))
            return *text;
    return key;
}

std::string Localization::language() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    return s.language;
}

void Localization::setLanguageForTesting(std::optional<std::string> language) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.forcedLanguage = std::move(language);
    s.loaded = false;
}

void Localization::reload() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

} // namespace pf
