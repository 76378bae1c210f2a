#pragma once

#include <optional>
#include <string>

namespace pf::imagegen {

// The whole file as bytes; nothing when it cannot be opened.
std::optional<std::string> readTextFile(const std::string& path);

} // namespace pf::imagegen
