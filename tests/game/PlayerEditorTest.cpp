/*
 * Exercises the player editor dialog through the board window. A seat plate is tapped, the
 * presentation is run to idle, and the EditPlayerView is read from the presented
 * EditPlayerViewController. Parameterised cases check the dialog's turn towards each seat, its
 * button titles and how typed names are stored. Other tests check how confirm, cancel and leave
 * change the PlayerRecord, plate and figures, which analytics are sent, that taps are ignored
 * during the fade-in and with a late second finger, that the editor is released on close, and when
 * the board refuses to open it. Taps aimed at buttons are made only after openAndSettle has waited
 * out the fade-in.
 */
#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/rules/PlayerName.h"
#include "game/screens/EditPlayerView.h"
#include "game/screens/EditPlayerViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/TextInput.h"
#include "shared/SDC.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/ScreensTestSupport.h"

#include <cmath>
#include <ostream>

namespace {

// Each test starts from a launched board with the language forced to English, so literal titles
// and default names such as "GREEN" match.
class PlayerEditorTest : public WindowedBoardTest {
protected:
    PlayerEditorTest() {
        pf::Localization::setLanguageForTesting("en");
        launch();
    }
    // Clears the forced language so later tests see the normal setting.
    ~PlayerEditorTest() override { pf::Localization::setLanguageForTesting(std::nullopt); }

    // Seats run from 1 to 4, and the record is dereferenced without a check.
    PlayerRecord& record(int seat) { return *controller->player(seat); }

    // Taps the seat's plate and lets the presentation finish.
    EditPlayerView* openBySeatPlate(int seat) {
        // The tap lands at the plate's centre on the canvas. runUntilIdle completes the
        // presentation before the editor is looked up.
        tapAt(centreOnCanvas(*record(seat).plate));
        runUntilIdle();
        return shownEditor();
    }
    EditPlayerView* shownEditor() {
        // Null when nothing is presented or the presented controller is not an editor host, which
        // is how the refusal tests detect that nothing opened.
        auto* host = dynamic_cast<EditPlayerViewController*>(controller->presentedViewController());
        return host ? host->editPlayer.get() : nullptr;
    }
    // Past the fade-in, when the dialog takes touches.
    EditPlayerView* openAndSettle(int seat) {
        // The extra 0.05 s puts the clock past the fade-in, because taps during it are ignored.
        EditPlayerView* editor = openBySeatPlate(seat);
        advance(EditPlayerView::kFadeInDuration + 0.05);
        return editor;
    }
    void type(const std::string& text) {
        // Text goes to whatever holds the keyboard. A failed ASSERT_NE leaves only this helper,
        // and the test continues, so later checks fail in its place.
        pf::TextInput* input = window->firstResponder();
        ASSERT_NE(input, nullptr) << "nothing takes the keyboard";
        input->insertText(text);
    }
};

// Where a point of a view shown in an orientation lands on the portrait
// canvas, worked out from the side the seat's player sits at.
struct SeatCase {
    // Seat 1 to 4, matching PlayerRecord seats.
    int seat;
    // The interface orientation expected for the seat, also used as a bit position in the
    // supported mask.
    int orientation;
    // The editor's bounds: 1024 by 768 for the side seats, 768 by 1024 otherwise.
    pf::Size screen;
    // The dialog's origin in editor coordinates, centring its 432-point width: (1024 - 432) / 2 =
    // 296 and (768 - 432) / 2 = 168.
    pf::Point panelOrigin;
    // Maps a point in editor coordinates onto the portrait canvas.
    pf::Point (*toCanvas)(pf::Point);
};

void PrintTo(const SeatCase& c, std::ostream* os) {
    *os << "seat " << c.seat;
}

class EditorSeatTest : public PlayerEditorTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(EditorSeatTest, OpensTurnedTowardsTheSeatAndTakesTapsWhereTheButtonsShow) {
    const SeatCase& c = GetParam();
    EditPlayerView* editor = openAndSettle(c.seat);
    ASSERT_NE(editor, nullptr);
    auto* host = static_cast<EditPlayerViewController*>(controller->presentedViewController());
    EXPECT_EQ(host->orientation(), c.orientation);
    // Only the seat's orientation is supported: for orientation 4 the mask is 1 << 4 = 16.
    EXPECT_EQ(host->supportedInterfaceOrientations(), 1u << c.orientation);
    EXPECT_EQ(pf::Device::current().orientation(), c.orientation);
    EXPECT_EQ(window->interfaceOrientation(), c.orientation);
    EXPECT_EQ(editor->bounds().size, c.screen);
    EXPECT_TRUE(rectNear(editor->dialog->frame(), {c.panelOrigin, {432, 233}}));
    EXPECT_DOUBLE_EQ(editor->dialog->alpha(), 1.0);

