#pragma once

#include <optional>
#include <string_view>

namespace pf {

// Numbers as people type them on a command line or in the environment: the whole text in
// decimal, nothing before or after it (no spaces, no "+", no units), so that "5s" or "abc"
// is never read as something it does not say.

// A whole number, maybe negative; nothing when the text is not one or it does not fit.
std::optional<long long> parseWholeNumber(std::string_view text);

// A non-negative number of seconds, whole or with a decimal fraction ("5", "0.25", ".5").
std::optional<double> parseSeconds(std::string_view text);

} // namespace pf
