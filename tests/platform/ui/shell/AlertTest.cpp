/*
 * Checks how alerts are shown, answered and queued over a shell window, for both AlertController
 * actions and legacy AlertView delegate callbacks. The AlertTest fixture covers the root view with
 * a full-screen Button that counts taps, so any touch that gets past a dialog shows up in
 * behindTaps. Answers are only checked after the run loop is driven, because the tests expect
 * action handlers and delegate calls to arrive on a later pass and not during the press itself.
 * AlertOrderTest skips the window and passes button specs straight to
 * AlertPresenter::displayOrder.
 */
#include "ShellTestFixture.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertDialogView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "tests/support/AlertHarness.h"

#include <ostream>
#include <string>
#include <vector>

namespace pf::test {
namespace {

// Keeps every delegate answer as a tag and button index pair in the order they arrive, so a test
// can check which alert answered, which button was pressed and that nothing answered twice.
class RecordingAlertDelegate : public AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        answers.push_back({alert.tag(), index});
    }
    std::vector<std::pair<int, int>> answers; // tag, button index
};

class AlertTest : public ShellTest {
protected:
    // The Button spans 768 by 1024 from the origin, so taps such as (20,20) or (384,900) land on
    // it unless a dialog takes them first; runUntilIdle lets the window settle before each test
    // begins.
    void SetUp() override {
        showWindow();
        behind = std::make_shared<Button>(Rect{0, 0, 768, 1024});
        behind->addTarget([this] { ++behindTaps; }, ControlEventTouchUpInside);
        window->rootViewController()->view()->addSubview(behind);
        runUntilIdle();
    }
    // Returns the root view controller, which presents and dismisses the AlertControllers in these
    // tests.
    ViewController& board() { return *window->rootViewController(); }

    std::shared_ptr<Button> behind;
    int behindTaps = 0;
};

