/*
 * Tests how a saved game record is listed as 72 keys, read back from a key-value store and checked
 * against the board's shape. Most tests copy the sample record into a map, change a few keys and
 * pass it to check(). check() reads the map with readSavedRecord and, when that yields a record,
 * validates it with validateSavedRecord; it returns the first failure as one line, or nothing when
 * the record is accepted. A table fixes the exact wording of every refusal. Other tests fix which
 * ranges apply only once a game is under way, the win a record holds, the kick limit, and a random
 * test of mutated records.
 */
#include "game/rules/SavedRecord.h"
#include "tests/game/SampleSavedRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// The board's shape: ring 0 to 47 with each seat's entry and turn circle, the
// home paths 48 to 63, yards 101 to 404.
BoardLayout boardLayout() {
    BoardLayout layout;
    // Every circle first gets "o"; the start, turn and home-step ids below overwrite it.
    layout.circleIds.assign(64, "o");
    for (int seat = 1; seat <= 4; ++seat) {
        const std::string p = "p" + std::to_string(seat);
        // A seat's entry is at 12 * (seat - 1), which gives circles 0, 12, 24 and 36.
        layout.circleIds[static_cast<size_t>(12 * (seat - 1))] = p + ".start";
        // The turn circle is the one before the entry on the 48-circle ring, wrapping round: for
        // seat 1, (0 + 47) % 48 = 47; for seat 2, 59 % 48 = 11.
        layout.circleIds[static_cast<size_t>((12 * (seat - 1) + 47) % 48)] = p + ".turn";
        for (int step = 1; step <= 4; ++step) {
            // Each seat has four home steps after the ring: seat 2's step 1 is 48 + 4 + 0 = 52,
            // and seat 4's step 4 is 63.
            layout.circleIds[static_cast<size_t>(48 + 4 * (seat - 1) + step - 1)] =
                p + ".end." + std::to_string(step);
        }
        for (int slot = 1; slot <= 4; ++slot) {
            // The yard index is 100 * seat + slot, so seat 3's slot 2 is 302.
            layout.yardIndex[static_cast<size_t>(seat - 1)][static_cast<size_t>(slot - 1)] =
                100 * seat + slot;
        }
    }
    return layout;
}

using Stored = std::map<std::string, SavedValue>;

// The sample record: seats 1 to 3 play, seat 2 is to throw; some tokens are out.
Stored validStore() {
    // The sample's values are copied key by key into a map, so each test can change, add or erase
    // single keys.
    const SavedRecord record = sampleRecord(2); // the throw state
    Stored stored;
    for (auto& [key, value] : savedRecordValues(record)) {
        stored[key] = value;
    }
    return stored;
}

// Reads the record from the store; an absent key reads as absent.
SavedRecordReading readStored(const Stored& stored) {
    // An absent key becomes nullopt rather than a default value, so readSavedRecord's own rules
    // for missing keys are what gets tested.
    return readSavedRecord([&stored](const std::string& key) {
        auto it = stored.find(key);
        return it == stored.end() ? std::nullopt : std::optional<SavedValue>(it->second);
    });
}

// Reading comes first, so a wrong type or a malformed or too large integer is reported before any
// range or board rule; otherwise this returns validation's first failure, or nullopt when the
// record is sound.
std::optional<std::string> check(const Stored& stored) {
    SavedRecordReading reading = readStored(stored);
    if (!reading.record) {
        return reading.failure;
    }
    return validateSavedRecord(*reading.record, boardLayout());
}

// Every token back in its yard and no kick counted, as a game's set-up leaves them.
void setAllInYard(Stored& stored) {
    // Token n gets yard slot n + 1, so each seat's slots 1 to 4 are all distinct; krogecIndex is
    // left as it was, because a yard token's index is not checked.
    for (int seat = 1; seat <= 4; ++seat) {
        stored[SavedRecordKeys::seatKey(seat, "kickOffCounter")] = SavedValue::ofInteger(0);
        for (int n = 0; n < 4; ++n) {
            stored[SavedRecordKeys::tokenKey(seat, n, "startPosition")] =
                SavedValue::ofInteger(n + 1);
        }
    }
}

