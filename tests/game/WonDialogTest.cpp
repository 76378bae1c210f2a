/*
 * Checks the win dialog laid over the board: its frame and box position, each seat's picture, its
 * label and OK button, its fade-in and fade-out timing, and that closing reaches didClose exactly
 * once. show places the dialog as the controller does, by adding it to the controller's view and
 * storing it in wonDialog, and wires didClose to a counter. Time moves only through advance, and
 * taps go through the harness's hit testing. The parameterized plans mix screen taps and direct
 * calls of the action at set times to pin down when the single close happens.
 */
#include "game/screens/WonDialog.h"

#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/GameTestSupport.h"

#include <algorithm>
#include <vector>

namespace {

class WonDialogTest : public BoardTest {
protected:
    // Builds the board in the constructor, so every test starts with a ready controller.
    WonDialogTest() { build(); }

    // Shown as the controller shows it: over its view, kept without ownership.
    std::shared_ptr<WonDialog> show(int seat, const std::string& name) {
        auto dialog = WonDialog::create(seat, name, controller.get());
        // Counting calls lets the tests tell "never", "once" and "more than once" apart.
        dialog->didClose = [this] { ++closedCalls; };
        controller->view()->addSubview(dialog);
        controller->wonDialog = dialog;
        return dialog;
    }

    static pf::ImageView& picture(const WonDialog& dialog) {
        // The picture, label and button are found by position in cont's subviews (0, 1 and 2), so
        // reordering them breaks these helpers.
        return static_cast<pf::ImageView&>(*dialog.cont->subviews().at(0));
    }
    static pf::Label& label(const WonDialog& dialog) {
        return static_cast<pf::Label&>(*dialog.cont->subviews().at(1));
    }

    int closedCalls = 0;
};

TEST_F(WonDialogTest, CoversTheBoardWithTheBoxTwoFifthsDown) {
    auto dialog = show(3, "ANA");
    EXPECT_EQ(dialog->frame(), controller->view()->bounds());
    EXPECT_EQ(dialog->frame(), pf::Rect(0, 0, 768, 1024));
    EXPECT_TRUE(dialog->backgroundColor().isClear());
    // The box is centred across, (768 - 453) / 2 = 157.5, and two fifths of the spare height down,
    // (1024 - 273) * 0.4 = 300.4.
    EXPECT_TRUE(rectNear(dialog->cont->frame(), {157.5, 300.4, 453, 273}));
    ASSERT_EQ(dialog->subviews().size(), 1u);
    EXPECT_EQ(dialog->subviews()[0].get(), dialog->cont);

    // Picture, text and button, back to front.
    ASSERT_EQ(dialog->cont->subviews().size(), 3u);
    EXPECT_EQ(picture(*dialog).frame(), pf::Rect(0, 0, 453, 273));
    EXPECT_EQ(picture(*dialog).image(), SDC::themeImage("won.p3.png"));
    ASSERT_NE(picture(*dialog).image(), nullptr);

    const pf::Label& text = label(*dialog);
    EXPECT_EQ(text.frame(), pf::Rect(40, 122, 378, 40));
    EXPECT_EQ(text.text(), "ANA WON!");
    EXPECT_EQ(text.font().pointSize(), 40);
    EXPECT_EQ(text.font().familyName(), pf::Font::kSystemFamily);
    EXPECT_TRUE(text.adjustsFontSizeToFitWidth());
    EXPECT_EQ(text.textAlignment(), pf::TextAlignment::Center);
    ASSERT_TRUE(text.textColor().isPattern());
    // The text is coloured with a pattern made from an image, not a plain colour.
    EXPECT_EQ(text.textColor().pattern(), SDC::themeImage("won.txt.bg.png"));

    ASSERT_EQ(dialog->cont->subviews()[2].get(), dialog->btnOk);
    pf::Button& ok = *dialog->btnOk;
    EXPECT_EQ(ok.frame(), pf::Rect(100, 185, 255, 45));
    EXPECT_EQ(ok.titleForState(pf::ControlStateNormal), pf::localizedString("OK"));
    EXPECT_EQ(ok.titleLabel()->font().pointSize(), 18);
    EXPECT_EQ(ok.titleColorForState(pf::ControlStateNormal), pf::Color(0.2, 0.2, 0.2, 1));
    // Both button states use stretchable images with caps of 15; the check after the loop shows
    // the two images differ.
    for (unsigned state : {pf::ControlStateNormal, pf::ControlStateHighlighted}) {
        const auto image = ok.backgroundImageForState(state);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->leftCapWidth(), 15);
        EXPECT_EQ(image->topCapHeight(), 15);
    }
    EXPECT_NE(ok.backgroundImageForState(pf::ControlStateHighlighted),
              ok.backgroundImageForState(pf::ControlStateNormal));
}