// After the press the alert is already gone and presentedViewController is null, but the handler
// has not run yet; one runOnePass delivers "No", and a later runUntilIdle adds nothing, so the
// handler runs exactly once.
TEST_F(AlertTest, AlertControllerRunsThePressedActionsHandlerOnALaterPass) {
    std::vector<std::string> ran;
    auto alert = AlertController::create("", "__continue_game__", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("Yes", AlertActionStyle::Default,
                                         [&](AlertAction&) { ran.push_back("Yes"); }));
    alert->addAction(AlertAction::create("No", AlertActionStyle::Destructive,
                                         [&](AlertAction&) { ran.push_back("No"); }));
    board().presentViewController(alert, true);
    ASSERT_TRUE(isShowingAlert());
    EXPECT_EQ(visibleAlertMessage(), "__continue_game__");
    EXPECT_EQ(visibleAlertButtonTitles(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(board().presentedViewController(), alert.get());

    ASSERT_TRUE(pressAlertButton("No"));
    EXPECT_FALSE(isShowingAlert());
    EXPECT_TRUE(ran.empty()) << "the answer waits for a later pass";
    EXPECT_EQ(board().presentedViewController(), nullptr);
    loop.loop().runOnePass();
    EXPECT_EQ(ran, (std::vector<std::string>{"No"}));
    runUntilIdle();
    EXPECT_EQ(ran.size(), 1u);
}

// The cancel button "No" answers index 0 and the others answer 1 and 2 in the order given, so
// "Just use players" answers 2 even though it is shown second; nothing reaches the delegate until
// the run loop runs.
TEST_F(AlertTest, LegacyAlertTellsItsDelegateTheIndexWithItsTag) {
    RecordingAlertDelegate delegate;
    auto alert = AlertView::create("", "__game_not_finished__", &delegate, "No",
                                   {"Yes", "Just use players"});
    alert->setTag(101);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->show();
    // Of three buttons the cancel one goes to the bottom.
    EXPECT_EQ(visibleAlertButtonTitles(),
              (std::vector<std::string>{"Yes", "Just use players", "No"}));
    ASSERT_TRUE(pressAlertButton("Just use players"));
    EXPECT_TRUE(delegate.answers.empty());
    runUntilIdle();
    EXPECT_EQ(delegate.answers, (std::vector<std::pair<int, int>>{{101, 2}}));
}

// With only two buttons the cancel button is shown first, not last as with three, and it still
// answers index 0.
TEST_F(AlertTest, LegacyAlertCancelButtonIsIndexZero) {
    RecordingAlertDelegate delegate;
    auto alert = AlertView::create("", "__continue_game__", &delegate, "No", {"Yes"});
    alert->setTag(103);
    alert->show();
    EXPECT_EQ(visibleAlertButtonTitles(), (std::vector<std::string>{"No", "Yes"}));
    ASSERT_TRUE(pressAlertButton("No"));
    runUntilIdle();
    EXPECT_EQ(delegate.answers, (std::vector<std::pair<int, int>>{{103, 0}}));
}

// While the alert shows, taps near a top corner and near the bottom both fail to reach the
// covering Button; once it is dismissed, a tap at (20,20) counts once.
TEST_F(AlertTest, AnAlertIsModalTapsAroundItReachNothing) {
    RecordingAlertDelegate delegate;
    AlertView::create("", "__two_players__", &delegate, "OK")->show();
    runUntilIdle();
    tap({20, 20});
    tap({384, 900});
    EXPECT_EQ(behindTaps, 0);
    EXPECT_TRUE(isShowingAlert());
    ASSERT_TRUE(pressAlertButton("OK"));
    runUntilIdle();
    tap({20, 20});
    EXPECT_EQ(behindTaps, 1) << "once the alert is gone the board takes taps again";
}

// show() on the second alert while the first is visible queues it, and pressing OK brings it up at
// once with no run loop pass; both answers then arrive in order with index 0.
TEST_F(AlertTest, AlertsAskedForTogetherShowOneAfterTheOther) {
    RecordingAlertDelegate delegate;
    auto first = AlertView::create("", "first", &delegate, "OK");
    first->setTag(1);
    auto second = AlertView::create("", "second", &delegate, "OK");
    second->setTag(2);
    first->show();
    second->show();
    EXPECT_EQ(visibleAlertMessage(), "first");
    ASSERT_TRUE(pressAlertButton("OK"));
    EXPECT_EQ(visibleAlertMessage(), "second");
    ASSERT_TRUE(pressAlertButton("OK"));
    runUntilIdle();
    EXPECT_EQ(delegate.answers, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

// The test keeps no reference to the created AlertView, so it passes only if a shown alert is kept
// alive until its answer is delivered.
TEST_F(AlertTest, AShownLegacyAlertStaysAliveWithoutOtherOwners) {
    RecordingAlertDelegate delegate;
    AlertView::create("", "kept", &delegate, "OK")->show();
    ASSERT_TRUE(pressAlertButton("OK"));
    runUntilIdle();
    EXPECT_EQ(delegate.answers.size(), 1u);
}

// pressAlertButton returns false for a title the dialog does not have, and the alert stays up.
TEST_F(AlertTest, PressingATitleThatIsNotThereDoesNothing) {
    RecordingAlertDelegate delegate;
    AlertView::create("", "m", &delegate, "OK")->show();
    EXPECT_FALSE(pressAlertButton("Cancel"));
    EXPECT_TRUE(isShowingAlert());
}

// Dismissing through the presenting controller runs the completion but none of the actions.
TEST_F(AlertTest, DismissingAnAlertControllerInCodeGivesNoAnswer) {
    bool ran = false;
    auto alert = AlertController::create("t", "m", AlertControllerStyle::Alert);
    alert->addAction(
        AlertAction::create("OK", AlertActionStyle::Default, [&](AlertAction&) { ran = true; }));
    board().presentViewController(alert, false);
    bool completed = false;
    board().dismissViewController(false, [&] { completed = true; });
    EXPECT_FALSE(isShowingAlert());
    runUntilIdle();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(completed);
    EXPECT_EQ(board().presentedViewController(), nullptr);
}

// With no window and no root view, show() keeps the alert pending; it becomes visible as soon as
// showWindow supplies a window, with no run loop pass in between.
TEST_F(AlertTest, AnAlertWaitsForAKeyWindow) {
    window.reset();
    dispatcher.setRootView(nullptr);
    RecordingAlertDelegate delegate;
    AlertView::create("", "waiting", &delegate, "OK")->show();
    EXPECT_FALSE(isShowingAlert());
    showWindow();
    EXPECT_EQ(visibleAlertMessage(), "waiting");
}

// A presented controller that supports only landscape right gives the dialog 1024 by 768 bounds
// and a quarter-turn rotation.
TEST_F(AlertTest, TheDialogIsTurnedWithAPresentedControllersOrientation) {
    class Landscape : public ViewController {
    public:
        unsigned supportedInterfaceOrientations() const override {
            return InterfaceOrientationMaskLandscapeRight;
        }
    };
    board().presentViewController(std::make_shared<Landscape>(), false);
    runUntilIdle();
    RecordingAlertDelegate delegate;
    AlertView::create("", "turned", &delegate, "OK")->show();
    const AlertDialogView* dialog = AlertPresenter::shared().visibleDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bounds().size, (Size{1024, 768}));
    EXPECT_TRUE(dialog->transform().nearlyEquals(AffineTransform::makeRotation(M_PI / 2)));
    EXPECT_TRUE(pressAlertButton("OK"));
}

// resetSharedForTesting drops both the visible alert and the queued one, so the new application
// shows none and has nothing pending.
TEST_F(AlertTest, ANewApplicationStartsWithoutTheOldOnesAlerts) {
    RecordingAlertDelegate delegate;
    AlertView::create("", "left over", &delegate, "OK")->show();
    AlertView::create("", "waiting", &delegate, "OK")->show();
    Application::resetSharedForTesting();
    showWindow();
    EXPECT_FALSE(isShowingAlert());
    EXPECT_EQ(AlertPresenter::shared().pendingCount(), 0u);
}

// The switch-off made by setAvailableForTesting lasts only until the shared application is reset.
TEST_F(AlertTest, AlertControllersCanBeSwitchedOffForTheLegacyPath) {
    EXPECT_TRUE(AlertController::isAvailable());
    AlertController::setAvailableForTesting(false);
    EXPECT_FALSE(AlertController::isAvailable());
    Application::resetSharedForTesting();
    EXPECT_TRUE(AlertController::isAvailable());
}

// styles gives the style of each button in creation order; expected gives the creation index of
// each button in the order displayOrder returns them.
struct OrderCase {
    std::vector<AlertActionStyle> styles;
    std::vector<int> expected; // answer indexes in display order
};

// Names a case in test output by its button count alone.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.styles.size() << " buttons";
}

class AlertOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Each button is titled b0, b1 and so on, and its answerIndex is its position, so shown lists
// which created button lands in each display slot. For example {Cancel, Default, Default} gives
// {1, 2, 0}, with the cancel moved to the end, while {Default, Cancel} gives {1, 0}, with the
// cancel moved to the front.
TEST_P(AlertOrderTest, ButtonsAreArrangedAsThePlatformDoes) {
    std::vector<AlertButtonSpec> buttons;
    for (size_t i = 0; i < GetParam().styles.size(); ++i) {
        buttons.push_back({"b" + std::to_string(i), GetParam().styles[i], static_cast<int>(i)});
    }
    std::vector<int> shown;
    for (const auto& b : AlertPresenter::displayOrder(buttons)) {
        shown.push_back(b.answerIndex);
    }
    EXPECT_EQ(shown, GetParam().expected);
}

using S = AlertActionStyle;
// Destructive buttons keep their place in both cases that use them; only Cancel is moved.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AlertOrderTest,
    ::testing::Values(OrderCase{{S::Cancel}, {0}}, OrderCase{{S::Default, S::Destructive}, {0, 1}},
                      OrderCase{{S::Default, S::Cancel}, {1, 0}},
                      OrderCase{{S::Cancel, S::Default, S::Default}, {1, 2, 0}},
                      OrderCase{{S::Default, S::Default, S::Destructive}, {0, 1, 2}}));

} // namespace
} // namespace pf::test
