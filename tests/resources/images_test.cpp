// The images the build renders: every name the game reads, in every theme and
// at the resource root, at 1x and @2x with the pixel size its frame implies;
// the theme lists; and the generator's own parsing and templating rules.

#include "tools/imagegen/ImageVariables.h"
#include "tools/imagegen/Manifest.h"
#include "tools/imagegen/Template.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pf::imagegen;

namespace {

// Gives an empty string for an unset variable, so a path built from it is empty, which
// ResourceImages::SetUp asserts against.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path resources() {
    return environment("PAWNFARE_RESOURCES");
}
// The source tree, where loadManifest finds resources/manifest/images.txt.
fs::path sourceDir() {
    return environment("PAWNFARE_SOURCE_DIR");
}

// Each theme's images sit in the folder "<name>.theme.bundle" under the resource root.
// ThemeBundlesAreNamedSoTheGameFindsThem requires exactly these folders.
const std::vector<std::string> themes{"classic", "night"};

// An image name at 1x and its frame in points; expectImage requires the @2x file at twice each
// size.
struct Expected {
    std::string name;
    int width;
    int height;
};

// Replaces the first "%d" with the number, so fill("figure.p%d.png", 3) gives "figure.p3.png".
// Every format passed here contains "%d".
std::string fill(const char* format, int number) {
    std::string text = format;
    const auto at = text.find("%d");
    return text.replace(at, 2, std::to_string(number));
}

// What the game asks of a theme, written from the game's side: the file names
// as the views build them and the frames they are shown in.
std::vector<Expected> themeImagesTheGameReads() {
    // The fixed images come first; the loops below add 15 per seat and 2 per die value, for 93 in
    // all.
    std::vector<Expected> out{
        {"background.png", 768, 1024},
        {"dimBackground.png", 768, 1024},
        {"themePreview.png", 120, 160},
        {"Start.png", 132, 132},
        {"Start_press.png", 132, 132},
        {"info.png", 50, 50},
        {"info.pressed.png", 50, 50},
        {"promo.leaf.png", 50, 50},
        {"promo.leaf.glow.png", 50, 50},
        {"krog40.png", 40, 40},
        {"krog40.glow.png", 40, 40},
        {"dice.none.png", 112, 112},
        {"avatar_none.png", 50, 50},
        {"won.button.png", 31, 31},
        {"won.button.press.png", 31, 31},
        {"settings.button.png", 31, 31},
        {"human.png", 41, 41},
        {"humanOff.png", 41, 41},
        {"computer.png", 41, 41},
        {"computerOff.png", 41, 41},
        {"won.txt.bg.png", 8, 40},
    };
    for (int seat = 1; seat <= 4; ++seat) {
        for (const char* format :
             {"krog40.p%d.start.png", "krog40.p%d.turn.png", "krog40.p%d.end.png",
              "krog40.p%d.home.png", "krog40.p%d.glow.end.png", "figure.p%d.png",
              "figure.p%d.glow.png"}) {
            // Seven 40-by-40 circle and token pictures per seat.
            out.push_back({fill(format, seat), 40, 40});
        }
        out.push_back({fill("dice.tap.p%d.png", seat), 112, 112});
        out.push_back({fill("diceboard.p%d.png", seat), 450, 450});
        out.push_back({fill("balloon.p%d.png", seat), 209, 129});
        out.push_back({fill("balloon.p%d.glow.png", seat), 209, 129});
        out.push_back({fill("avatar_p%d.png", seat), 50, 50});
        out.push_back({fill("avatar_p%d_comp.png", seat), 50, 50});
        out.push_back({fill("won.p%d.png", seat), 453, 273});
        out.push_back({fill("p%d.settings.png", seat), 432, 233});
    }
    for (int value = 1; value <= 6; ++value) {
        out.push_back({fill("dice.%d.png", value), 112, 112});
        out.push_back({fill("mini.dice.%d.png", value), 15, 14});
    }
    return out;
}

