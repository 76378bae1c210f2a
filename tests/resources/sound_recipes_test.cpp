// The sound recipes and the synthesiser: committed recipes make the expected files, and a
// damaged recipe fails with a message naming its line.

#include "tools/soundgen/SoundRecipe.h"
#include "tools/soundgen/Synthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace pf::soundgen;

// Failures are recorded with EXPECT so the test continues, and an empty list comes back, which the
// caller then sees as a mismatch rather than a crash.
std::vector<SoundRecipe> committedRecipes(const std::string& file) {
    const char* source = std::getenv("PAWNFARE_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : "") + "/resources/sounds/" + file);
    EXPECT_TRUE(in) << "cannot read resources/sounds/" << file;
    std::string error;
    auto recipes = parseSoundRecipes(in, error);
    EXPECT_TRUE(recipes) << file << ": " << error;
    return recipes.value_or(std::vector<SoundRecipe>{});
}

// An empty result means the text parsed; otherwise the parser's message is returned.
std::string parseError(const std::string& text) {
    std::istringstream in(text);
    std::string error;
    const auto recipes = parseSoundRecipes(in, error);
    return recipes ? "" : error;
}

TEST(SoundRecipesTest, EachThemeRecipeMakesTheSixThemeSounds) {
    const std::set<std::string> expected = {"moveSound.caf", "toStartSound.caf", "kickoffSound.caf",
                                            "throwDice.caf", "noMovesSound.caf", "wonSound.caf"};
    for (const char* file : {"classic.sounds", "night.sounds"}) {
        std::set<std::string> names;
        for (const auto& recipe : committedRecipes(file)) {
            names.insert(recipe.fileName);
            EXPECT_FALSE(recipe.voices.empty()) << recipe.fileName;
        }
        EXPECT_EQ(names, expected) << file;
    }
    // The assertion stops before front() could be called on an empty list.
    const auto root = committedRecipes("root.sounds");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root.front().fileName, "Dice.caf");
}

TEST(SoundRecipesTest, SynthesisIsNormalisedStereoOfTheRecipesLength) {
    for (const auto& recipe : committedRecipes("classic.sounds")) {
        SCOPED_TRACE(recipe.fileName);
        const auto samples = synthesise(recipe);
        // Two samples per frame: a length of 0.1 s rounds to 4410 frames and 8820 samples.
        EXPECT_EQ(samples.size(), 2 * static_cast<std::size_t>(std::lround(recipe.length * 44100)));
        int peak = 0;
        for (const int16_t s : samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // The loudest sample must land within two steps of the recipe's peak fraction of full
        // scale, so a peak of 0.5 expects about 16384.
        EXPECT_NEAR(peak, recipe.peak * 32767, 2);
        EXPECT_EQ(samples.back(), 0) << "the fade ends in silence";
        // Synthesising twice must give identical samples, so the output has to depend only on the
        // recipe.
        EXPECT_EQ(synthesise(recipe), samples) << "the same recipe gives the same sound";
    }
}

// A default voice panned to -1 must keep the right channel's summed magnitude under a thousandth
// of the left's.
TEST(SoundRecipesTest, PanningMovesAVoiceBetweenTheChannels) {
    SoundRecipe recipe;
    recipe.length = 0.2;
    Voice voice;
    voice.pan = -1;
    recipe.voices = {voice};
    const auto left = synthesise(recipe);
    double leftEnergy = 0;
    double rightEnergy = 0;
    for (std::size_t i = 0; i + 1 < left.size(); i += 2) {
        leftEnergy += std::abs(left[i]);
        rightEnergy += std::abs(left[i + 1]);
    }
    EXPECT_GT(leftEnergy, 0);
    EXPECT_LT(rightEnergy, 1e-3 * leftEnergy);
}

TEST(SoundRecipesTest, EmptyRecipeIsSilentNotBroken) {
    SoundRecipe recipe;
    recipe.length = 0.1;
    const auto samples = synthesise(recipe);
    // 0.1 s at 44,100 Hz is 4410 frames, 8820 samples, all zero since there are no voices.
    EXPECT_EQ(samples.size(), 2u * 4410u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

// Pairs a damaged recipe with a fragment its error message must contain; some fragments include
// the line number, others only the offending word.
struct BadRecipe {
    const char* text;
    const char* expectedInMessage;
};

class BadRecipeTest : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(BadRecipeTest, FailsWithALineNumber) {
    const std::string error = parseError(GetParam().text);
    // An empty message means the damaged text was accepted.
    ASSERT_NE(error, "") << "accepted: " << GetParam().text;
    EXPECT_NE(error.find(GetParam().expectedInMessage), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, BadRecipeTest,
    ::testing::Values(BadRecipe{"sound a.caf\nchord at 0\n", "line 2: unknown keyword"},
                      BadRecipe{"tone freq 440\n", "line 1: tone before any sound"},
                      BadRecipe{"sound a.caf\ntone freq loud\n", "line 2: freq needs a number"},
                      BadRecipe{"sound a.caf\ntone freq\n", "freq needs a value"},
                      BadRecipe{"sound a.caf\ntone partials 1:1,2\n", "partials"},
                      BadRecipe{"sound a.caf\ntone decay 0\n", "positive decay"},
                      BadRecipe{"sound a.caf\nnoise pan 2\n", "pan"},
                      BadRecipe{"sound a.caf length 0\n", "length"},
                      BadRecipe{"sound a.caf\nnoise partials 1:1\n", "unknown setting"},
                      BadRecipe{"sound\n", "file name"}));

} // namespace
