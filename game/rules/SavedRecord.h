#pragma once

#include "game/rules/BoardLayout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The saved game as stored: flat keys, read back as untrusted input. The
// controller reads the stored values through a lookup, these functions check
// them whole before anything of them reaches the board.

// One stored value as the rules see it.
struct SavedValue {
    // MalformedInteger: an integer element whose text is no integer ("0x6").
    enum class Type { Bool, Integer, String, MalformedInteger, Other };
    Type type = Type::Other;
    bool boolean = false;
    int64_t integer = 0;
    // A string's text; an integer's digits when it is beyond 64 bits; a malformed
    // integer's text.
    std::string text;

    static SavedValue ofBool(bool value) { return {Type::Bool, value, 0, {}}; }
    static SavedValue ofInteger(int64_t value) { return {Type::Integer, false, value, {}}; }
    static SavedValue ofString(std::string value) {
        return {Type::String, false, 0, std::move(value)};
    }
    static SavedValue ofMalformedInteger(std::string text) {
        return {Type::MalformedInteger, false, 0, std::move(text)};
    }
    static SavedValue ofOther() { return {}; }

    bool operator==(const SavedValue&) const = default;
};

struct SavedToken {
    int startPosition = 0; // 0 on the board, 1 to 4 the yard slot
    int krogecIndex = 0;
    bool isGlowing = false;

    bool operator==(const SavedToken&) const = default;
};

struct SavedSeat {
    std::optional<std::string> name; // absent: the seat's default name
    bool isHuman = false;
    bool isActive = false;
    int lastDice = 0;
    int kickOffCounter = 0;
    std::array<SavedToken, 4> tokens{};

    bool operator==(const SavedSeat&) const = default;
};

struct SavedRecord {
    int gameState = 0;
    int selectedThemeIndex = 0;
    std::array<SavedSeat, 4> seats{}; // seat 1 to 4
    int currentPlayer = 0;
    int dice = 0;

    const SavedSeat& seat(int number) const { return seats[static_cast<size_t>(number - 1)]; }
    SavedSeat& seat(int number) { return seats[static_cast<size_t>(number - 1)]; }
};

namespace SavedRecordKeys {
std::string seatKey(int seat, const char* field);             // "p%d.<field>"
std::string tokenKey(int seat, int token, const char* field); // "p%d.f%d.<field>"
// All 72 keys in the order they are written.
const std::vector<std::string>& all();
} // namespace SavedRecordKeys

// The stored value under a key, or nothing when the key is absent.
using SavedLookup = std::function<std::optional<SavedValue>(const std::string& key)>;

struct SavedRecordReading {
    std::optional<SavedRecord> record; // set when every value had its key's type
    std::string failure;               // otherwise the first key of the wrong type
};

// Reads every key. Absent keys read as 0, NO or no name; a value of another
// type than its key's (or an integer beyond int) fails the reading.
SavedRecordReading readSavedRecord(const SavedLookup& lookup);

// The highest kick count a record may hold: far beyond any game played, and far
// enough below the integer's limit that the kicks of a resumed game never overflow.
constexpr int kSavedKickOffCounterLimit = 1'000'000;

// A seat's kick count after one more kick: it stays at the record's limit, so
// that no game writes a record that the next start refuses.
constexpr int nextKickOffCount(int counter) {
    return counter < kSavedKickOffCounterLimit ? counter + 1 : kSavedKickOffCounterLimit;
}

// The first check the record fails, described for a person, or nothing when it
// describes a game this board can go on with. The stored glows are not checked:
// a resumed game lights what its throw allows afresh.
std::optional<std::string> validateSavedRecord(const SavedRecord& record,
                                               const BoardLayout& layout);

// The first active seat with all four tokens home in a game under way, or 0.
// Such a record was saved after playing on past that seat's win; when playing
// on is off now, the game resumes into that win instead of going on.
int savedRecordWinner(const SavedRecord& record, const BoardLayout& layout);

// One key->value pair; the key is one of SavedRecordKeys::all(), which live
// for the whole program.
using SavedRecordEntry = std::pair<const std::string&, SavedValue>;

// The key->value pairs of a record, in writing order (absent names left out).
std::vector<SavedRecordEntry> savedRecordValues(const SavedRecord& record);

// Visits the key->value pairs of `record` as savedRecordValues lists them, or,
// given the record saved before it, only those whose value differs from it (a
// name that became absent is not visited: absent names are never written).
using SavedRecordVisitor = std::function<void(const std::string& key, const SavedValue& value)>;
void visitSavedRecordValues(const SavedRecord& record, const SavedRecord* before,
                            const SavedRecordVisitor& visit);
