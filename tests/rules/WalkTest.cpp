/*
 * Tests how a seat's token walks the cross board: the circles it visits step by step, where it
 * turns from the ring into its own home path, and when the walk fails. It also checks move
 * legality in checkMove and the predictions of a walk's last circle. Further tests cover take-out,
 * all-home, token lookup and yard-slot helpers on boards built from allInYards. walk returns the
 * circles visited after the start, an empty path for zero steps, or nullopt when the walk cannot
 * be completed.
 */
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
    // nullopt for a failed walk, an empty vector for zero steps.
    std::optional<std::vector<int>> path;
};

class Walks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walks, FollowTheRingIntoTheOwnHomePathAndStopAtItsEnd) {
    const WalkCase& c = GetParam();
    EXPECT_EQ(walk(crossBoard(), c.seat, c.from, c.steps), c.path) << c.what;
}

// Seat 1 turns off at 47, so from 46 it enters 48 (end.1). Seat 2 turns off at 11, so it wraps 47
// to 0. Seat 3 passes seat 2's turn circle 11 to 12. From end.2 two steps reach end.4 exactly and
// three fail. Yard index 101 and -1 are no starting circle.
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
    BoardTable board = crossBoard();
    // Circle 48 loses its end marker, so the walk from 46 past the turn circle 47 finds no end.1
    // and fails.
    board.layout.circleIds[static_cast<size_t>(homeIndex(1, 1))] = "o";
    EXPECT_EQ(rules::walk(board, 1, 46, 2), std::nullopt);
    // 200 lies outside the layout's 64 circles, so it has no next circle.
    EXPECT_EQ(rules::nextCircle(board, 1, 200), std::nullopt);
}

TEST(CheckMove, AnOwnTokenOnTheDestinationBlocksButNotOneOnTheWay) {
    TokenPlaces places = allInYards();
    places.at(1, 0) = {10, 0};
    places.at(1, 1) = {12, 0}; // own token two ahead
    places.at(2, 0) = {11, 0}; // an opponent in between
    places.at(2, 1) = {14, 0}; // an opponent at the end of a four
    const BoardTable board = crossBoard(places);

    // 10 + 2 lands on the own token at 12, so the move is illegal, but the path is still filled
    // for the caller.
    const rules::MoveCheck blocked = rules::checkMove(board, 1, 0, 2);
    EXPECT_FALSE(blocked.legal);
    EXPECT_EQ(blocked.path, (std::vector<int>{11, 12})) << "a blocked move still knows its end";
    const rules::MoveCheck past = rules::checkMove(board, 1, 0, 3);
    EXPECT_TRUE(past.legal);
    EXPECT_EQ(past.path, (std::vector<int>{11, 12, 13}));
    // 10 + 4 ends on seat 2 at 14, which is legal.
    EXPECT_TRUE(rules::checkMove(board, 1, 0, 4).legal) << "an opponent there is kicked";
}

struct NoMoveCase {
    const char* what;
    TokenPlace place;
    int steps;
};

class NoMoves : public ::testing::TestWithParam<NoMoveCase> {};

TEST_P(NoMoves, HaveNeitherAPathNorALegalMove) {
    TokenPlaces places = allInYards();
    // Only seat 2's token 1 is moved; the rest stay in their yards.
    places.at(2, 1) = GetParam().place;
    const rules::MoveCheck check = rules::checkMove(crossBoard(places), 2, 1, GetParam().steps);
    EXPECT_TRUE(check.path.empty()) << GetParam().what;
    EXPECT_FALSE(check.legal) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoMoves,
    ::testing::Values(NoMoveCase{"a yard token", {202, 2}, 1},
                      NoMoveCase{"overshooting the home path", {homeIndex(2, 3), 0}, 2},
                      NoMoveCase{"on end.4", {homeIndex(2, 4), 0}, 1},
                      NoMoveCase{"no step", {20, 0}, 0}),
    [](const auto& param) { return std::to_string(param.index); });

struct PredictionCase {
    const char* what;
    int from;
    int steps;
    int circle;
    bool kick;
    bool home;
};

class Predictions : public ::testing::TestWithParam<PredictionCase> {};

// Seat 1's token 0 walks; seat 3 stands on 8 and seat 1's token 1 on 30.
TEST_P(Predictions, FollowTheWalkAndLookAtItsLastCircle) {
    const PredictionCase& c = GetParam();
    TokenPlaces places = allInYards();
    // Starts of 100 and above are yard indices and get yard slot 1; ring starts get slot 0.
    places.at(1, 0) = {c.from, c.from >= 100 ? 1 : 0};
    places.at(3, 2) = {8, 0};
    places.at(1, 1) = {30, 0};
    const BoardTable board = crossBoard(places);
    EXPECT_EQ(rules::circleAfterSteps(board, 1, 0, c.steps), c.circle) << c.what;
    // The last argument names the seat the destination is judged for; here it is seat 1.
    EXPECT_EQ(rules::walkEndsOnOpponent(board, 1, 0, c.steps, 1), c.kick) << c.what;
    EXPECT_EQ(rules::walkEndsInHomePath(board, 1, 0, c.steps, 1), c.home) << c.what;
}