void setSeatHome(Stored& stored, int seat) {
    for (int n = 0; n < 4; ++n) {
        // startPosition 0 puts the token on the board, and the index walks the seat's own home
        // path: for seat 3, circles 56 to 59.
        stored[SavedRecordKeys::tokenKey(seat, n, "startPosition")] = SavedValue::ofInteger(0);
        stored[SavedRecordKeys::tokenKey(seat, n, "krogecIndex")] =
            SavedValue::ofInteger(48 + 4 * (seat - 1) + n);
    }
}

TEST(SavedRecordTest, KeysAreTheSeventyTwoInWritingOrder) {
    const auto& keys = SavedRecordKeys::all();
    // There are 72 keys: gameState and selectedThemeIndex, then 17 per seat (five for the seat,
    // three for each of four tokens), then currentPlayer and dice. So seat 2 begins at 2 + 17 =
    // 19.
    ASSERT_EQ(keys.size(), 72u);
    EXPECT_EQ(keys[0], "gameState");
    EXPECT_EQ(keys[1], "selectedThemeIndex");
    EXPECT_EQ(keys[2], "p1.name");
    EXPECT_EQ(keys[6], "p1.kickOffCounter");
    EXPECT_EQ(keys[7], "p1.f0.startPosition");
    EXPECT_EQ(keys[8], "p1.f0.krogecIndex");
    EXPECT_EQ(keys[9], "p1.f0.isGlowing");
    EXPECT_EQ(keys[18], "p1.f3.isGlowing");
    EXPECT_EQ(keys[19], "p2.name");
    EXPECT_EQ(keys[70], "currentPlayer");
    EXPECT_EQ(keys[71], "dice");
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 72u);

    // Every seat is named, so the count of 72 does not depend on how an unset name is listed.
    SavedRecord record;
    for (auto& seat : record.seats) {
        seat.name = "x";
    }
    const auto values = savedRecordValues(record);
    ASSERT_EQ(values.size(), 72u);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].first, keys[i]);
    }
}

// Against the record saved before, a save visits just the value that changed,
// whichever key it is; a name that went away is not visited (it is never removed).
TEST(SavedRecordTest, AgainstTheRecordBeforeOnlyChangedValuesAreVisited) {
    const Stored stored = validStore();
    const SavedRecord before = *readStored(stored).record;
    for (const std::string& key : SavedRecordKeys::all()) {
        SCOPED_TRACE(key);
        Stored changed = stored;
        // Each value changes within its own type so it still reads: a boolean flips, a string
        // gains "!", an integer goes up by one. The result may be out of range, since only reading
        // is done here.
        SavedValue& value = changed[key];
        if (value.type == SavedValue::Type::Bool) {
            value.boolean = !value.boolean;
        } else if (value.type == SavedValue::Type::String) {
            value.text += "!";
        } else {
            value = SavedValue::ofInteger(value.integer + 1);
        }
        const SavedRecord after = *readStored(changed).record;
        std::vector<std::pair<std::string, SavedValue>> visited;
        visitSavedRecordValues(
            after, &before,
            [&visited](const std::string& k, const SavedValue& v) { visited.emplace_back(k, v); });
        ASSERT_EQ(visited.size(), 1u);
        EXPECT_EQ(visited[0].first, key);
        EXPECT_EQ(visited[0].second, value);
    }
    std::vector<std::string> visited;
    auto note = [&visited](const std::string& key, const SavedValue&) { visited.push_back(key); };
    // A record checked against itself visits nothing.
    visitSavedRecordValues(before, &before, note);
    EXPECT_TRUE(visited.empty());
    SavedRecord nameless = before;
    nameless.seat(3).name.reset();
    visitSavedRecordValues(nameless, &before, note);
    EXPECT_TRUE(visited.empty());
    // Reversed, the name is new against a nameless earlier record, so only p3.name is visited.
    visitSavedRecordValues(before, &nameless, note);
    EXPECT_EQ(visited, std::vector<std::string>{"p3.name"});
}

