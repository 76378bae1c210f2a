/*
 * Tests the turn rules. It covers when a seat earns extra throws, which seat plays next and how
 * many still play, and what a throw that allows no move does to the turn and the three-throw
 * count. It also covers how the opening contest is judged step by step, how the computer scores
 * and picks tokens, and how dice draws become faces. The board cases put tokens on the cross
 * layout over allInYards, where seat 2 enters at 12, turns off at 11 and has its home path on
 * 52-55. The contest and dice tests use plain arrays and numbers without a board.
 */
#include "game/rules/TurnRules.h"
#include "game/rules/ComputerScore.h"
#include "game/rules/DiceFaces.h"
#include "tests/rules/RulesTestLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

// Seat 2's tokens: 'y' in the yard, 'r' on the ring, or 1-4 on that home circle.
TokenPlaces seatTwoWith(const char* tokens) {
    // Exactly four characters are read, so tokens must hold at least four. Any character other
    // than 'r' or '1'-'4', such as 'y', leaves that token in its yard slot.
    TokenPlaces places = allInYards();
    for (int token = 0; token < 4; ++token) {
        const char c = tokens[token];
        if (c == 'r') {
            // Token k goes to ring circle 20 + k, so ring tokens never share a circle.
            places.at(2, token) = {20 + token, 0};
        } else if (c >= '1' && c <= '4') {
            // A digit d puts the token on seat 2's end.d, e.g. '3' gives homeIndex(2, 3) = 54.
            places.at(2, token) = {homeIndex(2, c - '0'), 0};
        }
    }
    return places;
}

struct ExtraThrowCase {
    const char* tokens;
    bool allowed;
};

class ExtraThrows : public ::testing::TestWithParam<ExtraThrowCase> {};

TEST_P(ExtraThrows, OnlyWithEverythingInTheYardOrClosedUpAtTheFarEnd) {
    EXPECT_EQ(rules::extraThrowAllowed(crossBoard(seatTwoWith(GetParam().tokens)), 2),
              GetParam().allowed)
        << GetParam().tokens;
}

// Allowed: all in the yard, or home tokens filling the top circles ("4yyy", "34yr", "234y",
// "234r"). Refused: "14yy" and "24yy" leave a home circle empty below an occupied one, "3yyy"
// leaves end.4 empty, and "ryyy" and "rrrr" have ring tokens and nothing at home.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtraThrows,
    ::testing::Values(ExtraThrowCase{"yyyy", true}, ExtraThrowCase{"4yyy", true},
                      ExtraThrowCase{"34yr", true}, ExtraThrowCase{"234y", true},
                      ExtraThrowCase{"234r", true}, ExtraThrowCase{"14yy", false},
                      ExtraThrowCase{"3yyy", false}, ExtraThrowCase{"ryyy", false},
                      ExtraThrowCase{"rrrr", false}, ExtraThrowCase{"24yy", false}),
    [](const auto& param) { return std::string(param.param.tokens); });

struct NextSeatCase {
    const char* what;
    std::array<bool, 4> active;
    // The seat whose four tokens fill its own home path; such a seat is skipped even when active.
    int allHomeSeat; // 0: none
    // 0 stands for the start of a game, before any seat has played.
    int current;
    // 0 when no seat is left to play.
    int next;
    int stillPlaying;
};

class NextSeats : public ::testing::TestWithParam<NextSeatCase> {};

TEST_P(NextSeats, SkipInactiveSeatsAndSeatsWithAllTokensHome) {
    const NextSeatCase& c = GetParam();
    TokenPlaces places = allInYards();
    if (c.allHomeSeat > 0) {
        for (int token = 0; token < 4; ++token) {
            // Token k goes to end.(k+1), filling all four home circles.
            places.at(c.allHomeSeat, token) = {homeIndex(c.allHomeSeat, token + 1), 0};
        }
    }
    const BoardTable board = crossBoard(places);
    EXPECT_EQ(rules::nextSeat(board, c.active, c.current), c.next) << c.what;
    EXPECT_EQ(rules::seatsStillPlaying(board, c.active), c.stillPlaying) << c.what;
}

