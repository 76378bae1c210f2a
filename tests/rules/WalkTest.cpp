#include "game/rules/Walk.h"
#include "tests/rules/RulesTestLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using rules::walk;

struct WalkCase {
    const char* what;
    int seat;
    int from;
    int steps;
    std::optional<std::vector<int>> path;
};

class Walks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walks, FollowTheRingIntoTheOwnHomePathAndStopAtItsEnd) {
    const WalkCase& c = GetParam();
    EXPECT_EQ(walk(crossLayout(), c.seat, c.from, c.steps), c.path) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Walks,
    ::testing::Values(
        WalkCase{"along the ring", 1, 3, 3, std::vector<int>{4, 5, 6}},
        WalkCase{"wraps from 47 to 0 for a seat whose turn is elsewhere", 2, 46, 3,
                 std::vector<int>{47, 0, 1}},
        WalkCase{"turns off at the own turn circle", 1, 46, 3, std::vector<int>{47, 48, 49}},
        WalkCase{"from the own turn circle one step is end.1", 1, 47, 1, std::vector<int>{48}},
        WalkCase{"another seat's turn circle is passed", 3, 10, 2, std::vector<int>{11, 12}},
        WalkCase{"end.2 to end.4 by exact count", 2, homeIndex(2, 2), 2,
                 std::vector<int>{homeIndex(2, 3), homeIndex(2, 4)}},
        WalkCase{"overshooting end.4 fails", 2, homeIndex(2, 2), 3, std::nullopt},
        WalkCase{"end.4 never moves", 4, homeIndex(4, 4), 1, std::nullopt},
        WalkCase{"a yard index is no place to walk from", 1, 101, 2, std::nullopt},
        WalkCase{"a negative index fails", 1, -1, 1, std::nullopt},
        WalkCase{"zero steps give an empty path", 1, 5, 0, std::vector<int>{}}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(Walk, AMissingEndOneFailsTheTurnInsteadOfLeavingTheBoard) {
    BoardLayout layout = crossLayout();
    layout.circleIds[static_cast<size_t>(homeIndex(1, 1))] = "o";
    EXPECT_EQ(rules::walk(layout, 1, 46, 2), std::nullopt);
    EXPECT_EQ(rules::nextCircle(layout, 1, 200), std::nullopt);
}

TEST(LegalWalk, AnOwnTokenOnTheDestinationBlocksButNotOneOnTheWay) {
    const BoardLayout layout = crossLayout();
    TokenPlaces places = allInYards();
    places.at(1, 0) = {10, 0};
    places.at(1, 1) = {12, 0}; // own token two ahead
    places.at(2, 0) = {11, 0}; // an opponent in between
    EXPECT_EQ(rules::legalWalk(layout, places, 1, 0, 2), std::nullopt);
    EXPECT_EQ(rules::legalWalk(layout, places, 1, 0, 3), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(rules::legalWalk(layout, places, 1, 2, 1), std::nullopt) << "a yard token";
}

TEST(TakeOut, NeedsAYardTokenAndAFreeOwnEntry) {
    const BoardLayout layout = crossLayout();
    TokenPlaces places = allInYards();
    EXPECT_TRUE(rules::canTakeOut(layout, places, 3));
    places.at(3, 2) = {24, 0}; // on its own entry
    EXPECT_FALSE(rules::canTakeOut(layout, places, 3));
    places.at(3, 2) = {30, 0};
    places.at(2, 0) = {24, 0}; // an opponent on the entry does not stop it
    EXPECT_TRUE(rules::canTakeOut(layout, places, 3));
    for (int token = 0; token < 4; ++token) {
        places.at(4, token) = {40 + token, 0};
    }
    EXPECT_FALSE(rules::canTakeOut(layout, places, 4)) << "nothing left in the yard";
}

TEST(AllHome, CountsOnlyTheSeatsOwnHomePath) {
    const BoardLayout layout = crossLayout();
    TokenPlaces places = allInYards();
    for (int token = 0; token < 4; ++token) {
        places.at(2, token) = {homeIndex(2, token + 1), 0};
        places.at(3, token) = {homeIndex(2, token + 1), 0};
    }
    EXPECT_TRUE(rules::allHome(layout, places, 2));
    EXPECT_FALSE(rules::allHome(layout, places, 3));
    places.at(2, 3) = {20, 0};
    EXPECT_FALSE(rules::allHome(layout, places, 2));
}

TEST(TokenOn, FindsTheFirstTokenBySeatThenToken) {
    TokenPlaces places = allInYards();
    places.at(3, 1) = {7, 0};
    places.at(1, 2) = {7, 0};
    const rules::TokenRef found = rules::tokenOn(places, 7);
    EXPECT_EQ(found.seat, 1);
    EXPECT_EQ(found.token, 2);
    EXPECT_FALSE(rules::tokenOn(places, 8));
}

} // namespace
