#pragma once

#include "tools/boardgen/BoardLayout.h"

#include <string>

namespace pf::boardgen {

// XML property lists of the two board lists, keys in sorted order so the output is stable.
std::string circleArrayPlist(const BoardLayout& layout); // "krogci"
std::string yardArraysPlist(const BoardLayout& layout);  // "krogciStart"

// Writes `text` to `path` through a temporary file; false with a message on failure.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

} // namespace pf::boardgen
