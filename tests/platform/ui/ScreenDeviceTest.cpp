/*
 * Tests the screen and device facts: the defaults after a reset, overrides set with setScale and
 * setFacts, and orientation observers that are called only on a real change and only while the
 * token returned on registration is kept.
 */
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

TEST(ScreenDeviceTest, TabletFactsByDefault) {
    Screen::resetFacts();
    Device::resetFacts();
    EXPECT_EQ(Screen::main().bounds(), Rect(0, 0, 768, 1024));
    EXPECT_DOUBLE_EQ(Screen::main().scale(), 1);
    // Device::current() reads the facts as reset just above, so these values are the defaults.
    const Device& d = Device::current();
    EXPECT_EQ(d.userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_EQ(d.model(), "iPad");
    EXPECT_EQ(d.machine(), "iPad");
    EXPECT_EQ(d.systemVersion(), "12.0");
    EXPECT_EQ(d.orientation(), 1);
}

TEST(ScreenDeviceTest, OverridesAndReset) {
    Screen::setScale(2);
    DeviceFacts facts;
    facts.machine = "x86_64";
    facts.idiom = UserInterfaceIdiom::Phone;
    Device::setFacts(facts);
    EXPECT_DOUBLE_EQ(Screen::main().scale(), 2);
    EXPECT_EQ(Device::current().machine(), "x86_64");
    Screen::setScale(0); // nonsense falls back to 1
    EXPECT_DOUBLE_EQ(Screen::main().scale(), 1);
    Screen::resetFacts();
    Device::resetFacts();
    EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
}

// Setting the same orientation twice calls the observer once, and after the token is reset the
// change to 2 reaches no one, though the orientation itself still changes.
TEST(ScreenDeviceTest, ForcedOrientationTellsObserversWhileTheyAreKept) {
    Device::resetFacts();
    std::vector<int> seen;
    auto token = Device::current().addOrientationObserver([&](int o) { seen.push_back(o); });
    Device::current().setOrientation(4);
    Device::current().setOrientation(4); // no change, no call
    token.reset();
    Device::current().setOrientation(2);
    EXPECT_EQ(seen, (std::vector<int>{4}));
    EXPECT_EQ(Device::current().orientation(), 2);
    // The forced orientation would otherwise carry over into later tests.
    Device::resetFacts();
}

} // namespace
} // namespace pf
