/*
 * Tests FMSDCont's device detection, screen sizes, retina check, orientation rules, themed image
 * lookup, resource paths, system-version parsing and analytics calls, mostly as tables of
 * parameterised cases. The fixture points the main bundle at a temporary resource folder and
 * clears FMSDCont's kept state and the named-image cache around each test, so nothing detected in
 * one test reaches the next. Each case fakes device and screen facts through setDevice and then
 * reads FMSDCont, sometimes also through SDC, which must give the same answers. Several tests
 * check that an answer is worked out once and kept until resetForTesting, even when the facts
 * change afterwards.
 */
#include "shared/FMSDCont.h"
#include "shared/SDC.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/shared/SharedTestSupport.h"
#include "tests/support/FoundationTest.h"
#include "tests/support/RecordingAnalyticsSink.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Fixture shared by every test here; the parameterised suites derive from it so they get the same
// setup and teardown.
class FMSDContTest : public pf::test::FoundationTest {
protected:
    // The bundle path is set to this test's folder, and FMSDCont and the image cache are cleared,
    // so no detection result or image left by an earlier test is returned.
    void SetUp() override {
        pf::Bundle::setMainResourcePathForTesting(resources.path());
        FMSDCont::resetForTesting();
        pf::Image::clearNamedCache();
    }
    // Resets device, screen and bundle to their defaults as well, so a test that relies on the
    // defaults, such as LinuxDefaultsAreTheTablet, does not see facts faked by the test before it.
    void TearDown() override {
        FMSDCont::resetForTesting();
        pf::Device::resetFacts();
        pf::Screen::resetFacts();
        pf::Bundle::resetMainForTesting();
        pf::Image::clearNamedCache();
    }

    // The screen width is always 320, so detection in these cases can differ only by height, idiom
    // and model string; orientation 1 is the value the landscape cases treat as not landscape.
    static void setDevice(const std::string& machine, pf::UserInterfaceIdiom idiom,
                          double screenHeight, double scale = 1.0, int orientation = 1) {
        pf::DeviceFacts device;
        device.machine = machine;
        device.idiom = idiom;
        device.orientation = orientation;
        pf::Device::setFacts(device);
        pf::Screen::setFacts(pf::ScreenFacts{pf::Size{320, screenHeight}, scale});
    }

    TempResourceFolder resources;
};

using Idiom = pf::UserInterfaceIdiom;

// Screen types

struct DetectionCase {
    // One row: the faked model string, idiom and screen height, then the screen type and the iPad
    // and iPhone5 answers expected back.
    const char* machine;
    Idiom idiom;
    double height;
    int screenType;
    bool iPad;
    bool iPhone5;
};

// Used only to label cases in failure output; any idiom other than pad or phone prints as
// unspecified.
const char* idiomName(Idiom idiom) {
    switch (idiom) {
    case Idiom::Pad:
        return "pad";
    case Idiom::Phone:
        return "phone";
    default:
        return "unspecified";
    }
}

// gtest finds this overload by argument lookup and uses it to name a failing parameter instead of
// dumping its bytes.
void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.machine << " " << idiomName(c.idiom) << " height " << c.height;
}

class ScreenTypeTest : public FMSDContTest, public ::testing::WithParamInterface<DetectionCase> {};

// All three answers and SDC's screen type must come from the same detection for the given facts.
TEST_P(ScreenTypeTest, DetectsFromModelIdiomAndScreenHeight) {
    const DetectionCase& c = GetParam();
    setDevice(c.machine, c.idiom, c.height);
    EXPECT_EQ(FMSDCont::screenType(), c.screenType);
    EXPECT_EQ(FMSDCont::iPad(), c.iPad);
    EXPECT_EQ(FMSDCont::iPhone5(), c.iPhone5);
    EXPECT_EQ(SDC::screenType(), c.screenType); // one state for the extensions too
}

