/*
 * Turns a saved game between its flat key and value form and a SavedRecord, and checks that a read
 * record is a position the game can reach. readSavedRecord pulls each key through a lookup into
 * typed fields and keeps the first type error. validateSavedRecord then runs its checks in turn
 * and returns the first failure text. visitSavedRecordValues writes the fields back out in the
 * order of the shared key table, optionally only those that differ from an earlier record.
 */
#include "game/rules/SavedRecord.h"

#include "game/rules/GameState.h"
#include "game/rules/PlayerName.h"

#include <limits>
#include <map>
#include <set>

namespace SavedRecordKeys {

std::string seatKey(int seat, const char* field) {
    // seatKey(2, "name") gives "p2.name".
    return "p" + std::to_string(seat) + "." + field;
}

std::string tokenKey(int seat, int token, const char* field) {
    // tokenKey(3, 1, "krogecIndex") gives "p3.f1.krogecIndex".
    return "p" + std::to_string(seat) + ".f" + std::to_string(token) + "." + field;
}

const std::vector<std::string>& all() {
    // Built once on first use: 2 leading keys, 17 per seat for four seats, then 2 more, 72 in all.
    // ValueWalk reads this table by position, so its order must match the field order in
    // visitSavedRecordValues.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> list{"gameState", "selectedThemeIndex"};
        for (int seat = 1; seat <= 4; ++seat) {
            for (const char* field :
                 {"name", "isHuman", "isActive", "lastDice", "kickOffCounter"}) {
                list.push_back(seatKey(seat, field));
            }
            for (int token = 0; token < 4; ++token) {
                for (const char* field : {"startPosition", "krogecIndex", "isGlowing"}) {
                    list.push_back(tokenKey(seat, token, field));
                }
            }
        }
        list.emplace_back("currentPlayer");
        list.emplace_back("dice");
        return list;
    }();
    return keys;
}

} // namespace SavedRecordKeys

namespace {

using SavedRecordKeys::seatKey;
using SavedRecordKeys::tokenKey;

const char* typeName(SavedValue::Type type) {
    switch (type) {
    case SavedValue::Type::Bool:
        return "a boolean";
    case SavedValue::Type::Integer:
        return "an integer";
    case SavedValue::Type::String:
        return "a string";
    // A malformed integer falls through to "another type" here; described shows its text instead.
    case SavedValue::Type::MalformedInteger:
    case SavedValue::Type::Other:
        break;
    }
    return "another type";
}

std::string quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// Text from the file as it goes into a one-line message: controls shown as
// "?", cut after 40 bytes.
std::string shownText(const std::string& text) {
    constexpr size_t kShown = 40;
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The cut is made only at a byte that starts a character, so a multi-byte UTF-8 character
        // is never split and the shown text can run a few bytes past 40.
        if (shown.size() >= kShown && (c & 0xC0) != 0x80) {
            return quoted(shown) + "...";
        }
        // Control bytes below 0x20 and DEL become "?", so the message stays on one line.
        shown += c < 0x20 || c == 0x7F ? '?' : text[i];
    }
    return quoted(shown);
}

// What a value is, for a message: its type, or a malformed integer's text.
std::string described(const SavedValue& value) {
    return value.type == SavedValue::Type::MalformedInteger ? shownText(value.text)
                                                            : typeName(value.type);
}

// Reads typed values and remembers the first one that is not of its key's type.
class Reader {
public:
    explicit Reader(const SavedLookup& lookup) : lookup_(lookup) {}

    // A missing key reads as 0 with no failure; only a key present with the wrong type or size
    // records one.
    int integer(const std::string& key) {
        const std::optional<SavedValue> value = lookup_(key);
        if (!value) {
            return 0;
        }
        if (value->type != SavedValue::Type::Integer) {
            fail(key, "an integer", *value);
            return 0;
        }
        // A value outside int's range is refused rather than narrowed; the message shows the
        // file's own digits when the lookup kept them.
        if (value->integer < std::numeric_limits<int>::min() ||
            value->integer > std::numeric_limits<int>::max()) {
            const std::string digits =
                value->text.empty() ? std::to_string(value->integer) : value->text;
            failWith(quoted(key) + " is " + digits + ", too large for an integer");
            return 0;
        }
        return static_cast<int>(value->integer);
    }

