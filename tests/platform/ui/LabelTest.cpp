/*
 * Tests how Label draws and sizes its text. pixels renders a label through
 * ViewRenderer::drawInSuperviewSpace at a given scale and returns the raw bytes, so two draws can
 * be compared byte for byte. paintedBox returns the bounding box of every pixel with any alpha.
 * The tests check that a label's kept layout is redrawn after each setting change or new scale,
 * that drawingExtent covers the text, shadow and outline it paints, and how font fitting,
 * sizeToFit and wrapping measure text.
 */
#include "platform/ui/Label.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace pf {
namespace {

// The label's pixels as a superview at scale would draw it.
std::vector<unsigned char> pixels(Label& label, double scale) {
    // 220 by 70 points covers the 180 by 40 frame at 10,10 set by setUp. cairo_scale lets the
    // label draw in points while the surface holds scale times as many pixels.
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

// Shared baseline for the change test. The shadow colour is set, so shadow drawing takes part in
// every comparison.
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
    // Each change must alter the baseline's pixels; a change that drew nothing new would fail the
    // second check.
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
    // drawn is drawn once before its change, so it holds laid-out text. After the change it must
    // match a fresh label that was only ever drawn with the final settings, at both scales.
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

// The box round every pixel that view paints (superview points at scale 1), empty if none.
Rect paintedBox(View& view) {
    // Drawing is at scale 1 on a 400 by 400 surface; pixels past it are lost, and the reach cases
    // all lie inside it.
    constexpr int kSize = 400;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(s);
    ViewRenderer::drawInSuperviewSpace(cr, view);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int x0 = kSize, y0 = kSize, x1 = 0, y1 = 0;
    for (int y = 0; y < kSize; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < kSize; ++x) {
            // In ARGB32 each pixel is a native 32-bit word with alpha in the top byte, so any
            // nonzero alpha counts as painted.
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    cairo_surface_destroy(s);
    // x0 starts at kSize and x1 at 0, so with no painted pixel x1 > x0 fails and an empty Rect
    // comes back.
    return x1 > x0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// outline defaults to 0, so only the case that sets it draws an outline.
struct ReachCase {
    const char* what;
    Rect frame;
    double fontSize;
    Size shadowOffset;
    double outline = 0;
};

// Labels whose text reaches past their bounds, well beyond the compositor's margin.
const std::vector<ReachCase> kReachCases = {
    {"text inside its bounds", {100, 100, 180, 30}, 12, {0, 1}},
    {"text taller than its bounds", {100, 150, 200, 6}, 48, {0, 1}},
    {"a shadow far off", {100, 100, 100, 20}, 17, {30, 30}},
    {"a shadow far up and left", {150, 150, 100, 20}, 17, {-40, -35}},
    {"a wide outline", {100, 100, 100, 20}, 17, {0, 1}, 10},
};

void setUp(Label& label, const ReachCase& c) {
    label.setFrame(c.frame);
    label.setFont(Font::boldSystemFont(c.fontSize));
    label.setText("Jigsaw");
    label.setTextColor(Color::whiteColor());
    label.setShadowColor(Color::blackColor());
    label.setShadowOffset(c.shadowOffset);
    label.setOutlineWidth(c.outline);
}

// The compositor redraws a view where it reports it draws: a label must report its ink and
// its shadow, or a change of its text leaves stale pixels.
TEST(LabelTest, DrawingExtentHoldsEveryPixelItPaints) {
    for (const auto& c : kReachCases) {
        Label label;
        setUp(label, c);
        const Rect painted = paintedBox(label);
        ASSERT_FALSE(painted.isEmpty()) << c.what;
        // drawingExtent is in the label's own coordinates, so adding the frame origin moves it
        // into superview coordinates, the same space paintedBox measures in.
        const Rect extent = label.drawingExtent(label.bounds());
        const Rect reported{extent.origin + label.frame().origin, extent.size};
        // Antialiasing and hinting: well inside the compositor's margin.
        const Rect loose = reported.insetBy(-2, -2);
        EXPECT_TRUE(loose.unionWith(painted) == loose)
            << c.what << ": paints " << painted.x() << "," << painted.y() << " " << painted.width()
            << "x" << painted.height() << ", reports " << reported.x() << "," << reported.y() << " "
            << reported.width() << "x" << reported.height();
        // The reported extent must also cover the whole frame, even where no ink falls.
        EXPECT_TRUE(reported.unionWith(c.frame) == reported) << c.what;
    }
}

// A fading superview draws its tree as one picture, cut to where the tree draws: text past a
// label's bounds must not be cut off.
TEST(LabelTest, AFadingSuperviewKeepsTextPastTheBounds) {
    for (const auto& c : kReachCases) {
        Label alone;
        setUp(alone, c);
        const Rect painted = paintedBox(alone);
        // Each label frame starts at 100 or more, outside the 50 by 50 group, so the group's own
        // bounds cannot be what keeps the text.
        View group({0, 0, 50, 50}); // smaller than its tree, which it does not clip
        group.setAlpha(0.5);
        auto label = std::make_shared<Label>();
        setUp(*label, c);
        group.addSubview(label);
        // Alpha 0.5 halves the pixels' alpha but leaves it nonzero, so the painted box must match
        // the lone label's box exactly.
        EXPECT_TRUE(paintedBox(group) == painted) << c.what;
    }
}

// The first draw at scale 1 leaves layout behind; the later draws at 2 and 1.5 must match a label
// drawn first at those scales.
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
    // At 40 points "Short" fits in 378 points and keeps its size. The long name shrinks to fit
    // within 379 but stays wider than 340.2, 90 percent of the width.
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

// Half of 12 points is 6; the text is too long even at 6, so shrinking stops at that floor.
TEST(LabelTest, ShrinkStopsAtMinimumScale) {
    Label label({0, 0, 50, 20});
    label.setFont(Font::boldSystemFont(12));
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.5);
    label.setText("throw for highest dice and then some more");
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 6);
}

// 17 is the size the label has before any font is set. Shrinking needs the flag, and with
// numberOfLines 0 the flag alone does not shrink.
TEST(LabelTest, NoShrinkWithoutTheFlagOrOnSeveralLines) {
    Label label({0, 0, 50, 20});
    label.setText("a rather long text for fifty points");
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 17);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setNumberOfLines(0);
    EXPECT_DOUBLE_EQ(label.fittedFontSize(), 17);
}

// sizeToFit keeps the frame's origin and takes the font's measure of the text as its size.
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

// The second argument wraps the text at 80 points, which here needs more than two lines. A third
// argument of 2 stops at two lines, shorter than the full wrap but taller than one and a half
// lines.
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

// At the same size, the bold system font measures wider than the regular one.
TEST(LabelTest, BoldIsWider) {
    EXPECT_GT(Font::boldSystemFont(20).sizeOfString("Pawnfare").width,
              Font::systemFont(20).sizeOfString("Pawnfare").width);
}

} // namespace
} // namespace pf
