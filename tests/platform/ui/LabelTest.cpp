#include "platform/ui/Label.h"
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

TEST(LabelTest, LongTextShrinksToFitWidth) {
    Label label({40, 122, 378, 40});
    label.setFont(Font::systemFont(40));
    label.setAdjustsFontSizeToFitWidth(true);
    label.setText("Short");
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 40);
    label.setText("A very long player name WON!");
    const double fitted = label.fittedFontSize();
    EXPECT_LT(fitted, 40);
    EXPECT_LE(Font::systemFont(fitted).sizeOfString(label.text()).width, 378 + 1);
    // Not much smaller than it needs to be.
    EXPECT_GT(Font::systemFont(fitted).sizeOfString(label.text()).width, 378 * 0.9);
}

TEST(LabelTest, ShrinkStopsAtMinimumScale) {
    Label label({0, 0, 50, 20});
    label.setFont(Font::boldSystemFont(12));
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    label.setText("throw for highest dice and then some more");
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 6);
}

TEST(LabelTest, NoShrinkWithoutTheFlagOrOnSeveralLines) {
    Label label({0, 0, 50, 20});
    label.setText("a rather long text for fifty points");
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 17);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setNumberOfLines(0);
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 17);
}

TEST(LabelTest, SizeToFitMatchesText) {
    Label label({10, 10, 0, 0});
    label.setFont(Font::systemFont(18));
    label.setText("YELLOW");
    label.sizeToFit();
    const Size want = Font::systemFont(18).sizeOfString("YELLOW");
    EXPECT_EQ(label.frame(), Rect(10, 10, want.width, want.height));
    EXPECT_GT(want.width, 40);
    EXPECT_GT(want.height, 18);
}

TEST(LabelTest, WrappedTextGrowsInHeight) {
    const Font font = Font::systemFont(14);
    const std::string text = "one two three four five six seven eight nine ten";
    const Size one = font.sizeOfString(text);
    const Size wrapped = font.sizeOfString(text, 80);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, one.height * 2);
    const Size twoLines = font.sizeOfString(text, 80, 2);
    EXPECT_LT(twoLines.height, wrapped.height);
    EXPECT_GT(twoLines.height, one.height * 1.5);
}

TEST(LabelTest, BoldIsWider) {
    EXPECT_GT(Font::boldSystemFont(20).sizeOfString("Pawnfare").width,
              Font::systemFont(20).sizeOfString("Pawnfare").width);
}

} // namespace
} // namespace pf