    // A missing key reads as false with no failure.
    bool boolean(const std::string& key) {
        const std::optional<SavedValue> value = lookup_(key);
        if (!value) {
            return false;
        }
        if (value->type != SavedValue::Type::Bool) {
            fail(key, "a boolean", *value);
            return false;
        }
        return value->boolean;
    }

    // A missing name stays absent (nullopt) rather than becoming an empty string.
    std::optional<std::string> string(const std::string& key) {
        const std::optional<SavedValue> value = lookup_(key);
        if (!value) {
            return std::nullopt;
        }
        if (value->type != SavedValue::Type::String) {
            fail(key, "a string", *value);
            return std::nullopt;
        }
        return value->text;
    }

    const std::string& failure() const { return failure_; }

private:
    void fail(const std::string& key, const char* expected, const SavedValue& found) {
        failWith(quoted(key) + " is " + described(found) + ", not " + expected);
    }
    // Only the first failure is kept; later readings still run, but their messages are dropped.
    void failWith(std::string text) {
        if (failure_.empty()) {
            failure_ = std::move(text);
        }
    }

    // Held by reference, so the lookup must outlive the Reader.
    const SavedLookup& lookup_;
    std::string failure_;
};

std::string homeId(int seat, int step) {
    // homeId(2, 3) gives "p2.end.3".
    return "p" + std::to_string(seat) + ".end." + std::to_string(step);
}

// The home-path step (1 to 4) of a circle for a seat, or 0.
int homeStepOf(const BoardLayout& layout, int seat, int index) {
    // idAt answers empty for a yard or out-of-range index, which matches no home identifier, so
    // such an index gives 0.
    const std::string& id = layout.idAt(index);
    for (int step = 1; step <= 4; ++step) {
        if (id == homeId(seat, step)) {
            return step;
        }
    }
    return 0;
}

// The seat whose home path holds the circle, or 0.
int homeSeatOf(const BoardLayout& layout, int index) {
    for (int seat = 1; seat <= 4; ++seat) {
        if (homeStepOf(layout, seat, index) > 0) {
            return seat;
        }
    }
    return 0;
}

bool isFinished(const SavedSeat& seat, int number, const BoardLayout& layout) {
    for (const SavedToken& token : seat.tokens) {
        // A seat is finished only when every token stands on a circle (slot 0) of its own home
        // path; one token in the yard or on the ring makes it unfinished.
        if (token.startPosition != 0 || homeStepOf(layout, number, token.krogecIndex) == 0) {
            return false;
        }
    }
    return true;
}

bool inGame(int state) {
    // Setup and the two won states are not games under way; only states 1 to 4 are.
    return state >= GameStateHighestDie && state <= GameStateDiceThrown;
}

std::optional<std::string> checkTokens(const SavedRecord& record, const BoardLayout& layout) {
    // Every slot and index first, so the checks on places below read sound values.
    for (int seat = 1; seat <= 4; ++seat) {
        for (int n = 0; n < 4; ++n) {
            const SavedToken& token = record.seat(seat).tokens[static_cast<size_t>(n)];
            if (token.startPosition < 0 || token.startPosition > 4) {
                return quoted(tokenKey(seat, n, "startPosition")) + " is " +
                       std::to_string(token.startPosition) + ", not 0 to 4";
            }
            // Only a token on the board needs a valid circle index; a yard token's krogecIndex is
            // not checked.
            if (token.startPosition == 0 && !layout.isCircleIndex(token.krogecIndex)) {
                return quoted(tokenKey(seat, n, "krogecIndex")) + " is " +
                       std::to_string(token.krogecIndex) + ", outside the board's circles 0 to " +
                       std::to_string(layout.circleCount() - 1);
            }
        }
    }
    // A token that lands kicks one token home, so no two seats share a circle.
    std::map<int, int> seatOnCircle;
    for (int seat = 1; seat <= 4; ++seat) {
        // Per seat, a yard slot or a circle may be held by one token only.
        std::set<int> slots;
        std::set<int> circles;
        for (int n = 0; n < 4; ++n) {
            const SavedToken& token = record.seat(seat).tokens[static_cast<size_t>(n)];
            if (token.startPosition > 0) {
                // insert reports false on a repeat, so two tokens both in slot 2 fail here.
                if (!slots.insert(token.startPosition).second) {
                    return "seat " + std::to_string(seat) + " has two tokens in yard slot " +
                           std::to_string(token.startPosition);
                }
                continue;
            }
            if (!circles.insert(token.krogecIndex).second) {
                return "seat " + std::to_string(seat) + " has two tokens on circle " +
                       std::to_string(token.krogecIndex);
            }
            // A token may stand only on its own seat's home path; another seat's home circle is
            // refused.
            const int homeSeat = homeSeatOf(layout, token.krogecIndex);
            if (homeSeat != 0 && homeSeat != seat) {
                return quoted(tokenKey(seat, n, "krogecIndex")) + " is " +
                       std::to_string(token.krogecIndex) + ", in the home path of seat " +
                       std::to_string(homeSeat);
            }
            // Own-seat repeats were refused just above, so an entry already present here belongs
            // to a different seat, named by other->second.
            if (const auto [other, fresh] = seatOnCircle.emplace(token.krogecIndex, seat); !fresh) {
                return "seats " + std::to_string(other->second) + " and " + std::to_string(seat) +
                       " both have a token on circle " + std::to_string(token.krogecIndex);
            }
        }
    }
    return std::nullopt;
}