// The idiom, not the model string, decides iPad: "iPad" with the phone idiom gives
// screenTypeIPhone4 and iPad false. screenTypeIPhone4 with iPhone5 true appears only for height
// 568; heights 320 and 0 fall to screenTypeIPhone35.
INSTANTIATE_TEST_SUITE_P(
    Devices, ScreenTypeTest,
    ::testing::Values(
        DetectionCase{"iPad", Idiom::Pad, 1024, screenTypeIPad, true, false},
        DetectionCase{"iPad6,8", Idiom::Pad, 1366, screenTypeIPadPro, true, false},
        DetectionCase{"iPad", Idiom::Phone, 1024, screenTypeIPhone4, false, false},
        DetectionCase{"iPhone8,1", Idiom::Phone, 568, screenTypeIPhone4, false, true},
        DetectionCase{"iPhone3,1", Idiom::Phone, 480, screenTypeIPhone35, false, false},
        DetectionCase{"iPhone7,2", Idiom::Phone, 667, screenTypeIPhone47, false, false},
        DetectionCase{"iPhone7,1", Idiom::Phone, 736, screenTypeIPhone55, false, false},
        // phones held in landscape: only the 5.5-inch short side is known
        DetectionCase{"iPhone7,1", Idiom::Phone, 414, screenTypeIPhone55, false, false},
        DetectionCase{"iPhone8,1", Idiom::Phone, 320, screenTypeIPhone35, false, false},
        DetectionCase{"iPod", Idiom::Phone, 0, screenTypeIPhone35, false, false},
        DetectionCase{"x86_64", Idiom::Pad, 1024, screenTypeIPad, true, false},
        DetectionCase{"x86_64", Idiom::Phone, 667, screenTypeIPhone47, false, false},
        // an idiom that is neither: stands for an iPad, but not the pad idiom
        DetectionCase{"x86_64", Idiom::Unspecified, 1024, screenTypeIPhone4, false, false}));

// With the faked facts reset, FMSDCont reports a portrait iPad of 768 by 1024.
TEST_F(FMSDContTest, LinuxDefaultsAreTheTablet) {
    pf::Device::resetFacts();
    pf::Screen::resetFacts();
    EXPECT_EQ(FMSDCont::machine(), "iPad");
    EXPECT_TRUE(FMSDCont::iPad());
    EXPECT_EQ(FMSDCont::screenType(), screenTypeIPad);
    EXPECT_EQ(FMSDCont::screenRect(), pf::Rect(0, 0, 768, 1024));
}

// On the simulator the first call gives the raw "x86_64" and later calls a name chosen by idiom;
// resetForTesting brings back the raw first answer.
TEST_F(FMSDContTest, SimulatorNameIsAnsweredOnlyOnce) {
    setDevice("x86_64", Idiom::Pad, 1024);
    EXPECT_EQ(FMSDCont::machine(), "x86_64");
    EXPECT_EQ(FMSDCont::machine(), "iPad");
    FMSDCont::resetForTesting();
    setDevice("x86_64", Idiom::Phone, 568);
    EXPECT_EQ(FMSDCont::machine(), "x86_64");
    EXPECT_EQ(FMSDCont::machine(), "iPhone");
}

// iPadPro() alone does not run detection and answers false; screenType() runs it, after which
// iPadPro() is true and the portrait width is 1024. Facts changed later are ignored: the type
// stays iPad Pro.
TEST_F(FMSDContTest, DetectionHappensOnceAndIPadProDoesNotStartIt) {
    setDevice("iPad", Idiom::Pad, 1366);
    EXPECT_FALSE(FMSDCont::iPadPro());
    EXPECT_EQ(FMSDCont::screenType(), screenTypeIPadPro);
    EXPECT_TRUE(FMSDCont::iPadPro());
    EXPECT_FLOAT_EQ(FMSDCont::screenWidth(false), 1024);

    setDevice("iPhone", Idiom::Phone, 568);
    EXPECT_EQ(FMSDCont::screenType(), screenTypeIPadPro);
    EXPECT_TRUE(FMSDCont::iPad());
}

// Expected portrait sides for one device; the landscape sides are the same two values swapped.
struct SizeCase {
    const char* machine;
    Idiom idiom;
    double height;
    float portraitWidth;
    float portraitHeight;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.machine << " height " << c.height;
}

class ScreenSizeTest : public FMSDContTest, public ::testing::WithParamInterface<SizeCase> {};

