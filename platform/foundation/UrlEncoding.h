#pragma once

#include <string>

namespace pf {

// Percent-encodes every byte outside the characters allowed in a URL host
// (letters, digits and -._~!$&'()*+,;=:[]), with upper-case hex digits.
// Non-ASCII text is encoded byte by byte as its UTF-8 bytes.
std::string percentEncodeHost(const std::string& text);

} // namespace pf