TEST(SavedRecordTest, AValidRecordPassesAndReadsBack) {
    const Stored stored = validStore();
    EXPECT_EQ(check(stored), std::nullopt);
    // at() throws on a missing key, so this reading also shows that the sample store holds every
    // key asked for.
    SavedRecordReading reading = readSavedRecord(
        [&stored](const std::string& key) { return std::optional<SavedValue>(stored.at(key)); });
    ASSERT_TRUE(reading.record);
    // These are the sample's values: seat 3's kick count is 2, and seat 2's token 1 stands on ring
    // circle 30.
    EXPECT_EQ(reading.record->seat(3).kickOffCounter, 2);
    EXPECT_EQ(reading.record->seat(2).tokens[1].krogecIndex, 30);
    EXPECT_EQ(reading.record->seat(1).name, "Player 1");
}

TEST(SavedRecordTest, AbsentKeysReadAsZeroNoAndNoName) {
    Stored stored = validStore();
    stored.erase("p2.name");
    stored.erase("p3.kickOffCounter");
    SavedRecordReading reading = readStored(stored);
    ASSERT_TRUE(reading.record);
    EXPECT_FALSE(reading.record->seat(2).name.has_value());
    EXPECT_EQ(reading.record->seat(3).kickOffCounter, 0);
    EXPECT_EQ(check(stored), std::nullopt);
    // An empty store is a set-up record with every token on circle 0: two on one circle.
    EXPECT_EQ(check({}), "seat 1 has two tokens on circle 0");
}

// One table entry: what names the case in a failing assertion, change spoils a valid store, and
// failure is the exact reason check() must give first.
struct BadRecord {
    const char* what;
    std::function<void(Stored&)> change;
    const char* failure;
};

