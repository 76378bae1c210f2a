/*
 * Tests Image and ImageView geometry: building images from RGBA rows, stretching with caps, scale
 * in points against pixels, PNG loading, view snapshots and content-mode rectangles. gridImage
 * builds an opaque image from a grid of colours. render draws an image into a fresh ARGB32 surface
 * whose pixel size equals the requested size in points, then wraps that surface as a scale-1
 * Image, so pixelAt reads back what was drawn.
 */
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace pf {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// An image whose pixel (x, y) has colour colours[y][x].
std::shared_ptr<Image> gridImage(const std::vector<std::vector<Rgb>>& colours, double scale = 1) {
    // colours must hold at least one row, and every row is taken to be as wide as the first.
    const int h = static_cast<int>(colours.size());
    const int w = static_cast<int>(colours[0].size());
    std::vector<uint8_t> rgba;
    for (const auto& row : colours) {
        for (const Rgb& c : row) {
            // Alpha is 255, so premultiplication leaves the colours as written.
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    }
    // The row stride is w * 4 bytes, and false keeps row 0 at the top, as
    // RgbaRowsFlipAndPremultiply shows.
    return Image::fromPremultipliedRGBA(w, h, rgba.data(), w * 4, scale, false);
}

std::shared_ptr<Image> render(const std::shared_ptr<Image>& image, Size size) {
    cairo_surface_t* s = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height));
    cairo_t* cr = cairo_create(s);
    image->drawInRect(cr, {{0, 0}, size});
    cairo_destroy(cr);
    auto out = std::make_shared<Image>(s, 1.0);
    cairo_surface_destroy(s);
    return out;
}

constexpr Rgb R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, Y{255, 255, 0}, W{255, 255, 255};

