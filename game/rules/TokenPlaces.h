#pragma once

#include <array>

// Where one token stands: a ring or home-path circle (yardSlot 0), or a yard slot
// 1 to 4 with index the yard circle's own index.
struct TokenPlace {
    int index = -1;
    int yardSlot = 0;

    bool inYard() const { return yardSlot > 0; }
};

// A snapshot of all sixteen token places, read from the board's tokens when a
// rule is asked; seats 1 to 4, tokens 0 to 3.
struct TokenPlaces {
    std::array<std::array<TokenPlace, 4>, 4> places{};

    const TokenPlace& at(int seat, int token) const { return places[seat - 1][token]; }
    TokenPlace& at(int seat, int token) { return places[seat - 1][token]; }
};