TEST(SavedRecordTest, BadRecordsFailTheirFirstCheck) {
    // Makes a change that sets one key to an integer.
    auto integer = [](const char* key, int64_t value) {
        return [key, value](Stored& s) { s[key] = SavedValue::ofInteger(value); };
    };
    // Some entries hold more than one fault; the expected reason is the one checked first, so the
    // table fixes the order of the checks as well as their wording.
    const std::vector<BadRecord> table = {
        {"index outside the board", integer("p2.f1.krogecIndex", 64),
         "\"p2.f1.krogecIndex\" is 64, outside the board's circles 0 to 63"},
        {"negative index", integer("p1.f0.krogecIndex", -1),
         "\"p1.f0.krogecIndex\" is -1, outside the board's circles 0 to 63"},
        {"state 5", integer("gameState", 5), "\"gameState\" is 5, not 0 to 4"},
        {"state 6", integer("gameState", 6), "\"gameState\" is 6, not 0 to 4"},
        {"state 7", integer("gameState", 7), "\"gameState\" is 7, not 0 to 4"},
        {"state -1", integer("gameState", -1), "\"gameState\" is -1, not 0 to 4"},
        {"seat 0", integer("currentPlayer", 0), "\"currentPlayer\" is 0, not 1 to 4"},
        {"seat 5", integer("currentPlayer", 5), "\"currentPlayer\" is 5, not 1 to 4"},
        {"seat that does not play", integer("currentPlayer", 4),
         "\"currentPlayer\" is seat 4, which does not play"},
        {"dice 0", integer("dice", 0), "\"dice\" is 0, not 1 to 6"},
        {"dice 9", integer("dice", 9), "\"dice\" is 9, not 1 to 6"},
        {"name stored as a number", integer("p3.name", 7),
         "\"p3.name\" is an integer, not a string"},
        {"no active seat",
         [](Stored& s) {
             for (int seat = 1; seat <= 4; ++seat) {
                 s[SavedRecordKeys::seatKey(seat, "isActive")] = SavedValue::ofBool(false);
             }
         },
         "a game under way with 0 active seats, not two or more"},
        {"one active seat",
         [](Stored& s) {
             // Of seats 1 to 3, only seat 2, the current one, still plays. The current-seat check
             // therefore passes and the count of active seats fails.
             s["p1.isActive"] = SavedValue::ofBool(false);
             s["p3.isActive"] = SavedValue::ofBool(false);
         },
         "a game under way with 1 active seat, not two or more"},
        {"every active seat finished",
         [](Stored& s) {
             // All three playing seats go home. The current seat's check fires before the count of
             // seats not yet home, which would be 0.
             setSeatHome(s, 1);
             setSeatHome(s, 2);
             setSeatHome(s, 3);
         },
         "\"currentPlayer\" is seat 2, which has all its tokens home"},
        {"two own tokens on one circle", integer("p1.f2.krogecIndex", 5),
         "seat 1 has two tokens on circle 5"},
        {"two own tokens in one yard slot", integer("p4.f3.startPosition", 1),
         "seat 4 has two tokens in yard slot 1"},
        {"yard slot 5", integer("p3.f0.startPosition", 5),
         "\"p3.f0.startPosition\" is 5, not 0 to 4"},
        {"a token in another seat's home path", integer("p2.f1.krogecIndex", 49),
         "\"p2.f1.krogecIndex\" is 49, in the home path of seat 1"},
        {"types swapped",
         [](Stored& s) {
             // Two types are wrong, but only isHuman's is reported.
             s["p1.isHuman"] = SavedValue::ofInteger(1);
             s["p1.lastDice"] = SavedValue::ofBool(true);
         },
         "\"p1.isHuman\" is an integer, not a boolean"},
        {"an integer with one character after it",
         [](Stored& s) { s["dice"] = SavedValue::ofMalformedInteger("6a"); },
         "\"dice\" is \"6a\", not an integer"},
        {"integer stored as a string", [](Stored& s) { s["dice"] = SavedValue::ofString("4"); },
         "\"dice\" is a string, not an integer"},
        {"boolean stored as a string",
         [](Stored& s) { s["p2.f0.isGlowing"] = SavedValue::ofString("YES"); },
         "\"p2.f0.isGlowing\" is a string, not a boolean"},
        {"a real, an array or data", [](Stored& s) { s["gameState"] = SavedValue::ofOther(); },
         "\"gameState\" is another type, not an integer"},
        {"beyond int", integer("p4.kickOffCounter", int64_t(1) << 40),
         "\"p4.kickOffCounter\" is 1099511627776, too large for an integer"},
        {"a kick count that overflows at the next kick", integer("p3.kickOffCounter", 2147483647),
         "\"p3.kickOffCounter\" is 2147483647, not 0 to 1000000"},
        {"a kick count past the bound", integer("p1.kickOffCounter", 1000001),
         "\"p1.kickOffCounter\" is 1000001, not 0 to 1000000"},
        {"a negative kick count", integer("p2.kickOffCounter", -1),
         "\"p2.kickOffCounter\" is -1, not 0 to 1000000"},
        {"tokens of two seats on one ring circle", integer("p2.f1.krogecIndex", 5),
         "seats 1 and 2 both have a token on circle 5"},
        {"three seats' tokens on one circle",
         [](Stored& s) {
             // Seat 2's token 1 already stands on 30, so three seats share it; the reason names
             // the two lowest seats, 1 and 2.
             s["p3.f3.krogecIndex"] = SavedValue::ofInteger(30);
             s["p1.f0.krogecIndex"] = SavedValue::ofInteger(30);
         },
         "seats 1 and 2 both have a token on circle 30"},
        {"kicks for a seat that does not play", integer("p4.kickOffCounter", 3),
         "\"p4.kickOffCounter\" is 3 for seat 4, which does not play, not 0"},
        {"a name longer than the editor takes",
         [](Stored& s) { s["p2.name"] = SavedValue::ofString("Maximiliana"); },
         "\"p2.name\" is 11 characters long, more than 10"},
        {"a name of combining marks",
         [](Stored& s) {
             // One letter and 20000 two-byte marks make 20001 code points in 40001 bytes. The
             // reported length is the code-point count, not the bytes and not the single letter a
             // reader sees.
             std::string marks = "a";
             for (int i = 0; i < 20000; ++i) {
                 marks += "\xCC\x81"; // U+0301
             }
             s["p3.name"] = SavedValue::ofString(marks);
         },
         "\"p3.name\" is 20001 characters long, more than 10"},
        {"two seats home and one left to play",
         [](Stored& s) {
             // Only seat 2 is left to play, in a game still marked as under way.
             setSeatHome(s, 1);
             setSeatHome(s, 3);
         },
         "a game under way with 1 active seat not yet home, not two or more"},
        {"a last die of 7", integer("p1.lastDice", 7), "\"p1.lastDice\" is 7, not 0 to 6"},
        {"a negative last die", integer("p4.lastDice", -1), "\"p4.lastDice\" is -1, not 0 to 6"},
        {"a seat that does not play with a token out",
         [](Stored& s) {
             // Seat 4 does not play, yet it has a token on ring circle 20.
             s["p4.f2.startPosition"] = SavedValue::ofInteger(0);
             s["p4.f2.krogecIndex"] = SavedValue::ofInteger(20);
         },
         "\"p4.f2.startPosition\" is 0 for seat 4, which does not play, not a yard slot"},
        {"the current seat made one that does not play",
         [](Stored& s) { s["p2.isActive"] = SavedValue::ofBool(false); },
         "\"p2.f1.startPosition\" is 0 for seat 2, which does not play, not a yard slot"},
        {"a set-up record with a token out",
         [](Stored& s) {
             // gameState 0 is the set-up; one of seat 2's tokens is put on circle 14 before any
             // move.
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(0);
             s["p2.f3.startPosition"] = SavedValue::ofInteger(0);
             s["p2.f3.krogecIndex"] = SavedValue::ofInteger(14);
         },
         "\"p2.f3.startPosition\" is 0 before the first move, not a yard slot"},
        {"a set-up record with kicks",
         [](Stored& s) {
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(0);
             s["p3.kickOffCounter"] = SavedValue::ofInteger(2);
         },
         "\"p3.kickOffCounter\" is 2 before the first move, not 0"},
        {"a contest record with a token out",
         [](Stored& s) {
             // gameState 1, the contest, also counts as before the first move, so a token out is
             // refused here too.
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(1);
             s["p1.f0.startPosition"] = SavedValue::ofInteger(0);
         },
         "\"p1.f0.startPosition\" is 0 before the first move, not a yard slot"},
        {"a contest record with kicks",
         [](Stored& s) {
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(1);
             s["p1.kickOffCounter"] = SavedValue::ofInteger(1);
         },
         "\"p1.kickOffCounter\" is 1 before the first move, not 0"},
        {"a set-up record whose die shows no face",
         [](Stored& s) {
             // Before a game is under way the die may show 0, so the range given is 0 to 6, not
             // the 1 to 6 of the "dice 0" entry.
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(0);
             s["dice"] = SavedValue::ofInteger(7);
         },
         "\"dice\" is 7, not 0 to 6"},
        {"a contest record whose die shows no face",
         [](Stored& s) {
             setAllInYard(s);
             s["gameState"] = SavedValue::ofInteger(1);
             s["dice"] = SavedValue::ofInteger(-1);
         },
         "\"dice\" is -1, not 0 to 6"},
    };
    // Each entry starts from a fresh valid store, so only its own change is checked.
    for (const BadRecord& bad : table) {
        Stored stored = validStore();
        bad.change(stored);
        EXPECT_EQ(check(stored), std::optional<std::string>(bad.failure)) << bad.what;
    }
}

