/*
 * Checks partial redraws in the compositor. A tree of tokens, a turned plate, labels, a faded
 * group, a blur and a custom dot view is changed step by step. After each step, the picture of a
 * compositor that draws only what changed must match, pixel for pixel, a full render of the same
 * root by a second compositor. Another test checks which pixel rects a frame redraws: the 8-point
 * margin, merging, and hidden views costing nothing. The last test checks DamageRegion's merge
 * rules and its limit on how many rects it keeps.
 */
#include "platform/render/Compositor.h"
#include "platform/render/DamageRegion.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace pf {
namespace {

// Draws a dot that moves; tells the compositor only where the dot was and is. A round dot
// has curved edges: it is redrawn whole whenever any of it is.
class DotView : public View {
public:
    using View::View;
    // When true, the dot is an axis-aligned square and drawIsRectilinear reports it; otherwise the
    // dot is round.
    bool square = false;
    void moveDot(Point to) {
        // The dot has radius 5.5, so a 12-point square around its centre covers its anti-aliased
        // edge.
        const Rect was{dot_.x - 6, dot_.y - 6, 12, 12};
        dot_ = to;
        // Marks the old and new places as one rect. Moving from (20, 20) to (100, 100) marks
        // 14..106 on both axes.
        setNeedsDisplayInRect(was.unionWith({dot_.x - 6, dot_.y - 6, 12, 12}));
    }
    bool drawIsRectilinear() const override { return square; }
    // Fills with the opacity it is given rather than applying its own alpha.
    void draw(cairo_t* cr, const Rect&, double opacity) override {
        if (square) {
            cairo_rectangle(cr, dot_.x - 5.5, dot_.y - 5.5, 11, 11);
        } else {
            cairo_arc(cr, dot_.x, dot_.y, 5.5, 0, 2 * std::numbers::pi);
        }
        cairo_set_source_rgba(cr, 0.9, 0.9, 0.1, opacity);
        cairo_fill(cr);
    }

private:
    Point dot_{20, 20};
};

// Each step changes the tree; the incremental compositor must then hold exactly the picture
// a fresh full compose of the same tree makes.
class DamageTest : public ::testing::TestWithParam<double> {
protected:
    test::ManualRunLoop loop;
    test::HeadlessHarness harness{GetParam()};
    // Both compositors share the harness's root. One draws only what changed; the other is always
    // made to draw everything.
    Compositor incremental{Size(768, 1024), GetParam()};
    Compositor full{Size(768, 1024), GetParam()};

    void SetUp() override {
        // Both compositors watch the same tree, so each change reaches both.
        incremental.setRootView(harness.rootPtr());
        full.setRootView(harness.rootPtr());
    }

    // First differing pixel, or "" when the two pictures are the same.
    std::string compare() {
        incremental.renderIfNeeded(); // first: it takes the views' marked parts
        full.render();
        cairo_surface_t* a = incremental.surface();
        cairo_surface_t* b = full.surface();
        const int w = cairo_image_surface_get_width(a);
        const int h = cairo_image_surface_get_height(a);
        // Both compositors were built with the same size and scale, so one width, height and
        // stride serve both surfaces.
        const int stride = cairo_image_surface_get_stride(a);
        for (int y = 0; y < h; ++y) {
            const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                               static_cast<ptrdiff_t>(y) * stride);
            const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                               static_cast<ptrdiff_t>(y) * stride);
            // Compares whole rows first and scans a row pixel by pixel only when it differs, to
            // name the first mismatch.
            if (std::memcmp(ra, rb, static_cast<size_t>(w) * 4) != 0) {
                for (int x = 0; x < w; ++x) {
                    if (ra[x] != rb[x]) {
                        char hex[40];
                        // Prints the raw 32-bit pixel words of the two surfaces in hex.
                        std::snprintf(hex, sizeof hex, " %08x vs %08x", ra[x], rb[x]);
                        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")" + hex;
                    }
                }
            }
        }
        return "";
    }
};

