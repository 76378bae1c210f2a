/*
 * Tests the settings screen over a board in a window, with English strings. The cases cover
 * opening on the first run and recording the run at the first close, and one screen per open. They
 * also cover the panel layout, the dice-mode buttons and the rows each mode shows, the switches
 * and the six-chance slider and what they store. Theme previews, the scrolling theme row, restart
 * and done, and taps during the 0.2 s slides are checked too. open() launches if needed, shows the
 * screen and waits past the slide-in; shown() is null once the screen has closed.
 */
#include "game/screens/InfoView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/ScreensTestSupport.h"
#include "tests/support/FileText.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace {

class InfoViewTest : public WindowedBoardTest {
protected:
    // English is fixed so titles such as "Restart Game" match; the destructor clears the override.
    InfoViewTest() { pf::Localization::setLanguageForTesting("en"); }
    ~InfoViewTest() override { pf::Localization::setLanguageForTesting(std::nullopt); }

    // The board with the settings screen open and slid in.
    InfoView& open() {
        // Tests that launched first, with their own settings stored, keep that controller; the
        // others get a plain launch.
        if (!controller) {
            launch();
        }
        controller->showInfoDialog();
        // Waits 0.05 s past the slide so the frames are final.
        advance(InfoView::kSlideDuration + 0.05);
        return *controller->infoView;
    }
    InfoView* shown() const { return controller->infoView.get(); }
    void tap(const pf::View& view) { tapAt(centreOnCanvas(view)); }
    // A value change made by the user.
    void slideTo(double value) {
        // setValue alone sends no notification; sending ValueChanged plays the user's action so
        // the screen stores the value.
        shown()->sliderThrowSixChanceFactor->setValue(value);
        shown()->sliderThrowSixChanceFactor->sendActionsForControlEvents(
            pf::ControlEventValueChanged);
    }
    bool storedRunAlready() const {
        // Saves reach the disk on the writer thread.
        pf::UserDefaults::standard().waitUntilSaved();
        // Looks for the key in the saved file's text rather than the value in memory, proving that
        // it reached the disk.
        return pf::test::fileText(xdg.defaultsPath()).find("<key>runAlready</key>") !=
               std::string::npos;
    }
};

