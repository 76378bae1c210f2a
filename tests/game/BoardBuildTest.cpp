/*
 * Builds the board through the BoardTest fixture and checks what the finished controller holds. It
 * verifies that ring and yard circles match the shipped board lists, that tokens wait hidden on
 * their yard circles, and that each seat has one inactive human record with its plate. It also
 * covers the set-up state of buttons and plates, the stacking order of views, theme images and
 * colours, and orientation snapshots. Every test starts from build(); tests that switch the theme
 * by hand set the classic theme again before ending, and the broken-list tests install scratch
 * resources before building so the loader meets the damaged file.
 */
#include "game/board/BoardLists.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Screen.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"
#include "tests/game/GameTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Loads the board lists from the main bundle so expectations follow the shipped data instead of
// fixed numbers. A failed load is recorded as a test failure carrying the loader's error, and an
// empty BoardLists is returned so the callers' size checks fail rather than dereference an empty
// result.
BoardLists shippedLists() {
    BoardListsResult result = BoardLists::load(pf::Bundle::main());
    EXPECT_TRUE(result.ok()) << result.error;
    return result.ok() ? *result.lists : BoardLists{};
}

// Finds the position of child among parent's direct subviews by pointer comparison. A view that is
// not a direct child yields subviews().size(), one past the last index, so an ordering check on it
// cannot silently match a real slot.
size_t stackIndex(const pf::View& parent, const pf::View* child) {
    const auto& subviews = parent.subviews();
    for (size_t i = 0; i < subviews.size(); ++i) {
        if (subviews[i].get() == child) {
            return i;
        }
    }
    return subviews.size();
}

TEST_F(BoardTest, EveryCircleOfTheArrayCarriesItsPositionAsIndex) {
    PawnfareViewController& board = build();
    const BoardLists lists = shippedLists();
    // Sizes are checked first so the loop can index lists.circles with the same j as krogci.
    ASSERT_EQ(board.krogci.size(), lists.circles.size());
    for (size_t j = 0; j < board.krogci.size(); ++j) {
        const KrogecView& circle = *board.krogci[j];
        EXPECT_EQ(circle.arrayIndex, static_cast<int>(j));
        EXPECT_EQ(circle._id, lists.circles[j].name);
        // Each ring circle is a 40 by 40 frame whose origin is the list's x and y.
        EXPECT_TRUE(rectNear(circle.frame(),
                             {double(lists.circles[j].x), double(lists.circles[j].y), 40, 40}));
        EXPECT_EQ(circle.moveAside.width, lists.circles[j].moveAsideWidth);
        EXPECT_EQ(circle.moveAside.height, lists.circles[j].moveAsideHeight);
        EXPECT_EQ(circle.mainView, &board);
    }
}

// Unlike ring circles, yard circles keep the arrayIndex written in the start list; krogciStart is
// indexed by seat 0 to 3 and then slot 0 to 3.
TEST_F(BoardTest, YardCirclesKeepTheIndexTheirListGives) {
    PawnfareViewController& board = build();
    const BoardLists lists = shippedLists();
    ASSERT_EQ(board.krogciStart.size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
        ASSERT_EQ(board.krogciStart[seat].size(), 4u);
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(board.krogciStart[seat][slot]->arrayIndex,
                      lists.yards[seat][slot].arrayIndex);
            EXPECT_EQ(board.krogciStart[seat][slot]->_id, lists.yards[seat][slot].name);
        }
    }
}

TEST_F(BoardTest, ListRotationsBecomeQuarterTurnsInFloat) {
    PawnfareViewController& board = build();
    const BoardLists lists = shippedLists();
    std::vector<int> seen;
    for (size_t j = 0; j < board.krogci.size(); ++j) {
        // The list stores rotation in quarter turns, and the view holds quarter times pi/2 cast to
        // float, so 2 gives pi as a float and -1 gives -pi/2; both sides go through the same cast,
        // which makes exact equality valid.
        const int quarter = lists.circles[j].rotation;
        EXPECT_EQ(board.krogci[j]->figureRotation, static_cast<float>(quarter * M_PI / 2));
        seen.push_back(quarter);
    }
    // The shipped lists must use each of -1, 1 and 2 quarters, so the negative case and both
    // positive conversions are exercised.
    for (int quarter : {-1, 1, 2}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), quarter), seen.end());
    }
    // Pins one quarter turn to its float rounding of pi/2, 1.5707964f.
    EXPECT_EQ(static_cast<float>(1 * M_PI / 2), 1.5707964f);
}