TEST_P(DamageTest, EveryStepMatchesAFullRedraw) {
    const double scale = GetParam();
    View& root = harness.root();
    root.setBackgroundColor(Color::whiteColor());
    auto board = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
    // A scaled gradient under everything, so a wrong blend in a partial redraw shows against
    // varied colour.
    board->setImage(
        test::gradientImage({768, 1024}, scale, Color(0.1, 0.6, 0.2), Color(0.9, 0.3, 0.7, 0.6)));
    root.addSubview(board);
    std::vector<std::shared_ptr<View>> tokens;
    for (int i = 0; i < 12; ++i) {
        // The tokens sit 55.3 points apart, so their edges fall between pixels.
        auto token = std::make_shared<View>(Rect(50 + i * 55.3, 300 + (i % 3) * 40.7, 40, 40));
        token->setBackgroundColor(Color(0.8, 0.1 * i, 0.2, 0.9));
        token->setCornerRadius(20);
        token->setBorderWidth(2);
        root.addSubview(token);
        tokens.push_back(token);
    }
    auto plate = std::make_shared<View>(Rect(0, 0, 209, 129));
    plate->setBackgroundColor(Color::colorWithWhite(0.9, 0.8));
    // Turned a quarter round and then placed by frame, so its 209 by 129 bounds show as 129 wide
    // and 209 tall.
    plate->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    plate->setFrame({0, 815, 129, 209});
    auto name = std::make_shared<Label>(Rect(10, 20, 180, 30));
    name->setText("YELLOW");
    name->setFont(Font::systemFont(18));
    name->setShadowColor(Color::whiteColor());
    name->setShadowOffset({0, 1});
    plate->addSubview(name);
    auto sticker = std::make_shared<View>(Rect(150, 80, 90, 30)); // sticks out of the plate
    sticker->setBackgroundColor(Color::blueColor());
    plate->addSubview(sticker);
    root.addSubview(plate);
    auto group = std::make_shared<View>(Rect(400, 600, 200, 200));
    group->setAlpha(0.6);
    auto a = std::make_shared<View>(Rect(0, 0, 120, 120));
    auto b = std::make_shared<View>(Rect(60, 60, 120, 120));
    a->setBackgroundColor(Color::blackColor());
    b->setBackgroundColor(Color::redColor());
    group->addSubview(a);
    group->addSubview(b);
    root.addSubview(group);
    auto dots = std::make_shared<DotView>(Rect(300, 100, 200, 150));
    root.addSubview(dots);
    // A later step moves a token beneath the blur and another moves the blur itself, and the
    // blurred picture depends on what lies under it.
    auto blur = std::make_shared<BlurView>(BlurEffectStyle::Light, Rect(40, 280, 200, 90));
    root.addSubview(blur);
    // Labels whose text reaches past their bounds: taller than them, or a shadow far off.
    auto tall = std::make_shared<Label>(Rect(560, 40, 190, 6));
    tall->setFont(Font::boldSystemFont(48));
    tall->setText("Tally");
    root.addSubview(tall);
    auto shadowed = std::make_shared<Label>(Rect(580, 130, 100, 20));
    shadowed->setText("Shadow");
    shadowed->setShadowColor(Color::blackColor());
    // A 30-point shadow offset puts the shadow well beyond the 8-point margin around the frame.
    shadowed->setShadowOffset({30, 30});
    root.addSubview(shadowed);
    auto shade = std::make_shared<View>(Rect(100, 480, 300, 260)); // plain: fades in one fill
    shade->setBackgroundColor(Color::colorWithWhite(0.1, 0.9));
    shade->setAlpha(0.4);
    root.addSubview(shade);
    std::shared_ptr<View> extra;

    // Each step's change runs, then the loop compares the two pictures and reports the step's name
    // if they differ.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first frame", [] {}},
        {"a token moves by a fraction",
         [&] { tokens[3]->setCenter(tokens[3]->center() + Point(3.3, 1.7)); }},
        {"a token under the blur moves",
         [&] {
             tokens[0]->setCenter({120, 330});
         }},
        {"a token slides (animated)",
         [&] {
             // Advances the harness clock part way, so this frame and the next two draw presented
             // positions mid-slide.
             animate(0.6, [&] { tokens[5]->setCenter({600, 900}); });
             harness.advance(0.2);
         }},
        {"the slide goes on", [&] { harness.advance(0.2); }},
        {"the slide ends", [&] { harness.advance(0.3); }},
        {"the plate pulses", [&] { animate(0.4, [&] { plate->setAlpha(0.3); }); }},
        {"mid pulse", [&] { harness.advance(0.15); }},
        {"pulse back",
         [&] {
             // Runs the first 0.4-second pulse to its end (0.15 + 0.3) before the reverse pulse
             // starts.
             harness.advance(0.3);
             animate(0.4, [&] { plate->setAlpha(1.0); });
             harness.advance(0.1);
         }},
        {"the plate turns",
         [&] { plate->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2 + 0.3)); }},
        {"the plate clips its sticker", [&] { plate->setClipsToBounds(true); }},
        {"a label's text", [&] { name->setText("RED, longer"); }},
        // A label keeps its text laid out between frames: every change must still show.
        {"a label's colour", [&] { name->setTextColor(Color::redColor()); }},
        {"a label's font", [&] { name->setFont(Font::boldSystemFont(20)); }},
        {"a label shrinks its text to fit",
         [&] {
             // With fitting on, the longer text must shrink to the label's width, and the picture
             // must show it.
             name->setAdjustsFontSizeToFitWidth(true);
             name->setText("RED, longer still and longer");
         }},
        {"the label narrows",
         [&] {
             name->setFrame({10, 20, 120, 30});
         }},
        {"the label wraps",
         [&] {
             name->setNumberOfLines(2);
             name->setTextAlignment(TextAlignment::Right);
         }},
        {"the same text again after a change",
         [&] {
             // Sets the old text and then the new one before a frame; the frame must show the
             // final text.
             name->setText("YELLOW");
             name->setText("RED, longer still and longer");
         }},
        {"a tall label's text", [&] { tall->setText("Jigsaw"); }},
        {"a tall label's text shrinks", [&] { tall->setText("|"); }},
        {"a far shadow's text", [&] { shadowed->setText("Shade"); }},
        {"the far shadow moves",
         [&] {
             shadowed->setShadowOffset({-25, 30});
         }},
        {"the far shadow rings the text", [&] { shadowed->setOutlineWidth(16); }},
        {"the ringed text changes", [&] { shadowed->setText("Ring"); }},
        {"the tall label hides", [&] { tall->setHidden(true); }},
        {"a token hides", [&] { tokens[7]->setHidden(true); }},
        {"it shows again", [&] { tokens[7]->setHidden(false); }},
        {"a subview comes",
         [&] {
             extra = std::make_shared<View>(Rect(500, 200, 80, 60));
             extra->setBackgroundColor(Color::greenColor());
             // Placed at (500, 200) in token 9's coordinates, far outside the token's 40-point
             // bounds.
             tokens[9]->addSubview(extra);
         }},
        {"a token comes to the front", [&] { root.bringSubviewToFront(tokens[1].get()); }},
        {"a token goes to the back", [&] { root.insertSubviewAtIndex(tokens[2], 1); }},
        {"the subview goes", [&] { extra->removeFromSuperview(); }},
        {"a token goes for good",
         [&] {
             // The view is removed, and the test also drops its own reference; the view's old
             // place must still be redrawn.
             tokens[11]->removeFromSuperview();
             tokens[11].reset();
         }},
        {"the group's child moves",
         [&] {
             // Moves a child inside the faded group, so the group's flattened picture has to be
             // redrawn where b was and is.
             b->setCenter({40, 150});
         }},
        {"the group fades", [&] { group->setAlpha(0.35); }},
        {"the shade fades (animated)",
         [&] {
             animate(0.5, [&] { shade->setAlpha(0.8); });
             harness.advance(0.2);
         }},
        {"a colour animates",
         [&] {
             animate(0.5, [&] { tokens[4]->setBackgroundColor(Color::blueColor()); });
             harness.advance(0.25);
         }},
        {"the dot moves",
         [&] {
             dots->moveDot({150, 90});
         }},
        {"the dot moves twice before a frame",
         [&] {
             // Two moves before one frame: the dot's place from the last step, (150, 90), must be
             // cleared too, not only its latest place.
             dots->moveDot({60, 40});
             dots->moveDot({180, 130});
         }},
        {"the blur moves",
         [&] {
             blur->setCenter({400, 500});
         }},
        {"everything settles", [&] { harness.advance(1.0); }},
    };
    // Uses EXPECT, so every step runs and each failure names its step and its first differing
    // pixel.
    for (const auto& [what, change] : steps) {
        change();
        EXPECT_EQ(compare(), "") << what;
    }
}