// 5 + 3 = 8 lands on seat 3, a kick. 27 + 3 = 30 lands on seat 1's own token 1, no kick. 46 + 3
// reaches end.2. A zero step keeps a ring token on its own circle 7 but gives -1 from the yard. A
// yard token with steps also gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Predictions,
    ::testing::Values(
        PredictionCase{"onto an opponent", 5, 3, 8, true, false},
        PredictionCase{"onto an own token", 27, 3, 30, false, false},
        PredictionCase{"onto a free circle", 5, 2, 7, false, false},
        PredictionCase{"into the own home path", 46, 3, homeIndex(1, 2), false, true},
        PredictionCase{"past the end of the home path", homeIndex(1, 3), 2, -1, false, false},
        PredictionCase{"no step stays on the own circle", 7, 0, 7, false, false},
        PredictionCase{"no step from the yard is no circle", 101, 0, -1, false, false},
        PredictionCase{"a yard token walks nowhere", 101, 3, -1, false, false}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(Predictions, JudgeTheDestinationForTheSeatWhoseTurnItIs) {
    TokenPlaces places = allInYards();
    places.at(1, 0) = {5, 0};
    places.at(3, 2) = {8, 0};
    const BoardTable board = crossBoard(places);
    // Judged for seat 3, the token on 8 is its own, so it is no opponent.
    EXPECT_FALSE(rules::walkEndsOnOpponent(board, 1, 0, 3, 3)) << "seat 3's own token there";
    EXPECT_TRUE(rules::walkEndsOnOpponent(board, 1, 0, 3, 2));
}

// canTakeOut needs a token in the yard and an entry not held by one of the seat's own tokens; an
// opponent on the entry does not stop it.
TEST(TakeOut, NeedsAYardTokenAndAFreeOwnEntry) {
    TokenPlaces places = allInYards();
    EXPECT_TRUE(rules::canTakeOut(crossBoard(places), 3));
    places.at(3, 2) = {24, 0}; // on its own entry
    EXPECT_FALSE(rules::canTakeOut(crossBoard(places), 3));
    places.at(3, 2) = {30, 0};
    places.at(2, 0) = {24, 0}; // an opponent on the entry does not stop it
    EXPECT_TRUE(rules::canTakeOut(crossBoard(places), 3));
    for (int token = 0; token < 4; ++token) {
        places.at(4, token) = {40 + token, 0};
    }
    EXPECT_FALSE(rules::canTakeOut(crossBoard(places), 4)) << "nothing left in the yard";
}

TEST(AllHome, CountsOnlyTheSeatsOwnHomePath) {
    TokenPlaces places = allInYards();
    for (int token = 0; token < 4; ++token) {
        places.at(2, token) = {homeIndex(2, token + 1), 0};
        // Seat 3's tokens stand on seat 2's home circles, which do not count for seat 3.
        places.at(3, token) = {homeIndex(2, token + 1), 0};
    }
    EXPECT_TRUE(rules::allHome(crossBoard(places), 2));
    EXPECT_FALSE(rules::allHome(crossBoard(places), 3));
    // One token back on the ring is enough to make allHome false.
    places.at(2, 3) = {20, 0};
    EXPECT_FALSE(rules::allHome(crossBoard(places), 2));
}

TEST(TokenOn, FindsTheFirstTokenBySeatThenToken) {
    TokenPlaces places = allInYards();
    places.at(3, 1) = {7, 0};
    places.at(1, 2) = {7, 0};
    const BoardTable board = crossBoard(places);
    const rules::TokenRef found = rules::tokenOn(board, 7);
    EXPECT_EQ(found.seat, 1);
    EXPECT_EQ(found.token, 2);
    // tokenOn converts to false when no token stands on the circle.
    EXPECT_FALSE(rules::tokenOn(board, 8));
    // ownTokenOn gives the seat's own token index on the circle, or -1 when none of its tokens is
    // there.
    EXPECT_EQ(rules::ownTokenOn(board, 3, 7), 1);
    EXPECT_EQ(rules::ownTokenOn(board, 2, 7), -1);
}

// The result matches the 1-based yard slot held in a TokenPlace, with 0 when all four are held.
// With tokens 1 and 3 out, slots 2 and 4 are free, so the result is 2. With token 0 out as well,
// slot 1 is free and the result is 1.
TEST(YardSlots, TheLowestSlotNoTokenOfTheSeatHoldsCountingTheMoverItself) {
    TokenPlaces places = allInYards();
    EXPECT_EQ(rules::lowestFreeYardSlot(crossBoard(places), 2), 0) << "all four held";
    places.at(2, 1) = {20, 0};
    places.at(2, 3) = {22, 0};
    EXPECT_EQ(rules::lowestFreeYardSlot(crossBoard(places), 2), 2);
    places.at(2, 0) = {21, 0};
    EXPECT_EQ(rules::lowestFreeYardSlot(crossBoard(places), 2), 1);
    EXPECT_EQ(rules::lowestFreeYardSlot(crossBoard(places), 3), 0) << "another seat's yard";
}

} // namespace
