#pragma once

#include "game/controller/GameObserver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FigurcaView;
class PawnfareViewController;
class PlayerRecord;
namespace pf {
class View;
class Window;
} // namespace pf

struct SeatSetup {
    bool active = false;
    bool human = false;
};

struct WholeGameOptions {
    std::array<SeatSetup, 4> seats{};
    int diceMode = 1; // DiceModeComputer
    bool continueOn = false;
    bool disableThreeThrows = false;
    int sixChanceFactor = 0;
};

// What one finished game came to.
struct GameSummary {
    int winner = 0; // the first seat to bring all four tokens home
    int throws = 0;
    int kicks = 0;
    int turns = 0;
    bool finished = false;
};

// Plays whole games on the board of one controller, in a SimEnvironment: computer
// seats play themselves; for human seats it taps as a person would (the die button,
// the manual panel, a lit token or circle, OK, the play-on question). After every
// run-loop pass it checks the game's invariants and records each broken one, and
// it checks the order of the events it hears: a game's start is followed by its
// end before the next start, and a kick or a win is told right after the move that
// made it.
class WholeGame : private GameObserver {
public:
    explicit WholeGame(WholeGameOptions options);
    ~WholeGame() override;
    WholeGame(const WholeGame&) = delete;
    WholeGame& operator=(const WholeGame&) = delete;

    PawnfareViewController& controller() const { return *controller_; }
    // Also told every event (a trace writer, say); not owned.
    void setListener(GameObserver* listener) { listener_ = listener; }

    // Seats and rules onto the board, then the start button once the board has
    // appeared and its start-up question (if any) is answered "No".
    void start();
    // Advances virtual time by seconds in small steps, acting for the humans.
    void run(double seconds);
    // Plays until the board is back in set-up after a start (a win, the end of play on);
    // gives up after maxSeconds of virtual time.
    GameSummary playToEnd(double maxSeconds = 36000);

    const std::vector<std::string>& violations() const { return violations_; }
    // Humans pick a random lit token when on; otherwise the first.
    void setHumanTapsCircles(bool onCircle) { tapCircles_ = onCircle; }

private:
    void applySeats();
    void settleStartUp();
    void actForHumans();
    void checkInvariants();
    // Everything the end-of-pass check reads that can change once the board is built (its
    // circles and tokens stay the same views for the board's life), laid out flat so that two
    // passes compare at once: state, current seat, circle count, then for each seat whether it
    // plays, its kicks, the kicks credited to it and each token's yard slot and circle.
    struct CheckedFacts {
        static constexpr size_t kValues = 3 + 4 * (3 + 4 * 2);
        const FigurcaView* moving = nullptr;
        std::array<int, kValues> values; // all written by factsNow
        bool operator==(const CheckedFacts&) const = default;
    };
    CheckedFacts factsNow() const;
    // Only for a seat that does not play, or before the first move: nothing there can fail
    // elsewhere.
    void checkSeatAtRest(const PlayerRecord& record, const FigurcaView* const (&tokens)[4],
                         int seat, bool beforeFirstMove);
    void violation(const std::string& what);
    bool tapView(pf::View& view);
    bool anyHuman() const;
    void swipeAcross(pf::View& view);

    void gameStarted(const std::vector<int>& seats) override;
    void valueProcessed(int seat, int value, bool contest) override;
    void contestDecided(int seat) override;
    void tokensLit(int seat, const std::vector<int>& tokens) override;
    void noMove(int seat) override;
    void moveStarted(int seat, int token, int from, int to) override;
    void tokenKicked(int seat, int token, int toYardIndex) override;
    void turnChanged(int seat) override;
    void playerWon(int seat) override;
    void boardReset() override;

    WholeGameOptions options_;
    std::shared_ptr<pf::Window> window_;
    std::shared_ptr<PawnfareViewController> controller_;
    std::shared_ptr<void> passObserver_;
    GameObserver* listener_ = nullptr;
    std::vector<std::string> violations_;
    std::optional<CheckedFacts> lastChecked_;
    // The board's seats and their tokens, seat by seat: the same views for the board's life.
    std::array<const PlayerRecord*, 4> seatRecords_{};
    std::array<const FigurcaView*, 16> seatTokens_{};
    bool tapCircles_ = false;

    // What the game did so far.
    bool running_ = false;
    bool ended_ = false;
    GameSummary summary_;
    bool awaitingEvaluation_ = false;
    int movesForValue_ = 0;
    std::array<int, 4> kicksCredited_{};
    int moveAwaitingWin_ = 0; // the seat whose move was the last event but its kicks
    int tapCount_ = 0;
};