// Seat 4 wraps round to seat 1. From current 0 the first active seat, 3, plays. A seat with all
// home is skipped, but if it is the only one left the current seat keeps the turn. With the only
// active seat all home, nextSeat gives 0 and no seat still plays.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextSeats,
    ::testing::Values(
        NextSeatCase{"the next seat", {true, true, true, true}, 0, 2, 3, 4},
        NextSeatCase{"from 4 round to 1", {true, false, false, true}, 0, 4, 1, 2},
        NextSeatCase{"inactive seats are skipped", {false, true, false, true}, 0, 2, 4, 2},
        NextSeatCase{"a seat with all home is skipped", {true, true, true, false}, 2, 1, 3, 2},
        NextSeatCase{"the start of a game", {false, false, true, true}, 0, 0, 3, 2},
        NextSeatCase{"the only one left keeps it", {true, true, false, false}, 1, 2, 2, 1},
        NextSeatCase{"nobody left", {false, true, false, false}, 2, 2, 0, 0}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(ThrowsAgain, OnlyASix) {
    for (int dice = 1; dice <= 6; ++dice) {
        // Only a six gives another throw among the faces 1-6.
        EXPECT_EQ(rules::throwsAgain(dice), dice == 6) << dice;
    }
}

struct NoMoveTurnCase {
    const char* what;
    const char* tokens; // seat 2's, as for ExtraThrows
    int dice;
    // threeThrowsCount before the throw; countAfter is its value afterwards.
    int count;
    // Switches the extra throws off; a six still keeps the turn.
    bool disabled;
    bool passes;
    int countAfter;
};

class NoMoveTurns : public ::testing::TestWithParam<NoMoveTurnCase> {};

TEST_P(NoMoveTurns, KeepTheTurnForASixOrUpToThreeExtraThrows) {
    const NoMoveTurnCase& c = GetParam();
    const rules::TurnAfterNoMove next =
        rules::turnAfterNoMove(crossBoard(seatTwoWith(c.tokens)), 2, c.dice, c.count, c.disabled);
    EXPECT_EQ(next.passes, c.passes) << c.what;
    EXPECT_EQ(next.threeThrowsCount, c.countAfter) << c.what;
}

// A six keeps the turn and leaves the count as it was, even with ring tokens. Otherwise, where
// extra throws are allowed, the count goes from 0 to 1 to 2, and the third miss passes the turn
// with the count back at 0. Where they are not allowed, the turn passes and the count is reset,
// even from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoMoveTurns,
    ::testing::Values(
        NoMoveTurnCase{"first extra throw", "yyyy", 3, 0, false, false, 1},
        NoMoveTurnCase{"second extra throw", "34yr", 1, 1, false, false, 2},
        NoMoveTurnCase{"the third passes", "yyyy", 5, 2, false, true, 0},
        NoMoveTurnCase{"no extra throw with a ring token", "ryyy", 2, 0, false, true, 0},
        NoMoveTurnCase{"no extra throw with a gap at home", "14yy", 2, 1, false, true, 0},
        NoMoveTurnCase{"a six keeps the turn, count untouched", "yyyy", 6, 2, false, false, 2},
        NoMoveTurnCase{"a six keeps it where extra throws would not", "rrrr", 6, 0, false, false,
                       0},
        NoMoveTurnCase{"switched off, a lower throw passes", "yyyy", 4, 0, true, true, 0},
        NoMoveTurnCase{"switched off, a six still keeps it", "yyyy", 6, 1, true, false, 1}),
    [](const auto& param) { return std::to_string(param.index); });

struct ContestCase {
    const char* what;
    // Each seat's contest throw, with -1 for a seat that has not thrown.
    std::array<int, 4> table;
    // After judging, 0 marks a seat that is out and -1 a seat still to throw.
    std::array<int, 4> judged;
    // The seat that won, or 0 while a tie must be thrown again.
    int winner;
};

class Contests : public ::testing::TestWithParam<ContestCase> {};

TEST_P(Contests, KeepTheHighestInAndSetTheOthersOut) {
    const rules::ContestJudgement j = rules::judgeContest(GetParam().table);
    EXPECT_EQ(j.table, GetParam().judged) << GetParam().what;
    EXPECT_EQ(j.winner, GetParam().winner) << GetParam().what;
}

