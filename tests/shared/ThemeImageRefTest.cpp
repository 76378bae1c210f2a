/*
 * Checks that ThemeImageRef, which names one file in the current theme, returns exactly the image
 * SDC::themeImage returns. This is tested across theme switches, screen scale changes, files
 * changed with and without clearing the cache, settings resets and a change of file. The fixture
 * writes classic and wood with empty dictionaries, so that only images matter. Their board.png
 * files are 3 and 5 pixels wide, plus wood's @2x at 6, so a width shows which file was picked.
 */
#include "shared/ThemeImageRef.h"

#include "shared/SDC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/shared/SharedTestSupport.h"
#include "tests/support/FoundationTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ThemeImageRefTest : public pf::test::FoundationTest {
protected:
    void SetUp() override {
        pf::Bundle::setMainResourcePathForTesting(resources.path());
        FMSDCont::resetForTesting();
        SDC::resetForTesting();
        pf::Image::clearNamedCache();
        const std::string emptyTheme =
            pf::PropertyList::toXml(pf::PlistValue(pf::PlistDictionary{}));
        resources.writeText("classic.theme.bundle/theme.plist", emptyTheme);
        resources.writeText("wood.theme.bundle/theme.plist", emptyTheme);
        resources.writePng("classic.theme.bundle/board.png", 3);
        resources.writePng("wood.theme.bundle/board.png", 5);
        resources.writePng("wood.theme.bundle/board@2x.png", 6);
    }
    void TearDown() override {
        // The Screen reset comes first because a step can leave the scale at 2.
        pf::Screen::resetFacts();
        SDC::resetForTesting();
        FMSDCont::resetForTesting();
        pf::Bundle::resetMainForTesting();
        pf::Image::clearNamedCache();
    }

    TempResourceFolder resources;
};

struct Step {
    const char* what;
    std::function<void(TempResourceFolder&)> change;
    // The width of the expected image; 0 means null is expected.
    int width; // of the image the reference gives afterwards; 0 for none
};

// Every change after which SDC::themeImage answers anew, in a row: the reference
// must give what SDC::themeImage gives, and the image the step expects.
TEST_F(ThemeImageRefTest, GivesWhatTheLookupGivesAfterEveryChange) {
    // The reference is made before any theme is selected. Each step builds on the state the
    // earlier ones left: wood gives 5, an unknown name keeps wood, scale 2 gives 6, and the
    // rewritten 4 shows only after the cache is cleared.
    ThemeImageRef board("board.png");
    const Step steps[] = {
        {"nothing selected", [](TempResourceFolder&) {}, 0},
        {"a theme selected", [](TempResourceFolder&) { SDC::setTheme("classic"); }, 3},
        {"asked again", [](TempResourceFolder&) {}, 3},
        {"another theme", [](TempResourceFolder&) { SDC::setTheme("wood"); }, 5},
        {"an unknown theme", [](TempResourceFolder&) { SDC::setTheme("none"); }, 5},
        {"a sharper screen", [](TempResourceFolder&) { pf::Screen::setScale(2.0); }, 6},
        {"the screen back", [](TempResourceFolder&) { pf::Screen::resetFacts(); }, 5},
        {"a file changed, cache kept",
         [](TempResourceFolder& folder) { folder.writePng("wood.theme.bundle/board.png", 4); }, 5},
        {"the image cache emptied", [](TempResourceFolder&) { pf::Image::clearNamedCache(); }, 4},
        {"settings reset, the first theme again",
         [](TempResourceFolder&) {
             SDC::resetForTesting();
             SDC::setTheme("classic");
         },
         3},
    };
    for (const Step& step : steps) {
        step.change(resources);
        const std::shared_ptr<pf::Image> image = board.image();
        // Pointer identity: the reference must return the very object the lookup returns.
        EXPECT_EQ(image, SDC::themeImage("board.png")) << step.what;
        if (step.width == 0) {
            EXPECT_EQ(image, nullptr) << step.what;
        } else {
            ASSERT_NE(image, nullptr) << step.what;
            EXPECT_EQ(image->pixelWidth(), step.width) << step.what;
        }
    }
}

TEST_F(ThemeImageRefTest, KeepsTheImageWhileNothingChanged) {
    SDC::setTheme("wood");
    ThemeImageRef board("board.png");
    const std::shared_ptr<pf::Image> first = board.image();
    ASSERT_NE(first, nullptr);
    // Nothing changed between calls, so the same pointer comes back.
    EXPECT_EQ(board.image(), first);
    EXPECT_EQ(board.image(), SDC::themeImage("board.png"));
}

TEST_F(ThemeImageRefTest, MissingFileIsLookedForAgain) {
    SDC::setTheme("classic");
    ThemeImageRef late("late.png");
    // The null is not kept: the file is looked for again once it exists.
    EXPECT_EQ(late.image(), nullptr);
    resources.writePng("classic.theme.bundle/late.png", 2);
    ASSERT_NE(late.image(), nullptr);
    EXPECT_EQ(late.image()->pixelWidth(), 2);
}

TEST_F(ThemeImageRefTest, AnotherFileGivesThatFilesImage) {
    resources.writePng("classic.theme.bundle/other.png", 7);
    SDC::setTheme("classic");
    ThemeImageRef ref("board.png");
    ASSERT_NE(ref.image(), nullptr);
    // setFile switches the file looked up; a missing file then gives null.
    ref.setFile("other.png");
    EXPECT_EQ(ref.file(), "other.png");
    ASSERT_NE(ref.image(), nullptr);
    EXPECT_EQ(ref.image()->pixelWidth(), 7);
    ref.setFile("gone.png");
    EXPECT_EQ(ref.image(), nullptr);
}

} // namespace
