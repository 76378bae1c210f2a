#pragma once

#include "platform/foundation/PlistValue.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class PawnfareViewController;
struct WholeGameOptions;

// What a saved record promises to bring back, as the board shows it.
struct BoardPicture {
    struct Seat {
        std::string name;
        bool isHuman = false;
        bool isActive = false;
        int kickOffCounter = 0;
        std::array<int, 4> place{}; // circle index on the board, -1 in the yard
        std::array<bool, 4> glowing{};
        bool operator==(const Seat&) const = default;
    };
    int gameState = 0;
    int currentPlayer = 0;
    int dice = 0;
    std::array<Seat, 4> seats{};

    static BoardPicture of(const PawnfareViewController& board);
    std::string describe() const;
    bool operator==(const BoardPicture&) const = default;
};

inline void PrintTo(const BoardPicture& picture, std::ostream* out) {
    *out << "\n" << picture.describe();
}

// The saved game's keys as the standard defaults hold them now.
pf::PlistDictionary storedRecord();

struct ResumeOutcome {
    bool offered = false;     // the resume question came
    std::string discarded;    // the stderr line when the record was refused instead
    BoardPicture resumed;     // the board right after "Yes"
    bool cannotStart = false; // a set-up record with fewer than two seats to play
    bool wonAndReset = false; // played on: a win, then the board back in set-up
    std::vector<std::string> violations;
    std::string error; // what went wrong, for a message
};

// A fresh start in a seeded windowless world whose defaults hold `stored` (the
// record, or a whole defaults file) with "runAlready" and the dice mode: the
// board appears, "Yes" is pressed, and when playOn is set the game is played
// (the harness taps for humans) until a win has put the board back in set-up.
ResumeOutcome resumeRecord(const pf::PlistDictionary& stored, uint64_t seed, int diceMode,
                           bool playOn, double maxSeconds = 20000);

struct SavePoint {
    pf::PlistDictionary record;
    BoardPicture picture; // the board at the end of the run-loop pass that saved
};

// Plays one seeded whole game and keeps every record it saved.
std::vector<SavePoint> collectSavePoints(uint64_t seed, const WholeGameOptions& options,
                                         std::vector<std::string>& violations);
