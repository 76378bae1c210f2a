#pragma once

#include <string>
#include <vector>

namespace pf {

// The user's locale as the environment gives it (LC_ALL, LC_MESSAGES, LANG, LANGUAGE).
class Locale {
public:
    // "US" for en_US.UTF-8; "" under the C/POSIX locale or without a territory.
    static std::string countryCode();
    // Language tags, most preferred first: en_US.UTF-8 gives {"en-US"}; the C locale {"en"}.
    static std::vector<std::string> preferredLanguages();

    // The locale that decides messages: the first non-empty of LC_ALL,
    // LC_MESSAGES and LANG, else "C".
    static std::string messagesLocale();
    // Catalog names to try, best first: each LANGUAGE entry, then the messages
    // locale, each as "ll_CC" then "ll" ("de_DE.UTF-8@euro" gives de_DE, de).
    // The C/POSIX locale adds nothing.
    static std::vector<std::string> catalogCandidates();
};

} // namespace pf
