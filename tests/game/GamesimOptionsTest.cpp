/*
 * Tests the simulator's command line. Each bad argument list must be refused with its exact
 * message, naming the option and quoting the rejected text. A full list must fill every field of
 * GamesimOptions. A list that only names the dice must leave the other fields at their defaults:
 * one game, four seats and no continuing.
 */
#include "game/sim/GamesimOptions.h"

#include "shared/SDC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = pf::CommandLine::Outcome;

TEST(GamesimOptionsTest, BadArgumentsSayWhatIsWrongWithThem) {
    struct Case {
        std::vector<std::string> arguments;
        std::string why;
    };
    // The cases cover seat counts out of range on both sides, missing values, a word where a
    // number belongs, a negative seed, an unknown dice kind, and a misspelled flag that comes
    // after valid options.
    const Case cases[] = {
        {{"--seats", "5"}, "--seats must be 2, 3 or 4, not \"5\""},
        {{"--seats", "1"}, "--seats must be 2, 3 or 4, not \"1\""},
        {{"--seats"}, "--seats needs a value"},
        {{"--games", "0"}, "--games must be a whole number of at least 1, not \"0\""},
        {{"--games", "ten"}, "--games must be a whole number of at least 1, not \"ten\""},
        {{"--seed", "-1"}, "--seed must be a whole number of at least 0, not \"-1\""},
        {{"--dice", "3d"}, "--dice must be 2d or manual, not \"3d\""},
        {{"--trace"}, "--trace needs a value"},
        {{"--games", "3", "--contine"}, "unknown option --contine"},
    };
    for (const Case& c : cases) {
        // A new options object for each case keeps one case's parsed values out of the next;
        // front() labels a failure by its first argument.
        GamesimOptions options;
        const pf::CommandLine::Result result = gamesimCommandLine(options).parse(c.arguments);
        EXPECT_EQ(result.outcome, Outcome::Refused) << c.arguments.front();
        EXPECT_EQ(result.why, c.why) << c.arguments.front();
    }
}

TEST(GamesimOptionsTest, TheReadmeCommandLineIsReadAsWritten) {
    GamesimOptions options;
    const pf::CommandLine::Result result =
        gamesimCommandLine(options).parse({"--games", "1000", "--seed", "1", "--seats", "3",
                                           "--continue", "--dice", "manual", "--trace", "t.jsonl"});
    ASSERT_EQ(result.outcome, Outcome::Run) << result.why;
    EXPECT_EQ(options.games, 1000);
    // The seed is unsigned, so it is compared with 1u.
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.seats, 3);
    EXPECT_TRUE(options.continueOn);
    EXPECT_EQ(options.diceMode, DiceModeManual);
    EXPECT_EQ(options.tracePath, "t.jsonl");

    GamesimOptions defaults;
    // Only --dice is given, so everything else must stay at its default.
    ASSERT_EQ(gamesimCommandLine(defaults).parse({"--dice", "2d"}).outcome, Outcome::Run);
    EXPECT_EQ(defaults.games, 1);
    EXPECT_EQ(defaults.seats, 4);
    EXPECT_FALSE(defaults.continueOn);
    EXPECT_EQ(defaults.diceMode, DiceModeComputer);
}

} // namespace