TEST(SavedRecordTest, RangesThatOnlyMatterDuringAGame) {
    Stored setup = validStore();
    setAllInYard(setup);
    setup["gameState"] = SavedValue::ofInteger(0);
    // The set-up needs no current seat and no throw. With seats 2 and 3 cleared, only seat 1
    // plays, which is also allowed here.
    setup["currentPlayer"] = SavedValue::ofInteger(0);
    setup["dice"] = SavedValue::ofInteger(0);
    setup["p2.isActive"] = SavedValue::ofBool(false);
    setup["p3.isActive"] = SavedValue::ofBool(false);
    EXPECT_EQ(check(setup), std::nullopt) << "a set-up record needs no current seat or throw";

    Stored contest = validStore();
    setAllInYard(contest);
    contest["gameState"] = SavedValue::ofInteger(1);
    // The contest may have no throw yet, but its current seat must still be a playing one.
    contest["dice"] = SavedValue::ofInteger(0);
    EXPECT_EQ(check(contest), std::nullopt) << "the contest has no throw yet";

    Stored lastGamesDie = contest;
    lastGamesDie["dice"] = SavedValue::ofInteger(6);
    EXPECT_EQ(check(lastGamesDie), std::nullopt) << "the die still shows the last game's throw";

    Stored theme = validStore();
    theme["selectedThemeIndex"] = SavedValue::ofInteger(99);
    EXPECT_EQ(check(theme), std::nullopt) << "an unknown theme is left as it is, not refused";

    Stored bounds = validStore();
    bounds["p1.lastDice"] = SavedValue::ofInteger(6);
    bounds["p2.lastDice"] = SavedValue::ofInteger(0);
    // The kick limit itself, 1000000 by the refusals in the table, is accepted because the range
    // is inclusive.
    bounds["p3.kickOffCounter"] = SavedValue::ofInteger(kSavedKickOffCounterLimit);
    bounds["dice"] = SavedValue::ofInteger(6);
    EXPECT_EQ(check(bounds), std::nullopt) << "the bounds themselves are allowed";

    Stored glows = validStore();
    glows["p4.f0.isGlowing"] = SavedValue::ofBool(true);
    glows["p2.f0.isGlowing"] = SavedValue::ofBool(true);
    EXPECT_EQ(check(glows), std::nullopt) << "glows are lit afresh on resuming, not refused";

    Stored longName = validStore();
    longName["p1.name"] = SavedValue::ofString("ŽANA-MARIJ"); // ten characters, 11 bytes
    longName["p2.name"] = SavedValue::ofString("");
    EXPECT_EQ(check(longName), std::nullopt) << "a name at the bound is allowed";

    Stored yardIndex = validStore();
    // p4.f0 sits in its yard (startPosition above 0), so its krogecIndex is never checked, even
    // when it is negative.
    yardIndex["p4.f0.krogecIndex"] = SavedValue::ofInteger(-7);
    EXPECT_EQ(check(yardIndex), std::nullopt) << "a yard token's index is not used";
}