TEST_P(DamageTest, AFrameCostsWhatChanged) {
    View& root = harness.root();
    root.setBackgroundColor(Color::whiteColor());
    auto token = std::make_shared<View>(Rect(100, 100, 40, 40));
    token->setBackgroundColor(Color::redColor());
    root.addSubview(token);
    auto dots = std::make_shared<DotView>(Rect(400, 400, 200, 200));
    // A square dot draws rectilinearly, so only its marked rect is redrawn, not the whole view.
    dots->square = true;
    root.addSubview(dots);
    auto round = std::make_shared<DotView>(Rect(400, 700, 200, 200));
    root.addSubview(round);
    auto hidden = std::make_shared<DotView>(Rect(0, 600, 200, 200));
    hidden->setHidden(true);
    root.addSubview(hidden);
    ASSERT_TRUE(incremental.renderIfNeeded());
    // The first frame draws everything.
    EXPECT_TRUE(incremental.lastFrameWasFull());

    const double s = GetParam();
    // The frame moves to 105..145 by 100..140. Its union with the old 100..140 square is 100..145
    // by 100..140, and the 8-point margin gives 92, 92, 153, 148.
    token->setCenter({125, 120});
    ASSERT_TRUE(incremental.renderIfNeeded());
    EXPECT_FALSE(incremental.lastFrameWasFull());
    // Old and new places overlap: one rectangle round both, with the overflow margin.
    ASSERT_EQ(incremental.lastDrawnRects().size(), 1u);
    EXPECT_EQ(incremental.lastDrawnRects()[0],
              (PixelRect{static_cast<int>(92 * s), static_cast<int>(92 * s),
                         static_cast<int>(153 * s), static_cast<int>(148 * s)}));

    // The move marks 14..106 in the view, which is 414..506 on screen. The drawn rect is one point
    // wider on each side, 413..507, not the 8-point margin that a moved view gets.
    dots->moveDot({100, 100});
    ASSERT_TRUE(incremental.renderIfNeeded());
    ASSERT_EQ(incremental.lastDrawnRects().size(), 1u);
    EXPECT_EQ(incremental.lastDrawnRects()[0],
              (PixelRect{static_cast<int>(413 * s), static_cast<int>(413 * s),
                         static_cast<int>(507 * s), static_cast<int>(507 * s)}));

    // A round dot's view is redrawn whole: its own place with the margin.
    round->moveDot({100, 100});
    ASSERT_TRUE(incremental.renderIfNeeded());
    ASSERT_EQ(incremental.lastDrawnRects().size(), 1u);
    // The frame 400..600 by 700..900 plus the 8-point margin gives 392..608 by 692..908.
    EXPECT_EQ(incremental.lastDrawnRects()[0],
              (PixelRect{static_cast<int>(392 * s), static_cast<int>(692 * s),
                         static_cast<int>(608 * s), static_cast<int>(908 * s)}));

    // Far apart changes stay apart.
    token->setCenter({700, 50});
    dots->moveDot({20, 20});
    ASSERT_TRUE(incremental.renderIfNeeded());
    // The token's old place, its new one at 680..720 by 30..70 plus the margin, and the dot's
    // union near 413..507 do not touch, so they stay three separate rects.
    EXPECT_EQ(incremental.lastDrawnRects().size(), 3u);

    // What does not show costs nothing.
    hidden->moveDot({50, 50});
    hidden->setBackgroundColor(Color::blueColor());
    // Both the marks and the colour change belong to a hidden view, so there is nothing to draw.
    EXPECT_FALSE(incremental.renderIfNeeded());
}