// Five columns with a left cap of 2: R and G stay fixed, column 2 (B) stretches, and the remaining
// two columns, Y and W, form the right cap. At 20 pixels wide, B fills 2 through 17.
TEST(ImageTest, LeftCapStretchesOneColumn) {
    const auto image = gridImage({{R, G, B, Y, W}})->stretchableImage(2, 0);
    EXPECT_TRUE(image->isStretchable());
    const auto out = render(image, {20, 1});
    EXPECT_EQ(out->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(out->pixelAt(1, 0), (Pixel{0, 255, 0, 255}));
    for (int x = 2; x < 18; ++x) {
        EXPECT_EQ(out->pixelAt(x, 0), (Pixel{0, 0, 255, 255})) << x;
    }
    EXPECT_EQ(out->pixelAt(18, 0), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(out->pixelAt(19, 0), (Pixel{255, 255, 255, 255}));
}

// With a top cap of 1, R is the top row, G stretches and B is the bottom row: at 10 tall, G fills
// rows 1 to 8. A left cap of 0 stretches the whole width, so any column shows the same rows.
TEST(ImageTest, TopCapStretchesOneRowAndZeroLeftCapStretchesWidth) {
    const auto image = gridImage({{R}, {G}, {B}})->stretchableImage(0, 1);
    const auto out = render(image, {4, 10});
    EXPECT_EQ(out->pixelAt(3, 0), (Pixel{255, 0, 0, 255}));
    for (int y = 1; y < 9; ++y) {
        EXPECT_EQ(out->pixelAt(2, y), (Pixel{0, 255, 0, 255})) << y;
    }
    EXPECT_EQ(out->pixelAt(0, 9), (Pixel{0, 0, 255, 255}));
}

// 6 by 2 pixels at scale 2 is 3 by 1 points. A cap of one point covers two pixels of red, and
// green is the stretched middle point. At 10 pixels, 0 is red, 5 green and 9 blue.
TEST(ImageTest, CapsAreInPoints) {
    // A 2x image of 3 x 1 points: one point of red, the green middle point, one of blue.
    const auto image =
        gridImage({{R, R, G, G, B, B}, {R, R, G, G, B, B}}, 2)->stretchableImage(1, 0);
    EXPECT_EQ(image->size(), Size(3, 1));
    const auto out = render(image, {10, 1}); // drawn at 1 pixel per point
    EXPECT_EQ(out->pixelAt(0, 0).r, 255);
    EXPECT_EQ(out->pixelAt(5, 0).g, 255);
    EXPECT_EQ(out->pixelAt(9, 0).b, 255);
}

TEST(ImageTest, PlainImageScalesToRect) {
    // Without caps, a 2 by 1 image is scaled to fill the whole 10 by 4 rectangle, each colour
    // taking one half.
    const auto out = render(gridImage({{R, B}}), {10, 4});
    EXPECT_EQ(out->pixelAt(1, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(out->pixelAt(8, 2), (Pixel{0, 0, 255, 255}));
}

TEST(ImageTest, RgbaRowsFlipAndPremultiply) {
    // Row 1 is green 64 at alpha 128, premultiplied. Read back unpremultiplied, the green is about
    // 64 * 255 / 128, roughly 128.
    const uint8_t rows[] = {255, 0, 0, 255, /* row 1: */ 0, 64, 0, 128};
    const auto upright = Image::fromPremultipliedRGBA(1, 2, rows, 4, 1, false);
    const auto flipped = Image::fromPremultipliedRGBA(1, 2, rows, 4, 1, true);
    EXPECT_EQ(upright->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(flipped->pixelAt(0, 1), (Pixel{255, 0, 0, 255}));
    const Pixel half = flipped->pixelAt(0, 0);
    EXPECT_EQ(half.a, 128);
    EXPECT_NEAR(half.g, 128, 1); // un-premultiplied
    // A pixel outside the image reads as an all-zero Pixel.
    EXPECT_EQ(flipped->pixelAt(5, 5), Pixel{});
}

TEST(ImageTest, ScaleComesFromFileNameMarker) {
    // The process id keeps parallel test runs out of each other's directories.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pf-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto image = gridImage({{R, G, B, Y}, {R, G, B, Y}});
    ASSERT_TRUE(image->writePNG((dir / "a@2x.png").string()));
    ASSERT_TRUE(image->writePNG((dir / "a.png").string()));
    // The @2x marker gives scale 2, so 4 by 2 pixels become 2 by 1 points. Without it the same
    // file is 4 by 2 points. A missing file and a non-PNG file both give nullptr.
    const auto two = Image::imageWithContentsOfFile((dir / "a@2x.png").string());
    ASSERT_NE(two, nullptr);
    EXPECT_DOUBLE_EQ(two->scale(), 2);
    EXPECT_EQ(two->size(), Size(2, 1));
    EXPECT_EQ(Image::imageWithContentsOfFile((dir / "a.png").string())->size(), Size(4, 2));
    EXPECT_EQ(Image::imageWithContentsOfFile((dir / "missing.png").string()), nullptr);
    {
        std::ofstream bad(dir / "bad.png");
        bad << "not a png";
    }
    EXPECT_EQ(Image::imageWithContentsOfFile((dir / "bad.png").string()), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(ImageTest, SnapshotOfViewTreeAtScale) {
    test::ManualRunLoop loop;
    auto root = std::make_shared<View>(Rect(50, 50, 20, 10));
    root->setBackgroundColor(Color::redColor());
    auto child = std::make_shared<View>(Rect(10, 0, 10, 10));
    child->setBackgroundColor(Color::blueColor());
    root->addSubview(child);
    // A 20 by 10 root at scale 2 gives 40 by 20 pixels. The root's own origin of 50,50 is not part
    // of the picture. Pixel 5,5 is point 2.5,2.5 on the red root; pixel 35,15 is point 17.5,7.5
    // inside the blue child, which spans x 10 to 20.
    const auto snap = Image::fromView(*root, 2, true);
    EXPECT_EQ(snap->pixelWidth(), 40);
    EXPECT_EQ(snap->pixelHeight(), 20);
    EXPECT_DOUBLE_EQ(snap->scale(), 2);
    EXPECT_EQ(snap->pixelAt(5, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(snap->pixelAt(35, 15), (Pixel{0, 0, 255, 255}));
    // Same pixels taken as a 1x image: twice the size in points.
    EXPECT_EQ(snap->withScale(1)->size(), Size(40, 20));
}

// A 20 by 20 image in a 100 by 50 box. Fit uses the smaller factor, 2.5, giving 50 by 50 centred
// at x 25. Fill uses 5, giving 100 by 100 at y -25. Center places it at (100 - 20) / 2 = 40 and
// (50 - 20) / 2 = 15, and BottomRight at 80,30.
TEST(ImageTest, ContentModeRects) {
    const Rect b{0, 0, 100, 50};
    const Size img{20, 20};
    EXPECT_EQ(ImageView::imageRectForContentMode(ContentMode::ScaleToFill, img, b), b);
    EXPECT_EQ(ImageView::imageRectForContentMode(ContentMode::ScaleAspectFit, img, b),
              Rect(25, 0, 50, 50));
    EXPECT_EQ(ImageView::imageRectForContentMode(ContentMode::ScaleAspectFill, img, b),
              Rect(0, -25, 100, 100));
    EXPECT_EQ(ImageView::imageRectForContentMode(ContentMode::Center, img, b),
              Rect(40, 15, 20, 20));
    EXPECT_EQ(ImageView::imageRectForContentMode(ContentMode::BottomRight, img, b),
              Rect(80, 30, 20, 20));
}

} // namespace
} // namespace pf
