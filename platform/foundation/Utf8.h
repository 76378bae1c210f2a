#pragma once

#include <string>
#include <string_view>

namespace pf {

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string repairedUtf8(std::string_view bytes);

} // namespace pf
