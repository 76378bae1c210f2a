/*
 * Checks that animation completions stay tied to their own block while the engine reuses finished
 * blocks' bookkeeping. Each completion must run once, with its own finished flag, in the order its
 * block ends, and blocks forgotten by resetForTesting must never complete.
 */
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ManualRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pf {
namespace {

// The engine reuses the bookkeeping of finished blocks: nothing of an earlier block (its
// completion, its unfinished flag) may reach a later one.
class AnimationGroupReuseTest : public ::testing::Test {
protected:
    test::ManualRunLoop loop;
    test::HeadlessHarness harness;
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 40, 40));
    std::vector<std::pair<std::string, bool>> completed;

    void SetUp() override { harness.root().addSubview(view); }
    // Returns a completion that appends its name and finished flag to completed, so a test can
    // compare the whole order of endings at once.
    AnimationCompletion note(std::string name) {
        return [this, name = std::move(name)](bool finished) {
            completed.emplace_back(name, finished);
        };
    }
};

// At time 0 the 0.2 s fade supersedes the 0.5 s one, which still ends, unfinished, when due at
// 0.5; after the clock reaches 1.0 the zero-length block's completion comes first, then the two
// 0.3 s blocks in start order at 1.3.
TEST_F(AnimationGroupReuseTest, ReusedBlocksCompleteOnceWithTheirOwnFlag) {
    animate(
        0.5, [&] { view->setAlpha(0); }, note("cut short"));
    animate(
        0.2, [&] { view->setAlpha(0.5); }, note("superseding"));
    loop.advance(1.0);
    animate(
        0.3,
        [&] {
            view->setCenter({5, 5});
        },
        note("centre"));
    animate(
        0.3, [&] { view->setAlpha(1); }, note("alpha"));
    animate(
        0, [] {}, note("at once"));
    loop.advance(1.0);
    const std::vector<std::pair<std::string, bool>> expected = {{"superseding", true},
                                                                {"cut short", false},
                                                                {"at once", true},
                                                                {"centre", true},
                                                                {"alpha", true}};
    EXPECT_EQ(completed, expected);
}

TEST_F(AnimationGroupReuseTest, ForgottenBlocksNeverCompleteAndLaterOnesStillDo) {
    animate(
        1.0, [&] { view->setAlpha(0); }, note("forgotten"));
    animate(
        1.0,
        [&] {
            view->setCenter({9, 9});
        },
        note("forgotten too"));
    // Drops both pending blocks without running their completions; of the two alpha blocks after
    // it, the 0.1 s one is superseded by the 0.2 s one and so ends false.
    Animation::resetForTesting();
    animate(
        0.1, [&] { view->setAlpha(1); }, note("after"));
    animate(
        0.2, [&] { view->setAlpha(0.5); }, note("after that"));
    loop.advance(2.0);
    const std::vector<std::pair<std::string, bool>> expected = {{"after", false},
                                                                {"after that", true}};
    EXPECT_EQ(completed, expected);
}

} // namespace
} // namespace pf