// Width comes from the detected type, not the faked screen: the 667 row has a screen 320 wide yet
// expects 375 by 667 in portrait and 667 by 375 in landscape.
TEST_P(ScreenSizeTest, LandscapeSwapsThePortraitSides) {
    const SizeCase& c = GetParam();
    setDevice(c.machine, c.idiom, c.height);
    EXPECT_FLOAT_EQ(FMSDCont::screenWidth(false), c.portraitWidth);
    EXPECT_FLOAT_EQ(FMSDCont::screenHeight(false), c.portraitHeight);
    EXPECT_FLOAT_EQ(FMSDCont::screenWidth(true), c.portraitHeight);
    EXPECT_FLOAT_EQ(FMSDCont::screenHeight(true), c.portraitWidth);
}

INSTANTIATE_TEST_SUITE_P(ScreenTypes, ScreenSizeTest,
                         ::testing::Values(SizeCase{"iPad", Idiom::Pad, 1024, 768, 1024},
                                           SizeCase{"iPhone", Idiom::Phone, 480, 320, 480},
                                           SizeCase{"iPhone", Idiom::Phone, 568, 320, 568},
                                           SizeCase{"iPhone", Idiom::Phone, 667, 375, 667},
                                           SizeCase{"iPhone", Idiom::Phone, 736, 414, 736},
                                           SizeCase{"iPad", Idiom::Pad, 1366, 1024, 1366}));

// A screen scale and whether retinaDisplay() should report it.
struct RetinaCase {
    double scale;
    bool retina;
};

void PrintTo(const RetinaCase& c, std::ostream* out) {
    *out << "scale " << c.scale;
}

class RetinaTest : public FMSDContTest, public ::testing::WithParamInterface<RetinaCase> {};

// The scale is cut to an integer before the check: 1.9 gives 1 and false, 2.5 gives 2 and true,
// 4.0 gives 4 and false.
TEST_P(RetinaTest, ScaleCutToAnIntegerIsTwoOrThree) {
    setDevice("iPad", Idiom::Pad, 1024, GetParam().scale);
    EXPECT_EQ(FMSDCont::retinaDisplay(), GetParam().retina);
}

INSTANTIATE_TEST_SUITE_P(Scales, RetinaTest,
                         ::testing::Values(RetinaCase{1.0, false}, RetinaCase{1.9, false},
                                           RetinaCase{2.0, true}, RetinaCase{2.5, true},
                                           RetinaCase{3.0, true}, RetinaCase{4.0, false}));

// The first answer is kept: lowering the scale to 1.0 afterwards still reports retina.
TEST_F(FMSDContTest, RetinaIsDeterminedOnce) {
    setDevice("iPad", Idiom::Pad, 1024, 2.0);
    EXPECT_TRUE(FMSDCont::retinaDisplay());
    pf::Screen::setScale(1.0);
    EXPECT_TRUE(FMSDCont::retinaDisplay());
}

// Orientation

struct LandscapeCase {
    // The device's orientation, the orientation remembered beforehand, whether landscape() should
    // be true, and what orientation() holds after the call.
    int deviceOrientation;
    int remembered;
    bool landscape;
    int rememberedAfter;
};

void PrintTo(const LandscapeCase& c, std::ostream* out) {
    *out << "device " << c.deviceOrientation << " remembered " << c.remembered;
}

class IPadLandscapeTest : public FMSDContTest,
                          public ::testing::WithParamInterface<LandscapeCase> {};

// On an iPad, device values 1 to 4 are taken and remembered, 3 and 4 counting as landscape; values
// 5, 6 and 0 leave the remembered orientation, which then decides, so remembered 4 gives landscape
// and remembered 1 does not.
TEST_P(IPadLandscapeTest, ReadsTheDeviceOrElseTheRememberedOrientation) {
    const LandscapeCase& c = GetParam();
    setDevice("iPad", Idiom::Pad, 1024, 1.0, c.deviceOrientation);
    FMSDCont::setLastOrientation(c.remembered);
    EXPECT_EQ(FMSDCont::landscape(), c.landscape);
    EXPECT_EQ(FMSDCont::orientation(), c.rememberedAfter);
}

INSTANTIATE_TEST_SUITE_P(Orientations, IPadLandscapeTest,
                         ::testing::Values(LandscapeCase{1, 4, false, 1},
                                           LandscapeCase{2, 1, false, 2},
                                           LandscapeCase{3, 1, true, 3},
                                           LandscapeCase{4, 1, true, 4},
                                           LandscapeCase{5, 4, true, 4}, // face up
                                           LandscapeCase{6, 3, true, 3}, // face down
                                           LandscapeCase{0, 4, true, 4}, // not determined
                                           LandscapeCase{5, 1, false, 1}));