// These images sit directly in the resource root, outside any theme bundle.
std::vector<Expected> rootImagesTheGameReads() {
    return {
        {"logo.250.png", 341, 146},
        {"dicePick3D.png", 109, 105},
        {"dicePick3DGlow.png", 109, 105},
        {"dicePickComp.png", 109, 105},
        {"dicePickCompGlow.png", 109, 105},
        {"dicePickHand.png", 109, 105},
        {"dicePickHandGlow.png", 109, 105},
        {"wbtn.png", 15, 49},
        {"PromoleafBackPageClean.png", 320, 480},
        {"PromoleafFrontPage.png", 320, 480},
        {"PromoleafBlisk.png", 123, 7},
        {"PromoleafNail.png", 21, 21},
        {"PromoleafClose.png", 36, 40},
    };
}

// Lets a unique_ptr destroy a cairo surface.
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// cairo reports a failed load through the surface status rather than a null pointer, so the status
// decides. Returning nullptr lets the deleter destroy the error surface.
Surface readPng(const fs::path& path) {
    Surface surface(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return surface;
}

// Copies the raw rows including any stride padding, so two buffers compare equal only when size
// and every byte match. The flush comes first so pending drawing has reached memory.
std::vector<uint8_t> pixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int height = cairo_image_surface_get_height(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    return std::vector<uint8_t>(data, data + size_t(stride) * size_t(height));
}

// Fraction of pixels that are not fully transparent.
double coverage(cairo_surface_t* surface) {
    // Each pixel is read as a native-endian 32-bit word with alpha in the top byte. For example, a
    // filled disc in a 40-by-40 image covers about π/4 ≈ 0.79 of it.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    long visible = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            // The comparison adds 1 for every pixel whose alpha is nonzero.
            visible += (row[x] >> 24) != 0;
        }
    }
    return double(visible) / (double(width) * double(height));
}

// Checks one image at both scales; returns the 1x surface for further checks.
Surface expectImage(const fs::path& folder, const std::string& name, int width, int height) {
    // This stays null when the 1x file is missing, and callers get null back.
    Surface plain;
    for (int scale : {1, 2}) {
        // scaledFileName leaves the name as it is at scale 1 and puts "@2x" before the extension
        // at scale 2.
        const fs::path path = folder / scaledFileName(name, scale);
        Surface surface = readPng(path);
        if (!surface) {
            ADD_FAILURE() << "missing or unreadable: " << path;
            // The loop goes on, so the @2x file is still checked when the 1x one fails.
            continue;
        }
        EXPECT_EQ(cairo_image_surface_get_width(surface.get()), width * scale) << path;
        EXPECT_EQ(cairo_image_surface_get_height(surface.get()), height * scale) << path;
        EXPECT_GT(coverage(surface.get()), 0.0) << path << " is fully transparent";
        if (scale == 1) {
            plain = std::move(surface);
        }
    }
    return plain;
}

// On a read failure the error text becomes a test failure and a default Manifest comes back.
// Callers then iterate an empty entry list, which EveryListedImageIsBuiltAtItsSize asserts
// against.
Manifest loadManifest() {
    std::string error;
    auto manifest =
        Manifest::readFile((sourceDir() / "resources/manifest/images.txt").string(), error);
    if (!manifest) {
        ADD_FAILURE() << error;
        return {};
    }
    return *manifest;
}

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// Parses whatever bytes were read. root stays null when parsing fails, which callers test before
// use.
Plist readPlist(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    return Plist(root);
}

// Each test runs only once the resource folder variable is set and names an existing directory.
class ResourceImages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(resources().empty()) << "PAWNFARE_RESOURCES is not set";
        ASSERT_TRUE(fs::is_directory(resources())) << resources();
    }
};

} // namespace

// --- the generator's rules -------------------------------------------------

TEST(ImageManifest, ExpandsNumberedFamiliesIntoOneImagePerNumber) {
    // A "%d" name with for=seat:1-4 expands to four entries, each carrying its seat number and the
    // line's other key=value pairs. cap= is read into its own field.
    std::string error;
    auto manifest = Manifest::parse("[theme]\n"
                                    "figure.p%d.png 40 40 tokens/figure.svg for=seat:1-4 glow=1\n"
                                    "[root]\n"
                                    "wbtn.png 15 49 root/wbtn.svg cap=7\n",
                                    error);
    ASSERT_TRUE(manifest) << error;
    const auto theme = manifest->section("theme");
    ASSERT_EQ(theme.size(), 4u);
    for (int seat = 1; seat <= 4; ++seat) {
        const auto& entry = theme[size_t(seat - 1)];
        EXPECT_EQ(entry.name, "figure.p" + std::to_string(seat) + ".png");
        EXPECT_EQ(entry.variables.at("seat"), std::to_string(seat));
        EXPECT_EQ(entry.variables.at("glow"), "1");
        EXPECT_EQ(entry.width, 40);
    }
    const auto root = manifest->section("root");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].cap, 7);
    EXPECT_EQ(root[0].height, 49);
}

