/*
 * Tests the move rules on the cross-shaped test board. It checks which circle a take-out lands on,
 * which of seat 3's yard tokens a throw may take out, where a token ends after a throw, and what a
 * stepping token meets on a circle. Each suite builds a board with boardWith, which starts from
 * every token in its own yard and moves only the tokens a case names. It then calls one rules
 * function and compares the result with the case, names each instance by its index and tags each
 * failure with the case's description.
 */
#include "game/rules/Moves.h"
#include "tests/rules/RulesTestLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>

namespace {

using Places = std::map<std::pair<int, int>, TokenPlace>; // {seat, token} -> place

// Only the listed {seat, token} entries are overridden, so a case names just the tokens that
// matter. Keys use seats 1-4 and tokens 0-3, as places.at expects.
BoardTable boardWith(const Places& moved) {
    TokenPlaces places = allInYards();
    for (const auto& [key, place] : moved) {
        places.at(key.first, key.second) = place;
    }
    return crossBoard(places);
}

TEST(TakeOutLanding, IsTheSeatsOwnEntryCircle) {
    const BoardTable board = crossBoard();
    for (int seat = 1; seat <= 4; ++seat) {
        // In the cross layout seat s enters at 12(s-1), so seats 1-4 land on 0, 12, 24 and 36.
        EXPECT_EQ(rules::takeOutLanding(board, seat), 12 * (seat - 1)) << seat;
    }
    BoardTable noEntry = crossBoard();
    // Circle 24 is seat 3's start circle; once it is renamed a plain "o", seat 3 has no landing
    // and gets -1. This shows the landing is read from the circle ids, not computed.
    noEntry.layout.circleIds[24] = "o";
    EXPECT_EQ(rules::takeOutLanding(noEntry, 3), -1);
}

struct TakeOutCase {
    const char* what;
    Places places;
    int dice;
    // Entry k tells whether seat 3's token k may be taken out.
    std::array<bool, 4> choices; // seat 3's tokens
};

class TakeOutChoices : public ::testing::TestWithParam<TakeOutCase> {};

TEST_P(TakeOutChoices, LetEveryYardTokenOutOnASixOnly) {
    const TakeOutCase& c = GetParam();
    // The seat is always 3, whose entry is circle 24, so the cases place tokens on 24 to test a
    // held entry.
    EXPECT_EQ(rules::takeOutChoices(boardWith(c.places), 3, c.dice), c.choices) << c.what;
}

// A token of seat 3 on 24 blocks every take-out, while seat 2's token on 24 blocks none. A token
// already on the ring, such as token 1 on 30, is the only index that turns false.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeOutChoices,
    ::testing::Values(
        TakeOutCase{"a six with all in the yard", {}, 6, {true, true, true, true}},
        TakeOutCase{"a five lets none out", {}, 5, {false, false, false, false}},
        TakeOutCase{
            "only the tokens in the yard", {{{3, 1}, {30, 0}}}, 6, {true, false, true, true}},
        TakeOutCase{
            "an own token on the entry", {{{3, 2}, {24, 0}}}, 6, {false, false, false, false}},
        TakeOutCase{
            "an opponent on the entry is no bar", {{{2, 0}, {24, 0}}}, 6, {true, true, true, true}},
        TakeOutCase{"nothing left in the yard",
                    {{{3, 0}, {30, 0}}, {{3, 1}, {31, 0}}, {{3, 2}, {32, 0}}, {{3, 3}, {33, 0}}},
                    6,
                    {false, false, false, false}}),
    [](const auto& param) { return std::to_string(param.index); });

struct DestinationCase {
    const char* what;
    TokenPlace place; // seat 3's token 1
    int dice;
    int destination;
};

class MoveDestinations : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(MoveDestinations, AreTheOwnEntryFromTheYardElseTheWalksEnd) {
    const DestinationCase& c = GetParam();
    // The moved token is always seat 3's token 1, so the other tokens stay in their yards and
    // cannot block.
    EXPECT_EQ(rules::moveDestination(boardWith({{{3, 1}, c.place}}), 3, 1, c.dice), c.destination)
        << c.what;
}

// Seat 3 turns off at 23, which is (24 + 47) % 48, so 22 plus 3 visits 23, end.1 (56) and stops on
// end.2 (57). {302, 2} is seat 3's yard slot 2, and a six takes it to the entry 24. Overshooting
// end.4 and a zero throw both give -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveDestinations,
    ::testing::Values(DestinationCase{"out of the yard", {302, 2}, 6, 24},
                      DestinationCase{"along the ring", {30, 0}, 4, 34},
                      DestinationCase{"into the own home path", {22, 0}, 3, homeIndex(3, 2)},
                      DestinationCase{"past the end of the home path", {homeIndex(3, 3), 0}, 2, -1},
                      DestinationCase{"no step", {30, 0}, 0, -1}),
    [](const auto& param) { return std::to_string(param.index); });

struct EncounterCase {
    const char* what;
    Places places;
    bool moveEndsHere;
    rules::Meeting meeting;
    // Seat 0 means no token was met; token is then -1 and is not checked.
    int seat; // of the token met; 0: none
    int token;
};

class Encounters : public ::testing::TestWithParam<EncounterCase> {};

// Seat 1's token 0 steps onto circle 7.
TEST_P(Encounters, SendOpponentsHomeWhereTheMoveEndsAndMoveTokensAsideOnTheWay) {
    const EncounterCase& c = GetParam();
    // The mover is always seat 1's token 0 stepping onto circle 7. moveEndsHere separates the
    // circle where the move stops from one it only passes.
    const rules::Encounter met = rules::encounterOn(boardWith(c.places), 7, {1, 0}, c.moveEndsHere);
    EXPECT_EQ(met.meeting, c.meeting) << c.what;
    EXPECT_EQ(met.token.seat, c.seat) << c.what;
    // The token index is compared only when a token was met.
    if (c.seat > 0) {
        EXPECT_EQ(met.token.token, c.token) << c.what;
    }
}

// An own token where the move ends gives Meeting::None but is still reported as the token met. Own
// and opposing tokens passed over both step aside. With seats 3 and 2 on circle 7, seat 2 is
// reported, the lower seat first. The mover standing on 7 does not count as met.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encounters,
    ::testing::Values(
        EncounterCase{"a free circle", {{{1, 0}, {6, 0}}}, true, rules::Meeting::None, 0, -1},
        EncounterCase{"an opponent where the move ends",
                      {{{1, 0}, {6, 0}}, {{2, 3}, {7, 0}}},
                      true,
                      rules::Meeting::SentHome,
                      2,
                      3},
        EncounterCase{"an own token where the move ends stays",
                      {{{1, 0}, {6, 0}}, {{1, 2}, {7, 0}}},
                      true,
                      rules::Meeting::None,
                      1,
                      2},
        EncounterCase{"an opponent passed over",
                      {{{1, 0}, {6, 0}}, {{4, 1}, {7, 0}}},
                      false,
                      rules::Meeting::StepsAside,
                      4,
                      1},
        EncounterCase{"an own token passed over",
                      {{{1, 0}, {6, 0}}, {{1, 3}, {7, 0}}},
                      false,
                      rules::Meeting::StepsAside,
                      1,
                      3},
        EncounterCase{"the first token by seat, then token",
                      {{{3, 0}, {7, 0}}, {{2, 2}, {7, 0}}},
                      true,
                      rules::Meeting::SentHome,
                      2,
                      2},
        EncounterCase{
            "the mover itself is no one", {{{1, 0}, {7, 0}}}, true, rules::Meeting::None, 0, -1}),
    [](const auto& param) { return std::to_string(param.index); });

} // namespace