INSTANTIATE_TEST_SUITE_P(Scales, DamageTest, ::testing::Values(1.0, 2.0));

// Rects are given as left, top, right, bottom, and each region keeps at most 3.
TEST(DamageRegionTest, MergesWhatOverlapsAndKeepsTheListShort) {
    struct Case {
        const char* what;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    };
    // A rect with equal left and right, like 5..5, has no area and adds nothing. Rects that only
    // share an edge stay apart. With a fourth rect the limit of 3 is passed: 12..20 is only 2 from
    // 0..10, so those two join into 0..20.
    const std::vector<Case> cases = {
        {"nothing", {{5, 5, 5, 9}}, {}},
        {"apart stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"touching edges stay apart",
         {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlap merges", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"a merge that meets a third takes it too",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 0, 25, 5}},
         {{0, 0, 30, 10}}},
        {"past the limit the closest two join",
         {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {12, 0, 20, 10}},
         {{100, 0, 110, 10}, {200, 0, 210, 10}, {0, 0, 20, 10}}},
    };
    for (const auto& c : cases) {
        DamageRegion region(3);
        for (const auto& r : c.added) {
            region.add(r);
        }
        EXPECT_EQ(region.rects(), c.expected) << c.what;
        int64_t area = 0;
        for (const auto& r : c.expected) {
            area += r.area();
        }
        // The kept rects in these cases do not overlap, so the region's area equals the plain sum
        // of their areas.
        EXPECT_EQ(region.area(), area) << c.what;
    }
}

} // namespace
} // namespace pf
