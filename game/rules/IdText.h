#pragma once

#include <string_view>

// Circle identifiers are told apart by how they begin and end ("p2.end.3", "p4.start").
namespace rules {

inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

inline bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

} // namespace rules
