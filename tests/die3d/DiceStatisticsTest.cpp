/*
 * Checks the chi-square upper-tail function for five degrees of freedom against table values. It
 * also checks that DiceStatistics counts faces, computes chi-square and formats its summary for
 * twelve rolls.
 */
#include "tools/dicesim/DiceStatistics.h"

#include <gtest/gtest.h>

namespace {

TEST(DiceStatisticsTest, TailOfChiSquareWithFiveDegreesOfFreedom) {
    // Table values: the 5 % and 1 % critical points, the median and the mean.
    EXPECT_NEAR(dicesim::chiSquareTail5(11.0705), 0.05, 1e-4);
    EXPECT_NEAR(dicesim::chiSquareTail5(15.0863), 0.01, 1e-5);
    EXPECT_NEAR(dicesim::chiSquareTail5(4.35146), 0.5, 1e-4);
    EXPECT_NEAR(dicesim::chiSquareTail5(5.0), 0.41588, 1e-4);
    EXPECT_EQ(dicesim::chiSquareTail5(0), 1.0);
}

TEST(DiceStatisticsTest, SummaryLine) {
    dicesim::DiceStatistics s;
    const int values[] = {1, 2, 3, 4, 5, 6, 6, 6, 1, 2, 3, 4};
    long frames = 10;
    for (int v : values) {
        // Frames run from 10 to 21, so the mean is 15.5 and the maximum 21. The flag is true for
        // the two 4s, giving timeouts=2.
        s.add(v, frames++, v == 4);
    }
    // Expected 2 each: 1, 2, 3, 4 twice, 5 once, 6 three times -> (1 + 1) / 2 = 1.
    EXPECT_DOUBLE_EQ(s.chiSquare(), 1.0);
    EXPECT_EQ(s.summary().substr(0, 42), "faces 1:2 2:2 3:2 4:2 5:1 6:3 chi2=1.000 p");
    EXPECT_NE(s.summary().find(" mean_frames=15.5 max_frames=21 timeouts=2"), std::string::npos)
        << s.summary();
}

} // namespace
