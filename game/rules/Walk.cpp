/*
 * Movement rules over a BoardView, where circles are found by id text of the form
 * "p<seat><suffix>". A token steps along the 48-circle ring until its own seat's turn circle, then
 * into that seat's end.1 to end.4. nextCircle is the single step, and walk, circleAfterSteps and
 * checkMove repeat it. The other queries read token places to tell who stands on a circle, whether
 * a seat can bring a token out, whether it has all tokens home, and which yard slot is free.
 */
#include "game/rules/Walk.h"

#include "game/rules/IdText.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace rules {

namespace {

// Ring indexes run 0 to 47, and index 47 steps to 0.
constexpr int kRingSize = 48;

// The length of seatCircleId(seat, rest) when text begins with it, else 0.
size_t seatIdPrefixLength(std::string_view text, int seat, std::string_view rest) {
    char digits[12];
    std::string_view number;
    if (seat >= 0 && seat <= 9) {
        // A seat outside 0 to 9, negative ones included, goes to to_chars; 12 chars fit any int
        // with its sign.
        digits[0] = static_cast<char>('0' + seat); // a seat 0 to 9 is its own digit
        number = std::string_view(digits, 1);
    } else {
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, seat);
        number = std::string_view(digits, static_cast<size_t>(written.ptr - digits));
    }
    // Seat 2 with rest ".end" against "p2.end.3" gives 6. A match is always at least 1 long, so 0
    // can only mean no match.
    if (text.size() < 1 + number.size() + rest.size() || text[0] != 'p' ||
        text.substr(1, number.size()) != number ||
        text.substr(1 + number.size(), rest.size()) != rest) {
        return 0;
    }
    return 1 + number.size() + rest.size();
}

bool isSeatId(std::string_view text, int seat, std::string_view rest) {
    return seatIdPrefixLength(text, seat, rest) == text.size();
}

bool startsWithSeatId(std::string_view text, int seat, std::string_view rest) {
    return seatIdPrefixLength(text, seat, rest) > 0;
}

} // namespace

std::string seatCircleId(int seat, const char* suffix) {
    std::string id(1, 'p');
    if (seat >= 0 && seat <= 9) {
        id += static_cast<char>('0' + seat);
    } else {
        id += std::to_string(seat);
    }
    id += suffix;
    return id;
}

std::optional<int> nextCircle(const BoardView& board, int seat, int index) {
    if (!board.isCircleIndex(index)) {
        return std::nullopt;
    }
    const std::string& id = board.circleId(index);
    // Only this seat's own turn circle leads into its home path; another seat's turn circle is
    // passed like any ring circle.
    if (isSeatId(id, seat, ".turn")) {
        const int homeStart = board.indexOfId(seatCircleId(seat, ".end.1"));
        if (homeStart < 0) {
            return std::nullopt;
        }
        return homeStart;
    }
    // Any id ending in end.4 stops the walk, whichever seat's path it belongs to.
    if (endsWith(id, "end.4")) {
        return std::nullopt;
    }
    // Other home-path circles step to index + 1, so a home path is walked in order only where
    // end.1 to end.4 have consecutive indexes. An index past the board's last circle wraps to 0.
    int next = index == kRingSize - 1 ? 0 : index + 1;
    if (next >= board.circleCount()) {
        next = 0;
    }
    return next;
}

std::optional<std::vector<int>> walk(const BoardView& board, int seat, int index, int steps) {
    if (!board.isCircleIndex(index)) {
        return std::nullopt;
    }
    std::vector<int> path;
    // Clamped so that a negative or huge step count never reserves more than the board's circle
    // count.
    path.reserve(static_cast<size_t>(std::clamp(steps, 0, board.circleCount())));
    int at = index;
    for (int step = 0; step < steps; ++step) {
        const std::optional<int> next = nextCircle(board, seat, at);
        if (!next) {
            return std::nullopt;
        }
        at = *next;
        path.push_back(at);
    }
    return path;
}

TokenRef tokenOn(const BoardView& board, int index) {
    for (int seat = 1; seat <= 4; ++seat) {
        for (int token = 0; token < 4; ++token) {
            // Yard tokens keep their yard circle's index, so they can match here too. Seats and
            // tokens are searched in order, so the lowest seat and token on the circle is the one
            // returned.
            if (board.place(seat, token).index == index) {
                return {seat, token};
            }
        }
    }
    return {};
}

int ownTokenOn(const BoardView& board, int seat, int index) {
    for (int token = 0; token < 4; ++token) {
        if (board.place(seat, token).index == index) {
            return token;
        }
    }
    return -1;
}

MoveCheck checkMove(const BoardView& board, int seat, int token, int steps) {
    const TokenPlace place = board.place(seat, token);
    if (place.inYard()) {
        return {};
    }
    std::optional<std::vector<int>> path = walk(board, seat, place.index, steps);
    if (!path || path->empty()) {
        return {};
    }
    MoveCheck check;
    // Only the seat's own token on the last circle makes the move illegal; another seat's token
    // there does not.
    check.legal = ownTokenOn(board, seat, path->back()) < 0;
    check.path = std::move(*path);
    return check;
}

int circleAfterSteps(const BoardView& board, int seat, int token, int steps) {
    const int index = board.place(seat, token).index;
    if (!board.isCircleIndex(index)) {
        return -1;
    }
    int at = index;
    // Takes the same steps as walk without keeping the path, so steps of zero or fewer return the
    // start index.
    for (int step = 0; step < steps; ++step) {
        const std::optional<int> next = nextCircle(board, seat, at);
        if (!next) {
            return -1;
        }
        at = *next;
    }
    return at;
}

bool walkEndsOnOpponent(const BoardView& board, int seat, int token, int steps, int currentSeat) {
    const int destination = circleAfterSteps(board, seat, token, steps);
    if (destination < 0) {
        return false;
    }
    const TokenRef standing = tokenOn(board, destination);
    return standing && standing.seat != currentSeat;
}

bool walkEndsInHomePath(const BoardView& board, int seat, int token, int steps, int currentSeat) {
    const int destination = circleAfterSteps(board, seat, token, steps);
    // Compares the circle against currentSeat, not the walking seat, and matches the prefix only,
    // so any of end.1 to end.4 counts.
    return destination >= 0 && startsWithSeatId(board.circleId(destination), currentSeat, ".end");
}

bool canTakeOut(const BoardView& board, int seat) {
    const std::string entry = seatCircleId(seat, ".start");
    int inYard = 0;
    for (int token = 0; token < 4; ++token) {
        // A token already on the seat's start circle blocks taking one out, however many wait in
        // the yard.
        if (board.circleIdOf(seat, token) == entry) {
            return false;
        }
        if (board.place(seat, token).inYard()) {
            ++inYard;
        }
    }
    return inYard > 0;
}

bool allHome(const BoardView& board, int seat) {
    for (int token = 0; token < 4; ++token) {
        const TokenPlace at = board.place(seat, token);
        // Matched by the prefix p<seat>.end, so a token on any of end.1 to end.4 counts as home.
        if (at.inYard() || !startsWithSeatId(board.circleId(at.index), seat, ".end")) {
            return false;
        }
    }
    return true;
}

int lowestFreeYardSlot(const BoardView& board, int seat) {
    for (int slot = 1; slot <= 4; ++slot) {
        bool held = false;
        for (int token = 0; token < 4; ++token) {
            // A slot is free when none of the seat's four tokens has that yardSlot; tokens off the
            // yard carry slot 0 and hold none.
            held = held || board.place(seat, token).yardSlot == slot;
        }
        if (!held) {
            return slot;
        }
    }
    return 0;
}

} // namespace rules
