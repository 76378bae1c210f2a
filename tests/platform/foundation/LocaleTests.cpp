/*
 * A table-driven check of how Locale turns the four locale variables set through ScopedEnvironment
 * into three results: preferred languages in hyphen form, a country code, and underscore catalog
 * names. Each row sets all four slots, with nullptr meaning unset. Rows cover C, POSIX, empty and
 * unparseable locales, which fall back to "en" with no candidates. They also cover an earlier slot
 * overriding the last one, case and modifier normalization, and a colon-separated list in the
 * first slot.
 */
#include "platform/foundation/Locale.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

struct LocaleCase {
    test::LocaleVariables locale;
    std::vector<std::string> preferred;
    std::string country;
    std::vector<std::string> candidates;
};

// Lets gtest name a failing row by its locale variables alone.
void PrintTo(const LocaleCase& c, std::ostream* out) {
    PrintTo(c.locale, out);
}

class LocaleFromEnvironment : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleFromEnvironment, GivesLanguagesCountryAndCatalogNames) {
    const LocaleCase& c = GetParam();
    test::ScopedEnvironment environment;
    environment.setLocale(c.locale);
    EXPECT_EQ(Locale::preferredLanguages(), c.preferred);
    EXPECT_EQ(Locale::countryCode(), c.country);
    EXPECT_EQ(Locale::catalogCandidates(), c.candidates);
}

using V = std::vector<std::string>;

// A colon list in the first slot comes before the last slot's locale, skips empty entries and
// drops repeats. The country still comes from the last slot, and each regional candidate is
// followed by its bare language unless that language is already listed.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleFromEnvironment,
    ::testing::Values(
        LocaleCase{{nullptr, nullptr, nullptr, "en_US.UTF-8"}, V{"en-US"}, "US", V{"en_US", "en"}},
        LocaleCase{{nullptr, nullptr, nullptr, "C"}, V{"en"}, "", V{}},
        LocaleCase{{nullptr, nullptr, nullptr, "POSIX"}, V{"en"}, "", V{}},
        LocaleCase{{nullptr, nullptr, nullptr, "C.UTF-8"}, V{"en"}, "", V{}},
        LocaleCase{{nullptr, nullptr, nullptr, nullptr}, V{"en"}, "", V{}},
        LocaleCase{{nullptr, nullptr, nullptr, ""}, V{"en"}, "", V{}},
        LocaleCase{
            {nullptr, "de_AT.UTF-8", nullptr, "en_US.UTF-8"}, V{"de-AT"}, "AT", V{"de_AT", "de"}},
        LocaleCase{
            {nullptr, nullptr, "fr_CH.UTF-8", "en_US.UTF-8"}, V{"fr-CH"}, "CH", V{"fr_CH", "fr"}},
        LocaleCase{{nullptr, "C", nullptr, "de_DE.UTF-8"}, V{"en"}, "", V{}},
        LocaleCase{{nullptr, nullptr, nullptr, "fr"}, V{"fr"}, "", V{"fr"}},
        LocaleCase{{nullptr, nullptr, nullptr, "de_de.utf8"}, V{"de-DE"}, "DE", V{"de_DE", "de"}},
        LocaleCase{{nullptr, nullptr, nullptr, "sr_RS@latin"}, V{"sr-RS"}, "RS", V{"sr_RS", "sr"}},
        LocaleCase{{nullptr, nullptr, nullptr, "not a locale!"}, V{"en"}, "", V{}},
        LocaleCase{{"de:fr_CA", nullptr, nullptr, "en_GB.UTF-8"},
                   V{"de", "fr-CA", "en-GB"},
                   "GB",
                   V{"de", "fr_CA", "fr", "en_GB", "en"}},
        LocaleCase{{"de::de_DE", nullptr, nullptr, "de_DE.UTF-8"},
                   V{"de", "de-DE"},
                   "DE",
                   V{"de", "de_DE"}},
        LocaleCase{{"it", nullptr, nullptr, "C"}, V{"it"}, "", V{"it"}}));

} // namespace
} // namespace pf