TEST_F(WonDialogTest, EachSeatShowsItsOwnPicture) {
    for (int seat = 1; seat <= 4; ++seat) {
        auto dialog = WonDialog::create(seat, "X", controller.get());
        EXPECT_EQ(picture(*dialog).image(),
                  SDC::themeImage("won.p" + std::to_string(seat) + ".png"));
    }
}

TEST_F(WonDialogTest, FadesInOverOneSecondAndOutOverSevenTenths) {
    auto dialog = show(1, "ANA");
    // Samples between 0.1 and 0.9 allow any easing curve while still proving a fade is under way.
    EXPECT_DOUBLE_EQ(dialog->cont->presentationAlpha(), 0);
    advance(0.5);
    const double half = dialog->cont->presentationAlpha();
    EXPECT_GT(half, 0.1);
    EXPECT_LT(half, 0.9);
    advance(0.5);
    EXPECT_DOUBLE_EQ(dialog->cont->presentationAlpha(), 1);
    // No animation is left running once the second second has passed.
    EXPECT_FALSE(pf::Animation::isAnimating());

    dialog->onOkButton();
    advance(0.35);
    const double out = dialog->cont->presentationAlpha();
    EXPECT_GT(out, 0.1);
    EXPECT_LT(out, 0.9);
    advance(0.35);
    EXPECT_DOUBLE_EQ(dialog->cont->presentationAlpha(), 0);
}

TEST_F(WonDialogTest, TheControllerHearsOfOkOnlyAfterTheFadeOut) {
    auto dialog = show(2, "ANA");
    advance(1.0);
    EXPECT_EQ(harness.tap(*dialog->btnOk), dialog->btnOk);
    EXPECT_TRUE(dialog->isClosing());
    // The tap came at 1.0, so didClose is still silent at 0.69 seconds after it and fires at 0.7.
    advance(0.69);
    EXPECT_EQ(closedCalls, 0);
    advance(0.01);
    EXPECT_EQ(closedCalls, 1);
}

struct TapPlan {
    const char* name;
    std::vector<double> tapTimes;  // seconds after the dialog appears, through the screen
    std::vector<double> callTimes; // direct calls of the action
    // An absolute time since the dialog appeared. For example, taps at 0.2 and 0.6 fall in the
    // fade-in and are swallowed, and the tap at 1.2 closes at 1.2 + 0.7 = 1.9.
    double closedAt;
    friend void PrintTo(const TapPlan& plan, std::ostream* out) { *out << plan.name; }
};

class WonDialogTaps : public WonDialogTest, public ::testing::WithParamInterface<TapPlan> {};

TEST_P(WonDialogTaps, ClosesExactlyOnce) {
    const TapPlan& plan = GetParam();
    auto dialog = show(4, "ANA");
    struct Event {
        double at;
        bool tap;
    };
    std::vector<Event> events;
    for (double t : plan.tapTimes) {
        events.push_back({t, true});
    }
    for (double t : plan.callTimes) {
        events.push_back({t, false});
    }
    // Taps and calls are merged in time order, so each advance step below is zero or positive.
    std::sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.at < b.at; });
    double now = 0;
    for (const Event& event : events) {
        advance(event.at - now);
        now = event.at;
        if (event.tap) {
            harness.tap(*dialog->btnOk);
        } else {
            dialog->onOkButton();
        }
    }
    // Stops 0.01 short of closedAt to show that didClose has not come early.
    advance(plan.closedAt - 0.01 - now);
    EXPECT_EQ(closedCalls, 0);
    advance(0.01);
    EXPECT_EQ(closedCalls, 1);
    advance(5);
    EXPECT_EQ(closedCalls, 1);
    // After the close, further calls and taps must not raise the count.
    for (int i = 0; i < 3; ++i) {
        dialog->onOkButton();
        harness.tap(*dialog->btnOk);
    }
    advance(5);
    EXPECT_EQ(closedCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, WonDialogTaps,
    ::testing::Values(
        // Taps while the box fades in are swallowed; the first one after it counts.
        TapPlan{"TapsDuringTheFadeInThenOneAfter", {0.2, 0.6, 1.2}, {}, 1.9},
        TapPlan{"TwiceMoreDuringTheFadeOut", {1.0, 1.3, 1.6}, {}, 1.7},
        TapPlan{"ManyTapsInOneInstant", {1.5, 1.5, 1.5, 1.5}, {}, 2.2},
        // An action that does arrive during the fade-in fades out from there.
        TapPlan{"ActionDuringTheFadeIn", {}, {0.3, 0.5, 0.9}, 1.0},
        TapPlan{"ActionAgainDuringTheFadeOut", {1.1}, {1.2, 1.5, 1.79}, 1.8}),
    [](const auto& plan) { return std::string(plan.param.name); });