// In {3, 5, 2, 1} seat 2 wins and keeps -1 while the others go to 0. A tie on 6 sends both tied
// seats back to -1 with no winner. Seats already at 0 stay out, so {0, 3, 0, 5} is won by seat 4.
// A seat still at -1 when judged, such as an inactive one, is set out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Contests,
    ::testing::Values(
        ContestCase{"a clear winner", {3, 5, 2, 1}, {0, -1, 0, 0}, 2},
        ContestCase{"inactive seats still at -1 go out", {-1, 4, -1, 6}, {0, 0, 0, -1}, 4},
        ContestCase{"a tie throws again", {6, 2, 6, 0}, {-1, 0, -1, 0}, 0},
        ContestCase{"beaten seats stay out in a rethrow", {0, 3, 0, 5}, {0, 0, 0, -1}, 4}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(Contest, IsJudgedWhenTheTurnIsBackAtTheFirstThrower) {
    // With nothing thrown the contest is not due, even though both seat numbers are equal.
    EXPECT_FALSE(rules::contestDueForJudging({-1, -1, -1, -1}, 1, 1));
    // With different seat numbers the contest is not due, although a throw is recorded.
    EXPECT_FALSE(rules::contestDueForJudging({3, -1, -1, -1}, 2, 1));
    EXPECT_TRUE(rules::contestDueForJudging({3, 4, -1, -1}, 1, 1));
    // With equal seat numbers and at least one throw recorded, the contest is due even when that
    // seat's own entry is already 0.
    EXPECT_TRUE(rules::contestDueForJudging({0, -1, 0, -1}, 1, 1)) << "even when that seat is out";
}

struct ContestStepCase {
    const char* what;
    std::array<int, 4> table;
    int current;
    int roundStart;
    bool judged;
    std::array<int, 4> after;
    int winner;
    bool currentThrows;
};

class ContestSteps : public ::testing::TestWithParam<ContestStepCase> {};

TEST_P(ContestSteps, JudgeWhenDueThenLetTheSeatThrowOnlyWhileItsEntryIsMinusOne) {
    const ContestStepCase& c = GetParam();
    // contestStep judges first when due, then returns whether the current seat throws, which holds
    // only while its entry in the resulting table is -1.
    const rules::ContestStep step = rules::contestStep(c.table, c.current, c.roundStart);
    EXPECT_EQ(step.judged, c.judged) << c.what;
    EXPECT_EQ(step.table, c.after) << c.what;
    EXPECT_EQ(step.winner, c.winner) << c.what;
    EXPECT_EQ(step.currentThrows, c.currentThrows) << c.what;
}

// In "decided back at the first thrower", seat 2 is both current and first thrower, so {-1, 3, -1,
// 5} is judged. Seat 4 wins, and seat 2, now 0, does not throw. In a tie the first thrower throws
// again only if it is among the tied seats. Current 0 neither judges nor throws.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContestSteps,
    ::testing::Values(
        ContestStepCase{
            "the first thrower", {-1, -1, -1, -1}, 2, 2, false, {-1, -1, -1, -1}, 0, true},
        ContestStepCase{
            "a seat still to throw", {-1, 4, -1, -1}, 4, 2, false, {-1, 4, -1, -1}, 0, true},
        ContestStepCase{"a seat that has thrown is passed over",
                        {3, 4, -1, -1},
                        2,
                        1,
                        false,
                        {3, 4, -1, -1},
                        0,
                        false},
        ContestStepCase{"decided back at the first thrower",
                        {-1, 3, -1, 5},
                        2,
                        2,
                        true,
                        {0, 0, 0, -1},
                        4,
                        false},
        ContestStepCase{"a tie: the first thrower throws again",
                        {6, 2, 6, -1},
                        1,
                        1,
                        true,
                        {-1, 0, -1, 0},
                        0,
                        true},
        ContestStepCase{"a tie: a beaten first thrower is passed over",
                        {2, 6, 6, -1},
                        1,
                        1,
                        true,
                        {0, -1, -1, 0},
                        0,
                        false},
        ContestStepCase{"no seat yet", {-1, -1, -1, -1}, 0, 1, false, {-1, -1, -1, -1}, 0, false}),
    [](const auto& param) { return std::to_string(param.index); });

struct ScoreCase {
    const char* what;
    std::map<std::pair<int, int>, TokenPlace> places; // {seat, token} -> place
    int token;
    int dice;
    bool glowing;
    int score;
};

class ComputerScores : public ::testing::TestWithParam<ScoreCase> {};

// The seat is always 1. The score comes from the first test that holds, in the order of the cases
// below.
TEST_P(ComputerScores, TakeTheFirstTestThatHolds) {
    TokenPlaces places = allInYards();
    for (const auto& [key, place] : GetParam().places) {
        places.at(key.first, key.second) = place;
    }
    EXPECT_EQ(rules::computerScore(crossBoard(places), 1, GetParam().token, GetParam().dice,
                                   GetParam().glowing),
              GetParam().score)
        << GetParam().what;
}

