/*
 * Tests that SDC's settings getters and theme sounds still see outside changes: writes to the
 * standard user defaults, a defaults file reopened from disk, a new bundle resource folder, and a
 * sound file that appears later. The fixture resets FMSDCont and SDC and replaces the shared
 * sample player's audio backend with a recording one, so each play can be checked by file path.
 * Each parameterised change runs after the three settings setters; the test then checks both the
 * getters' answers and the raw values the getters leave stored under each key.
 */
#include "shared/AudioSamplePlayer.h"
#include "shared/SDC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/shared/SharedTestSupport.h"
#include "tests/support/FoundationTest.h"
#include "tests/support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

// The settings getters and the theme sounds keep what they last found; these
// check that every change that matters is still seen.
namespace {

// The keys the three settings are stored under; the tests write and inspect the raw stored values
// directly.
constexpr const char* kFactorKey = "pawnfare3throwSixChanceFactor";
constexpr const char* kDisableKey = "pawnfare3disableThreeThrows";
constexpr const char* kContinueKey = "pawnfare3continueWhenSomeoneWins";

class SDCRereadTest : public pf::test::FoundationTest {
protected:
    // The recording backend is installed before any test plays a sound, so every play is recorded
    // as the path of the file played.
    void SetUp() override {
        pf::Bundle::setMainResourcePathForTesting(resources.path());
        FMSDCont::resetForTesting();
        SDC::resetForTesting();
        audio = std::make_shared<pf::test::RecordingAudioBackend>();
        AudioSamplePlayer::resetSharedInstanceForTesting(audio);
    }
    // Called without a backend, this puts the shared player back for later tests before SDC and
    // FMSDCont are cleared.
    void TearDown() override {
        AudioSamplePlayer::resetSharedInstanceForTesting();
        SDC::resetForTesting();
        FMSDCont::resetForTesting();
        pf::Bundle::resetMainForTesting();
    }

    static pf::UserDefaults& defaults() { return pf::UserDefaults::standard(); }

