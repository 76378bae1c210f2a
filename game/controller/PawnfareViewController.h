#pragma once

#include "die3d/Dice3DDelegate.h"
#include "game/board/BoardHost.h"
#include "game/controller/GameObserver.h"
#include "game/rules/GameState.h"
#include "game/rules/SavedRecord.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "promotion/PromoleafDelegate.h"
#include "shared/ThemeImageRef.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BoardLists;
class Dice3D;
class FigurcaView;
class InfoView;
class KrogecView;
class LiveBoard;
class PlayerRecord;
class Promoleaf;
class WonDialog;
namespace rules {
struct ContestStep;
struct TokenRef;
} // namespace rules

// The one game controller: it builds the board, answers the board's questions
// and runs the game. Its code is split by concern over several files:
//   Controller.cpp    life cycle (creation, first appearance, orientation)
//   BoardBuild.cpp    the board's views, the theme, the snapshot
//   BoardQueries.cpp  players, tokens and circles
//   MoveRules.cpp     moves on the board
//   TurnEngine.cpp    the state machine
//   Dice.cpp          throws
//   ComputerPlayer.cpp the computer's pick
//   SavedGame.cpp, PlayerEditor.cpp, SettingsScreen.cpp, Promotion.cpp
class PawnfareViewController : public pf::ViewController,
                               public BoardHost,
                               public Dice3DDelegate,
                               public pf::AlertViewDelegate,
                               public PromoleafDelegate {
public:
    // Loads the theme list and selects "classic"; the board is built by loadView.
    PawnfareViewController();
    ~PawnfareViewController() override;

    // --- Life cycle (Controller.cpp)
    // Starts or stops the 3D die's frame timer; nothing before the board exists.
    void enableDice3DAnimation(bool on);
    // The first appearance opens the settings screen on a first run, else asks
    // about a saved game; later appearances do nothing.
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload();

    // --- Board (BoardBuild.cpp)
    void loadView() override;
    void reloadTheme();
    // The board rendered into a bitmap of the view's bounds at the screen scale.
    std::shared_ptr<pf::Image> getBackgroundImage();
    // A new image view of the snapshot turned and sized for the orientation (1 to 4).
    std::shared_ptr<pf::ImageView> getBackgroundViewForOrientation(int orientation);
    // Empty when the board lists were read; otherwise why the board could not be built.
    const std::string& boardLoadError() const { return boardLoadError_; }

    // --- Settings screen (SettingsScreen.cpp)
    // Takes the closed screen off the board; the first close marks the first run done.
    void infoDialogClosed();

    // --- Queries (BoardQueries.cpp). Seats 1 to 4, tokens 0 to 3; numbers from
    // outside that range find nothing.
    PlayerRecord* player(int seat) const override;
    std::string defaultNameForPlayer(int seat) const override;
    int playersInGame() const;
    bool playerHasAllFiguresAtEnd(int seat) const;
    bool checkIfGameCanContinue() const;
    void checkIfPlayerWon(int seat);
    bool canTakeFigureOutForPlayer(int seat) const;
    FigurcaView* getFigureOfPlayer(int token, int seat) const;
    KrogecView* krogecById(const std::string& id) const;
    FigurcaView* figureOnKrogecIndex(int index) const;
    FigurcaView* figureOnKrogec(const KrogecView* circle) const;
    FigurcaView* figureOnKrogecId(const std::string& id) const;
    int getCurrentPlayer() const override;
    int getGameState() const override;

    // --- Moves (MoveRules.cpp)
    void figureTouched(FigurcaView* token) override;
    void krogecTouched(KrogecView* circle) override;
    bool canMoveFigureForSteps(FigurcaView* token, int steps);
    bool moveFigureForSteps(FigurcaView* token, int steps);
    void processMovePath();
    void takeFigureOutForPlayer(FigurcaView* token, int seat);
    void takeFigureOnStartPositionWithSound(FigurcaView* token, bool withSound);
    void moveFigureToKrogec(FigurcaView* token, KrogecView* circle);
    void moveFigureToKrogecId(FigurcaView* token, const std::string& id);
    KrogecView* krogecAfterFigureMakesSteps(FigurcaView* token, int steps) const;
    FigurcaView* anyFiguresOnKrogec(const KrogecView* circle) const;
    FigurcaView* anyFiguresOnKrogecOfPlayer(const KrogecView* circle, int seat) const;

    // --- Turn engine (TurnEngine.cpp)
    void startButtonClickEvent(pf::Control* sender, unsigned event);
    void processState();
    void nextPlayer();
    void nextThrow();
    void restartGame();
    void showWonDialog();
    void wonDialogClosed();
    void cancelAllGlows();
    void cancelAllKrogciGlows();
    void updatePlayerView(int seat);
    void resumeGame();
    // Legacy alerts by tag: 101 the resume question, 103 whether to play on.
    void alertViewClickedButtonAtIndex(pf::AlertView& alertView, int buttonIndex) override;

    // --- Dice (Dice.cpp)
    void throwDice();
    void randomDice();
    void processThrownDice();
    void Dice3DJustStoppedWithValue(int value) override;
    void centerButtonClickEvent(pf::Control* sender, unsigned event);
    void customDiceButtonEvent(pf::Control* sender, unsigned event);
    void updateCenterButton();
    void dice3DBoardVisible(bool visible);
    void updateTvFocus();

    // --- Computer player (ComputerPlayer.cpp)
    void computerChooseFigure();
    bool willFigureKickPlayerWithSteps(FigurcaView* token, int steps) const;
    bool willFigureGoToEndKrogecWithSteps(FigurcaView* token, int steps) const;

    // --- Saved game (SavedGame.cpp)
    void saveGameState();
    void checkForSavedGame();
    void loadGameState();
    void loadOnlyPlayersFromGameState();
    // The answer to the resume question: 0 "Yes", 1 "Just use players", 2 "No".
    void savedGameQuestionAnswered(int answer);

    // --- Other screens
    void showInfoDialog();              // SettingsScreen.cpp
    void editPlayer(int seat) override; // PlayerEditor.cpp
    void promoleafButtonAction();       // Promotion.cpp
    void promoleafSendRequestWithAfterClosed(bool afterClosed);

    // --- Fields, in declaration order
    std::shared_ptr<Promoleaf> promoleaf;
    std::shared_ptr<pf::Button> promoleafButton;
    bool firstViewAppear = true;
    int gameState = GameStateSetup;
    bool waitingForAutoThrow = false;
    int currentPlayerIndex = 0;
    int dice = 0;
    int movePathIndex = -1;
    std::vector<std::shared_ptr<KrogecView>> movePath;
    FigurcaView* movePathFigure = nullptr; // not owned
    int roundStartPlayer = 0;
    int randomDiceCount = 0;
    int threeThrowsCount = 0;
    std::vector<std::shared_ptr<KrogecView>> krogci;
    std::vector<std::vector<std::shared_ptr<KrogecView>>> krogciStart;
    std::vector<std::shared_ptr<PlayerRecord>> players;
    std::vector<int> playersHighDices;
    std::shared_ptr<pf::Button> centerButton;
    std::shared_ptr<pf::Button> infoButton;
    std::shared_ptr<pf::Button> startButton;
    std::shared_ptr<Dice3D> dice3DGLView;
    std::shared_ptr<pf::ImageView> boardBackground;
    std::shared_ptr<pf::ImageView> diceBoard;
    std::shared_ptr<pf::ImageView> customDiceViewBg;
    std::shared_ptr<pf::View> customDiceView;
    std::shared_ptr<pf::Button> customDice1;
    std::shared_ptr<pf::Button> customDice2;
    std::shared_ptr<pf::Button> customDice3;
    std::shared_ptr<pf::Button> customDice4;
    std::shared_ptr<pf::Button> customDice5;
    std::shared_ptr<pf::Button> customDice6;
    std::shared_ptr<InfoView> infoView;
    std::weak_ptr<WonDialog> wonDialog; // kept alive by the board view while shown

    // Not owned: a tool or test that follows the game.
    GameObserver* observer = nullptr;

    // --- Promotion button (Promotion.cpp)
    void onPromoleafResponse(Promoleaf& page, bool afterClosed);
    void onPromoleafFailure(const std::string& error);
    // Applies an answer to the button; only the start request's answer may open the page.
    void PromoleafProcessReponse(Promoleaf& page, bool answersStartRequest);
    void PromoleafClosed(Promoleaf& page) override;
    bool promoleafOpenPending = false; // an automatic opening is scheduled
    bool promoleafVisited = false;     // the page has been shown at least once
    // Lets the request's call-backs, made before a weak self exists, see that we still live.
    std::shared_ptr<int> promoleafLifetime = std::make_shared<int>(0);

private:
    // The board's build, in the order its views are stacked.
    bool buildBoard(pf::View& board);
    void addYardCircles(pf::View& board, const BoardLists& lists);
    void addCircleArray(pf::View& board, const BoardLists& lists);
    void addPlayer(pf::View& board, int seat);
    void addYardToken(pf::View& board, PlayerRecord& record, int seat, int n);
    void numberCircleArray();
    void addBoardButtons(pf::View& board);
    void addDiceTray(pf::View& board);
    void addManualDicePanel(pf::View& board);
    std::shared_ptr<pf::Button> makeBoardButton(const pf::Rect& frame, const std::string& normal,
                                                const std::string& highlighted);
    // The 3D die view's operations, kept in Dice.cpp with the die.
    void createDice3DView(pf::View& board);
    void startDice3DAnimation();
    void stopDice3DAnimation();
    void setDice3DColor(int scheme);
    void showDice3DView(bool visible);

    // Board lookups the rules' answers are mapped back through; an index outside
    // krogci finds nothing.
    KrogecView* krogecAt(int index) const;
    std::shared_ptr<KrogecView> krogecShared(const KrogecView* circle) const;
    // What the rules read: the live circles and tokens.
    LiveBoard liveBoard() const;
    FigurcaView* figureOf(const rules::TokenRef& token) const;
    void kickHome(FigurcaView& token);
    int destinationOfMove(const FigurcaView& token) const;
    std::weak_ptr<PawnfareViewController> weakSelf();
    std::weak_ptr<PawnfareViewController> weakSelf_;
    // Runs op after seconds on the main run loop while the controller lives.
    void performAfter(double seconds, void (PawnfareViewController::*op)());
    // The steps of processState.
    void showStartButton();
    void disablePlates();
    void glowCurrentPlate(const PlayerRecord* current);
    rules::ContestStep judgeContest();
    void announceContestWinner(int winner);
    void askForContestThrow(const PlayerRecord* current, bool currentIsHuman);
    void askForThrow(const PlayerRecord* current, bool currentIsHuman);
    void awaitTokenChoice(bool currentIsHuman);
    void startAutomaticThrowIfDue(bool currentIsHuman);
    void evaluateThrow(bool throwerIsHuman);
    void continueQuestionAnswered(bool playOn);
    void showManualPanel();
    // The die button shows the face of value; the 2D die shows several a throw.
    void showDiceFace(int value);

    // Theme pictures that views show between theme changes (the die button's face, the
    // trays, the manual-die and promotion buttons) are shown through these, which keep each
    // view's file: a theme change then shows every view the same picture from the new theme.
    // A button shows its picture in the normal and the highlighted state.
    void showThemePicture(const std::shared_ptr<pf::Button>& button, const std::string& file);
    void showThemePicture(const std::shared_ptr<pf::Button>& button, ThemeImageRef& picture);
    void showThemePicture(const std::shared_ptr<pf::ImageView>& view, const std::string& file);
    // Every view shown through showThemePicture again, from the current theme.
    void reloadThemePictures();
    void reloadInfoDialogTheme(); // SettingsScreen.cpp
    struct ThemePicture {
        const pf::View* key = nullptr;
        std::weak_ptr<pf::Button> button;
        std::weak_ptr<pf::ImageView> imageView;
        std::string file;
    };
    ThemePicture& themePictureFor(const pf::View* view);
    std::vector<ThemePicture> themePictures_; // one per view, a handful

    std::string boardLoadError_;
    // The record the last save wrote and the settings' change stamp after it:
    // while the stamp holds, a save writes only what differs.
    std::optional<SavedRecord> lastSavedRecord_;
    uint64_t lastSaveStamp_ = 0;
    // A move or take-out runs; its places are already advanced.
    bool moveInFlight_ = false;
    // One value per throw step: the step asked for a throw, and a throw runs.
    bool throwWanted_ = false;
    bool throwRunning_ = false;
    int throwKind_ = 0; // the dice mode the running throw uses (the 2D die for computers)
    uint64_t throwGeneration_ = 0;
    // "dice.1.png" to "dice.6.png"
    std::array<ThemeImageRef, 6> diceFaceImages_{
        ThemeImageRef("dice.1.png"), ThemeImageRef("dice.2.png"), ThemeImageRef("dice.3.png"),
        ThemeImageRef("dice.4.png"), ThemeImageRef("dice.5.png"), ThemeImageRef("dice.6.png")};
    // Counts board resets; a move's delayed steps carry the value they started with.
    uint64_t moveGeneration_ = 0;
};
