#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string repairedUtf8(std::string_view bytes);

// Appends code point `c` (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The UTF-8 length of UTF-16 code units (big-endian bytes, as binary property
// lists hold them); nullopt when a surrogate is unpaired, which no UTF-8 text
// can hold.
std::optional<size_t> utf8LengthOfUtf16BigEndian(std::string_view bytes);

// The text of such code units in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromUtf16BigEndian(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at `at`, 0 when it is ill-formed.
size_t utf8SequenceLength(std::string_view bytes, size_t at);

// Whether the sequence of `length` bytes at `at` (well-formed) is a character XML 1.0
// allows: not a C0 control other than tab, line feed and carriage return, nor
// U+FFFE or U+FFFF. (Surrogates are never well-formed UTF-8.)
bool isXmlCharacter(std::string_view bytes, size_t at, size_t length);

// Well-formed UTF-8 made only of characters XML 1.0 allows: text any property-list
// reader can read back.
bool isXmlText(std::string_view bytes);

} // namespace pf