// Played on past seat 1's win: seats 2 and 3 still play. The record is sound;
// whether it goes on or ends in that win is the setting's to say.
TEST(SavedRecordTest, ASeatHomeInAGameUnderWayIsTheWinTheRecordHolds) {
    Stored stored = validStore();
    // 0 stands for no winner.
    EXPECT_EQ(savedRecordWinner(*readStored(stored).record, boardLayout()), 0);
    // Seat 1 is home while seats 2 and 3 still play; the record is still valid, and seat 1 is its
    // winner.
    setSeatHome(stored, 1);
    EXPECT_EQ(check(stored), std::nullopt);
    EXPECT_EQ(savedRecordWinner(*readStored(stored).record, boardLayout()), 1);

    Stored setup = validStore();
    setAllInYard(setup);
    setup["gameState"] = SavedValue::ofInteger(0);
    EXPECT_EQ(savedRecordWinner(*readStored(setup).record, boardLayout()), 0);
}

TEST(SavedRecordTest, TheKickCountStopsAtTheRecordsLimit) {
    // The count rises by one up to the limit and then stays there, never going past what
    // validation accepts.
    EXPECT_EQ(nextKickOffCount(0), 1);
    EXPECT_EQ(nextKickOffCount(kSavedKickOffCounterLimit - 1), kSavedKickOffCounterLimit);
    EXPECT_EQ(nextKickOffCount(kSavedKickOffCounterLimit), kSavedKickOffCounterLimit);
}

