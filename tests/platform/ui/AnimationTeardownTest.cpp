#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace pf {
namespace {

// Views die in any order when every animation is forgotten (between tests, and at the
// program's end), some of them held only by a completion being dropped.

TEST(AnimationTeardownTest, ForgettingEveryAnimationSurvivesACompletionHoldingAViewsLastReference) {
    test::ManualRunLoop loop;
    auto moving = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
    // `moving` has one animation ending before and one after `other`'s, whose completion
    // holds the last reference to `moving`.
    animate(1.0, [&] { moving->setAlpha(0); });
    animate(
        2.0, [&] { other->setAlpha(0); }, [keep = moving](bool) {});
    animate(3.0, [&] { moving->setCenter({50, 50}); });
    moving.reset();

    Animation::resetForTesting();

    EXPECT_EQ(Animation::runningCount(), 0u);
    EXPECT_DOUBLE_EQ(other->presentationAlpha(), 0);
}

} // namespace
} // namespace pf