// A name beyond the editor's bound would only slow the plates' text layout down
// to a crawl; the editor never writes one.
std::optional<std::string> checkNames(const SavedRecord& record) {
    for (int seat = 1; seat <= 4; ++seat) {
        const std::optional<std::string>& name = record.seat(seat).name;
        // An absent name is not checked.
        if (!name) {
            continue;
        }
        // Counted in code points, not bytes, so an 11-character name fails even if it is written
        // in few bytes.
        if (const size_t length = playerNameCharacters(*name); length > kPlayerNameMaxCharacters) {
            return quoted(seatKey(seat, "name")) + " is " + std::to_string(length) +
                   " characters long, more than " + std::to_string(kPlayerNameMaxCharacters);
        }
    }
    return std::nullopt;
}

std::optional<std::string> outside(const std::string& key, int value, int low, int high) {
    // outside("dice", 7, 1, 6) gives "\"dice\" is 7, not 1 to 6".
    if (value >= low && value <= high) {
        return std::nullopt;
    }
    return quoted(key) + " is " + std::to_string(value) + ", not " + std::to_string(low) + " to " +
           std::to_string(high);
}

// What the die and the counters can have come to: a die shows 1 to 6, and 0
// before anything was thrown; a throw is under way from the throw state on.
std::optional<std::string> checkCounters(const SavedRecord& record) {
    for (int seat = 1; seat <= 4; ++seat) {
        const SavedSeat& saved = record.seat(seat);
        if (auto failure = outside(seatKey(seat, "lastDice"), saved.lastDice, 0, 6)) {
            return failure;
        }
        if (auto failure = outside(seatKey(seat, "kickOffCounter"), saved.kickOffCounter, 0,
                                   kSavedKickOffCounterLimit)) {
            return failure;
        }
    }
    // From the throw state (2) on, dice must be 1 to 6; in setup or the highest-die contest, 0 is
    // allowed as well.
    return outside("dice", record.dice, record.gameState >= GameStateThrow ? 1 : 0, 6);
}

// A seat that does not play keeps its tokens in its yard; before the first move
// (set-up, or a contest just begun) every seat does, and no kick is counted.
std::optional<std::string> checkTokensAtRest(const SavedRecord& record) {
    // True for setup (0) and the highest-die contest (1).
    const bool beforeFirstMove = record.gameState <= GameStateHighestDie;
    for (int seat = 1; seat <= 4; ++seat) {
        const SavedSeat& saved = record.seat(seat);
        for (int n = 0; n < 4; ++n) {
            // Yard tokens pass; only a token out on the board needs its seat to play and a move to
            // have been made.
            if (saved.tokens[static_cast<size_t>(n)].startPosition != 0) {
                continue;
            }
            const std::string key = quoted(tokenKey(seat, n, "startPosition"));
            if (!saved.isActive) {
                return key + " is 0 for seat " + std::to_string(seat) +
                       ", which does not play, not a yard slot";
            }
            if (beforeFirstMove) {
                return key + " is 0 before the first move, not a yard slot";
            }
        }
        // Only the seat whose turn it is kicks.
        if (!saved.isActive && saved.kickOffCounter != 0) {
            return quoted(seatKey(seat, "kickOffCounter")) + " is " +
                   std::to_string(saved.kickOffCounter) + " for seat " + std::to_string(seat) +
                   ", which does not play, not 0";
        }
    }
    // Checked for every seat, active ones included; inactive seats with kicks were already refused
    // in the loop above.
    if (beforeFirstMove) {
        for (int seat = 1; seat <= 4; ++seat) {
            if (const int kicks = record.seat(seat).kickOffCounter; kicks != 0) {
                return quoted(seatKey(seat, "kickOffCounter")) + " is " + std::to_string(kicks) +
                       " before the first move, not 0";
            }
        }
    }
    return std::nullopt;
}

} // namespace