// Random changes to valid records: each is either refused with a reason or
// keeps every promise the loader relies on.
TEST(SavedRecordTest, MutatedRecordsAreRefusedOrSound) {
    // The fixed seed makes every run draw the same changes.
    std::mt19937 random(20261215);
    const auto& keys = SavedRecordKeys::all();
    const BoardLayout layout = boardLayout();
    int refused = 0;
    for (int round = 0; round < 10000; ++round) {
        Stored stored = validStore();
        // Each round makes one to three changes; a key may be drawn twice, and the later change
        // wins.
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            const std::string& key = keys[random() % keys.size()];
            // There are six kinds of change: erase the key, or set a boolean, an integer from -8
            // to 71 (random() % 80 - 8), the string x, another type, or a large integer.
            switch (random() % 6) {
            case 0:
                stored.erase(key);
                break;
            case 1:
                stored[key] = SavedValue::ofBool(random() % 2 == 0);
                break;
            case 2:
                stored[key] = SavedValue::ofInteger(static_cast<int>(random() % 80) - 8);
                break;
            case 3:
                stored[key] = SavedValue::ofString("x");
                break;
            case 4:
                stored[key] = SavedValue::ofOther();
                break;
            default:
                // Shifted left by 20 bits, most draws go past 32 bits, which tests integers too
                // large for an integer field.
                stored[key] = SavedValue::ofInteger(static_cast<int64_t>(random()) << 20);
                break;
            }
        }
        SavedRecordReading reading = readStored(stored);
        if (!reading.record) {
            // A refused reading must say why.
            EXPECT_FALSE(reading.failure.empty());
            ++refused;
            continue;
        }
        const std::optional<std::string> failure = validateSavedRecord(*reading.record, layout);
        if (failure) {
            EXPECT_FALSE(failure->empty());
            ++refused;
            continue;
        }
        // An accepted record must keep every promise below, and each ASSERT stops the test at the
        // first broken one.
        const SavedRecord& record = *reading.record;
        ASSERT_GE(record.gameState, 0);
        ASSERT_LE(record.gameState, 4);
        std::set<int> circles; // of every seat: no two share one
        for (int seat = 1; seat <= 4; ++seat) {
            for (const SavedToken& token : record.seat(seat).tokens) {
                ASSERT_GE(token.startPosition, 0);
                ASSERT_LE(token.startPosition, 4);
                // Only tokens on the board (startPosition 0) carry a circle index, and it must
                // name one of the 64 circles.
                if (token.startPosition == 0) {
                    ASSERT_TRUE(layout.isCircleIndex(token.krogecIndex));
                    ASSERT_TRUE(circles.insert(token.krogecIndex).second);
                }
            }
        }
        for (const SavedSeat& seat : record.seats) {
            ASSERT_GE(seat.lastDice, 0);
            ASSERT_LE(seat.lastDice, 6);
            ASSERT_GE(seat.kickOffCounter, 0);
            ASSERT_LE(seat.kickOffCounter, kSavedKickOffCounterLimit);
            for (const SavedToken& token : seat.tokens) {
                // A seat out of the game keeps every token in its yard. So does every seat before
                // gameState 2, that is, in the set-up and the contest.
                ASSERT_TRUE(seat.isActive || token.startPosition > 0);
                ASSERT_TRUE(record.gameState >= 2 || token.startPosition > 0);
            }
            ASSERT_TRUE(record.gameState >= 2 || seat.kickOffCounter == 0);
            ASSERT_TRUE(seat.isActive || seat.kickOffCounter == 0);
        }
        // From gameState 2 on, the die must show 1 to 6; before that, 0 is also allowed.
        ASSERT_GE(record.dice, record.gameState >= 2 ? 1 : 0);
        ASSERT_LE(record.dice, 6);
        // From the contest on, the current seat is 1 to 4 and plays.
        if (record.gameState >= 1) {
            ASSERT_GE(record.currentPlayer, 1);
            ASSERT_LE(record.currentPlayer, 4);
            ASSERT_TRUE(record.seat(record.currentPlayer).isActive);
        }
    }
    // Between 2501 and 9499 of the 10000 rounds must be refused, so both the refusing and the
    // accepting branches run often.
    EXPECT_GT(refused, 2500);
    EXPECT_LT(refused, 9500);
}

} // namespace
