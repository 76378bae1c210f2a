/*
 * Builds saved records for tests. sampleRecord fills each seat's name, flags, last throw and
 * tokens, then moves a few tokens out. setUpRecord puts every token back in its yard.
 */
#include "tests/game/SampleSavedRecords.h"

#include <string>

SavedRecord sampleRecord(int gameState) {
    SavedRecord record;
    record.gameState = gameState;
    record.selectedThemeIndex = 0;
    record.currentPlayer = 2;
    record.dice = 4;
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.name = "Player " + std::to_string(seat);
        saved.isActive = seat <= 3;
        saved.isHuman = seat == 1;
        saved.lastDice = seat;
        for (int n = 0; n < 4; ++n) {
            // For example, seat 2 token 3 becomes {4, 204, false}: slot n+1, and 100 times the
            // seat plus n+1.
            saved.tokens[static_cast<size_t>(n)] = {n + 1, 100 * seat + n + 1, false};
        }
    }
    record.seat(1).tokens[0] = {0, 5, false};
    record.seat(1).tokens[2] = {0, 50, false};
    record.seat(2).tokens[1] = {0, 30, false};
    record.seat(3).tokens[3] = {0, 59, false};
    record.seat(3).kickOffCounter = 2;
    return record;
}

SavedRecord setUpRecord(int gameState) {
    SavedRecord record = sampleRecord(gameState);
    for (SavedSeat& seat : record.seats) {
        for (int n = 0; n < 4; ++n) {
            // Only the start position is reset; the second field keeps sampleRecord's value, such
            // as 5 for seat 1's first token.
            seat.tokens[static_cast<size_t>(n)].startPosition = n + 1;
        }
        seat.kickOffCounter = 0;
    }
    return record;
}
