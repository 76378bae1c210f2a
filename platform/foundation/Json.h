#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace pf {

// Parses one JSON document; nothing (never an exception) when the text is not
// valid JSON, including invalid UTF-8 inside strings and trailing garbage.
std::optional<nlohmann::json> parseJson(std::string_view text);

// Serialises without throwing: invalid UTF-8 in strings becomes U+FFFD.
std::string dumpJson(const nlohmann::json& value);

} // namespace pf
