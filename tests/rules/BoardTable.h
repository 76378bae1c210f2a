#pragma once

#include "game/rules/BoardLayout.h"
#include "game/rules/BoardView.h"

#include <array>
#include <string>
#include <utility>

// All sixteen token places as plain values; seats 1 to 4, tokens 0 to 3.
struct TokenPlaces {
    std::array<std::array<TokenPlace, 4>, 4> places{};

    const TokenPlace& at(int seat, int token) const { return places[seat - 1][token]; }
    TokenPlace& at(int seat, int token) { return places[seat - 1][token]; }
};

// A board held as plain values, for asking the rules about a made-up position.
class BoardTable final : public rules::BoardView {
public:
    BoardTable(BoardLayout layoutValue, TokenPlaces tokenValues)
        : layout(std::move(layoutValue)), tokens(tokenValues) {}

    int circleCount() const override { return layout.circleCount(); }
    const std::string& circleId(int index) const override { return layout.idAt(index); }
    TokenPlace place(int seat, int token) const override { return tokens.at(seat, token); }

    BoardLayout layout;
    TokenPlaces tokens;
};
