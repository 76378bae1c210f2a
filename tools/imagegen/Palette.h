#pragma once

#include "tools/imagegen/Template.h"

#include <optional>
#include <string>

namespace pf::imagegen {

// A theme's colours and look parameters: "key = value" lines; a line starting
// with '#' is a comment.
class Palette {
public:
    static std::optional<Variables> parse(const std::string& text, std::string& error);
    static std::optional<Variables> readFile(const std::string& path, std::string& error);
};

} // namespace pf::imagegen