TEST_F(WonDialogTest, AGoneDialogTellsNobody) {
    auto dialog = show(1, "ANA");
    advance(1.0);
    dialog->onOkButton();
    // The dialog is removed from the view and then released before its fade-out ends; after that,
    // the end of the fade calls nobody.
    dialog->removeFromSuperview();
    dialog.reset();
    advance(2.0);
    EXPECT_EQ(closedCalls, 0);
}

TEST_F(WonDialogTest, TheNameIsPlainText) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Format-like characters pass through unchanged, which shows the name is not used as a format
    // string.
    const std::vector<Case> cases = {
        {"ANA", "ANA WON!"},
        {"", " WON!"}, // no name: nothing in its place
        {"%@ %d %s %n %%", "%@ %d %s %n %% WON!"},
        {"100%", "100% WON!"},
    };
    for (const Case& c : cases) {
        auto dialog = WonDialog::create(1, c.name, controller.get());
        EXPECT_EQ(label(*dialog).text(), c.shown) << c.name;
    }
}

TEST_F(WonDialogTest, ALongNameShrinksToFitTheWidth) {
    auto shortName = WonDialog::create(1, "ANA", controller.get());
    // A short name fits at the full 40 points.
    EXPECT_DOUBLE_EQ(label(*shortName).fittedFontSize(), 40);

    auto dialog = WonDialog::create(1, "BARTHOLOMEW THE MAGNIFICENT", controller.get());
    const pf::Label& text = label(*dialog);
    const double fitted = text.fittedFontSize();
    EXPECT_LT(fitted, 40);
    EXPECT_GT(fitted, 5);
    // The fitted size keeps the text within the label's width of 378, with 1 point allowed for
    // rounding; the next check shows that the full size would overflow it.
    EXPECT_LE(text.font().withSize(fitted).sizeOfString(text.text()).width, 378 + 1);
    EXPECT_GT(text.font().sizeOfString(text.text()).width, 378);
}

TEST_F(WonDialogTest, TapsOutsideTheBoxReachNothing) {
    auto dialog = show(2, "ANA");
    PlayerRecord* seat2 = controller->player(2);
    const std::vector<pf::Point> outside = {
        pf::test::HeadlessHarness::centerOf(*controller->infoButton),
        pf::test::HeadlessHarness::centerOf(*seat2->plate),
        pf::test::HeadlessHarness::centerOf(*seat2->figures[0]),
        {10, 10},
        {760, 1000},
    };
    // While the box fades in and once it stands.
    for (double step : {0.0, 0.5, 1.0}) {
        // The steps add up to 0, 0.5 and 1.5 seconds, so the taps come twice during the fade-in
        // and once after it.
        advance(step);
        for (const pf::Point& point : outside) {
            // The full-screen dialog takes every hit outside its box, so nothing beneath it
            // reacts.
            EXPECT_EQ(harness.dispatcher().hitTest(point), dialog.get())
                << point.x << "," << point.y;
            harness.tapAt(point);
        }
    }
    EXPECT_EQ(closedCalls, 0);
    EXPECT_FALSE(dialog->isClosing());
    // Inside the box, once it stands, OK takes the tap.
    EXPECT_EQ(harness.dispatcher().hitTest(pf::test::HeadlessHarness::centerOf(*dialog->btnOk)),
              dialog->btnOk);
}

} // namespace