TEST_F(InfoViewTest, TheFirstRunOpensTheScreenAndItsFirstCloseMarksTheRun) {
    launch(true);
    // Straight after this launch the screen must be open, on top of the board, and reported to
    // analytics.
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(controller->view()->subviews().back(), controller->infoView);
    EXPECT_EQ(analytics().back(), "screen:settings");

    // Slides up from below the screen in 0.2 s, the dim background at full strength.
    EXPECT_TRUE(rectNear(shown()->cont->presentationFrame(), {84, 1200, 600, 860}));
    EXPECT_DOUBLE_EQ(shown()->blenda->presentationAlpha(), 1.0);
    advance(InfoView::kSlideDuration + 0.01);
    // The 600x860 panel ends centred: x 84 = (768-600)/2 and y 82 = (1024-860)/2, having started
    // at y 1200, below the 1024-high screen.
    EXPECT_TRUE(rectNear(shown()->cont->presentationFrame(), {84, 82, 600, 860}));
    EXPECT_FLOAT_EQ(shown()->yo, 790);

    tap(*shown()->btnDone);
    // Done starts the slide-out; the screen goes only after that slide and an idle run loop.
    EXPECT_NE(shown(), nullptr) << "closes after the slide-out";
    advance(InfoView::kSlideDuration + 0.01);
    runUntilIdle();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(pf::UserDefaults::standard().boolForKey("runAlready"));
    EXPECT_TRUE(storedRunAlready()) << "written at once";

    // Later closes leave the flag as it is; a closed screen removes nothing.
    open();
    tap(*shown()->btnRestart);
    advance(1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(pf::UserDefaults::standard().boolForKey("runAlready"));
    // Calling the close handler with no screen open must leave it null.
    controller->infoDialogClosed();
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(InfoViewTest, ALaterRunDoesNotOpenTheScreen) {
    launch();
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(InfoViewTest, TheSettingsButtonOpensOneScreen) {
    launch();
    tap(*controller->infoButton);
    InfoView* first = shown();
    ASSERT_NE(first, nullptr);
    // Showing again while open keeps the same screen; counting InfoView subviews confirms no
    // second one was added.
    controller->showInfoDialog();
    EXPECT_EQ(shown(), first);
    size_t screens = 0;
    for (const auto& view : controller->view()->subviews()) {
        screens += dynamic_cast<InfoView*>(view.get()) != nullptr;
    }
    EXPECT_EQ(screens, 1u);
}

TEST_F(InfoViewTest, LaysOutThePanelTopToBottom) {
    InfoView& screen = open();
    struct Expected {
        const pf::View* view;
        pf::Rect frame;
    };
    // Frames are in the 600-wide panel, except blenda, which covers the 768x1024 screen; for
    // example, the switches end at 500+94 = 594.
    const Expected table[] = {
        {screen.diceMode3D.get(), {76, 180, 109, 105}},
        {screen.LdiceMode3D.get(), {66, 260, 129, 60}},
        {screen.diceModeComp.get(), {245, 180, 109, 105}},
        {screen.LdiceModeComp.get(), {235, 260, 129, 60}},
        {screen.diceModeHuman.get(), {414, 180, 109, 105}},
        {screen.LdiceModeHuman.get(), {406, 260, 129, 60}},
        {screen.labelContinueWhenSomeoneWins.get(), {50, 360, 300, 40}},
        {screen.switchContinueWhenSomeoneWins.get(), {500, 367, 94, 27}},
        {screen.labelThreeThrows.get(), {50, 410, 300, 40}},
        {screen.switchThreeThrows.get(), {500, 417, 94, 27}},
        {screen.labelThrowSixChanceFactor.get(), {50, 450, 270, 60}},
        {screen.sliderThrowSixChanceFactor.get(), {430, 466, 120, 27}},
        {screen.labelThrowSixChanceFactorInfo.get(), {400, 469, 270, 20}},
        {screen.themesScrollView.get(), {32, 570, 538, 180}},
        {screen.btnRestart.get(), {200, 790, 210, 49}},
        {screen.btnDone.get(), {430, 790, 140, 49}},
        {screen.blenda.get(), {0, 0, 768, 1024}},
    };
    for (const Expected& e : table) {
        EXPECT_TRUE(rectNear(e.view->frame(), e.frame));
    }
    // Tags 1 to 3 are what ModeCase.tag picks a button by.
    EXPECT_EQ(screen.diceMode3D->tag(), 1);
    EXPECT_EQ(screen.diceModeComp->tag(), 2);
    EXPECT_EQ(screen.diceModeHuman->tag(), 3);
    EXPECT_EQ(screen.btnRestart->currentTitle(), "Restart Game");
    EXPECT_EQ(screen.btnDone->currentTitle(), "Done");
    EXPECT_TRUE(screen.blenda->isUserInteractionEnabled());
    EXPECT_EQ(screen.blenda->image(), SDC::themeImage("dimBackground.png"));
}

TEST_F(InfoViewTest, SectionRulesFrameTheirTitleAndEndFifteenPointsFromTheEdges) {
    InfoView& screen = open();
    // The rule under the logo: title, left rule, right rule, added in that order.
    const pf::Label* title = nullptr;
    size_t at = 0;
    const auto& parts = screen.cont->subviews();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (auto* label = dynamic_cast<const pf::Label*>(parts[i].get());
            label && label->text() == "DICE MODE") {
            title = label;
            at = i;
        }
    }
    ASSERT_NE(title, nullptr);
    ASSERT_GT(parts.size(), at + 2);
    const pf::Rect t = title->frame();
    // The title is centred at x 300, half the panel's width.
    EXPECT_NEAR(t.center().x, 300, 1e-9);
    EXPECT_NEAR(t.center().y, 170, 1e-9);
    const pf::Rect left = parts[at + 1]->frame();
    const pf::Rect right = parts[at + 2]->frame();
    // The left rule runs from 15 to 10 points short of the title, so its width is (t.x()-10)-15 =
    // t.x()-25.
    EXPECT_TRUE(rectNear(left, {15, 171, t.x() - 25, 1}));
    EXPECT_NEAR(left.maxX(), t.x() - 10, 1e-9);
    EXPECT_NEAR(right.x(), t.maxX() + 10, 1e-9);
    EXPECT_NEAR(right.maxX(), 600 - 15, 1e-9);
    EXPECT_EQ(parts[at + 1]->backgroundColor(), pf::Color::colorWithWhite(0.4));
}

struct ModeCase {
    // The button tag tapped, the mode it must store, whether the six-chance row shows, and whether
    // the three-throws switch is enabled.
    int tag;
    int mode;
    bool sixRowShown;
    bool threeThrowsEnabled;
};

// Names each case by its mode in gtest output.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

class InfoViewModeTest : public InfoViewTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(InfoViewModeTest, ADiceModeTapStoresTheModeAndShowsItsRows) {
    const ModeCase& c = GetParam();
    InfoView& screen = open();
    pf::Button* buttons[] = {screen.diceMode3D.get(), screen.diceModeComp.get(),
                             screen.diceModeHuman.get()};
    pf::Label* captions[] = {screen.LdiceMode3D.get(), screen.LdiceModeComp.get(),
                             screen.LdiceModeHuman.get()};
    const char* glows[] = {"dicePick3DGlow.png", "dicePickCompGlow.png", "dicePickHandGlow.png"};
    const char* plains[] = {"dicePick3D.png", "dicePickComp.png", "dicePickHand.png"};
    // Tag n selects element n-1 of each array.
    tap(*buttons[c.tag - 1]);

    EXPECT_EQ(SDC::diceMode(), c.mode);
    for (int i = 0; i < 3; ++i) {
        const bool selected = i == c.tag - 1;
        EXPECT_EQ(buttons[i]->backgroundImageForState(pf::ControlStateNormal),
                  pf::Image::imageNamed(selected ? glows[i] : plains[i]));
        // The chosen button and caption are fully opaque and the other two are at 0.7.
        EXPECT_DOUBLE_EQ(buttons[i]->alpha(), selected ? 1.0 : 0.7);
        EXPECT_DOUBLE_EQ(captions[i]->alpha(), selected ? 1.0 : 0.7);
    }
    EXPECT_EQ(!screen.labelThrowSixChanceFactor->isHidden(), c.sixRowShown);
    EXPECT_EQ(!screen.sliderThrowSixChanceFactor->isHidden(), c.sixRowShown);
    EXPECT_EQ(!screen.labelThrowSixChanceFactorInfo->isHidden(), c.sixRowShown);
    EXPECT_EQ(screen.switchThreeThrows->isEnabled(), c.threeThrowsEnabled);
    EXPECT_EQ(screen.labelThreeThrows->isEnabled(), c.threeThrowsEnabled);
}

// Only the computer die shows the six-chance row, and only the manual die disables the
// three-throws switch.
INSTANTIATE_TEST_SUITE_P(Modes, InfoViewModeTest,
                         ::testing::Values(ModeCase{1, DiceMode3D, false, true},
                                           ModeCase{2, DiceModeComputer, true, true},
                                           ModeCase{3, DiceModeManual, false, false}));

TEST_F(InfoViewTest, TheManualDieSwitchesTheThreeThrowsOffUntilTheUserTurnsThemOn) {
    InfoView& screen = open();
    ASSERT_TRUE(screen.switchThreeThrows->isOn());
    // The manual die turns three throws off in both the settings and the switch; going back to the
    // computer die enables the switch but leaves it off until it is tapped.
    tap(*screen.diceModeHuman);
    EXPECT_TRUE(SDC::disableThreeThrows());
    EXPECT_FALSE(screen.switchThreeThrows->isOn());

    tap(*screen.diceModeComp);
    EXPECT_TRUE(screen.switchThreeThrows->isEnabled());
    EXPECT_FALSE(screen.switchThreeThrows->isOn());
    tap(*screen.switchThreeThrows);
    EXPECT_TRUE(screen.switchThreeThrows->isOn());
    EXPECT_FALSE(SDC::disableThreeThrows());
}

TEST_F(InfoViewTest, OpeningWithTheManualDieStoredStoresNoThreeThrows) {
    launch();
    // A stored mix of the manual die with three throws allowed: opening the screen must store
    // three throws as disabled.
    SDC::setDiceMode(DiceModeManual);
    SDC::setDisableThreeThrows(false);
    open();
    EXPECT_TRUE(SDC::disableThreeThrows());
    EXPECT_FALSE(shown()->switchThreeThrows->isEnabled());
}

TEST_F(InfoViewTest, TheContinueSwitchStoresItsState) {
    InfoView& screen = open();
    ASSERT_FALSE(screen.switchContinueWhenSomeoneWins->isOn());
    tap(*screen.switchContinueWhenSomeoneWins);
    EXPECT_TRUE(SDC::continueWhenSomeoneWins());
    tap(*screen.switchContinueWhenSomeoneWins);
    EXPECT_FALSE(SDC::continueWhenSomeoneWins());
}

struct SlideCase {
    // The value given to the slider and the whole number that must be stored and shown with "x".
    double value;
    int stored;
};

void PrintTo(const SlideCase& c, std::ostream* os) {
    *os << c.value;
}

class InfoViewSliderTest : public InfoViewTest, public ::testing::WithParamInterface<SlideCase> {};

// The value is cut, not rounded: 5.9 stores 5 and 0.99 stores 0, while 9.0 lies beyond the track
// and ends as 6.
TEST_P(InfoViewSliderTest, TheSixChanceIsTheSliderValueCutToAWholeNumber) {
    open();
    slideTo(GetParam().value);
    EXPECT_EQ(SDC::throwSixChanceFactor(), GetParam().stored);
    EXPECT_EQ(shown()->labelThrowSixChanceFactorInfo->text(),
              std::to_string(GetParam().stored) + "x");
}

INSTANTIATE_TEST_SUITE_P(Values, InfoViewSliderTest,
                         ::testing::Values(SlideCase{0.0, 0}, SlideCase{0.99, 0}, SlideCase{5.9, 5},
                                           SlideCase{6.0, 6}, SlideCase{9.0, 6}));

TEST_F(InfoViewTest, DraggingTheSliderToTheEndStoresSix) {
    InfoView& screen = open();
    // The computer die first, so the slider row is shown and takes the drag.
    tap(*screen.diceModeComp);
    const pf::Slider& slider = *screen.sliderThrowSixChanceFactor;
    const pf::Point thumb = onCanvas(slider, slider.thumbRect().center());
    // 200 points to the right passes the 120-point slider's end, so the thumb stops at its
    // maximum.
    harness.swipe(thumb, thumb + pf::Point{200, 0});
    EXPECT_EQ(SDC::throwSixChanceFactor(), 6);
    EXPECT_EQ(screen.labelThrowSixChanceFactorInfo->text(), "6x");
}

TEST_F(InfoViewTest, AStoredFactorAboveTheTrackShowsAsStoredWithTheThumbAtTheEnd) {
    launch();
    // A stored 9 lies beyond the slider's top of 6; the label shows 9, the thumb sits at 6, and
    // opening does not rewrite the setting.
    SDC::setThrowSixChanceFactor(9);
    open();
    EXPECT_EQ(shown()->labelThrowSixChanceFactorInfo->text(), "9x");
    EXPECT_DOUBLE_EQ(shown()->sliderThrowSixChanceFactor->value(), 6);
    EXPECT_EQ(SDC::throwSixChanceFactor(), 9);
}

TEST_F(InfoViewTest, AThemePreviewReskinsTheBoardAndTheScreenStays) {
    InfoView& screen = open();
    const auto& themes = SDC::themes();
    ASSERT_GE(themes.size(), 2u);
    const auto& previews = screen.themesScrollView->subviews();
    std::vector<pf::Button*> buttons;
    for (const auto& view : previews) {
        // Buttons with a negative tag are left out, so only the preview buttons are counted.
        if (auto* button = dynamic_cast<pf::Button*>(view.get()); button && button->tag() >= 0) {
            buttons.push_back(button);
        }
    }
    ASSERT_EQ(buttons.size(), themes.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Preview i sits at x 138*i: 120 points wide with an 18-point gap.
        EXPECT_TRUE(rectNear(buttons[i]->frame(), {138.0 * i, 0, 120, 160}));
        EXPECT_EQ(buttons[i]->backgroundImageForState(pf::ControlStateNormal),
                  SDC::themeImageForThemeAtIndex("themePreview.png", static_cast<int>(i)));
    }
    const auto before = buttons[1]->backgroundImageForState(pf::ControlStateNormal);

    // The tap switches the theme and re-skins the board, while the preview keeps its image and
    // place and the screen stays open.
    tap(*buttons[1]);
    EXPECT_EQ(SDC::themeName(), themes[1].name);
    EXPECT_EQ(controller->boardBackground->image(), SDC::themeImage("background.png"));
    EXPECT_EQ(shown(), &screen);
    EXPECT_EQ(buttons[1]->backgroundImageForState(pf::ControlStateNormal), before);
    EXPECT_TRUE(rectNear(buttons[1]->frame(), {138, 0, 120, 160}));
    EXPECT_EQ(pf::UserDefaults::standard().objectForKey("selectedThemeIndex"), nullptr)
        << "the choice is kept only with a saved game";
}

class InfoViewThemeRowTest : public InfoViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(InfoViewThemeRowTest, FourThemesFitAndFiveScroll) {
    // Counted from the folder: asking the settings would fix the folder they read.
    size_t shipped = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::getenv("PAWNFARE_RESOURCES"))) {
        shipped += entry.path().filename().string().ends_with(".theme.bundle");
    }
    ScratchResources resources;
    // For example, with 3 shipped themes and a parameter of 5, this adds zz0 and zz1.
    const int extra = GetParam() - static_cast<int>(shipped);
    ASSERT_GE(extra, 0);
    for (int i = 0; i < extra; ++i) {
        resources.addThemeLike("zz" + std::to_string(i), "");
    }
    resources.install();
    launch();
    ASSERT_EQ(SDC::themes().size(), static_cast<size_t>(GetParam()));
    pf::ScrollView& row = *open().themesScrollView;
    // Four themes give 534 points, which fit the 538-point row, so it cannot scroll; five give
    // 672, so the furthest offset is 672-538 = 134.
    const double width = 138.0 * (GetParam() - 1) + 120;
    EXPECT_DOUBLE_EQ(row.contentSize().width, width);
    EXPECT_DOUBLE_EQ(row.contentSize().height, 180);

    const pf::Point from = onCanvas(row, {500, 90});
    harness.swipe(from, from - pf::Point{400, 0});
    advance(1); // lets a rubber band settle
    if (GetParam() <= 4) {
        EXPECT_DOUBLE_EQ(row.contentOffset().x, 0);
    } else {
        EXPECT_DOUBLE_EQ(row.contentOffset().x, width - 538) << "the last preview shows";
    }
    // The board is taken down inside the test so it goes before the local scratch folder resets
    // the bundle and deletes the files it loaded from.
    controller->view()->removeFromSuperview();
    harness.setRoot(std::make_shared<pf::View>(pf::Rect{0, 0, 768, 1024}));
    controller.reset();
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Themes, InfoViewThemeRowTest, ::testing::Values(4, 5));