// Under the default supported mask a phone is not landscape and the device is not read:
// orientation stays 2 though the device says 3. Once the mask holds these bits, the device's 3 is
// read, remembered and counts as landscape.
TEST_F(FMSDContTest, PhoneWithoutLandscapeInTheMaskIsNeverLandscape) {
    setDevice("iPhone", Idiom::Phone, 568, 2.0, 3);
    FMSDCont::setLastOrientation(2);
    EXPECT_FALSE(FMSDCont::landscape());
    EXPECT_EQ(FMSDCont::orientation(), 2); // the device was not asked

    FMSDCont::setSupportedInterfaceOrientations(0x02 | 0x10);
    EXPECT_TRUE(FMSDCont::landscape());
    EXPECT_EQ(FMSDCont::orientation(), 3);
}

// The argumentless sizes use landscape(): device orientation 4 gives 1024 by 768. Changing the
// device orientation to 1 without a reset gives the portrait rect, so unlike the screen type this
// is not fixed at the first call.
TEST_F(FMSDContTest, ArgumentlessSizesFollowTheLandscapeRule) {
    setDevice("iPad", Idiom::Pad, 1024, 1.0, 4);
    EXPECT_FLOAT_EQ(FMSDCont::screenWidth(), 1024);
    EXPECT_FLOAT_EQ(FMSDCont::screenHeight(), 768);
    EXPECT_EQ(SDC::screenRect(), pf::Rect(0, 0, 1024, 768));

    pf::Device::current().setOrientation(1);
    EXPECT_EQ(FMSDCont::screenRect(), pf::Rect(0, 0, 768, 1024));
}

// Image lookup

struct ImageCase {
    // The name passed to imageNamedTheme, the faked device, the GUI theme, the files to create,
    // and which of them should be loaded.
    const char* name;
    const char* machine;
    Idiom idiom;
    double height;
    double scale;
    int guiTheme;
    std::vector<const char*> files; // present in the resource folder
    const char* expected;           // nullptr: no image
};

// Lists the files too, since the same name and device appear in many rows.
void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name << " " << idiomName(c.idiom) << " height " << c.height << " scale " << c.scale
         << " gui " << c.guiTheme << " files";
    for (const char* file : c.files) {
        *out << " " << file;
    }
}

class ImageLookupTest : public FMSDContTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageLookupTest, TakesTheFirstCandidateThatExists) {
    const ImageCase& c = GetParam();
    setDevice(c.machine, c.idiom, c.height, c.scale);
    std::map<std::string, int> widthOf;
    int width = 1;
    for (const char* file : c.files) {
        resources.writePng(file, width);
        widthOf[file] = width++;
    }

    const std::shared_ptr<pf::Image> image = FMSDCont::imageNamedTheme(c.name, c.guiTheme);

    if (c.expected == nullptr) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    // at() throws if the expected name is not among the case's files, so every row must name one
    // of its own files.
    EXPECT_EQ(image->pixelWidth(), widthOf.at(c.expected)) << "expected " << c.expected;
}

// Short names keep the rows below compact.
const Idiom Pad = Idiom::Pad;
const Idiom Phone = Idiom::Phone;

