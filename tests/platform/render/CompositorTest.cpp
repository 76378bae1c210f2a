/*
 * Renders small view trees through the headless harness at scales 1 and 2 and checks pixels of the
 * result: colour blending, clipping of turned views, hidden views, rounded corners and borders,
 * label ink with pattern colour and shadow, group opacity, presentation values mid-animation, PNG
 * round trips, and that the compositor draws only when something changed. Expectations are written
 * in points, and the at helper multiplies them by the screenshot's scale, so each check holds for
 * both parameters.
 */
#include "platform/render/Compositor.h"
#include "platform/render/HeadlessHost.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include <unistd.h>

namespace pf {
namespace {

class CompositorTest : public ::testing::TestWithParam<double> {
protected:
    // Members are built in declaration order, so the loop exists before the harness is made and is
    // destroyed after it.
    test::ManualRunLoop loop;
    test::HeadlessHarness harness{GetParam()};

    // Truncates toward zero, so point 50.7 at scale 2 becomes pixel 101.
    Pixel at(const std::shared_ptr<Image>& shot, double x, double y) {
        return shot->pixelAt(static_cast<int>(x * shot->scale()),
                             static_cast<int>(y * shot->scale()));
    }
};

TEST_P(CompositorTest, SmallSceneScreenshot) {
    harness.root().setBackgroundColor(Color::whiteColor());
    // A half-transparent red square over the white board.
    auto square = std::make_shared<View>(Rect(10, 10, 100, 100));
    square->setBackgroundColor(Color::redColor());
    square->setAlpha(0.5);
    harness.root().addSubview(square);
    // A green image view, turned a quarter round inside a clipped box.
    auto box = std::make_shared<View>(Rect(200, 200, 100, 50));
    box->setClipsToBounds(true);
    harness.root().addSubview(box);
    auto img = std::make_shared<ImageView>(Rect(0, 0, 100, 50));
    img->setImage(test::solidImage(4, 4, Color(0, 1, 0)));
    img->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    box->addSubview(img);
    // A label in black.
    auto label = std::make_shared<Label>(Rect(400, 400, 200, 60));
    label->setText("\u2588\u2588\u2588\u2588"); // full blocks: solid ink to test
    label->setFont(Font::systemFont(40));
    label->setTextAlignment(TextAlignment::Center);
    harness.root().addSubview(label);
    // Hidden views draw nothing.
    auto hidden = std::make_shared<View>(Rect(600, 10, 50, 50));
    hidden->setBackgroundColor(Color::blueColor());
    hidden->setHidden(true);
    harness.root().addSubview(hidden);
    // A rounded box with a border.
    auto rounded = std::make_shared<View>(Rect(600, 600, 100, 100));
    rounded->setBackgroundColor(Color::blueColor());
    rounded->setCornerRadius(30);
    rounded->setBorderWidth(4);
    rounded->setBorderColor(Color::blackColor());
    harness.root().addSubview(rounded);

    const auto shot = harness.screenshot();
    // The board is 768 points wide, which is 768 pixels at scale 1 and 1536 at scale 2.
    EXPECT_EQ(shot->pixelWidth(), static_cast<int>(768 * GetParam()));
    EXPECT_EQ(at(shot, 5, 5), (Pixel{255, 255, 255, 255}));
    const Pixel pink = at(shot, 50, 50);
    EXPECT_EQ(pink.r, 255);
    // Red at alpha 0.5 over white gives green 255 × 0.5 = 127.5, so 127 or 128 depending on
    // rounding.
    EXPECT_NEAR(pink.g, 127, 2);
    // The turned image is 50 wide and 100 tall about its centre (250, 225); the box clips it
    // to 200..300 x 200..250, so green shows only in the middle column.
    EXPECT_EQ(at(shot, 250, 210), (Pixel{0, 255, 0, 255}));
    // The turned image spans x 225..275 only, so x 210 inside the box stays white.
    EXPECT_EQ(at(shot, 210, 225), (Pixel{255, 255, 255, 255}));
    // The turned image reaches down to y 275, but the box ends at y 250 and clips it.
    EXPECT_EQ(at(shot, 250, 260), (Pixel{255, 255, 255, 255}));
    EXPECT_LT(at(shot, 500, 430).r, 60); // ink in the label's middle
    // Inside the hidden blue view's frame, which still shows white.
    EXPECT_EQ(at(shot, 625, 35), (Pixel{255, 255, 255, 255}));
    // The centre of the rounded box, well clear of its 4-point border.
    EXPECT_EQ(at(shot, 650, 650), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(shot, 602, 602), (Pixel{255, 255, 255, 255})); // outside the rounded corner
    EXPECT_EQ(at(shot, 650, 601), (Pixel{0, 0, 0, 255}));       // border

    // The directory name carries the process id, so separate test processes each write their own
    // file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pf-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(harness.renderToPNG((dir / "scene.png").string()));
    const auto reread = Image::imageWithContentsOfFile((dir / "scene.png").string());
    ASSERT_NE(reread, nullptr);
    // The PNG holds pixels, not points, so this lookup scales the coordinates by hand.
    EXPECT_EQ(
        reread->pixelAt(static_cast<int>(650 * GetParam()), static_cast<int>(650 * GetParam())),
        (Pixel{0, 0, 255, 255}));
    std::filesystem::remove_all(dir);
}

TEST_P(CompositorTest, DrawsOnlyWhenSomethingChanged) {
    Compositor& c = harness.compositor();
    // The first call draws; a second call straight after, with nothing changed, returns false.
    EXPECT_TRUE(c.renderIfNeeded());
    EXPECT_FALSE(c.renderIfNeeded());
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    harness.root().addSubview(v);
    EXPECT_TRUE(c.renderIfNeeded());
    EXPECT_FALSE(c.renderIfNeeded());
    // While the 0.5-second fade runs, every frame draws, because the presented alpha keeps moving
    // from 1 toward 0.2.
    animate(0.5, [&] { v->setAlpha(0.2); });
    EXPECT_TRUE(c.renderIfNeeded());
    harness.advance(0.25);
    EXPECT_TRUE(c.renderIfNeeded()); // still animating
    harness.advance(0.25);
    // At 0.5 seconds the fade ends. This frame's result is not checked, and the next call finds
    // nothing left to draw.
    c.renderIfNeeded();
    EXPECT_FALSE(c.renderIfNeeded());
}

TEST_P(CompositorTest, PresentationValuesAreDrawn) {
    harness.root().setBackgroundColor(Color::whiteColor());
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    v->setBackgroundColor(Color::blackColor());
    harness.root().addSubview(v);
    // On a linear curve the centre goes from x 50 to 250, so at 0.5 seconds it is at 150.
    animate(1.0, 0, AnimationOptionCurveLinear, [&] { v->setCenter({250, 50}); });
    harness.advance(0.5);
    const auto shot = harness.screenshot();
    // Half way: the square spans 100..200.
    EXPECT_EQ(at(shot, 150, 50), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(shot, 50, 50), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(shot, 250, 50), (Pixel{255, 255, 255, 255}));
}

TEST_P(CompositorTest, GroupOpacityFadesOverlapsAsOne) {
    harness.root().setBackgroundColor(Color::whiteColor());
    auto group = std::make_shared<View>(Rect(0, 0, 100, 100));
    group->setAlpha(0.5);
    auto a = std::make_shared<View>(Rect(0, 0, 60, 60));
    auto b = std::make_shared<View>(Rect(40, 40, 60, 60));
    a->setBackgroundColor(Color::blackColor());
    b->setBackgroundColor(Color::blackColor());
    group->addSubview(a);
    group->addSubview(b);
    harness.root().addSubview(group);
    const auto shot = harness.screenshot();
    // Where the two overlap it is no darker than where only one is.
    EXPECT_NEAR(at(shot, 50, 50).r, at(shot, 10, 10).r, 1);
    // Black at half alpha over white gives 127 or 128.
    EXPECT_NEAR(at(shot, 10, 10).r, 127, 2);
}

TEST_P(CompositorTest, AFadingPlainViewNeedsNoLayerAndLooksAsInOne) {
    // Opaque black, a translucent grey and a translucent colour, each tried at five alphas from
    // near 0 to near 1.
    const std::vector<Color> colours = {Color::blackColor(), Color::colorWithWhite(0.11, 0.73),
                                        Color(0.8, 0.3, 0.2, 0.9)};
    for (const Color& colour : colours) {
        for (double alpha : {0.05, 0.33, 0.5, 0.7, 0.97}) {
            // Adds the view, takes a screenshot and counts the group layers ViewRenderer drew for
            // it. It then removes the view, so the next shot starts from the same tree.
            auto shot = [&](bool inLayer, Rect frame) {
                harness.root().setBackgroundColor(Color(0.37, 0.62, 0.81));
                auto shade = std::make_shared<View>(frame);
                shade->setBackgroundColor(colour);
                shade->setAlpha(alpha);
                if (inLayer) { // an empty subview: now the view fades as a layer
                    shade->addSubview(std::make_shared<View>(Rect(0, 0, 1, 1)));
                }
                harness.root().addSubview(shade);
                const uint64_t before = ViewRenderer::groupsDrawn();
                auto image = harness.screenshot();
                const uint64_t layers = ViewRenderer::groupsDrawn() - before;
                shade->removeFromSuperview();
                return std::make_pair(image, layers);
            };
            // The whole 768 by 1024 canvas, so every pixel is fully covered at both scales.
            const Rect whole(0, 0, 768, 1024);
            const auto [plain, plainLayers] = shot(false, whole);
            const auto [layered, layeredLayers] = shot(true, whole);
            // With no subview, the faded plain view is drawn in one fill with no layer.
            EXPECT_EQ(plainLayers, 0u);
            EXPECT_EQ(layeredLayers, 1u);
            for (const Point p : {Point{10, 10}, Point{400, 600}, Point{767, 1023}}) {
                // Samples a corner, a middle point and the last point of the canvas.
                EXPECT_EQ(at(plain, p.x, p.y), at(layered, p.x, p.y)) << alpha;
            }
            // Partly covered pixels at its edges would round otherwise: such a view keeps
            // its layer.
            EXPECT_EQ(shot(false, Rect(10.25, 10, 100, 100)).second, 1u);
        }
    }
}

TEST_P(CompositorTest, PatternColouredTextAndShadow) {
    harness.root().setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect(40, 122, 378, 40));
    label->setText("\u2588\u2588\u2588");
    label->setFont(Font::systemFont(30));
    // A solid 8 by 8 pattern of (0, 0.5, 1), so the ink should read 0, about 128 and 255.
    label->setTextColor(Color::colorWithPatternImage(test::solidImage(8, 8, Color(0, 0.5, 1))));
    label->setShadowColor(Color::redColor());
    label->setShadowOffset({0, 6});
    harness.root().addSubview(label);
    const auto shot = harness.screenshot();
    // Find the ink's left column on the middle row, then look inside it and below it.
    int left = -1;
    // Scans row 142, the middle of the label's 122..162, across the label's 40..418 span for the
    // first strongly blue pixel with little red.
    for (int x = 40; x < 418 && left < 0; ++x) {
        if (at(shot, x, 142).b > 200 && at(shot, x, 142).r < 50) {
            left = x;
        }
    }
    ASSERT_GE(left, 0);
    // Five points in, clear of the glyph's anti-aliased edge.
    const Pixel ink = at(shot, left + 5, 142);
    EXPECT_EQ(ink.r, 0);
    EXPECT_NEAR(ink.g, 128, 2);
    EXPECT_EQ(ink.b, 255);
    // The shadow shows under the glyphs' lower edge.
    int y = 142;
    // Walks down until the blue ink ends. It stops at 170 so that a missing edge cannot run past
    // the label.
    while (y < 170 && at(shot, left + 5, y).b > 200) {
        ++y;
    }
    // Two points below the ink's lower edge, inside the 6-point shadow offset, where the red
    // shadow should show.
    const Pixel below = at(shot, left + 5, y + 2);
    EXPECT_GT(below.r, 200);
    EXPECT_LT(below.g, 60);
}

TEST_P(CompositorTest, ViewSnapshotToPng) {
    auto v = std::make_shared<View>(Rect(300, 300, 30, 20));
    v->setBackgroundColor(Color::greenColor());
    const auto path =
        std::filesystem::temp_directory_path() / ("pf-view-" + std::to_string(::getpid()) + ".png");
    // Renders a view that is in no tree, at scale 2, so the 30 by 20 view gives 60 by 40 pixels.
    ASSERT_TRUE(test::HeadlessHarness::renderViewToPNG(*v, path.string(), 2));
    const auto image = Image::imageWithContentsOfFile(path.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 60);
    // The last pixel is still green, so the frame's origin at (300, 300) does not shift the
    // drawing.
    EXPECT_EQ(image->pixelAt(59, 39), (Pixel{0, 255, 0, 255}));
    std::filesystem::remove(path);
}

// Every test in the suite runs once at scale 1 and once at scale 2.
INSTANTIATE_TEST_SUITE_P(Scales, CompositorTest, ::testing::Values(1.0, 2.0));

} // namespace
} // namespace pf