SavedRecordReading readSavedRecord(const SavedLookup& lookup) {
    // Reads every key in table order and keeps going after a failure, so each field gets a value;
    // missing keys keep their defaults.
    Reader read(lookup);
    SavedRecord record;
    record.gameState = read.integer("gameState");
    record.selectedThemeIndex = read.integer("selectedThemeIndex");
    for (int seat = 1; seat <= 4; ++seat) {
        SavedSeat& saved = record.seat(seat);
        saved.name = read.string(seatKey(seat, "name"));
        saved.isHuman = read.boolean(seatKey(seat, "isHuman"));
        saved.isActive = read.boolean(seatKey(seat, "isActive"));
        saved.lastDice = read.integer(seatKey(seat, "lastDice"));
        saved.kickOffCounter = read.integer(seatKey(seat, "kickOffCounter"));
        for (int n = 0; n < 4; ++n) {
            SavedToken& token = saved.tokens[static_cast<size_t>(n)];
            token.startPosition = read.integer(tokenKey(seat, n, "startPosition"));
            token.krogecIndex = read.integer(tokenKey(seat, n, "krogecIndex"));
            token.isGlowing = read.boolean(tokenKey(seat, n, "isGlowing"));
        }
    }
    record.currentPlayer = read.integer("currentPlayer");
    record.dice = read.integer("dice");
    if (!read.failure().empty()) {
        // Any type or range failure discards the whole record and returns the first message.
        return {std::nullopt, read.failure()};
    }
    return {record, {}};
}

std::optional<std::string> validateSavedRecord(const SavedRecord& record,
                                               const BoardLayout& layout) {
    const int state = record.gameState;
    // The won states 5 and 6 are refused along with unknown values.
    if (state < GameStateSetup || state > GameStateDiceThrown) {
        return "\"gameState\" is " + std::to_string(state) + ", not 0 to 4";
    }
    // The names are checked first, then the tokens, then the counters, so each message reports the
    // earliest check that fails.
    if (std::optional<std::string> failure = checkNames(record)) {
        return failure;
    }
    if (std::optional<std::string> failure = checkTokens(record, layout)) {
        return failure;
    }
    if (std::optional<std::string> failure = checkCounters(record)) {
        return failure;
    }
    // A game under way needs at least two seats marked active; setup does not.
    if (inGame(state)) {
        int active = 0;
        for (const SavedSeat& seat : record.seats) {
            active += seat.isActive ? 1 : 0;
        }
        if (active < 2) {
            return "a game under way with " + std::to_string(active) + " active seat" +
                   (active == 1 ? "" : "s") + ", not two or more";
        }
    }
    // Runs for setup too, since there every seat must keep its tokens in its yard.
    if (std::optional<std::string> failure = checkTokensAtRest(record)) {
        return failure;
    }
    // In setup no current player is needed, so the remaining checks are skipped.
    if (!inGame(state)) {
        return std::nullopt;
    }
    const int current = record.currentPlayer;
    if (current < 1 || current > 4) {
        return "\"currentPlayer\" is " + std::to_string(current) + ", not 1 to 4";
    }
    if (!record.seat(current).isActive) {
        return "\"currentPlayer\" is seat " + std::to_string(current) + ", which does not play";
    }
    // The current player must still have a token outside its home path, or it has nothing to move.
    if (isFinished(record.seat(current), current, layout)) {
        return "\"currentPlayer\" is seat " + std::to_string(current) +
               ", which has all its tokens home";
    }
    // A win that leaves one seat playing ends the game, whatever the settings.
    int playing = 0;
    for (int seat = 1; seat <= 4; ++seat) {
        const SavedSeat& saved = record.seat(seat);
        // Counts active seats not yet finished; a seat with all tokens home no longer plays.
        playing += saved.isActive && !isFinished(saved, seat, layout) ? 1 : 0;
    }
    if (playing < 2) {
        return "a game under way with " + std::to_string(playing) + " active seat" +
               (playing == 1 ? "" : "s") + " not yet home, not two or more";
    }
    return std::nullopt;
}