TEST_F(InfoViewTest, RestartRunsAfterTheSlideOutThenCloses) {
    launch();
    // Seat 2 is active and current in a running game, so the restart has something to undo.
    controller->player(2)->isActive = true;
    controller->gameState = GameStateThrow;
    controller->currentPlayerIndex = 2;
    open();
    tap(*shown()->btnRestart);
    // Halfway through the slide-out the game is unchanged and the dim background has already faded
    // to 0.
    advance(InfoView::kSlideDuration / 2);
    EXPECT_EQ(controller->getGameState(), GameStateThrow) << "not before the panel is gone";
    EXPECT_DOUBLE_EQ(shown()->blenda->alpha(), 0);
    advance(InfoView::kSlideDuration);
    runUntilIdle();
    // After the slide-out the board is back in setup with player 1 current, and seat 2's plate
    // shows the setup prompt.
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_EQ(controller->getCurrentPlayer(), 1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(controller->player(2)->plate->status->text(),
              pf::localizedString("tap to setup player"));
    EXPECT_EQ(pf::UserDefaults::standard().objectForKey("gameState"), nullptr)
        << "a restart from here saves nothing";
}

TEST_F(InfoViewTest, TapsOutsideThePanelAndOnTheBoardDoNothing) {
    InfoView& screen = open();
    // The plate and the start button lie outside the panel, under the dim background; taps there
    // must not present anything, start a game or close the screen.
    tapAt(centreOnCanvas(*controller->player(2)->plate));
    tapAt(centreOnCanvas(*controller->startButton));
    runUntilIdle();
    EXPECT_EQ(controller->presentedViewController(), nullptr);
    EXPECT_EQ(controller->getGameState(), GameStateSetup);
    EXPECT_EQ(shown(), &screen);
}

TEST_F(InfoViewTest, TapsDuringTheSlideInDoNothing) {
    launch();
    controller->showInfoDialog();
    advance(InfoView::kSlideDuration / 2);
    // Mid-slide the controls have not reached their final places, so the button frames are offset
    // by the panel's presentation frame to tap where they are drawn.
    const pf::Rect moving = shown()->btnDone->frame().offsetBy(
        shown()->cont->presentationFrame().x(), shown()->cont->presentationFrame().y());
    tapAt(moving.center());
    tapAt(shown()
              ->diceModeComp->frame()
              .offsetBy(shown()->cont->presentationFrame().x(),
                        shown()->cont->presentationFrame().y())
              .center());
    advance(1);
    ASSERT_NE(shown(), nullptr);
    // The dice mode is unchanged, so the tap on the computer button during the slide-in was
    // ignored.
    EXPECT_EQ(SDC::diceMode(), DiceMode3D);
}

TEST_F(InfoViewTest, ASecondTapOnDoneDuringTheSlideOutClosesOnce) {
    InfoView& screen = open();
    const pf::Point done = centreOnCanvas(*screen.btnDone);
    tapAt(done);
    advance(InfoView::kSlideDuration / 2);
    // The second tap lands halfway through the slide-out.
    tapAt(done);
    advance(InfoView::kSlideDuration / 2 + 0.01);
    runUntilIdle();
    EXPECT_EQ(shown(), nullptr);
    // A screen opened right after the close is not closed by a stray follow-up.
    open();
    advance(1);
    EXPECT_NE(shown(), nullptr);
}

TEST_F(InfoViewTest, DoneAndRestartLiftedTogetherCloseOnceAndDoNotRestart) {
    launch();
    controller->gameState = GameStateThrow;
    InfoView& screen = open();
    // Two touches, ids 1 and 2, go down on both buttons; Done is lifted first and starts the
    // close, and Restart is lifted halfway through the slide-out.
    harness.touchDown(centreOnCanvas(*screen.btnDone), 1);
    harness.touchDown(centreOnCanvas(*screen.btnRestart), 2);
    harness.touchUp(centreOnCanvas(*screen.btnDone), 1);
    advance(InfoView::kSlideDuration / 2);
    harness.touchUp(centreOnCanvas(*screen.btnRestart), 2);
    advance(InfoView::kSlideDuration / 2 + 0.01);
    runUntilIdle();
    EXPECT_EQ(shown(), nullptr);

    // The settings button straight away: this screen must stay.
    tap(*controller->infoButton);
    InfoView* again = shown();
    ASSERT_NE(again, nullptr);
    advance(1);
    EXPECT_EQ(shown(), again);
    EXPECT_EQ(controller->getGameState(), GameStateThrow) << "no restart ran";
}

} // namespace