    // The darkened board behind the dialog, turned back so it lies as the board does.
    const auto& behind = editor->subviews().front();
    // The first subview is the dimming layer, plain black at 0.6 alpha.
    EXPECT_DOUBLE_EQ(behind->alpha(), 0.6);
    EXPECT_EQ(behind->backgroundColor(), pf::Color::blackColor());
    EXPECT_TRUE(rectNear(behind->frame(), {{0, 0}, c.screen}));
    // Its top-left corner must land on the canvas origin, so it covers the board exactly whatever
    // the turn.
    const pf::Point boardCorner = onCanvas(*behind, {0, 0});
    EXPECT_NEAR(boardCorner.x, 0, 1e-6);
    EXPECT_NEAR(boardCorner.y, 0, 1e-6);

    // A tap where the confirm button shows on the canvas joins the seat.
    const pf::Rect done = editor->btnDone->frame().offsetBy(c.panelOrigin.x, c.panelOrigin.y);
    const pf::Point expected = c.toCanvas(done.center());
    const pf::Point shown = centreOnCanvas(*editor->btnDone);
    EXPECT_NEAR(shown.x, expected.x, 1e-6);
    EXPECT_NEAR(shown.y, expected.y, 1e-6);
    // Portrait is the one case where the unturned and turned points coincide. Elsewhere a tap at
    // the unturned spot must miss the button.
    if (c.orientation != pf::InterfaceOrientationPortrait) {
        tapAt(done.center()); // where it would be, unturned
        EXPECT_FALSE(record(c.seat).isActive);
    }
    tapAt(expected);
    EXPECT_TRUE(record(c.seat).isActive);
    // Closing must also restore portrait and show the board view again.
    runUntilIdle();
    EXPECT_EQ(controller->presentedViewController(), nullptr);
    EXPECT_EQ(window->interfaceOrientation(), pf::InterfaceOrientationPortrait);
    EXPECT_FALSE(controller->view()->isHidden());
}

// The dialog's top points to the canvas's left edge for the player at the right edge,
// to its right edge for the player at the left edge.
pf::Point fromRightEdge(pf::Point p) {
    // A quarter turn: editor y becomes canvas x, and editor x is measured back from the canvas's
    // 1024-point height.
    return {p.y, 1024 - p.x};
}
pf::Point fromBottomEdge(pf::Point p) {
    // Portrait needs no turn.
    return p;
}
pf::Point fromLeftEdge(pf::Point p) {
    // The opposite quarter turn: x = 768 - y, y = x.
    return {768 - p.y, p.x};
}
pf::Point fromTopEdge(pf::Point p) {
    // A half turn, mirroring both axes across the 768 by 1024 canvas.
    return {768 - p.x, 1024 - p.y};
}

// Seats 1 and 3 sit at the long edges and get landscape screens; seats 2 and 4 get portrait ones.
INSTANTIATE_TEST_SUITE_P(Seats, EditorSeatTest,
                         ::testing::Values(SeatCase{1, 4, {1024, 768}, {296, 90}, fromRightEdge},
                                           SeatCase{2, 1, {768, 1024}, {168, 260}, fromBottomEdge},
                                           SeatCase{3, 3, {1024, 768}, {296, 90}, fromLeftEdge},
                                           SeatCase{4, 2, {768, 1024}, {168, 260}, fromTopEdge}));

// Seat 3's editor reports its screen to analytics, points back at the board controller, uses that
// seat's settings picture and lays out its controls at fixed dialog positions. Its name field
// shows the seat's default name only as a placeholder and takes the keyboard.
TEST_F(PlayerEditorTest, ReportsItsScreenAndBuildsTheDialogForTheSeat) {
    EditPlayerView* editor = openBySeatPlate(3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(analytics().back(), "screen:editPlayer");
    EXPECT_EQ(editor->editingPlayer, 3);
    EXPECT_EQ(editor->mainView, controller.get());
    EXPECT_EQ(editor->dialogBg->image(), SDC::themeImage("p3.settings.png"));
    EXPECT_TRUE(rectNear(editor->editName->frame(), {50, 80, 226, 41}));
    EXPECT_TRUE(rectNear(editor->btnHuman->frame(), {291, 80, 41, 41}));
    EXPECT_TRUE(rectNear(editor->btnComp->frame(), {341, 80, 41, 41}));
    EXPECT_TRUE(rectNear(editor->btnRemove->frame(), {50, 147, 155, 40}));
    EXPECT_TRUE(rectNear(editor->btnDone->frame(), {225, 147, 155, 40}));
    EXPECT_EQ(editor->editName->autocapitalizationType(),
              pf::TextAutocapitalizationType::AllCharacters);
    EXPECT_EQ(editor->editName->clearButtonMode(), pf::TextFieldViewMode::WhileEditing);
    EXPECT_EQ(editor->editName->placeholder(), "GREEN");
    EXPECT_TRUE(editor->editName->isFirstResponder()) << "the keyboard goes to the name field";
}

struct TitleCase {
    bool active;
    const char* remove;
    const char* done;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << (c.active ? "active" : "inactive");
}

class EditorTitleTest : public PlayerEditorTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(EditorTitleTest, ButtonTitlesFollowTheSeatState) {
    record(2).isActive = GetParam().active;
    EditPlayerView* editor = openBySeatPlate(2);
    ASSERT_NE(editor, nullptr);
    // The titles must be the same in the normal and highlighted states.
    for (unsigned state : {pf::ControlStateNormal, pf::ControlStateHighlighted}) {
        EXPECT_EQ(editor->btnRemove->titleForState(state), GetParam().remove);
        EXPECT_EQ(editor->btnDone->titleForState(state), GetParam().done);
    }
}

// An inactive seat offers Cancel and JOIN; an active one offers Leave game and DONE.
INSTANTIATE_TEST_SUITE_P(States, EditorTitleTest,
                         ::testing::Values(TitleCase{false, "Cancel", "JOIN"},
                                           TitleCase{true, "Leave game", "DONE"}));

// A seat still carrying its default name opens with an empty field. After cancelling and setting
// "OLGA", reopening shows that name as text.
TEST_F(PlayerEditorTest, TheDefaultNameShowsAsPlaceholderAndAnyOtherInTheField) {
    EditPlayerView* editor = openAndSettle(2);
    EXPECT_EQ(editor->editName->text(), "");
    editor->clickRemoveEvent(editor->btnRemove.get(), pf::ControlEventTouchUpInside);
    runUntilIdle();

    record(2).name = "OLGA";
    editor = openAndSettle(2);
    EXPECT_EQ(editor->editName->text(), "OLGA");
}

// Typed text is upper-cased as it arrives. The kind chosen in the dialog reaches the record only
// on confirm, which then also updates the plate and the figures, dismisses the keyboard and ends
// with the computer analytics event.
TEST_F(PlayerEditorTest, TypedNameIsUpperCasedAndJoinsWithTheChosenKind) {
    EditPlayerView* editor = openAndSettle(2);
    type("anna");
    EXPECT_EQ(editor->editName->text(), "ANNA");
    tapAt(centreOnCanvas(*editor->btnComp));
    EXPECT_FALSE(editor->isHuman);
    EXPECT_TRUE(record(2).isHuman) << "the record waits for the confirm button";
    tapAt(centreOnCanvas(*editor->btnDone));
    runUntilIdle();

    EXPECT_TRUE(record(2).isActive);
    EXPECT_FALSE(record(2).isHuman);
    EXPECT_EQ(record(2).name, "ANNA");
    EXPECT_EQ(record(2).plate->name->text(), "ANNA");
    for (const auto& token : record(2).figures) {
        EXPECT_FALSE(token->isHidden());
        EXPECT_FALSE(token->isHuman);
    }
    EXPECT_EQ(window->firstResponder(), nullptr);
    const auto said = analytics();
    EXPECT_EQ(said.back(), "event:settings/playerType/computer");
}

struct NameCase {
    const char* typed;
    const char* stored;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "typed '" << c.typed << "'";
}

class EditorNameTest : public PlayerEditorTest, public ::testing::WithParamInterface<NameCase> {};

// Seat 4 confirms right after typing. An empty field stores the default "BLUE", blanks are kept as
// typed, and non-ASCII letters are upper-cased too.
TEST_P(EditorNameTest, ConfirmStoresTheTextAsTypedOrTheDefaultName) {
    EditPlayerView* editor = openAndSettle(4);
    type(GetParam().typed);
    tapAt(centreOnCanvas(*editor->btnDone));
    runUntilIdle();
    EXPECT_EQ(record(4).name, GetParam().stored);
    EXPECT_TRUE(record(4).isActive);
}

INSTANTIATE_TEST_SUITE_P(Names, EditorNameTest,
                         ::testing::Values(NameCase{"", "BLUE"}, NameCase{"  ", "  "},
                                           NameCase{"zoë", "ZOË"}));

// The editor takes no more of a name than a saved game keeps: typing stops at
// the bound, and what it keeps joins the game and is taken back at the next start.
TEST_F(PlayerEditorTest, TheNameStopsAtTheBoundTheSavedGameKeeps) {
    // Typing stops at kPlayerNameMaxCharacters, and the check at the end shows the kept
    // "MAXIMILIAN" holds exactly that many characters. Further input is dropped, not swapped in.
    EditPlayerView* editor = openAndSettle(2);
    type("Maximiliana Josefine von Habsburg");
    EXPECT_EQ(editor->editName->text(), "MAXIMILIAN");
    type("x");
    EXPECT_EQ(editor->editName->text(), "MAXIMILIAN");
    tapAt(centreOnCanvas(*editor->btnDone));
    runUntilIdle();
    EXPECT_EQ(record(2).name, "MAXIMILIAN");
    EXPECT_EQ(playerNameCharacters(record(2).name), kPlayerNameMaxCharacters);

    // The plate shrinks a long name to its width; at the bound it stays legible,
    // even in the widest capitals.
    const pf::Label& plateName = *record(2).plate->name;
    // The fitted font size must stay at least 11 points for this name and at least 8.5 for a
    // full-length run of W's.
    EXPECT_GE(plateName.fittedFontSize(), 11.0);
    record(2).name = std::string(kPlayerNameMaxCharacters, 'W');
    controller->updatePlayerView(2);
    EXPECT_EQ(plateName.text(), record(2).name);
    EXPECT_GE(plateName.fittedFontSize(), 8.5);
}

// Cancelling an inactive seat discards both the computer choice and the typed text. It also resets
// the name to the seat's default, even though the record held "KIM" before opening.
TEST_F(PlayerEditorTest, CancelOnAnInactiveSeatDropsTheNameAndTheChoice) {
    record(1).name = "KIM";
    EditPlayerView* editor = openAndSettle(1);
    tapAt(centreOnCanvas(*editor->btnComp));
    type("X");
    tapAt(centreOnCanvas(*editor->btnRemove));
    runUntilIdle();
    EXPECT_FALSE(record(1).isActive);
    EXPECT_TRUE(record(1).isHuman);
    EXPECT_EQ(record(1).name, "YELLOW");
    EXPECT_EQ(controller->presentedViewController(), nullptr);
}

// Leaving keeps the stored computer kind despite the human tap in the dialog, resets the name to
// the default and hides every figure of the seat.
TEST_F(PlayerEditorTest, LeaveGameKeepsTheKindOfPlayer) {
    record(3).isActive = true;
    record(3).isHuman = false;
    record(3).name = "BOT";
    controller->updatePlayerView(3);
    EditPlayerView* editor = openAndSettle(3);
    EXPECT_FALSE(editor->isHuman);
    tapAt(centreOnCanvas(*editor->btnHuman)); // shown, not stored
    tapAt(centreOnCanvas(*editor->btnRemove));
    runUntilIdle();
    EXPECT_FALSE(record(3).isActive);
    EXPECT_FALSE(record(3).isHuman);
    EXPECT_EQ(record(3).name, "GREEN");
    for (const auto& token : record(3).figures) {
        EXPECT_TRUE(token->isHidden());
    }
}

// Every tap sends an event, including one on the kind already chosen, so three taps give three
// events. The selected button's background has an 8-point left cap and changes once the other kind
// is chosen. None of this joins the seat.
TEST_F(PlayerEditorTest, TheChoiceButtonsShowTheChoiceAndEveryTapIsReported) {
    EditPlayerView* editor = openAndSettle(2);
    const auto sentBefore = analytics().size();
    tapAt(centreOnCanvas(*editor->btnHuman)); // already human
    EXPECT_TRUE(editor->isHuman);
    EXPECT_EQ(editor->btnHuman->backgroundImageForState(pf::ControlStateNormal)->leftCapWidth(), 8);
    const auto humanOn = editor->btnHuman->backgroundImageForState(pf::ControlStateNormal);
    tapAt(centreOnCanvas(*editor->btnComp));
    EXPECT_NE(editor->btnHuman->backgroundImageForState(pf::ControlStateNormal), humanOn);
    tapAt(centreOnCanvas(*editor->btnHuman));
    const auto said = analytics();
    ASSERT_EQ(said.size(), sentBefore + 3);
    EXPECT_EQ(said[sentBefore], "event:settings/playerType/human");
    EXPECT_EQ(said[sentBefore + 1], "event:settings/playerType/computer");
    EXPECT_EQ(said[sentBefore + 2], "event:settings/playerType/human");
    EXPECT_FALSE(record(2).isActive);
}

// Halfway through the fade-in the dialog is partly transparent, and both taps are ignored. After
// the further full fade-in duration, a tap on confirm joins the seat.
TEST_F(PlayerEditorTest, TapsDuringTheFadeInDoNothing) {
    EditPlayerView* editor = openBySeatPlate(2);
    ASSERT_NE(editor, nullptr);
    advance(EditPlayerView::kFadeInDuration / 2);
    EXPECT_GT(editor->dialog->presentationAlpha(), 0.0);
    EXPECT_LT(editor->dialog->presentationAlpha(), 1.0);
    tapAt(centreOnCanvas(*editor->btnDone));
    tapAt(centreOnCanvas(*editor->btnComp));
    runUntilIdle();
    EXPECT_EQ(shownEditor(), editor);
    EXPECT_TRUE(editor->isHuman);
    EXPECT_FALSE(record(2).isActive);

    advance(EditPlayerView::kFadeInDuration);
    tapAt(centreOnCanvas(*editor->btnDone));
    EXPECT_TRUE(record(2).isActive);
}

// The first finger lifts on confirm and closes the dialog. The second lifts on cancel afterwards
// and must not undo the join or the typed name.
TEST_F(PlayerEditorTest, ASecondFingerLiftedAfterTheDialogClosedChangesNothing) {
    EditPlayerView* editor = openAndSettle(2);
    type("anna");
    pf::test::HeadlessHarness& h = harness;
    const pf::Point done = centreOnCanvas(*editor->btnDone);
    const pf::Point cancel = centreOnCanvas(*editor->btnRemove);
    h.touchDown(done, 1);
    h.touchDown(cancel, 2);
    h.touchUp(done, 1);
    h.touchUp(cancel, 2);
    runUntilIdle();
    EXPECT_TRUE(record(2).isActive);
    EXPECT_EQ(record(2).name, "ANNA");
}

// The block keeps the test from holding a strong pointer, so an expired weak pointer shows that
// nothing else still holds the editor's controller after it closes.
TEST_F(PlayerEditorTest, ClosingReleasesTheEditorAndTheBoardDoesNotAskAgain) {
    std::weak_ptr<pf::ViewController> alive;
    {
        openAndSettle(2);
        alive = controller->presentedViewController()->weak_from_this();
    }
    tapAt(centreOnCanvas(*shownEditor()->btnDone));
    runUntilIdle();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(controller->infoView, nullptr) << "a later appearance opens nothing";
    EXPECT_EQ(controller->view()->superview(), window.get());
}

// While gameState is GameStateThrow a plate tap presents no editor.
TEST_F(PlayerEditorTest, PlatesOpenNothingOnceAGameRuns) {
    controller->gameState = GameStateThrow;
    EXPECT_EQ(openBySeatPlate(2), nullptr);
}

// Without launching, editPlayer presents nothing and leaves the board's view unloaded. The window
// is detached before the locals it points at are destroyed.
TEST(PlayerEditorBeforeTheBoard, OpensNothing) {
    pf::test::TempXdgFolders xdg;
    pf::test::ManualRunLoop runLoop;
    pf::test::HeadlessHarness harness;
    auto window = std::make_shared<pf::Window>(pf::Rect{0, 0, 768, 1024});
    auto controller = std::make_shared<PawnfareViewController>();
    controller->setWindow(window.get());
    controller->editPlayer(2);
    EXPECT_EQ(controller->presentedViewController(), nullptr);
    EXPECT_FALSE(controller->isViewLoaded());
    controller->setWindow(nullptr);
}

} // namespace