TEST_F(BoardTest, TokensWaitHiddenOnTheirOwnYardCircles) {
    PawnfareViewController& board = build();
    // Seats and token numbers run 1 to 4 here, while getFigureOfPlayer takes a 0-based token first
    // and a 1-based seat second, and krogciStart is 0-based in both dimensions.
    for (int seat = 1; seat <= 4; ++seat) {
        for (int n = 1; n <= 4; ++n) {
            const FigurcaView* token = board.getFigureOfPlayer(n - 1, seat);
            ASSERT_NE(token, nullptr);
            const KrogecView& yard = *board.krogciStart[seat - 1][n - 1];
            // The token takes only the yard circle's origin; its size is a fixed 40 by 40.
            EXPECT_TRUE(rectNear(token->frame(), {yard.frame().origin, {40, 40}}));
            EXPECT_EQ(token->startPosition, n);
            EXPECT_EQ(token->figurca, n);
            EXPECT_EQ(token->player, seat);
            // Token identifiers follow p<seat>.<number>, so seat 2, token 3 gives p2.3.
            EXPECT_EQ(token->_id, TextFormat::concat("p", seat, ".", n));
            // The token shares ownership of its yard circle, and krogecId and krogecIndex must
            // repeat that circle's _id and arrayIndex.
            EXPECT_EQ(token->krogec.get(), &yard);
            EXPECT_EQ(token->krogecId, yard._id);
            EXPECT_EQ(token->krogecIndex, yard.arrayIndex);
            EXPECT_TRUE(token->isHidden());
            EXPECT_TRUE(token->isHuman);
            EXPECT_FALSE(token->isEnabled());
            EXPECT_FALSE(token->isGlowing);
            // The reverse lookup from circle to token must also find the token on a yard circle.
            EXPECT_EQ(board.figureOnKrogec(&yard), token);
        }
    }
}

TEST_F(BoardTest, RecordsComeInSeatOrderInactiveHumanWithDefaultNames) {
    PawnfareViewController& board = build();
    ASSERT_EQ(board.players.size(), 4u);
    // Default names by seat, from seat 1 YELLOW to seat 4 BLUE, each passed through localisation.
    const char* names[] = {"YELLOW", "RED", "GREEN", "BLUE"};
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord* record = board.player(seat);
        // player(seat) is 1-based and returns the record stored at players[seat - 1].
        ASSERT_EQ(record, board.players[seat - 1].get());
        EXPECT_FALSE(record->isActive);
        EXPECT_TRUE(record->isHuman);
        EXPECT_EQ(record->name, pf::localizedString(names[seat - 1]));
        EXPECT_EQ(record->kickOffCounter, 0);
        EXPECT_EQ(record->lastDice, 0);
        EXPECT_EQ(record->lastFigureUsed, nullptr);
        ASSERT_EQ(record->figures.size(), 4u);
        ASSERT_NE(record->plate, nullptr);
        EXPECT_EQ(record->plate->player, seat);
        EXPECT_TRUE(record->plate->isHuman);
        EXPECT_EQ(record->plate->name->text(), record->name);
        // The plate's frame comes from PlayerView::boxForSeat for the same seat.
        EXPECT_TRUE(rectNear(record->plate->frame(), PlayerView::boxForSeat(seat)));
    }
}

TEST_F(BoardTest, TheBuiltBoardIsInTheSetUpState) {
    PawnfareViewController& board = build();
    EXPECT_EQ(board.getGameState(), GameStateSetup);
    EXPECT_EQ(board.getCurrentPlayer(), 1);
    EXPECT_FALSE(board.startButton->isHidden());
    EXPECT_TRUE(board.centerButton->isHidden());
    EXPECT_TRUE(board.promoleafButton->isHidden());
    EXPECT_TRUE(board.diceBoard->isHidden());
    EXPECT_TRUE(board.customDiceView->isHidden());
    EXPECT_FALSE(board.infoButton->isHidden());
    // The plate checks run after one second of advanced time, and they require that no status
    // timer is left by then.
    advance(1.0);
    for (const auto& record : board.players) {
        EXPECT_EQ(record->plate->status->text(), pf::localizedString("tap to setup player"));
        EXPECT_DOUBLE_EQ(record->plate->status->alpha(), 1.0);
        EXPECT_EQ(record->plate->statusTimer, nullptr);
        EXPECT_TRUE(record->plate->isEnabled());
        EXPECT_DOUBLE_EQ(record->plate->alpha(), 1.0);
        EXPECT_TRUE(record->plate->kickOffs->isHidden());
        EXPECT_TRUE(record->plate->lastDice->isHidden());
        EXPECT_FALSE(record->plate->isGlowing);
        EXPECT_EQ(record->plate->avatar->image(), SDC::themeImage("avatar_none.png"));
    }
    for (const auto& circle : board.krogci) {
        EXPECT_FALSE(circle->isGlowing);
    }
}

