#pragma once

#include <string>

namespace pf {

// Lower-case hexadecimal MD5 of the bytes of a UTF-8 text (32 characters).
std::string md5Hex(const std::string& utf8);

} // namespace pf
