/*
 * Builds the board in loadView and re-skins it whenever the theme changes. buildBoard loads the
 * circle lists from the main bundle. It then adds the yard circles, the path circles, each seat's
 * record, plate and hidden tokens, and numbers the path. Last come the buttons, the dice tray and
 * the manual-die panel, so later views stack above earlier ones. If loading fails, it stores the
 * error and the board keeps only its background. reloadTheme pushes theme colours and images into
 * every plate, circle, token and button, and uses themePictures_ to remember which file each
 * themed button or image view shows, so that file can be reloaded from the new theme.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/BoardLists.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "shared/SDC.h"

#include <cmath>

namespace {

// Side of every circle; each token takes its yard circle's origin with this same size.
constexpr double kCircleSize = 40;

// Rotation counts quarter turns, e.g. 3 gives 3π/2, about 4.712 radians.
std::shared_ptr<KrogecView> makeCircle(const BoardCircleEntry& spec, BoardHost* host) {
    auto circle = std::make_shared<KrogecView>(
        pf::Rect{double(spec.x), double(spec.y), kCircleSize, kCircleSize});
    circle->_id = spec.name;
    circle->arrayIndex = spec.arrayIndex;
    // Quarter turns, computed in double and kept as float radians.
    circle->figureRotation = static_cast<float>(spec.rotation * M_PI / 2);
    circle->mainView = host;
    return circle;
}

void setButtonImages(pf::Button& button, const std::string& normal,
                     const std::string& highlighted) {
    button.setBackgroundImage(SDC::themeImage(normal), pf::ControlStateNormal);
    button.setBackgroundImage(SDC::themeImage(highlighted), pf::ControlStateHighlighted);
}

// A missing theme or key passes nullptr to SDC::colorFromKey, whose result then decides the
// colour.
pf::Color themeColor(const char* key) {
    const pf::PlistDictionary* theme = SDC::theme();
    if (!theme) {
        return SDC::colorFromKey(nullptr);
    }
    const auto found = theme->find(key);
    return SDC::colorFromKey(found == theme->end() ? nullptr : &found->second);
}

// A missing theme or key gives 0; a present value is cut to int.
int themeInteger(const char* key) {
    const pf::PlistDictionary* theme = SDC::theme();
    if (!theme) {
        return 0;
    }
    const auto found = theme->find(key);
    return found == theme->end() ? 0 : static_cast<int>(found->second.integerValue());
}

} // namespace

std::shared_ptr<pf::Button>
PawnfareViewController::makeBoardButton(const pf::Rect& frame, const std::string& normal,
                                        const std::string& highlighted) {
    auto button = std::make_shared<pf::Button>(frame);
    setButtonImages(*button, normal, highlighted);
    return button;
}

// The background is added first so it stays behind everything; if buildBoard fails, no theme is
// loaded and no game starts, and viewDidAppear sees boardLoadError_ and skips its start-up
// dialogs.
void PawnfareViewController::loadView() {
    pf::ViewController::loadView();
    SDC::tPage("board");
    pf::View& board = *view();

    boardBackground = std::make_shared<pf::ImageView>(board.frame());
    board.addSubview(boardBackground);

    if (!buildBoard(board)) {
        return;
    }
    reloadTheme();
    restartGame();
}

bool PawnfareViewController::buildBoard(pf::View& board) {
    // On failure only the error is kept and nothing is added to the board.
    const BoardListsResult loaded = BoardLists::load(pf::Bundle::main());
    if (!loaded.ok()) {
        boardLoadError_ = loaded.error;
        return false;
    }
    const BoardLists& lists = *loaded.lists;
    addYardCircles(board, lists);
    addCircleArray(board, lists);
    // addPlayer indexes krogciStart, so the yards must be added before this loop; seats go in
    // ascending order, so players[seat - 1] is always that seat's record.
    for (int seat = 1; seat <= BoardLists::kSeats; ++seat) {
        addPlayer(board, seat);
    }
    // Overwrites each path circle's arrayIndex with its place in krogci; tokens copied their yard
    // circle's index earlier, and yard circles are not renumbered.
    numberCircleArray();
    addBoardButtons(board);
    addDiceTray(board);
    addManualDicePanel(board);
    return true;
}

void PawnfareViewController::addYardCircles(pf::View& board, const BoardLists& lists) {
    // Each yard becomes one row of krogciStart in list order; addYardToken reads row seat - 1,
    // slot n - 1, so the list needs kSeats yards of kYardSlots circles each.
    for (const auto& yard : lists.yards) {
        std::vector<std::shared_ptr<KrogecView>> seatCircles;
        for (const BoardCircleEntry& spec : yard) {
            auto circle = makeCircle(spec, this);
            seatCircles.push_back(circle);
            board.addSubview(circle);
        }
        krogciStart.push_back(std::move(seatCircles));
    }
}

void PawnfareViewController::addCircleArray(pf::View& board, const BoardLists& lists) {
    for (const BoardCircleEntry& spec : lists.circles) {
        auto circle = makeCircle(spec, this);
        // Only path circles get a move-aside size.
        circle->moveAside = {static_cast<float>(spec.moveAsideWidth),
                             static_cast<float>(spec.moveAsideHeight)};
        krogci.push_back(circle);
        board.addSubview(circle);
    }
}

// The seat's record and plate, and its tokens hidden in its yard until it joins a game.
void PawnfareViewController::addPlayer(pf::View& board, int seat) {
    // Every seat starts as an inactive human with no kicks and no last token used; the plate's
    // isHuman is set to match.
    auto record = std::make_shared<PlayerRecord>();
    auto plate = std::make_shared<PlayerView>(seat, this);
    record->plate = plate;
    record->isActive = false;
    record->isHuman = true;
    record->kickOffCounter = 0;
    record->lastFigureUsed = nullptr;
    plate->isHuman = true;
    board.addSubview(plate);

    for (int n = 1; n <= BoardLists::kYardSlots; ++n) {
        addYardToken(board, *record, seat, n);
    }

    record->name = defaultNameForPlayer(seat);
    players.push_back(record);
    // The record must already be in players: leaveGame finds it through player(seat), which
    // returns nullptr for seats past players.size().
    plate->leaveGame();
}

// Token n of the seat, on yard circle n of the seat.
void PawnfareViewController::addYardToken(pf::View& board, PlayerRecord& record, int seat, int n) {
    // The yard circle's images are loaded here; numberCircleArray later loads only the path
    // circles.
    const std::shared_ptr<KrogecView>& yard = krogciStart[seat - 1][n - 1];
    yard->loadImages();
    auto token =
        std::make_shared<FigurcaView>(pf::Rect{yard->frame().origin, {kCircleSize, kCircleSize}});
    token->mainView = this;
    token->startPosition = n;
    token->setHidden(true);
    // Ids read "p<seat>.<n>", e.g. seat 2 token 3 gives "p2.3"; n is 1-based, while figures is
    // indexed from 0, so token n sits at figures[n - 1].
    token->_id = TextFormat::concat("p", seat, ".", n);
    token->krogecId = yard->_id;
    token->krogecIndex = yard->arrayIndex;
    token->krogec = yard;
    token->figureRotation = 0;
    token->player = seat;
    token->figurca = n;
    token->isHuman = true;
    record.figures.push_back(token);
    board.addSubview(token);
}

void PawnfareViewController::numberCircleArray() {
    for (size_t j = 0; j < krogci.size(); ++j) {
        krogci[j]->arrayIndex = static_cast<int>(j);
        krogci[j]->loadImages();
    }
}

// Start, die, settings and promotion buttons, in this stacking order.
void PawnfareViewController::addBoardButtons(pf::View& board) {
    // Start and the die button share the centre (384, 507); the die button is added later, so when
    // shown it lies over Start.
    startButton = makeBoardButton({318, 441, 132, 132}, "Start.png", "Start_press.png");
    startButton->addTarget(
        [this](pf::Control& sender) {
            startButtonClickEvent(&sender, pf::ControlEventTouchUpInside);
        },
        pf::ControlEventTouchUpInside);
    board.addSubview(startButton);

    centerButton = std::make_shared<pf::Button>(pf::Rect{328, 451, 112, 112});
    // Going through showThemePicture records the file, so reloadThemePictures can refresh it;
    // Start and info are refreshed by name in reloadTheme instead.
    showThemePicture(centerButton, "dice.none.png");
    centerButton->addTarget(
        [this](pf::Control& sender) {
            centerButtonClickEvent(&sender, pf::ControlEventTouchUpInside);
        },
        pf::ControlEventTouchUpInside);
    centerButton->setHidden(true);
    board.addSubview(centerButton);

    infoButton = makeBoardButton({359, 954, 50, 50}, "info.png", "info.pressed.png");
    infoButton->addTarget([this] { showInfoDialog(); }, pf::ControlEventTouchUpInside);
    board.addSubview(infoButton);

    promoleafButton = std::make_shared<pf::Button>(pf::Rect{359, 20, 50, 50});
    showThemePicture(promoleafButton, "promo.leaf.png");
    promoleafButton->addTarget([this] { promoleafButtonAction(); }, pf::ControlEventTouchUpInside);
    promoleafButton->setHidden(true);
    board.addSubview(promoleafButton);
}

// The tray and, above it, the 3D die.
void PawnfareViewController::addDiceTray(pf::View& board) {
    // The tray is hidden until needed; createDice3DView adds the 3D die after it, so the die lies
    // above the tray.
    diceBoard = std::make_shared<pf::ImageView>(pf::Rect{159, 287, 450, 450});
    diceBoard->setHidden(true);
    board.addSubview(diceBoard);
    createDice3DView(board);
}

void PawnfareViewController::addManualDicePanel(pf::View& board) {
    customDiceView = std::make_shared<pf::View>(pf::Rect{186, 310, 396, 396});
    customDiceViewBg = std::make_shared<pf::ImageView>(pf::Rect{0, 0, 396, 396});
    customDiceView->addSubview(customDiceViewBg);
    // A 2-column, 3-row grid indexed by value - 1; each button's tag is its value, for
    // customDiceButtonEvent to read from the sender.
    const pf::Point origins[6] = {{75, 30},   {209, 30}, {75, 142},
                                  {209, 142}, {75, 254}, {209, 254}};
    std::shared_ptr<pf::Button>* fields[6] = {&customDice1, &customDice2, &customDice3,
                                              &customDice4, &customDice5, &customDice6};
    for (int value = 1; value <= 6; ++value) {
        auto button = std::make_shared<pf::Button>(pf::Rect{origins[value - 1], {112, 112}});
        showThemePicture(button, TextFormat::concat("dice.", value, ".png"));
        button->setTag(value);
        button->addTarget(
            [this](pf::Control& sender) {
                customDiceButtonEvent(&sender, pf::ControlEventTouchUpInside);
            },
            pf::ControlEventTouchUpInside);
        // The button is also kept in customDice1 to customDice6, in value order, through the
        // fields table.
        customDiceView->addSubview(button);
        *fields[value - 1] = button;
    }
    customDiceView->setUserInteractionEnabled(true);
    customDiceView->setHidden(true);
    board.addSubview(customDiceView);
}

void PawnfareViewController::reloadTheme() {
    // An empty players list means buildBoard failed or never ran; infoButton and startButton are
    // created only after the players, so they may not exist.
    if (players.empty()) {
        return;
    }
    const bool rotateFigures = SDC::rotateFiguresOnPath();
    // With rotation off, tokens stand upright; with rotation on, the final loop turns each token
    // to its circle after its image is reloaded.
    if (!rotateFigures) {
        for (const auto& record : players) {
            for (const auto& token : record->figures) {
                token->figureRotation = 0;
                token->setTransform(pf::AffineTransform::identity());
            }
        }
    }

    setDice3DColor(themeInteger("dice3DColor"));
    setButtonImages(*infoButton, "info.png", "info.pressed.png");

    for (const auto& record : players) {
        PlayerView& plate = *record->plate;
        // Theme colours replace the constructor's colours on every plate; a missing key still goes
        // through colorFromKey.
        plate.name->setTextColor(themeColor("plateNameColorRGBA"));
        plate.status->setTextColor(themeColor("plateStatusMessageColorRGBA"));
        plate.status->setShadowColor(themeColor("plateStatusMessageShaddowColorRGBA"));
        plate.kickOffs->setTextColor(themeColor("plateKickOffsColorRGBA"));
        plate.reloadImages();
    }

    boardBackground->setImage(SDC::themeImage("background.png"));
    SDC::cleanEffects();
    setButtonImages(*startButton, "Start.png", "Start_press.png");
    // The die button, the trays, the manual-die and promotion buttons show what they showed.
    reloadThemePictures();
    reloadInfoDialogTheme();

    // Path and yard circles both reload their images.
    for (const auto& circle : krogci) {
        circle->loadImages();
    }
    for (const auto& yard : krogciStart) {
        for (const auto& circle : yard) {
            circle->loadImages();
        }
    }

    for (const auto& record : players) {
        for (const auto& token : record->figures) {
            token->setFigurcaImage();
            // A token with no circle keeps its current rotation.
            if (rotateFigures && token->krogec) {
                token->figureRotation = token->krogec->figureRotation;
                token->setTransform(pf::AffineTransform::makeRotation(token->figureRotation));
            }
        }
    }
}

PawnfareViewController::ThemePicture&
PawnfareViewController::themePictureFor(const pf::View* view) {
    // Linear search keyed by the view's address; an unknown view gets a new entry, so each view
    // has one entry, reused on every later showThemePicture call.
    for (ThemePicture& picture : themePictures_) {
        if (picture.key == view) {
            return picture;
        }
    }
    ThemePicture& added = themePictures_.emplace_back();
    added.key = view;
    return added;
}

void PawnfareViewController::showThemePicture(const std::shared_ptr<pf::Button>& button,
                                              const std::string& file) {
    ThemePicture& picture = themePictureFor(button.get());
    picture.button = button;
    picture.file = file;
    setButtonImages(*button, file, file);
}

void PawnfareViewController::showThemePicture(const std::shared_ptr<pf::Button>& button,
                                              ThemeImageRef& kept) {
    ThemePicture& picture = themePictureFor(button.get());
    picture.button = button;
    // The file name is recorded but the image shown is kept.image(); a later reloadThemePictures
    // reloads by that file name through SDC::themeImage.
    picture.file = kept.file();
    const std::shared_ptr<pf::Image> image = kept.image();
    button->setBackgroundImage(image, pf::ControlStateNormal);
    button->setBackgroundImage(image, pf::ControlStateHighlighted);
}

void PawnfareViewController::showThemePicture(const std::shared_ptr<pf::ImageView>& view,
                                              const std::string& file) {
    ThemePicture& picture = themePictureFor(view.get());
    picture.imageView = view;
    picture.file = file;
    view->setImage(SDC::themeImage(file));
}

void PawnfareViewController::reloadThemePictures() {
    for (const ThemePicture& picture : themePictures_) {
        // Entries hold weak references; entries whose view is gone are skipped but stay in the
        // list, and the button reference is checked first.
        if (const auto button = picture.button.lock()) {
            setButtonImages(*button, picture.file, picture.file);
        } else if (const auto view = picture.imageView.lock()) {
            view->setImage(SDC::themeImage(picture.file));
        }
    }
}

std::shared_ptr<pf::Image> PawnfareViewController::getBackgroundImage() {
    pf::View& board = *view();
    // Renders the board at the main screen's scale and passes on the board's opaque flag.
    return pf::Image::fromView(board, pf::Screen::main().scale(), board.isOpaque());
}

std::shared_ptr<pf::ImageView>
PawnfareViewController::getBackgroundViewForOrientation(int orientation) {
    auto snapshot = std::make_shared<pf::ImageView>();
    snapshot->setContentMode(pf::ContentMode::ScaleToFill);
    if (std::shared_ptr<pf::Image> image = getBackgroundImage()) {
        // The image is rescaled to 1 and stretched to fill the snapshot view.
        snapshot->setImage(image->withScale(1));
    }

    double angle = 0;
    bool landscape = false;
    switch (orientation) {
    case 1:
        angle = 0;
        break;
    case 2:
        angle = M_PI;
        break;
    case 3:
        angle = 3 * M_PI / 2;
        landscape = true;
        break;
    case 4:
        angle = M_PI / 2;
        landscape = true;
        break;
    // Any value outside 1–4 returns the snapshot without a turn and without a frame.
    default:
        return snapshot;
    }
    snapshot->setTransform(pf::AffineTransform::makeRotation(angle));
    // Orientations 3 and 4 use the landscape screen size, e.g. 3 turns 3π/2 and fills the
    // landscape width and height.
    snapshot->setFrame({0, 0, SDC::screenWidth(landscape), SDC::screenHeight(landscape)});
    return snapshot;
}
