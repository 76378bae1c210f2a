#pragma once

#include <optional>
#include <string>

namespace pf {

// The translation of `key` in the current language's catalog; the key itself
// when there is none.
std::string localizedString(const std::string& key);

// Catalogs are gettext .mo files at <resources>/locale/<lang>/LC_MESSAGES/pawnfare.mo.
// The language comes from LANGUAGE (first with a catalog), else LC_ALL,
// LC_MESSAGES or LANG ("de_DE.UTF-8" tries "de_DE", then "de"), else English.
class Localization {
public:
    static std::string localizedString(const std::string& key);
    // The language whose catalog is used ("en" when nothing else matched).
    static std::string language();
    // Forces a language (nullopt: back to the environment); also reloads.
    static void setLanguageForTesting(std::optional<std::string> language);
    // Forgets the loaded catalog, so the next lookup reads the environment again.
    static void reload();
};

} // namespace pf
