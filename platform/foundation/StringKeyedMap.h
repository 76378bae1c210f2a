#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pf {

// Hashes a std::string key and a std::string_view looked up alike.
struct StringViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A hash map keyed by std::string that is searched by a std::string_view, so
// a look-up builds no string.
template <typename Value>
using StringKeyedMap = std::unordered_map<std::string, Value, StringViewHash, std::equal_to<>>;

} // namespace pf