TEST_F(BoardTest, ViewsAreStackedInBuildOrder) {
    PawnfareViewController& board = build();
    const pf::View& root = *board.view();
    // Subviews must follow build order: the background at index 0, then yard circles, ring
    // circles, plates with tokens between the first and last plate, the start button, the promo
    // button, the dice tray, and the custom dice panel.
    EXPECT_EQ(stackIndex(root, board.boardBackground.get()), 0u);
    const size_t yard = stackIndex(root, board.krogciStart[0][0].get());
    const size_t ring = stackIndex(root, board.krogci[0].get());
    const size_t plate = stackIndex(root, board.players[0]->plate.get());
    const size_t token = stackIndex(root, board.players[0]->figures[0].get());
    const size_t lastPlate = stackIndex(root, board.players[3]->plate.get());
    const size_t start = stackIndex(root, board.startButton.get());
    const size_t promo = stackIndex(root, board.promoleafButton.get());
    const size_t tray = stackIndex(root, board.diceBoard.get());
    const size_t panel = stackIndex(root, board.customDiceView.get());
    // Only the first view of each group is located, except for plates, where the first and last
    // plates bracket the first token; a view missing from the root would index at size() and break
    // the chain.
    EXPECT_LT(0u, yard);
    EXPECT_LT(yard, ring);
    EXPECT_LT(ring, plate);
    EXPECT_LT(plate, token);
    EXPECT_LT(token, lastPlate);
    EXPECT_LT(lastPlate, start);
    EXPECT_LT(start, promo);
    EXPECT_LT(promo, tray);
    // The custom dice panel must be the topmost subview.
    EXPECT_EQ(panel, root.subviews().size() - 1);
}

TEST_F(BoardTest, ButtonsAndPanelSitWhereTheBoardWantsThem) {
    PawnfareViewController& board = build();
    EXPECT_TRUE(rectNear(board.startButton->frame(), {318, 441, 132, 132}));
    EXPECT_TRUE(rectNear(board.centerButton->frame(), {328, 451, 112, 112}));
    EXPECT_TRUE(rectNear(board.infoButton->frame(), {359, 954, 50, 50}));
    EXPECT_TRUE(rectNear(board.promoleafButton->frame(), {359, 20, 50, 50}));
    EXPECT_TRUE(rectNear(board.diceBoard->frame(), {159, 287, 450, 450}));
    EXPECT_TRUE(rectNear(board.customDiceView->frame(), {186, 310, 396, 396}));
    // The buttons are listed in die order, so dice[value - 1] is the button for value.
    const std::shared_ptr<pf::Button> dice[] = {board.customDice1, board.customDice2,
                                                board.customDice3, board.customDice4,
                                                board.customDice5, board.customDice6};
    // Expected origins inside the panel, two per row: values 1 and 2 on top, then 3 and 4, then 5
    // and 6, each 112 square.
    const pf::Point origins[] = {{75, 30}, {209, 30}, {75, 142}, {209, 142}, {75, 254}, {209, 254}};
    for (int value = 1; value <= 6; ++value) {
        const pf::Button& button = *dice[value - 1];
        EXPECT_EQ(button.tag(), value);
        // Each die button is a child of customDiceView, so its frame is relative to the panel and
        // not to the root.
        EXPECT_EQ(button.superview(), board.customDiceView.get());
        EXPECT_TRUE(rectNear(button.frame(), {origins[value - 1], {112, 112}}));
        // Both button states use the themed picture dice.<value>.png, so tag 4 uses dice.4.png.
        const auto image = SDC::themeImage(TextFormat::concat("dice.", value, ".png"));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(button.backgroundImageForState(pf::ControlStateNormal), image);
        EXPECT_EQ(button.backgroundImageForState(pf::ControlStateHighlighted), image);
    }
    EXPECT_EQ(board.startButton->backgroundImageForState(pf::ControlStateHighlighted),
              SDC::themeImage("Start_press.png"));
    EXPECT_EQ(board.boardBackground->image(), SDC::themeImage("background.png"));
    // Checked after the equality so that two null images cannot pass the comparison on their own.
    ASSERT_NE(board.boardBackground->image(), nullptr);
}

