/*
 * Checks that TextFormat fills only the first %d or %@ marker, turns %% into %, and leaves other
 * conversions and a lone trailing % as text. It also checks that concat joins texts and integers
 * and gives an empty string for no arguments.
 */
#include "game/support/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormat, FillsOnlyTheFirstMarkerAndLeavesOtherConversionsAlone) {
    EXPECT_EQ(TextFormat::withInt("kicks: %d", 3), "kicks: 3");
    EXPECT_EQ(TextFormat::withInt("%d of %d", 1), "1 of %d");
    EXPECT_EQ(TextFormat::withInt("%s %n %x", 7), "%s %n %x");
    EXPECT_EQ(TextFormat::withInt("100%% %d", 2), "100% 2");
    EXPECT_EQ(TextFormat::withInt("trailing %", 2), "trailing %");
    EXPECT_EQ(TextFormat::withString("%@ begins", "RED"), "RED begins");
    EXPECT_EQ(TextFormat::withString("no marker", "RED"), "no marker");
}

TEST(TextFormat, ConcatJoinsTextsAndNumbers) {
    EXPECT_EQ(TextFormat::concat("figure.p", 3, ".glow.png"), "figure.p3.glow.png");
    EXPECT_EQ(TextFormat::concat(std::string("p"), -1, "."), "p-1.");
    EXPECT_EQ(TextFormat::concat(), "");
}
