#pragma once

#include <cstddef>
#include <string_view>

// The longest name a player may have, in characters: what the plate still shows
// legibly when it shrinks the name to its width. The player editor stops typing
// there and a saved record with a longer name is refused.
constexpr size_t kPlayerNameMaxCharacters = 10;

// The characters (code points) of well-formed UTF-8 text.
constexpr size_t playerNameCharacters(std::string_view utf8) {
    size_t count = 0;
    for (char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}