// Seat 2 on circle 0, seat 1's entry, still gives a take-out score rather than a kick. 5 + 3 = 8
// lands on seat 3's token, a kick. 46 + 3 passes the turn circle 47 and end.1 into end.2. From 0
// or 12 with 2 the token leaves an entry. A token that is not glowing scores kScoreNotLegal.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerScores,
    ::testing::Values(
        ScoreCase{"a dark token", {{{1, 0}, {5, 0}}}, 0, 3, false, rules::kScoreNotLegal},
        ScoreCase{"taking out, even onto an opponent",
                  {{{2, 0}, {0, 0}}},
                  1,
                  6,
                  true,
                  rules::kScoreTakeOut},
        ScoreCase{"a kick", {{{1, 0}, {5, 0}}, {{3, 1}, {8, 0}}}, 0, 3, true, rules::kScoreKick},
        ScoreCase{
            "into the own home path", {{{1, 0}, {46, 0}}}, 0, 3, true, rules::kScoreIntoHomePath},
        ScoreCase{
            "leaving the own entry", {{{1, 0}, {0, 0}}}, 0, 2, true, rules::kScoreLeaveOwnEntry},
        ScoreCase{"leaving another seat's entry",
                  {{{1, 0}, {12, 0}}},
                  0,
                  2,
                  true,
                  rules::kScoreLeaveOtherEntry},
        ScoreCase{"anything else", {{{1, 0}, {5, 0}}}, 0, 2, true, rules::kScoreOrdinary}),
    [](const auto& param) { return std::to_string(param.index); });

struct ChoiceCase {
    const char* what;
    std::map<std::pair<int, int>, TokenPlace> places;
    std::array<bool, 4> glowing; // seat 1's tokens
    int dice;
    std::array<int, 4> scores;
    std::vector<int> candidates;
};

class ComputerChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ComputerChoices, OfferEveryTokenWithTheBestScore) {
    const ChoiceCase& c = GetParam();
    TokenPlaces places = allInYards();
    for (const auto& [key, place] : c.places) {
        places.at(key.first, key.second) = place;
    }
    const rules::ComputerChoice choice =
        rules::computerChoice(crossBoard(places), 1, c.dice, c.glowing);
    EXPECT_EQ(choice.scores, c.scores) << c.what;
    EXPECT_EQ(std::vector<int>(choice.candidates.begin(), choice.candidates.begin() + choice.count),
              c.candidates)
        << c.what;
}

// With a six, token 0 moves 5 to 11 onto seat 2, a kick, which beats the three take-outs. Two
// glowing kicks, 3 + 2 and 20 + 2, both stay as candidates, while the dark tokens show 0. With
// nothing glowing every score is 0 and all four tokens are offered.
INSTANTIATE_TEST_SUITE_P(Cases, ComputerChoices,
                         ::testing::Values(ChoiceCase{"a kick beats a take-out",
                                                      {{{1, 0}, {5, 0}}, {{2, 0}, {11, 0}}},
                                                      {true, true, true, true},
                                                      6,
                                                      {rules::kScoreKick, rules::kScoreTakeOut,
                                                       rules::kScoreTakeOut, rules::kScoreTakeOut},
                                                      {0}},
                                           ChoiceCase{"two kicks tie",
                                                      {{{1, 0}, {3, 0}},
                                                       {{1, 1}, {20, 0}},
                                                       {{2, 0}, {5, 0}},
                                                       {{2, 1}, {22, 0}}},
                                                      {true, true, false, false},
                                                      2,
                                                      {rules::kScoreKick, rules::kScoreKick, 0, 0},
                                                      {0, 1}},
                                           ChoiceCase{"nothing glowing: all four",
                                                      {{{1, 0}, {3, 0}}},
                                                      {false, false, false, false},
                                                      2,
                                                      {0, 0, 0, 0},
                                                      {0, 1, 2, 3}}),
                         [](const auto& param) { return std::to_string(param.index); });

} // namespace

namespace {

TEST(DiceFaces, TheBoundKeepsTheFactorInRangeAndNeverReachesZero) {
    // Inputs at or below 0 give 6 and inputs of 6 or more give 12, up to the int limits tested
    // here, so the bound is never zero.
    EXPECT_EQ(rules::faceBound(0), 6u);
    EXPECT_EQ(rules::faceBound(6), 12u);
    EXPECT_EQ(rules::faceBound(9), 12u) << "a stored 9 counts as 6";
    EXPECT_EQ(rules::faceBound(-5), 6u);
    EXPECT_EQ(rules::faceBound(2147483647), 12u);
    EXPECT_EQ(rules::faceBound(-2147483647 - 1), 6u);
}

TEST(DiceFaces, EveryDrawBelowTheBoundIsAFaceAndTheTopOnesAreSixes) {
    for (uint32_t draw = 0; draw < 12; ++draw) {
        // Draws 0-4 give faces 1-5 and draws 5-11 all give 6, so below a bound of 12 a six comes
        // from 7 of the 12 draws.
        EXPECT_EQ(rules::faceFromDraw(draw), draw < 5 ? int(draw) + 1 : 6) << draw;
    }
}

} // namespace
