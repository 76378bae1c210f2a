#include "platform/ui/Button.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

// A state set again replaces its value: the shown part follows and the old value is let go.
TEST(ButtonStatesTest, SettingAStateAgainReplacesItsValue) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    auto first = test::solidImage(4, 4, Color(1, 0, 0));
    auto second = test::solidImage(4, 4, Color(0, 1, 0));
    const std::weak_ptr<Image> firstHeld = first;
    button->setBackgroundImage(first, ControlStateNormal);
    button->setBackgroundImage(second, ControlStateHighlighted);
    button->setBackgroundImage(second, ControlStateNormal);
    first.reset();
    EXPECT_TRUE(firstHeld.expired()) << "the replaced image is still held";
    EXPECT_EQ(button->backgroundImageForState(ControlStateNormal), second);
    EXPECT_EQ(button->backgroundImageView()->image(), second);

    button->setTitle("a", ControlStateSelected);
    button->setTitle("b", ControlStateSelected);
    button->setTitle("n", ControlStateNormal);
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "b");
    EXPECT_EQ(button->titleForState(ControlStateDisabled), "n");

    // Clearing a state's image leaves the state set (no fallback to normal).
    button->setBackgroundImage(nullptr, ControlStateHighlighted);
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundImageView()->image(), nullptr);
}

} // namespace
} // namespace pf