    TempResourceFolder resources;
    std::shared_ptr<pf::test::RecordingAudioBackend> audio;
};

// A named change made outside SDC after the three setters, and what the three getters should
// return after it.
struct OutsideChange {
    const char* name;
    std::function<void()> change;
    int factor; // what throwSixChanceFactor reads afterwards
    bool disable;
    bool continuePlaying;
};

void PrintTo(const OutsideChange& c, std::ostream* out) {
    *out << c.name;
}

class SettingsAfterAChangeTest : public SDCRereadTest,
                                 public ::testing::WithParamInterface<OutsideChange> {};

// Each getter also writes its value back with its own type: in "stored as other types", the double
// 3.7 reads as 3 and is stored as the integer 3, the integer 0 as bool false, the string "YES" as
// bool true.
TEST_P(SettingsAfterAChangeTest, ReadTheStoredValueAndWriteItBack) {
    SDC::setThrowSixChanceFactor(2);
    SDC::setDisableThreeThrows(true);
    SDC::setContinueWhenSomeoneWins(true);
    ASSERT_EQ(SDC::throwSixChanceFactor(), 2);
    ASSERT_TRUE(SDC::disableThreeThrows());
    ASSERT_TRUE(SDC::continueWhenSomeoneWins());

    GetParam().change();

    EXPECT_EQ(SDC::throwSixChanceFactor(), GetParam().factor);
    EXPECT_EQ(SDC::disableThreeThrows(), GetParam().disable);
    EXPECT_EQ(SDC::continueWhenSomeoneWins(), GetParam().continuePlaying);
    // The read leaves each key stored with the value it gave.
    const pf::PlistValue* factor = defaults().storedObjectForKey(kFactorKey);
    ASSERT_NE(factor, nullptr);
    EXPECT_TRUE(factor->isInteger());
    EXPECT_EQ(factor->integerValue(), GetParam().factor);
    const pf::PlistValue* disable = defaults().storedObjectForKey(kDisableKey);
    ASSERT_NE(disable, nullptr);
    EXPECT_TRUE(disable->isBool());
    EXPECT_EQ(disable->boolValue(), GetParam().disable);
    const pf::PlistValue* continuePlaying = defaults().storedObjectForKey(kContinueKey);
    ASSERT_NE(continuePlaying, nullptr);
    EXPECT_TRUE(continuePlaying->isBool());
    EXPECT_EQ(continuePlaying->boolValue(), GetParam().continuePlaying);
}

// A fresh standard defaults read from a file that another run left.
void reopenWith(const pf::PlistDictionary& values) {
    // The standard defaults are dropped before the file is overwritten, so the next standard() has
    // to read the new file; trunc replaces the whole content.
    pf::UserDefaults::resetStandardForTesting();
    const std::string path = pf::UserDefaults::standardPath();
    std::ofstream(path, std::ios::trunc) << pf::PropertyList::toXml(pf::PlistValue(values));
}

// "removed" and "new empty defaults" expect 0, false and false, so no value kept from the setters
// may survive; "set directly" shows the string "NO" reads as false.
INSTANTIATE_TEST_SUITE_P(
    Changes, SettingsAfterAChangeTest,
    ::testing::Values(
        OutsideChange{"nothing", [] {}, 2, true, true},
        OutsideChange{"other key", [] { pf::UserDefaults::standard().setInteger(4, "gameState"); },
                      2, true, true},
        OutsideChange{"set directly",
                      [] {
                          pf::UserDefaults::standard().setInteger(7, kFactorKey);
                          pf::UserDefaults::standard().setBool(false, kDisableKey);
                          pf::UserDefaults::standard().setString("NO", kContinueKey);
                      },
                      7, false, false},
        OutsideChange{"stored as other types",
                      [] {
                          pf::UserDefaults::standard().setDouble(3.7, kFactorKey);
                          pf::UserDefaults::standard().setInteger(0, kDisableKey);
                          pf::UserDefaults::standard().setString("YES", kContinueKey);
                      },
                      3, false, true},
        OutsideChange{"removed",
                      [] {
                          pf::UserDefaults::standard().removeObjectForKey(kFactorKey);
                          pf::UserDefaults::standard().removeObjectForKey(kDisableKey);
                          pf::UserDefaults::standard().removeObjectForKey(kContinueKey);
                      },
                      0, false, false},
        OutsideChange{"new defaults",
                      [] {
                          reopenWith({{kFactorKey, 5}, {kDisableKey, false}, {kContinueKey, true}});
                      },
                      5, false, true},
        OutsideChange{"new empty defaults", [] { reopenWith({}); }, 0, false, false}));

// Once the values are stored, further reads that find them unchanged must not write: the defaults'
// change stamp stays the same. The two bool settings were never set here and read false.
TEST_F(SDCRereadTest, RepeatedReadsChangeNothingInTheDefaults) {
    SDC::setThrowSixChanceFactor(3);
    SDC::throwSixChanceFactor();
    SDC::disableThreeThrows();
    SDC::continueWhenSomeoneWins();
    const uint64_t stamp = defaults().changeStamp();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SDC::throwSixChanceFactor(), 3);
        EXPECT_FALSE(SDC::disableThreeThrows());
        EXPECT_FALSE(SDC::continueWhenSomeoneWins());
    }
    EXPECT_EQ(defaults().changeStamp(), stamp);
}

// Theme sounds

TEST_F(SDCRereadTest, ThemeSoundFollowsAChangedResourceFolder) {
    // Both folders hold the same theme layout, so only the folder differs between the two plays.
    resources.writeText("classic.theme.bundle/theme.plist", "<plist><dict/></plist>");
    resources.writeSound("classic.theme.bundle/moveSound.caf");
    TempResourceFolder other;
    other.writeText("classic.theme.bundle/theme.plist", "<plist><dict/></plist>");
    other.writeSound("classic.theme.bundle/moveSound.caf");

    SDC::setTheme("classic");
    SDC::playEffect("moveSound.caf");
    // After the bundle moves and FMSDCont is reset, the same effect name must resolve under the
    // new folder rather than reuse the first file's path.
    pf::Bundle::setMainResourcePathForTesting(other.path());
    FMSDCont::resetForTesting(); // the theme stays selected
    SDC::playEffect("moveSound.caf");

    EXPECT_EQ(audio->playedLabels(),
              (std::vector<std::string>{resources.file("classic.theme.bundle/moveSound.caf"),
                                        other.file("classic.theme.bundle/moveSound.caf")}));
}

// A sound missing at the first play gives no play, and that miss is not kept: once the file is
// written, the next play finds and plays it.
TEST_F(SDCRereadTest, ThemeSoundLoadedLaterIsPlayedOnceItIsThere) {
    resources.writeText("classic.theme.bundle/theme.plist", "<plist><dict/></plist>");
    SDC::setTheme("classic");
    SDC::playEffect("moveSound.caf");
    EXPECT_TRUE(audio->plays().empty());

    resources.writeSound("classic.theme.bundle/moveSound.caf");
    SDC::playEffect("moveSound.caf");
    EXPECT_EQ(audio->playedLabels(),
              (std::vector<std::string>{resources.file("classic.theme.bundle/moveSound.caf")}));
}

} // namespace