// In the theme rows, theme 0 reads _1, theme 1 the plain name, theme 2 _2 then plain, theme 3 _3
// then _2 then plain, skipping _1; no row falls back to a suffix outside that list. A theme suffix
// goes on the base before the device marker, as in b_1~ipad.png.
INSTANTIATE_TEST_SUITE_P(
    Candidates, ImageLookupTest,
    ::testing::Values(
        // retina iPad: @2x~ipad, @2x, ~ipad, plain
        ImageCase{"b.png",
                  "iPad",
                  Pad,
                  1024,
                  2,
                  1,
                  {"b.png", "b~ipad.png", "b@2x.png", "b@2x~ipad.png"},
                  "b@2x~ipad.png"},
        ImageCase{
            "b.png", "iPad", Pad, 1024, 2, 1, {"b.png", "b~ipad.png", "b@2x.png"}, "b@2x.png"},
        ImageCase{"b.png", "iPad", Pad, 1024, 2, 1, {"b.png", "b~ipad.png"}, "b~ipad.png"},
        ImageCase{"b.png", "iPad", Pad, 1024, 2, 1, {"b.png"}, "b.png"},
        // iPad: ~ipad, plain, @2x
        ImageCase{
            "b.png", "iPad", Pad, 1024, 1, 1, {"b@2x.png", "b.png", "b~ipad.png"}, "b~ipad.png"},
        ImageCase{"b.png", "iPad", Pad, 1024, 1, 1, {"b@2x.png", "b.png"}, "b.png"},
        ImageCase{"b.png", "iPad", Pad, 1024, 1, 1, {"b@2x.png", "b@2x~ipad.png"}, "b@2x.png"},
        // phone: plain only
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 1, {"b@2x.png", "b.png"}, "b.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 1, {"b@2x.png", "b~ipad.png"}, nullptr},
        // retina 5.5-inch phone: @3x, @2x, plain
        ImageCase{
            "b.png", "iPhone", Phone, 736, 3, 1, {"b.png", "b@2x.png", "b@3x.png"}, "b@3x.png"},
        ImageCase{"b.png", "iPhone", Phone, 736, 3, 1, {"b.png", "b@2x.png"}, "b@2x.png"},
        // retina 4-inch phone: -568@2x, @2x, plain
        ImageCase{"b.png",
                  "iPhone",
                  Phone,
                  568,
                  2,
                  1,
                  {"b.png", "b@2x.png", "b-568@2x.png"},
                  "b-568@2x.png"},
        ImageCase{"b.png", "iPhone", Phone, 568, 2, 1, {"b.png"}, "b.png"},
        // other retina phones: @2x, plain
        ImageCase{
            "b.png", "iPhone", Phone, 667, 2, 1, {"b.png", "b@2x.png", "b-568@2x.png"}, "b@2x.png"},
        ImageCase{"b.png", "iPhone", Phone, 667, 2, 1, {"b-568@2x.png", "b@3x.png"}, nullptr},
        // paths below the resource folder keep their folders
        ImageCase{
            "dir.v2/b.png", "iPad", Pad, 1024, 1, 1, {"dir.v2/b~ipad.png"}, "dir.v2/b~ipad.png"},
        // GUI themes: a suffix on the base, and retries towards the plain family
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 0, {"b.png"}, "b.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 0, {"b.png", "b_1.png"}, "b_1.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 2, {"b.png", "b_1.png", "b_2.png"}, "b_2.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 2, {"b_1.png", "b_3.png"}, nullptr},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 3, {"b.png", "b_2.png", "b_3.png"}, "b_3.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 3, {"b.png", "b_1.png", "b_2.png"}, "b_2.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 3, {"b.png", "b_1.png"}, "b.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 1, {"b_1.png"}, nullptr},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 7, {"b.png"}, "b.png"},
        ImageCase{"b.png", "iPhone", Phone, 480, 1, 7, {"b_1.png"}, nullptr},
        ImageCase{"b.png", "iPad", Pad, 1024, 2, 0, {"b@2x.png", "b_1~ipad.png"}, "b_1~ipad.png"},
        // a name without an extension is looked up with a bare dot
        ImageCase{"b", "iPhone", Phone, 480, 1, 1, {"b.png"}, nullptr}));

// The @2x file gives scale 2, and two lookups of the same name return different objects.
TEST_F(FMSDContTest, ImageScaleFollowsTheMarkerAndNothingIsCached) {
    setDevice("iPad", Idiom::Pad, 1024, 2.0);
    resources.writePng("b@2x.png", 4);
    const auto first = FMSDCont::imageNamedTheme("b.png", 1);
    const auto second = FMSDCont::imageNamedTheme("b.png", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->scale(), 2.0);
    EXPECT_NE(first, second);
}

// b_1.png exists but cannot be decoded; theme 0 then gives no image rather than falling back to
// b.png.
TEST_F(FMSDContTest, UndecodableFileGivesNoImageWithoutRetrying) {
    setDevice("iPhone", Idiom::Phone, 480);
    resources.writeText("b_1.png", "not a picture");
    resources.writePng("b.png", 3);
    EXPECT_EQ(FMSDCont::imageNamedTheme("b.png", 0), nullptr);
}