int savedRecordWinner(const SavedRecord& record, const BoardLayout& layout) {
    // Outside states 1 to 4 there is no winner to report.
    if (!inGame(record.gameState)) {
        return 0;
    }
    // Seats are scanned in order, so with several finished seats the lowest number is returned.
    for (int seat = 1; seat <= 4; ++seat) {
        const SavedSeat& saved = record.seat(seat);
        if (saved.isActive && isFinished(saved, seat, layout)) {
            return seat;
        }
    }
    return 0;
}

namespace {

// Walks the key table in its writing order beside the record's fields, so no
// key is built per save; a field equal to the one saved before is skipped.
class ValueWalk {
public:
    ValueWalk(const SavedRecordVisitor& visit, bool everyValue)
        : visit_(visit), everyValue_(everyValue) {}

    void integer(int now, int before) {
        // The key is taken even when the value is unchanged, so the position in the table stays
        // aligned with the fields.
        const std::string& key = nextKey();
        if (everyValue_ || now != before) {
            visit_(key, SavedValue::ofInteger(now));
        }
    }
    void boolean(bool now, bool before) {
        const std::string& key = nextKey();
        if (everyValue_ || now != before) {
            visit_(key, SavedValue::ofBool(now));
        }
    }
    void name(const std::optional<std::string>& now, const std::optional<std::string>& before) {
        const std::string& key = nextKey();
        // An absent name is never visited, even when the earlier record had one.
        if (now && (everyValue_ || now != before)) {
            visit_(key, SavedValue::ofString(*now));
        }
    }

    // Moves past keys whose fields are not walked, keeping later keys aligned.
    void skip(size_t keys) { next_ += keys; }

private:
    const std::string& nextKey() { return keys_[next_++]; }

    // Initialized from the shared table, so the walk and readSavedRecord use the same keys.
    const std::vector<std::string>& keys_ = SavedRecordKeys::all();
    size_t next_ = 0;
    const SavedRecordVisitor& visit_;
    const bool everyValue_;
};

} // namespace

// A seat's name, its four other values and three for each of its tokens.
constexpr size_t kKeysPerSeat = 5 + 4 * 3;

void visitSavedRecordValues(const SavedRecord& record, const SavedRecord* before,
                            const SavedRecordVisitor& visit) {
    // With no earlier record the walk compares the record with itself; everyValue then forces
    // every value out.
    const SavedRecord& was = before ? *before : record;
    ValueWalk walk(visit, before == nullptr);
    walk.integer(record.gameState, was.gameState);
    walk.integer(record.selectedThemeIndex, was.selectedThemeIndex);
    for (int seat = 1; seat <= 4; ++seat) {
        const SavedSeat& saved = record.seat(seat);
        const SavedSeat& savedBefore = was.seat(seat);
        // Most saves change one seat at most.
        if (before && saved == savedBefore) {
            // Skips the seat's 17 keys: one name, four other values, three for each of four
            // tokens.
            walk.skip(kKeysPerSeat);
            continue;
        }
        walk.name(saved.name, savedBefore.name);
        walk.boolean(saved.isHuman, savedBefore.isHuman);
        walk.boolean(saved.isActive, savedBefore.isActive);
        walk.integer(saved.lastDice, savedBefore.lastDice);
        walk.integer(saved.kickOffCounter, savedBefore.kickOffCounter);
        // Each token gives three keys in the table's order: startPosition, krogecIndex, isGlowing.
        for (size_t n = 0; n < saved.tokens.size(); ++n) {
            const SavedToken& token = saved.tokens[n];
            const SavedToken& tokenBefore = savedBefore.tokens[n];
            walk.integer(token.startPosition, tokenBefore.startPosition);
            walk.integer(token.krogecIndex, tokenBefore.krogecIndex);
            walk.boolean(token.isGlowing, tokenBefore.isGlowing);
        }
    }
    walk.integer(record.currentPlayer, was.currentPlayer);
    walk.integer(record.dice, was.dice);
}

std::vector<SavedRecordEntry> savedRecordValues(const SavedRecord& record) {
    std::vector<SavedRecordEntry> values;
    // Reserves room for all 72 keys, since every value is visited when there is no earlier record.
    values.reserve(SavedRecordKeys::all().size());
    visitSavedRecordValues(record, nullptr,
                           [&values](const std::string& key, const SavedValue& value) {
                               values.emplace_back(key, value);
                           });
    return values;
}
