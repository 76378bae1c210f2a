#pragma once

#include "platform/foundation/PlistValue.h"

#include <string>
#include <string_view>

namespace pf::PlistXml {

// Writes XML property lists straight from the values, byte for byte as
// libplist's own writer lays them out (tabs, line breaks, number forms, base64
// line widths), without building its node tree; only a carriage return is
// written as a character reference, since XML reads a raw one as a line feed.
// Text that XML cannot carry
// (ill-formed UTF-8, control characters, U+FFFE/U+FFFF) is written as U+FFFD,
// so the output is always a well-formed document.

inline constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                          "<plist version=\"1.0\">\n";
inline constexpr std::string_view kTail = "</plist>\n";

// One value on its own line(s) at `depth` tabs; nothing for a null value. Nulls
// inside arrays and dictionaries are left out.
void appendValue(std::string& out, const PlistValue& value, int depth);
// A dictionary as appendValue writes it, without wrapping it in a value first.
void appendDictionary(std::string& out, const PlistDictionary& dictionary, int depth);
// A dictionary member's "<key>" line.
void appendKey(std::string& out, std::string_view key, int depth);
// Text content with "&", "<", ">" and carriage returns escaped.
void appendText(std::string& out, std::string_view text);

// A whole document; empty for a null root.
std::string document(const PlistValue& root);

} // namespace pf::PlistXml
