#include "platform/foundation/Bundle.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace pf {
namespace {

// Writes a PNG whose width in pixels tells the variants apart.
void writePng(const std::filesystem::path& path, int width) {
    // The theme bundle directory does not exist yet, so it is made before the first file is
    // written into it.
    std::filesystem::create_directories(path.parent_path());
    // Only the width carries meaning; the height of 2 is fixed and the surface is left blank.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 2);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

class NamedImageTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at once from sharing, and deleting,
    // each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pf-named-" + std::to_string(::getpid()));

    void SetUp() override {
        std::filesystem::create_directories(dir);
        Bundle::setMainResourcePathForTesting(dir.string());
        // Every test uses the same relative names, so without this a lookup could return an image
        // cached by an earlier test from a directory that is now gone.
        Image::clearNamedCache();
    }
    void TearDown() override {
        Image::clearNamedCache();
        Screen::resetFacts();
        Device::resetFacts();
        // The bundle is reset before its directory is removed, so no lookup made while tearing
        // down points at a missing path.
        Bundle::resetMainForTesting();
        std::filesystem::remove_all(dir);
    }
    void files(const std::set<std::string>& names) {
        int width = 10;
        for (const auto& n : {"b.png", "b@2x.png", "b~ipad.png", "b@2x~ipad.png", "b@3x.png"}) {
            if (names.contains(n)) {
                writePng(dir / "t.theme.bundle" / n, width);
            }
            ++width;
        }
    }
    // Which file the lookup took, by its width.
    std::string chosen(const std::string& name = "t.theme.bundle/b.png") {
        // Emptying the cache first makes the lookup read the disk under the facts set now, rather
        // than hand back an image chosen earlier.
        Image::clearNamedCache();
        const auto image = Image::imageNamed(name);
        if (!image) {
            return "none";
        }
        static const char* byWidth[] = {"b.png", "b@2x.png", "b~ipad.png", "b@2x~ipad.png",
                                        "b@3x.png"};
        // Width minus 10 indexes the same order as files(): 13 gives b@2x~ipad.png. A width
        // outside 10 to 14 would index out of range.
        return byWidth[image->pixelWidth() - 10];
    }
};

// One row of the table below; name becomes the test's suffix, present lists the files written, and
// expected is the file chosen() should report.
struct VariantCase {
    const char* name;
    double scale;
    UserInterfaceIdiom idiom;
    std::set<std::string> present;
    std::string expected;
};

class NamedImageVariants : public NamedImageTest,
                           public ::testing::WithParamInterface<VariantCase> {};

TEST_P(NamedImageVariants, PicksTheBestFile) {
    const auto& c = GetParam();
    Screen::setScale(c.scale);
    DeviceFacts facts;
    facts.idiom = c.idiom;
    Device::setFacts(facts);
    files(c.present);
    EXPECT_EQ(chosen(), c.expected);
}

const std::set<std::string> kAll{"b.png", "b@2x.png", "b~ipad.png", "b@2x~ipad.png", "b@3x.png"};
const auto kPad = UserInterfaceIdiom::Pad;
const auto kPhone = UserInterfaceIdiom::Phone;

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedImageVariants,
    ::testing::Values(
        VariantCase{"padRetinaAll", 2, kPad, kAll, "b@2x~ipad.png"},
        VariantCase{
            "padRetina2xBeforeIpad", 2, kPad, {"b.png", "b@2x.png", "b~ipad.png"}, "b@2x.png"},
        VariantCase{"padRetinaPlainOnly", 2, kPad, {"b.png"}, "b.png"},
        VariantCase{"padPlainScaleIpad", 1, kPad, kAll, "b~ipad.png"},
        VariantCase{"padPlainScalePlain", 1, kPad, {"b.png", "b@2x.png"}, "b.png"},
        VariantCase{"plainScaleOnly2x", 1, kPad, {"b@2x.png"}, "b@2x.png"},
        VariantCase{"phoneIgnoresIpad", 2, kPhone, {"b.png", "b~ipad.png"}, "b.png"},
        VariantCase{"scale3", 3, kPhone, kAll, "b@3x.png"},
        VariantCase{"nothing", 2, kPad, {}, "none"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(NamedImageTest, NameWithoutExtensionMeansPng) {
    files({"b.png"});
    EXPECT_EQ(chosen("t.theme.bundle/b"), "b.png");
}

// The file is deleted after the first lookup, so the second can only succeed from the cache; once
// the cache is emptied the same name finds nothing.
TEST_F(NamedImageTest, CacheHandsBackTheSameImage) {
    files({"b.png"});
    const auto first = Image::imageNamed("t.theme.bundle/b.png");
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(dir / "t.theme.bundle" / "b.png");
    EXPECT_EQ(Image::imageNamed("t.theme.bundle/b.png"), first);
    EXPECT_EQ(Image::namedCacheSize(), 1u);
    Image::clearNamedCache();
    EXPECT_EQ(Image::imageNamed("t.theme.bundle/b.png"), nullptr);
}

// Three different facts pick three files and leave three cache entries; going back to phone at
// scale 1 returns the very first image, not a new one.
TEST_F(NamedImageTest, CacheKeepsEachScreensChoiceApart) {
    files({"b.png", "b@2x.png", "b~ipad.png"});
    const std::string name = "t.theme.bundle/b.png";
    DeviceFacts phone;
    phone.idiom = UserInterfaceIdiom::Phone;
    Device::setFacts(phone);
    Screen::setScale(1);
    const auto plain = Image::imageNamed(name);
    Screen::setScale(2);
    const auto retina = Image::imageNamed(name);
    DeviceFacts pad;
    pad.idiom = UserInterfaceIdiom::Pad;
    Device::setFacts(pad);
    Screen::setScale(1);
    const auto ipad = Image::imageNamed(name);
    ASSERT_TRUE(plain && retina && ipad);
    EXPECT_EQ(plain->pixelWidth(), 10);
    EXPECT_EQ(retina->pixelWidth(), 11);
    EXPECT_EQ(ipad->pixelWidth(), 12);
    EXPECT_EQ(Image::namedCacheSize(), 3u);
    Device::setFacts(phone);
    EXPECT_EQ(Image::imageNamed(name), plain);
}

// A failed lookup leaves nothing behind: the file written afterwards is found without emptying the
// cache.
TEST_F(NamedImageTest, MissesAreNotCached) {
    EXPECT_EQ(Image::imageNamed("t.theme.bundle/b.png"), nullptr);
    files({"b.png"});
    EXPECT_NE(Image::imageNamed("t.theme.bundle/b.png"), nullptr);
}

// The @2x file exists but is not a PNG, so the lookup moves on to b.png instead of failing.
TEST_F(NamedImageTest, DamagedVariantFallsBackToTheNextFile) {
    Screen::setScale(2);
    files({"b.png"});
    {
        std::ofstream bad(dir / "t.theme.bundle" / "b@2x.png");
        bad << "truncated";
    }
    EXPECT_EQ(chosen(), "b.png");
}

TEST_F(NamedImageTest, RetinaVariantHasPointSize) {
    Screen::setScale(2);
    files({"b@2x.png"});
    const auto image = Image::imageNamed("t.theme.bundle/b.png");
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->scale(), 2);
    // Point size is pixels over scale: 11 / 2 = 5.5 wide, 2 / 2 = 1 high.
    EXPECT_EQ(image->size(), Size(5.5, 1)); // 11 x 2 pixels
}

} // namespace
} // namespace pf