TEST_F(BoardTest, ThemeColoursReachThePlates) {
    PawnfareViewController& board = build();
    const pf::PlistDictionary* theme = SDC::theme();
    ASSERT_NE(theme, nullptr);
    // Colours are read from the current theme dictionary with SDC::colorFromKey, so the
    // expectations follow whatever the theme holds.
    const pf::Color name = SDC::colorFromKey(theme->at("plateNameColorRGBA"));
    const pf::Color shadow = SDC::colorFromKey(theme->at("plateStatusMessageShaddowColorRGBA"));
    const pf::Color kicks = SDC::colorFromKey(theme->at("plateKickOffsColorRGBA"));
    for (const auto& record : board.players) {
        EXPECT_EQ(record->plate->name->textColor(), name);
        EXPECT_EQ(record->plate->status->shadowColor(), shadow);
        EXPECT_EQ(record->plate->kickOffs->textColor(), kicks);
    }
}

TEST_F(BoardTest, AThemeChangeKeepsTheDieButtonsPicture) {
    PawnfareViewController& board = build();
    // The seat index is set before updateCenterButton, and the test then expects the seat-3 tap
    // picture, dice.tap.p3.png, in both button states after the theme change.
    SDC::setDiceMode(DiceModeComputer);
    board.currentPlayerIndex = 3;
    board.updateCenterButton();
    SDC::setTheme("night");
    board.reloadTheme();
    EXPECT_EQ(board.centerButton->backgroundImageForState(pf::ControlStateNormal),
              SDC::themeImage("dice.tap.p3.png"));
    EXPECT_EQ(board.centerButton->backgroundImageForState(pf::ControlStateHighlighted),
              SDC::themeImage("dice.tap.p3.png"));
    // Circles and tokens must also pick up the new theme's images on reload.
    EXPECT_EQ(board.krogci[0]->glowImage->image(), SDC::themeImage("krog40.glow.png"));
    EXPECT_EQ(board.getFigureOfPlayer(0, 2)->figurcaImage->image(),
              SDC::themeImage("figure.p2.png"));
    // Puts back the classic theme and 3D dice mode for the tests that follow.
    SDC::setTheme("classic");
    SDC::setDiceMode(DiceMode3D);
}

// A minimal theme that turns on rotateFiguresOnPath and sets dice3DColor, with no plate colour
// keys.
constexpr const char* kTurningTheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>rotateFiguresOnPath</key><true/>
<key>dice3DColor</key><integer>3</integer>
</dict></plist>)";

TEST_F(BoardTest, TokensTakeTheirCirclesTurnOnlyWhenTheThemeAsks) {
    ScratchResources resources;
    PawnfareViewController& board = buildShowingTheme(resources, "turning", kTurningTheme);
    ASSERT_TRUE(SDC::rotateFiguresOnPath());
    bool someTurned = false;
    for (const auto& record : board.players) {
        for (const auto& token : record->figures) {
            // With rotation on, every token copies its circle's figureRotation, and its transform
            // is that rotation to within 1e-9.
            EXPECT_EQ(token->figureRotation, token->krogec->figureRotation);
            EXPECT_TRUE(token->transform().nearlyEquals(
                pf::AffineTransform::makeRotation(token->krogec->figureRotation), 1e-9));
            // At least one token must be turned, otherwise equality with all-zero rotations would
            // pass trivially.
            someTurned = someTurned || token->figureRotation != 0;
        }
    }
    EXPECT_TRUE(someTurned); // yard tokens included

    // Returning to classic and reloading must reset every token to rotation 0 and an identity
    // transform.
    SDC::setTheme("classic");
    board.reloadTheme();
    for (const auto& record : board.players) {
        for (const auto& token : record->figures) {
            EXPECT_EQ(token->figureRotation, 0);
            EXPECT_TRUE(token->transform().isIdentity());
        }
    }
}

TEST_F(BoardTest, ThemeWithoutColoursGivesTransparentPlateLabels) {
    ScratchResources resources;
    // The same property list is installed under the name bare; having no plate colour keys, it
    // leaves the name and kick-off labels with a clear colour.
    PawnfareViewController& board = buildShowingTheme(resources, "bare", kTurningTheme);
    EXPECT_TRUE(board.players[0]->plate->name->textColor().isClear());
    EXPECT_TRUE(board.players[0]->plate->kickOffs->textColor().isClear());
}

