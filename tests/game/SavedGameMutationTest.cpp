// Saved records changed at random, as a damaged or edited defaults file would
// hold them: none crashes or hangs the game; each is either refused with its
// line on stderr or resumes into a game that keeps the whole-game invariants.

#include "tests/game/SavedGameResume.h"

#include "game/rules/SavedRecord.h"
#include "game/sim/WholeGame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

pf::PlistValue randomValue(std::mt19937& random) {
    switch (random() % 7) {
    case 0:
        return random() % 2 == 0;
    case 1:
    case 2:
        return static_cast<int64_t>(random() % 80) - 8;
    case 3:
        return std::string("x");
    case 4:
        return 2.0;
    case 5:
        return static_cast<int64_t>(random()) << 24;
    default:
        return pf::PlistValue(pf::PlistArray{});
    }
}

void mutate(pf::PlistDictionary& record, std::mt19937& random) {
    const auto& keys = SavedRecordKeys::all();
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes; ++c) {
        const std::string& key = keys[random() % keys.size()];
        switch (random() % 4) {
        case 0:
            record.erase(key);
            break;
        case 1: {
            // Another key's value: right type, wrong place.
            const std::string& other = keys[random() % keys.size()];
            if (auto it = record.find(other); it != record.end()) {
                record[key] = it->second;
            }
            break;
        }
        case 2: {
            // A value of the key's own type, often out of its range.
            auto it = record.find(key);
            if (it != record.end() && it->second.isBool()) {
                it->second = !it->second.boolValue();
            } else if (it != record.end() && it->second.isInteger()) {
                it->second = static_cast<int64_t>(random() % 80) - 8;
            }
            break;
        }
        default:
            record[key] = randomValue(random);
            break;
        }
    }
}

TEST(SavedGameMutationTest, ChangedRecordsAreRefusedOrPlayOnSoundly) {
    WholeGameOptions options;
    options.seats[0] = {true, false};
    options.seats[1] = {true, true};
    options.seats[2] = {true, false};
    std::vector<std::string> violations;
    const std::vector<SavePoint> points = collectSavePoints(11, options, violations);
    ASSERT_TRUE(violations.empty()) << violations.front();
    ASSERT_FALSE(points.empty());

    std::mt19937 random(4242);
    int refused = 0;
    int resumed = 0;
    int playedToTheEnd = 0;
    constexpr int kRecords = PAWNFARE_MUTATED_RECORDS;
    for (int i = 0; i < kRecords; ++i) {
        pf::PlistDictionary record = points[random() % points.size()].record;
        mutate(record, random);
        SCOPED_TRACE("mutated record " + std::to_string(i));
        // Most play on for a while; some to the end of the game.
        const bool toTheEnd = i % 15 == 0;
        ResumeOutcome outcome = resumeRecord(record, 5000 + static_cast<uint64_t>(i),
                                             options.diceMode, true, toTheEnd ? 20000 : 30);
        if (!record.count("gameState")) {
            // No record at all: nothing to ask, nothing to say.
            EXPECT_FALSE(outcome.offered);
            EXPECT_TRUE(outcome.discarded.empty()) << outcome.discarded;
            continue;
        }
        if (!outcome.offered) {
            ++refused;
            EXPECT_TRUE(outcome.discarded.starts_with("pawnfare: saved game discarded: "))
                << outcome.discarded;
            EXPECT_EQ(std::count(outcome.discarded.begin(), outcome.discarded.end(), '\n'), 1)
                << outcome.discarded;
            continue;
        }
        ++resumed;
        EXPECT_TRUE(outcome.discarded.empty()) << outcome.discarded;
        EXPECT_TRUE(outcome.violations.empty()) << outcome.violations.front();
        if (toTheEnd && !outcome.cannotStart) {
            EXPECT_TRUE(outcome.wonAndReset) << outcome.error;
            playedToTheEnd += outcome.wonAndReset ? 1 : 0;
        }
    }
    EXPECT_GT(refused, kRecords / 10);
    EXPECT_GT(resumed, kRecords / 10);
    RecordProperty("refused", refused);
    RecordProperty("resumed", resumed);
    RecordProperty("playedToTheEnd", playedToTheEnd);
}

} // namespace