TEST(ImageManifest, RejectsMalformedLinesWithTheirLineNumber) {
    // Each pair holds an input and a piece of text its error message must contain.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a.png 40 40 x.svg\n", "before any [section]"},
        {"[theme]\na.png 40 x.svg\n", "expected NAME"},
        {"[theme]\na.png 40 forty x.svg\n", "bad size"},
        {"[theme]\na.png 0 40 x.svg\n", "bad size"},
        {"[theme]\na.png 40 40\n", "expected NAME WIDTH HEIGHT SOURCE"},
        {"[theme]\na.%d.png 40 40 x.svg\n", "no for="},
        {"[theme]\na.png 40 40 x.svg for=seat:1-4\n", "has no %d"},
        {"[theme]\na.%d.png 40 40 x.svg for=seat:4-1\n", "bad range"},
        {"[theme]\na.png 40 40 x.svg glow\n", "key=value"},
        {"[theme]\na.png 40 40 x.svg cap=-3\n", "bad cap"},
        {"[theme]\na.png 40 40 x.svg\na.png 40 40 y.svg\n", "duplicate"},
        {"[theme\n", "bad section"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(Manifest::parse(text, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << " -> " << error;
        // The message must begin with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST(ImageTemplate, FillsValuesFallbacksAndConditionalBlocks) {
    const Variables variables{{"seat.main", "#ffcc00"}, {"glow", "1"}, {"pressed", "0"}};
    // The cases cover plain substitution and a fallback after "|". They also cover "?" blocks
    // shown when a value is "1", "!" blocks shown otherwise, an unset name counting as not shown,
    // nested blocks, and variables inside blocks.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"fill=\"{{seat.main}}\"", "fill=\"#ffcc00\""},
        {"{{missing|#000}}", "#000"},
        {"a{{?glow}}G{{/glow}}b", "aGb"},
        {"a{{!glow}}G{{/glow}}b", "ab"},
        {"{{?pressed}}P{{/pressed}}{{!pressed}}N{{/pressed}}", "N"},
        {"{{?unset}}x{{/unset}}", ""},
        {"{{?glow}}1{{?glow}}2{{/glow}}3{{/glow}}", "123"},
        {"{{?glow}}{{seat.main}}{{/glow}}", "#ffcc00"},
    };
    for (const auto& [text, want] : cases) {
        std::string error;
        const auto out = Template::fill(text, variables, error);
        ASSERT_TRUE(out) << text << ": " << error;
        EXPECT_EQ(*out, want) << text;
    }
}

TEST(ImageTemplate, ReportsUnknownVariablesAndBrokenBlocks) {
    // An unknown variable without a fallback, an unclosed block, an unterminated tag, and an
    // unknown variable inside a shown block must each fail with some error text.
    for (const std::string text :
         {"{{nope}}", "{{?glow}}x", "{{unclosed", "{{?glow}}{{nope}}{{/glow}}"}) {
        std::string error;
        EXPECT_FALSE(Template::fill(text, {{"glow", "1"}}, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(ImageVariables, SeatAliasesSizesAndDiePips) {
    ManifestEntry entry;
    entry.name = "dice.5.png";
    entry.width = 112;
    entry.height = 112;
    entry.variables = {{"seat", "3"}, {"value", "5"}};
    // The seat variable 3 makes "seat3.main" available as "seat.main", and the width is exposed as
    // "w".
    const auto variables =
        imageVariables(entry, {{"seat3.main", "#00944a"}, {"seat2.main", "#cc0000"}});
    EXPECT_EQ(variables.at("seat.main"), "#00944a");
    EXPECT_EQ(variables.at("w"), "112");
    // A five shows the four corners and the middle.
    const std::vector<std::pair<std::string, std::string>> pips{
        {"pip.tl", "1"}, {"pip.tr", "1"}, {"pip.ml", "0"}, {"pip.c", "1"},
        {"pip.mr", "0"}, {"pip.bl", "1"}, {"pip.br", "1"}};
    for (const auto& [pip, shown] : pips) {
        EXPECT_EQ(variables.at(pip), shown) << pip;
    }
    // Opposite pips of every face balance, and each face has its value's count.
    for (int value = 0; value <= 6; ++value) {
        entry.variables["value"] = std::to_string(value);
        const auto face = imageVariables(entry, {});
        int count = 0;
        for (const char* pip :
             {"pip.tl", "pip.tr", "pip.ml", "pip.c", "pip.mr", "pip.bl", "pip.br"}) {
            // The bool result of the comparison adds 1 for each shown pip.
            count += face.at(pip) == "1";
        }
        EXPECT_EQ(count, value);
        EXPECT_EQ(face.at("pip.tl"), face.at("pip.br")) << value;
        EXPECT_EQ(face.at("pip.tr"), face.at("pip.bl")) << value;
        EXPECT_EQ(face.at("pip.ml"), face.at("pip.mr")) << value;
    }
}

TEST(ImageVariables, ScaledNamesPutTheMarkerBeforeTheExtension) {
    // The marker goes before the last extension, and a name without one gets it appended.
    EXPECT_EQ(scaledFileName("krog40.p1.glow.end.png", 1), "krog40.p1.glow.end.png");
    EXPECT_EQ(scaledFileName("krog40.p1.glow.end.png", 2), "krog40.p1.glow.end@2x.png");
    EXPECT_EQ(scaledFileName("krog40", 2), "krog40@2x");
}

// --- what the build made ---------------------------------------------------

TEST_F(ResourceImages, EveryThemeHoldsEveryImageTheGameReads) {
    // Each theme must hold every image the game reads, at 1x and @2x.
    for (const auto& theme : themes) {
        const fs::path bundle = resources() / (theme + ".theme.bundle");
        ASSERT_TRUE(fs::is_directory(bundle)) << bundle;
        for (const auto& image : themeImagesTheGameReads()) {
            expectImage(bundle, image.name, image.width, image.height);
        }
    }
}

TEST_F(ResourceImages, TheRootHoldsTheSettingsAndPromotionImages) {
    for (const auto& image : rootImagesTheGameReads()) {
        expectImage(resources(), image.name, image.width, image.height);
    }
}

// Every manifest entry is checked where it belongs: root entries in the resource root, theme
// entries in each theme bundle. Any other section fails.
TEST_F(ResourceImages, EveryListedImageIsBuiltAtItsSize) {
    const Manifest manifest = loadManifest();
    ASSERT_FALSE(manifest.entries().empty());
    for (const auto& entry : manifest.entries()) {
        if (entry.section == "root") {
            expectImage(resources(), entry.name, entry.width, entry.height);
            continue;
        }
        ASSERT_EQ(entry.section, "theme") << entry.name;
        for (const auto& theme : themes) {
            expectImage(resources() / (theme + ".theme.bundle"), entry.name, entry.width,
                        entry.height);
        }
    }
}

// The sets must match both ways. The section prefix keeps a root image and a theme image of the
// same name apart.
TEST_F(ResourceImages, TheListCoversExactlyWhatTheGameReads) {
    std::set<std::string> listed;
    const Manifest manifest = loadManifest();
    for (const auto& entry : manifest.entries()) {
        listed.insert(entry.section + "/" + entry.name);
    }
    std::set<std::string> read;
    for (const auto& image : themeImagesTheGameReads()) {
        read.insert("theme/" + image.name);
    }
    for (const auto& image : rootImagesTheGameReads()) {
        read.insert("root/" + image.name);
    }
    EXPECT_EQ(listed, read);
}

TEST_F(ResourceImages, StretchableImagesAreWiderAndTallerThanTheirCaps) {
    // The stretched column and row sit right after the cap: an image no larger
    // than twice its cap has nothing left to stretch.
    const Manifest manifest = loadManifest();
    for (const auto& entry : manifest.entries()) {
        // Entries without a cap are not stretchable and are skipped.
        if (!entry.cap) {
            continue;
        }
        // For example, cap 7 needs at least 15 points, which wbtn.png's 15-point width just meets.
        EXPECT_GE(entry.width, 2 * *entry.cap + 1) << entry.name;
        EXPECT_GE(entry.height, 2 * *entry.cap + 1) << entry.name;
    }
}

TEST_F(ResourceImages, SeatImagesDifferBySeatAndThemesDifferFromEachOther) {
    for (const auto& theme : themes) {
        const fs::path bundle = resources() / (theme + ".theme.bundle");
        for (const char* format : {"figure.p%d.png", "krog40.p%d.start.png", "balloon.p%d.png",
                                   "diceboard.p%d.png", "won.p%d.png", "avatar_p%d.png"}) {
            // The buffers are compared as raw bytes, so four entries remain only when no two
            // seats' pictures are identical.
            std::set<std::vector<uint8_t>> seen;
            for (int seat = 1; seat <= 4; ++seat) {
                Surface surface = readPng(bundle / fill(format, seat));
                ASSERT_TRUE(surface) << bundle / fill(format, seat);
                seen.insert(pixels(surface.get()));
            }
            EXPECT_EQ(seen.size(), 4u) << theme << " " << format << ": seats look alike";
        }
        std::set<std::vector<uint8_t>> faces;
        for (int value = 1; value <= 6; ++value) {
            Surface surface = readPng(bundle / fill("dice.%d.png", value));
            ASSERT_TRUE(surface);
            faces.insert(pixels(surface.get()));
        }
        EXPECT_EQ(faces.size(), 6u) << theme << ": die faces look alike";
    }
    Surface classic = readPng(resources() / "classic.theme.bundle/background.png");
    Surface night = readPng(resources() / "night.theme.bundle/background.png");
    ASSERT_TRUE(classic && night);
    // The two themes' backgrounds must differ somewhere.
    EXPECT_NE(pixels(classic.get()), pixels(night.get()));
}

// Where a token may glow: in its yard (slot 1 of its seat) and on the ring (the first
// circle of the walk), with the circle picture under it there.
struct TokenPlace {
    // what labels failure messages, x and y are the circle's top-left corner from the board list,
    // and circle names the picture drawn under the token.
    const char* what;
    int x = 0, y = 0;
    std::string circle;
};

// Returns the seat's first yard slot and ring circle 0, in that order. The result is empty when
// either list is missing or not an array, which the caller's size assertion reports.
std::vector<TokenPlace> placesOfSeat(int seat) {
    std::vector<TokenPlace> places;
    const auto origin = [](plist_t circle, TokenPlace& place) {
        uint64_t x = 0, y = 0;
        plist_get_uint_val(plist_dict_get_item(circle, "x"), &x);
        plist_get_uint_val(plist_dict_get_item(circle, "y"), &y);
        place.x = static_cast<int>(x);
        place.y = static_cast<int>(y);
    };
    // Both lists are read again on every call.
    Plist yards = readPlist(resources() / "krogciStart.plist");
    Plist ring = readPlist(resources() / "krogci.plist");
    if (!yards || !ring || plist_get_node_type(yards.get()) != PLIST_ARRAY ||
        plist_get_node_type(ring.get()) != PLIST_ARRAY) {
        return places;
    }
    TokenPlace yard{"in its yard", 0, 0, fill("krog40.p%d.home.png", seat)};
    origin(plist_array_get_item(plist_array_get_item(yards.get(), seat - 1), 0), yard);
    places.push_back(yard);
    TokenPlace road{"on the ring", 0, 0, "krog40.png"};
    origin(plist_array_get_item(ring.get(), 0), road);
    places.push_back(road);
    return places;
}

// How much a token's glow picture changes what a player sees where the token stands: both
// pictures drawn over the board and the circle under them, at scale (1 or 2).
struct GlowChange {
    double meanBrightness = 0; // mean |brightness change| over the token's box, 0 to 1
    double pixelsChanged = 0;  // share of the box whose colour changes by a tenth or more
};

// Renders the token's 40-point box twice, once with the plain and once with the glow picture. Each
// render stacks the board, the circle and the token, and the two are compared pixel by pixel.
GlowChange glowChange(const fs::path& bundle, int seat, const TokenPlace& place, int scale) {
    const auto scaled = [scale](const std::string& name) {
        // This drops the last four characters, ".png", and adds "@2x.png", so every name passed in
        // must end in ".png".
        return scale == 1 ? name : name.substr(0, name.size() - 4) + "@2x.png";
    };
    Surface board = readPng(bundle / scaled("background.png"));
    Surface circle = readPng(bundle / scaled(place.circle));
    const auto onTheBoard = [&](const std::string& token) {
        Surface picture = readPng(bundle / scaled(token));
        const int size = 40 * scale;
        // An RGB24 surface has no alpha, so the result is what the player sees over the opaque
        // board.
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
        cairo_t* cr = cairo_create(out);
        // If any picture is missing, nothing is drawn. Both renders then match, and the thresholds
        // fail.
        if (board && circle && picture) {
            // Offsetting the board by minus the token's corner, scaled, puts the part of the board
            // under the token at the output's origin.
            cairo_set_source_surface(cr, board.get(), -double(place.x) * scale,
                                     -double(place.y) * scale);
            cairo_paint(cr);
            cairo_set_source_surface(cr, circle.get(), 0, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, picture.get(), 0, 0);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        return Surface(out);
    };
    Surface plain = onTheBoard(fill("figure.p%d.png", seat));
    Surface glow = onTheBoard(fill("figure.p%d.glow.png", seat));
    const std::vector<uint8_t> a = pixels(plain.get());
    const std::vector<uint8_t> b = pixels(glow.get());
    // cairo's native-endian xRGB, as 0 to 1.
    const auto rgb = [](const std::vector<uint8_t>& p, size_t i) {
        uint32_t v;
        std::memcpy(&v, &p[i], 4);
        return std::array<double, 3>{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0,
                                     (v & 0xff) / 255.0};
    };
    const auto luma = [](const std::array<double, 3>& c) {
        // These are the standard luma weights for red, green and blue.
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    };
    GlowChange change;
    // At 40 or 80 pixels wide, an RGB24 row is exactly width × 4 bytes, so every 4-byte group in
    // the buffer is a pixel.
    const double count = static_cast<double>(a.size() / 4);
    for (size_t i = 0; i + 4 <= a.size(); i += 4) {
        const auto p = rgb(a, i), q = rgb(b, i);
        change.meanBrightness += std::fabs(luma(q) - luma(p)) / count;
        // The RGB distance is divided by √3, so black against white gives 1. For example, grey 0.5
        // turning to 0.6 in every channel gives √0.03 / √3 = 0.1, which just counts as changed.
        const double distance =
            std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                      (q[2] - p[2]) * (q[2] - p[2])) /
            std::sqrt(3.0);
        change.pixelsChanged += distance >= 0.1 ? 1 / count : 0;
    }
    return change;
}

// A token a player may move blinks between its two pictures every 0.3 s; the blink must be
// plain to see on every seat in both themes, in the yard and on the ring: most of the
// token's box changes, and the box as a whole gets clearly lighter or darker.
TEST_F(ResourceImages, AGlowingTokenStandsOutFromItsPlainPicture) {
    // Every theme, seat, place and scale must show at least 30% of the box changing and a mean
    // brightness change of at least 0.12.
    for (const auto& theme : themes) {
        const fs::path bundle = resources() / (theme + ".theme.bundle");
        for (int seat = 1; seat <= 4; ++seat) {
            const std::vector<TokenPlace> places = placesOfSeat(seat);
            // A count other than 2 means placesOfSeat could not read the board lists.
            ASSERT_EQ(places.size(), 2u) << "the board lists";
            for (const TokenPlace& place : places) {
                for (int scale : {1, 2}) {
                    const GlowChange change = glowChange(bundle, seat, place, scale);
                    const std::string where = theme + ", seat " + std::to_string(seat) + " " +
                                              place.what + " @" + std::to_string(scale) + "x";
                    EXPECT_GE(change.pixelsChanged, 0.30) << where;
                    EXPECT_GE(change.meanBrightness, 0.12) << where;
                }
            }
        }
    }
}

// The classic background must be fully opaque, and the round pictures must leave more than 5% of
// their pixels fully transparent.
TEST_F(ResourceImages, OpaqueAndSeeThroughImagesAreSo) {
    const fs::path classic = resources() / "classic.theme.bundle";
    // The board fills the screen; the circles and tokens leave their corners clear.
    Surface background = readPng(classic / "background.png");
    ASSERT_TRUE(background);
    EXPECT_DOUBLE_EQ(coverage(background.get()), 1.0);
    for (const char* name : {"krog40.png", "figure.p1.png", "krog40.glow.png"}) {
        Surface surface = readPng(classic / name);
        ASSERT_TRUE(surface) << name;
        EXPECT_LT(coverage(surface.get()), 0.95) << name;
    }
}

// Each theme.plist must hold five booleans, a dice colour scheme from 0 to 4, and four RGBA
// colours whose parts are integers from 0 to 255.
TEST_F(ResourceImages, ThemeListsHoldEveryKeyWithItsType) {
    for (const auto& theme : themes) {
        const fs::path path = resources() / (theme + ".theme.bundle") / "theme.plist";
        Plist root = readPlist(path);
        ASSERT_TRUE(root) << path << " does not parse";
        ASSERT_EQ(plist_get_node_type(root.get()), PLIST_DICT) << path;
        for (const char* key : {"rotateFiguresOnPath", "rotateGlowOnPath", "useAlphaStepsOnGlow",
                                "wobbleGlowOnPath", "wobbleOnlyEndOfPath"}) {
            plist_t node = plist_dict_get_item(root.get(), key);
            ASSERT_NE(node, nullptr) << path << " lacks " << key;
            EXPECT_EQ(plist_get_node_type(node), PLIST_BOOLEAN) << path << " " << key;
        }
        plist_t dice = plist_dict_get_item(root.get(), "dice3DColor");
        ASSERT_NE(dice, nullptr) << path << " lacks dice3DColor";
        ASSERT_EQ(plist_get_node_type(dice), PLIST_UINT) << path;
        // This starts above the limit, so a value that was never read fails the check.
        uint64_t scheme = 99;
        plist_get_uint_val(dice, &scheme);
        EXPECT_LE(scheme, 4u) << path;
        for (const char* key : {"plateNameColorRGBA", "plateStatusMessageColorRGBA",
                                "plateStatusMessageShaddowColorRGBA", "plateKickOffsColorRGBA"}) {
            plist_t colour = plist_dict_get_item(root.get(), key);
            ASSERT_NE(colour, nullptr) << path << " lacks " << key;
            ASSERT_EQ(plist_get_node_type(colour), PLIST_ARRAY) << path << " " << key;
            ASSERT_EQ(plist_array_get_size(colour), 4u) << path << " " << key;
            for (uint32_t i = 0; i < 4; ++i) {
                plist_t part = plist_array_get_item(colour, i);
                ASSERT_EQ(plist_get_node_type(part), PLIST_UINT) << path << " " << key;
                // This starts above 255 for the same reason.
                uint64_t value = 999;
                plist_get_uint_val(part, &value);
                EXPECT_LE(value, 255u) << path << " " << key << "[" << i << "]";
            }
            // Labels in a fully transparent colour would vanish.
            uint64_t alpha = 0;
            // Item 3 is the alpha component, the fourth of RGBA.
            plist_get_uint_val(plist_array_get_item(colour, 3), &alpha);
            EXPECT_GT(alpha, 0u) << path << " " << key;
        }
    }
}

// The bundle names found must be exactly the two themes. The length check keeps a folder named
// just ".theme.bundle" out.
TEST_F(ResourceImages, ThemeBundlesAreNamedSoTheGameFindsThem) {
    // The game lists folders ending in ".theme.bundle" and starts with "classic".
    std::set<std::string> bundles;
    for (const auto& entry : fs::directory_iterator(resources())) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = ".theme.bundle";
        if (entry.is_directory() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            bundles.insert(name.substr(0, name.size() - suffix.size()));
        }
    }
    EXPECT_EQ(bundles, std::set<std::string>(themes.begin(), themes.end()));
}
