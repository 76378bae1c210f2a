// Whole games saved at every step: a new board resumed from each record shows
// what the board showed when it was saved, and plays on to a win.

#include "tests/game/SavedGameResume.h"

#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/PawnfareViewController.h"
#include "game/sim/WholeGame.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedGameRoundTripTest, EverySavePointResumesAsItWasAndPlaysOnToAWin) {
    WholeGameOptions options;
    options.seats[0] = {true, true};  // a human, tapped for by the harness
    options.seats[1] = {true, false}; // two computers
    options.seats[3] = {true, false};
    std::vector<std::string> violations;
    const std::vector<SavePoint> points = collectSavePoints(7, options, violations);
    EXPECT_TRUE(violations.empty()) << violations.front();
    ASSERT_GT(points.size(), 50u);

    std::array<int, 5> statesSeen{};
    int played = 0;
    int threeThrowsAgain = 0;
    // Every record is resumed; every 25th also plays to its end.
    for (size_t i = 0; i < points.size(); ++i) {
        const SavePoint& point = points[i];
        SCOPED_TRACE("save point " + std::to_string(i) + " in state " +
                     std::to_string(point.record.at("gameState").integerValue()));
        ++statesSeen[static_cast<size_t>(point.record.at("gameState").integerValue())];
        const bool playOn = i % 25 == 0 || i + 1 == points.size();
        ResumeOutcome outcome = resumeRecord(point.record, 1000 + i, options.diceMode, playOn);
        ASSERT_TRUE(outcome.offered) << outcome.error;
        BoardPicture expected = point.picture;
        const int savedSeat = static_cast<int>(point.record.at("currentPlayer").integerValue());
        if (point.record.at("gameState").integerValue() == GameStateDiceThrown &&
            expected.currentPlayer != savedSeat && outcome.resumed.currentPlayer == savedSeat) {
            // The count of throws without a move is not saved: a resumed seat
            // that had used up its three throws gets them again.
            expected.currentPlayer = savedSeat;
            ++threeThrowsAgain;
        }
        EXPECT_EQ(outcome.resumed, expected);
        if (playOn) {
            ++played;
            EXPECT_TRUE(outcome.wonAndReset) << outcome.error;
            EXPECT_TRUE(outcome.violations.empty()) << outcome.violations.front();
        }
    }
    for (int state = 0; state <= 4; ++state) {
        EXPECT_GT(statesSeen[static_cast<size_t>(state)], 0) << "no record in state " << state;
    }
    RecordProperty("savePoints", static_cast<int>(points.size()));
    RecordProperty("playedToTheEnd", played);
    RecordProperty("threeThrowsGivenAgain", threeThrowsAgain);
}

} // namespace
