/*
 * Derives language and territory from the POSIX locale variables. split reduces a name such as
 * "de_DE.UTF-8@euro" to {"de", "DE"} and returns empty parts for C/POSIX or junk. preferredParts
 * collects the LANGUAGE entries first and the messages locale last. The public functions turn that
 * ordered list into tags or catalog names, dropping duplicates.
 */
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pf {

namespace {

struct LocaleParts {
    std::string language;  // lower case, "" for C/POSIX or junk
    std::string territory; // upper case, may be ""
};

bool allLetters(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c); });
}

// "ll[_CC][.codeset][@modifier]"
LocaleParts split(const std::string& name) {
    // "C.UTF-8" and similar names count as the C locale and yield empty parts.
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C."))
        return {};
    // Codeset and modifier are cut off first: "de_DE.UTF-8@euro" leaves "de_DE".
    std::string base = name.substr(0, name.find_first_of(".@"));
    std::string language = base.substr(0, base.find('_'));
    std::string territory =
        base.find('_') == std::string::npos ? "" : base.substr(base.find('_') + 1);
    // Only a language of 1 to 8 letters is kept; anything else yields no parts at all.
    if (!allLetters(language) || language.size() > 8)
        return {};
    // A territory with non-alphanumeric characters is dropped, but the language survives.
    if (!territory.empty() && !std::all_of(territory.begin(), territory.end(),
                                           [](unsigned char c) { return std::isalnum(c); }))
        territory.clear();
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return {language, territory};
}

std::vector<std::string> languageList() {
    std::vector<std::string> entries;
    const char* list = std::getenv("LANGUAGE");
    if (!list)
        return entries;
    std::string text = list;
    size_t start = 0;
    // Empty fields are skipped: "de::fr:" gives {"de", "fr"}. An empty LANGUAGE gives nothing.
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

std::vector<LocaleParts> preferredParts() {
    std::vector<LocaleParts> parts;
    for (const auto& entry : languageList())
        if (auto p = split(entry); !p.language.empty())
            parts.push_back(p);
    // The messages locale is appended after every LANGUAGE entry, so it is the least preferred.
    if (auto p = split(Locale::messagesLocale()); !p.language.empty())
        parts.push_back(p);
    return parts;
}

// A linear search keeps the first occurrence in place, preserving preference order.
void addOnce(std::vector<std::string>& list, std::string value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(std::move(value));
}

} // namespace

std::string Locale::messagesLocale() {
    // An empty variable is passed over as if unset, so LC_ALL="" falls through to LC_MESSAGES.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

std::string Locale::countryCode() {
    return split(messagesLocale()).territory;
}

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> tags;
    for (const auto& p : preferredParts())
        addOnce(tags, p.territory.empty() ? p.language : p.language + "-" + p.territory);
    // With LANG=C and no LANGUAGE there are no parts, hence {"en"}.
    if (tags.empty())
        tags.push_back("en");
    return tags;
}

std::vector<std::string> Locale::catalogCandidates() {
    std::vector<std::string> names;
    for (const auto& p : preferredParts()) {
        if (!p.territory.empty())
            addOnce(names, p.language + "_" + p.territory);
        addOnce(names, p.language);
    }
    return names;
}

} // namespace pf