// One snapshot case: the orientation code passed to getBackgroundViewForOrientation, the expected
// rotation in radians and the expected frame. PrintTo makes gtest label a case by its code.
struct Orientation {
    int orientation;
    double angle;
    pf::Rect frame;
    friend void PrintTo(const Orientation& o, std::ostream* out) { *out << o.orientation; }
};

class BoardSnapshot : public BoardTest, public ::testing::WithParamInterface<Orientation> {};

TEST_P(BoardSnapshot, IsTurnedAndSizedForTheOrientation) {
    PawnfareViewController& board = build();
    const auto snapshot = board.getBackgroundViewForOrientation(GetParam().orientation);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_NE(snapshot->image(), nullptr);
    // The snapshot image has scale 1, unlike getBackgroundImage, which uses the screen scale.
    EXPECT_EQ(snapshot->image()->scale(), 1.0);
    EXPECT_EQ(snapshot->contentMode(), pf::ContentMode::ScaleToFill);
    EXPECT_TRUE(snapshot->transform().nearlyEquals(
        pf::AffineTransform::makeRotation(GetParam().angle), 1e-9));
    EXPECT_TRUE(rectNear(snapshot->frame(), GetParam().frame));
}

// Codes 1 and 2 keep the 768 by 1024 frame, with rotations 0 and pi. Codes 3 and 4 give a 1024 by
// 768 frame, with rotations 3pi/2 and pi/2. Codes 0 and 5, outside 1 to 4, give an unrotated empty
// frame.
INSTANTIATE_TEST_SUITE_P(Orientations, BoardSnapshot,
                         ::testing::Values(Orientation{1, 0, {0, 0, 768, 1024}},
                                           Orientation{2, M_PI, {0, 0, 768, 1024}},
                                           Orientation{3, 3 * M_PI / 2, {0, 0, 1024, 768}},
                                           Orientation{4, M_PI / 2, {0, 0, 1024, 768}},
                                           Orientation{0, 0, {0, 0, 0, 0}},
                                           Orientation{5, 0, {0, 0, 0, 0}}));

TEST_F(BoardTest, SnapshotIsTheBoardAtScreenScale) {
    PawnfareViewController& board = build();
    const auto image = board.getBackgroundImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), pf::Screen::main().scale());
    EXPECT_DOUBLE_EQ(image->size().width, 768);
    EXPECT_DOUBLE_EQ(image->size().height, 1024);
    // Not blank: the board's background shows.
    const pf::Pixel middle = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 5);
    // Only alpha is checked, so any non-transparent colour at that point passes.
    EXPECT_GT(middle.a, 0);
}

// A list file to overwrite in scratch resources, with its replacement text; PrintTo labels the
// case by file name.
struct BrokenList {
    const char* file;
    const char* text;
    friend void PrintTo(const BrokenList& b, std::ostream* out) { *out << b.file; }
};

class BoardWithBrokenList : public BoardTest, public ::testing::WithParamInterface<BrokenList> {};

TEST_P(BoardWithBrokenList, BuildsNothingAndSaysWhichFile) {
    ScratchResources resources;
    resources.replaceFile(GetParam().file, GetParam().text);
    resources.install();
    // The build runs after the damaged file is installed, so the load error must name that file,
    // and no records or circles may exist.
    PawnfareViewController& board = build();
    EXPECT_NE(board.boardLoadError().find(GetParam().file), std::string::npos)
        << board.boardLoadError();
    EXPECT_TRUE(board.players.empty());
    EXPECT_TRUE(board.krogci.empty());
    EXPECT_EQ(board.player(1), nullptr);
    // Later calls find no board and do nothing.
    board.reloadTheme();
    board.restartGame();
    board.processState();
    board.cancelAllGlows();
    board.enableDice3DAnimation(true);
    board.viewDidAppear(false);
    // viewDidAppear still sets firstViewAppear even though no board was built.
    EXPECT_TRUE(board.firstViewAppear);
    // Lets scheduled work run as well, with no board for it to act on.
    advance(1);
}

// The cases are an empty file for each list, a start list cut off mid-document, a start list whose
// only seat is an empty array, and a circle list whose only entry is an empty dictionary.
INSTANTIATE_TEST_SUITE_P(
    Lists, BoardWithBrokenList,
    ::testing::Values(
        BrokenList{"krogciStart.plist", ""}, BrokenList{"krogci.plist", ""},
        BrokenList{"krogciStart.plist", "<plist><array>"},
        BrokenList{"krogciStart.plist", "<plist version=\"1.0\"><array><array/></array></plist>"},
        BrokenList{"krogci.plist", "<plist version=\"1.0\"><array><dict/></array></plist>"}));

} // namespace
