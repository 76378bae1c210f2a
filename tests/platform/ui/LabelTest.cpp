#include "platform/ui/Label.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <vector>

namespace pf {
namespace {

// The label's pixels as a superview at scale would draw it.
std::vector<unsigned char> pixels(Label& label, double scale) {
    const int w = static_cast<int>(220 * scale), h = static_cast<int>(70 * scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    ViewRenderer::drawInSuperviewSpace(cr, label);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> out(
        data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) * h);
    cairo_surface_destroy(s);
    return out;
}

void setUp(Label& label) {
    label.setFrame({10, 10, 180, 40});
    label.setText("throw dice");
    label.setFont(Font::systemFont(14));
    label.setTextColor(Color(0.2, 0.2, 0.2, 1));
    label.setShadowColor(Color::whiteColor());
}

// A label keeps its laid-out text between draws: after any change it must draw what a new
// label with the same settings draws, and the change must show.
TEST(LabelTest, DrawsEveryChangeAsANewLabelWould) {
    const std::vector<std::pair<const char*, std::function<void(Label&)>>> changes = {
        {"text", [](Label& l) { l.setText("YELLOW wins"); }},
        {"font", [](Label& l) { l.setFont(Font::boldSystemFont(16)); }},
        {"font size", [](Label& l) { l.setFont(Font::systemFont(11)); }},
        {"colour", [](Label& l) { l.setTextColor(Color::redColor()); }},
        {"shadow", [](Label& l) { l.setShadowColor(Color::blueColor()); }},
        {"alignment", [](Label& l) { l.setTextAlignment(TextAlignment::Right); }},
        {"width",
         [](Label& l) {
             l.setFrame({10, 10, 60, 40});
         }},
        {"shrink to fit",
         [](Label& l) {
             l.setAdjustsFontSizeToFitWidth(true);
             l.setText("throw the dice for the highest number to start");
         }},
        {"lines",
         [](Label& l) {
             l.setText("throw the dice for the highest number to start");
             l.setNumberOfLines(2);
         }},
        {"truncation",
         [](Label& l) {
             l.setText("throw the dice for the highest number to start");
             l.setLineBreakMode(LineBreakMode::TruncateHead);
         }},
        {"enabled", [](Label& l) { l.setEnabled(false); }},
    };
    for (const double scale : {1.0, 2.0}) {
        for (const auto& [what, change] : changes) {
            Label drawn;
            setUp(drawn);
            const auto before = pixels(drawn, scale);
            change(drawn);
            const auto after = pixels(drawn, scale);
            Label fresh;
            setUp(fresh);
            change(fresh);
            EXPECT_TRUE(after == pixels(fresh, scale)) << what << " at scale " << scale;
            EXPECT_FALSE(after == before) << what << " at scale " << scale;
        }
    }
}

TEST(LabelTest, DrawsAtANewScaleAsANewLabelWould) {
    Label drawn;
    setUp(drawn);
    pixels(drawn, 1);
    Label fresh;
    setUp(fresh);
    EXPECT_TRUE(pixels(drawn, 2) == pixels(fresh, 2));
    EXPECT_TRUE(pixels(drawn, 1.5) == pixels(fresh, 1.5));
}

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
