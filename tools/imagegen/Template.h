#pragma once

#include <map>
#include <optional>
#include <string>

namespace pf::imagegen {

using Variables = std::map<std::string, std::string>;

// Fills an SVG template:
//   {{name}}               the variable's value (an unknown name is an error)
//   {{name|fallback}}      the value, or the fallback text when unset
//   {{?name}}...{{/name}}  kept when the variable is set and not "0"
//   {{!name}}...{{/name}}  kept when it is unset or "0"
//   {{>path}}              another template's text (path under the templates
//                          folder), included before anything else is filled
class Template {
public:
    static std::optional<std::string>
    expandIncludes(const std::string& text, const std::string& templatesFolder, std::string& error);

    static std::optional<std::string> fill(const std::string& text, const Variables& variables,
                                           std::string& error);
};

} // namespace pf::imagegen
