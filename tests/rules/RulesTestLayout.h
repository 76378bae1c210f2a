#pragma once

#include "game/rules/BoardLayout.h"
#include "tests/rules/BoardTable.h"

#include <string>

// The shipped board's shape: seat s enters the ring at 12(s-1), turns off one circle
// before it, and has its home path at 48 + 4(s-1); yard circle k of seat s is 100s + k.
inline BoardLayout crossLayout() {
    BoardLayout layout;
    layout.circleIds.assign(64, "o");
    for (int seat = 1; seat <= 4; ++seat) {
        const int entry = 12 * (seat - 1);
        layout.circleIds[static_cast<size_t>(entry)] = "p" + std::to_string(seat) + ".start";
        layout.circleIds[static_cast<size_t>((entry + 47) % 48)] =
            "p" + std::to_string(seat) + ".turn";
        for (int step = 1; step <= 4; ++step) {
            layout.circleIds[static_cast<size_t>(48 + 4 * (seat - 1) + step - 1)] =
                "p" + std::to_string(seat) + ".end." + std::to_string(step);
        }
        for (int slot = 1; slot <= 4; ++slot) {
            layout.yardIndex[static_cast<size_t>(seat - 1)][static_cast<size_t>(slot - 1)] =
                100 * seat + slot;
        }
    }
    return layout;
}

// Every token in its own yard slot.
inline TokenPlaces allInYards() {
    TokenPlaces places;
    for (int seat = 1; seat <= 4; ++seat) {
        for (int token = 0; token < 4; ++token) {
            places.at(seat, token) = {100 * seat + token + 1, token + 1};
        }
    }
    return places;
}

inline int homeIndex(int seat, int step) {
    return 48 + 4 * (seat - 1) + step - 1;
}

// The shipped board's shape with these token places.
inline BoardTable crossBoard(const TokenPlaces& places = allInYards()) {
    return BoardTable(crossLayout(), places);
}