// Without setGUITheme the theme is 0 and picks b_1 (width 2); theme 2, also seen through SDC,
// picks b_2 (width 3); theme 1 picks the plain b (width 1).
TEST_F(FMSDContTest, ImageNamedUsesTheContainersGuiTheme) {
    setDevice("iPhone", Idiom::Phone, 480);
    resources.writePng("b.png", 1);
    resources.writePng("b_1.png", 2);
    resources.writePng("b_2.png", 3);

    EXPECT_EQ(FMSDCont::guiTheme(), 0);
    EXPECT_EQ(FMSDCont::imageNamed("b.png")->pixelWidth(), 2);
    FMSDCont::setGUITheme(2);
    EXPECT_EQ(SDC::guiTheme(), 2);
    EXPECT_EQ(FMSDCont::imageNamed("b.png")->pixelWidth(), 3);
    FMSDCont::setGUITheme(1);
    EXPECT_EQ(FMSDCont::imageNamed("b.png")->pixelWidth(), 1);
}

// The resource folder is the bundle's path, and a resource path is that folder, a slash and the
// name.
TEST_F(FMSDContTest, ResourcePathJoinsBelowTheBundlesFolder) {
    EXPECT_EQ(FMSDCont::resourceFolder(), resources.path());
    EXPECT_EQ(FMSDCont::resourcePath("Dice.caf"), resources.path() + "/Dice.caf");
}

// System version

struct VersionCase {
    // A system version string and the major number expected from it.
    const char* text;
    int major;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class VersionTest : public FMSDContTest, public ::testing::WithParamInterface<VersionCase> {};

// The major number is the digits before the first non-digit: "9b.1" gives 9, while "", "beta" and
// ".5" have no leading digit and give 0.
TEST_P(VersionTest, MajorIsTheLeadingNumberOfTheFirstPart) {
    pf::DeviceFacts device;
    device.systemVersion = GetParam().text;
    pf::Device::setFacts(device);
    EXPECT_EQ(FMSDCont::mainIOSVersion(), GetParam().major);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTest,
                         ::testing::Values(VersionCase{"10.2", 10}, VersionCase{"8", 8},
                                           VersionCase{"12.0.1", 12}, VersionCase{"9b.1", 9},
                                           VersionCase{"", 0}, VersionCase{"beta", 0},
                                           VersionCase{".5", 0}));

// Analytics

TEST_F(FMSDContTest, PagesAndEventsGoToTheDefaultTracker) {
    // The client is reset and a recording sink installed before a tracker exists, so both hits
    // reach the sink once dispatch flushes the queue.
    pf::AnalyticsClient::resetForTesting();
    auto sink = pf::test::RecordingAnalyticsSink::installOnSharedClient();
    pf::AnalyticsClient::shared().trackerWithTrackingId("UA-test");

    SDC::tPage("board");
    SDC::tEventActionLabel("board", "startGame", "startGame");
    pf::AnalyticsClient::shared().dispatch();

    // The page view comes first and the event second, in call order.
    ASSERT_EQ(sink->hits().size(), 2u);
    EXPECT_EQ(sink->hits()[0].type, pf::AnalyticsHit::Type::ScreenView);
    EXPECT_EQ(sink->hits()[0].screen, "board");
    EXPECT_EQ(sink->hits()[1].type, pf::AnalyticsHit::Type::Event);
    EXPECT_EQ(sink->hits()[1].category, "board");
    EXPECT_EQ(sink->hits()[1].action, "startGame");
    EXPECT_EQ(sink->hits()[1].label, "startGame");
    EXPECT_EQ(sink->hits()[1].screen, "board"); // the screen name stays set
    // Reset again so the installed sink and tracker do not reach later tests.
    pf::AnalyticsClient::resetForTesting();
}

// With no tracker created, page and event calls queue no hits and do not fail.
TEST_F(FMSDContTest, AnalyticsWithoutATrackerIsQuiet) {
    pf::AnalyticsClient::resetForTesting();
    FMSDCont::tPage("settings");
    FMSDCont::tEventActionLabel("settings", "playerType", "human");
    EXPECT_EQ(pf::AnalyticsClient::shared().queuedHitCount(), 0u);
}

} // namespace
