#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <functional>

namespace pf {
namespace {

class NamedCacheStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        Screen::resetFacts();
        Device::resetFacts();
    }
};

DeviceFacts phoneFacts() {
    DeviceFacts facts;
    facts.idiom = UserInterfaceIdiom::Phone;
    return facts;
}

// Callers keep a theme image for as long as the state stays equal, so every change that
// can give another image must show in it, however the change was made.
TEST_F(NamedCacheStateTest, EveryChangeThatPicksOtherFilesShows) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"scale set", [] { Screen::setScale(2); }},
        {"screen facts set",
         [] {
             Screen::setFacts({{768, 1024}, 3});
         }},
        {"device facts set", [] { Device::setFacts(phoneFacts()); }},
        {"cache emptied", [] { Image::clearNamedCache(); }},
    };
    for (const Case& c : cases) {
        Screen::resetFacts();
        Device::resetFacts();
        const Image::NamedCacheState before = Image::namedCacheState();
        c.change();
        EXPECT_NE(Image::namedCacheState(), before) << c.what;
    }
}

TEST_F(NamedCacheStateTest, FollowsTheFactsBackAndForth) {
    Device::setFacts(phoneFacts());
    Screen::setScale(2);
    EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Phone);
    EXPECT_EQ(Device::facts().idiom, UserInterfaceIdiom::Phone);
    EXPECT_FALSE(Image::namedCacheState().pad);
    EXPECT_EQ(Image::namedCacheState().scaleHundredths, 200);

    Device::resetFacts();
    Screen::resetFacts();
    EXPECT_EQ(Device::current().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
    EXPECT_TRUE(Image::namedCacheState().pad);
    EXPECT_EQ(Image::namedCacheState().scaleHundredths, 100);

    // Back to the same facts without emptying the cache: the same state.
    const Image::NamedCacheState pad = Image::namedCacheState();
    Device::setFacts(phoneFacts());
    Device::setFacts(DeviceFacts());
    EXPECT_EQ(Image::namedCacheState(), pad);
}

} // namespace
} // namespace pf
