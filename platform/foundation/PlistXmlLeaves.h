#pragma once

#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string_view>

namespace pf::PlistXmlLeaves {

// The texts of an XML list's <real>, <date> and <data> elements, read as the
// writer writes them and strictly otherwise: nullopt when the text is no such
// value. White space around the text is let pass.

// Decimal ("0.5", "-1e300", "+5"), or "nan", "inf", "infinity" with a sign.
std::optional<double> realFromText(std::string_view text);

// "YYYY-MM-DDTHH:MM:SSZ" of any year (more digits, or a "-"), as seconds since
// 2001-01-01; an empty element is a date the writer could not express, read
// as not a number, which it writes back the same.
std::optional<double> dateFromText(std::string_view text);

// Base64, with white space anywhere.
std::optional<PlistData> dataFromBase64(std::string_view text);

// Space, tab, line feed and carriage return: XML's white space.
bool isXmlSpace(char c);

} // namespace pf::PlistXmlLeaves
