/*
 * Helpers for the saved-game tests. BoardPicture copies from a controller what a record should
 * bring back. storedRecord gathers the record's keys from the standard defaults. resumeRecord
 * writes a record into the defaults, builds a whole game, answers "Yes" to the resume question
 * and, when asked, plays on while checking the kick counters after every run-loop pass.
 * collectSavePoints plays one seeded game and keeps a record and a board picture each time the
 * stored record changes. Both of the last two work on the process-wide standard defaults and main
 * run loop, so calls must run one after another.
 */
#include "tests/game/SavedGameResume.h"

#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/GameObserver.h"
#include "game/controller/PawnfareViewController.h"
#include "game/rules/SavedRecord.h"
#include "game/sim/SimEnvironment.h"
#include "game/sim/WholeGame.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertPresenter.h"
#include "shared/SDC.h"
#include "tests/support/AlertHarness.h"

#include <gtest/gtest.h>

#include <sstream>

// Reads seats 1 to 4 and each seat's four tokens; seat s is stored at index s - 1 of the picture's
// seats.
BoardPicture BoardPicture::of(const PawnfareViewController& board) {
    BoardPicture picture;
    picture.gameState = board.getGameState();
    picture.currentPlayer = board.currentPlayerIndex;
    picture.dice = board.dice;
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord& record = *board.player(seat);
        Seat& shown = picture.seats[static_cast<size_t>(seat - 1)];
        shown.name = record.name;
        shown.isHuman = record.isHuman;
        shown.isActive = record.isActive;
        shown.kickOffCounter = record.kickOffCounter;
        for (size_t n = 0; n < 4; ++n) {
            const FigurcaView& token = *record.figures[n];
            // A positive startPosition is a yard slot, so the place becomes -1 and krogecIndex is
            // ignored. For example startPosition 2 gives -1, while startPosition 0 with
            // krogecIndex 27 gives 27.
            shown.place[n] = token.startPosition > 0 ? -1 : token.krogecIndex;
            shown.glowing[n] = token.isGlowing;
        }
    }
    return picture;
}

// One header line, then one line per seat with each token as "yard" or a circle index, and a
// trailing "*" when it glows. PrintTo prints this text, so a failed comparison in a test shows the
// whole board.
std::string BoardPicture::describe() const {
    std::ostringstream text;
    text << "state " << gameState << ", seat " << currentPlayer << " to play, dice " << dice
         << "\n";
    for (size_t s = 0; s < 4; ++s) {
        const Seat& seat = seats[s];
        text << "  seat " << s + 1 << " " << seat.name << (seat.isActive ? " plays" : " empty")
             << (seat.isHuman ? " human" : " computer") << " kicks " << seat.kickOffCounter
             << " tokens";
        for (size_t n = 0; n < 4; ++n) {
            text << " " << (seat.place[n] < 0 ? std::string("yard") : std::to_string(seat.place[n]))
                 << (seat.glowing[n] ? "*" : "");
        }
        text << "\n";
    }
    return text.str();
}

// Copies only the keys from SavedRecordKeys::all that the defaults hold. A record whose gameState
// was removed therefore yields a dictionary without "gameState", and collectSavePoints uses that
// to tell that no record exists.
pf::PlistDictionary storedRecord() {
    pf::PlistDictionary record;
    const pf::UserDefaults& defaults = pf::UserDefaults::standard();
    for (const std::string& key : SavedRecordKeys::all()) {
        if (const pf::PlistValue* value = defaults.objectForKey(key)) {
            record[key] = *value;
        }
    }
    return record;
}

namespace {

// Counts the kicks made after the resume, so the kick counters can be checked
// against what the record brought back plus what happened since.
class KickCounter : public GameObserver {
public:
    explicit KickCounter(PawnfareViewController& board) : board_(board) {}
    // Ignores its arguments and credits the kick to the seat whose turn it is at the call. Calls
    // made while currentPlayerIndex is outside 1 to 4 are dropped.
    void tokenKicked(int, int, int) override {
        const int credited = board_.currentPlayerIndex;
        if (credited >= 1 && credited <= 4) {
            ++kicks[static_cast<size_t>(credited - 1)];
        }
    }
    std::array<int, 4> kicks{};

private:
    PawnfareViewController& board_;
};

// A seat flag is true only when its key exists and holds a boolean true. A mutated "p1.isActive"
// stored as integer 1 therefore sets up an inactive seat 1 in the harness.
WholeGameOptions optionsFor(const pf::PlistDictionary& stored, int diceMode) {
    WholeGameOptions options;
    options.diceMode = diceMode;
    for (int seat = 1; seat <= 4; ++seat) {
        auto flag = [&](const char* field) {
            auto it = stored.find(SavedRecordKeys::seatKey(seat, field));
            return it != stored.end() && it->second.isBool() && it->second.boolValue();
        };
        options.seats[static_cast<size_t>(seat - 1)] = {flag("isActive"), flag("isHuman")};
    }
    return options;
}

} // namespace

// Every entry of stored is written, not only record keys, so a whole defaults file can be passed.
ResumeOutcome resumeRecord(const pf::PlistDictionary& stored, uint64_t seed, int diceMode,
                           bool playOn, double maxSeconds) {
    ResumeOutcome outcome;
    SimEnvironment environment(seed);
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    for (const auto& [key, value] : stored) {
        defaults.setObject(value, key);
    }
    // Set after the copy loop, so "runAlready", the dice mode and the play-on setting override
    // whatever stored held for them.
    defaults.setBool(true, "runAlready");
    SDC::setDiceMode(diceMode);
    SDC::setContinueWhenSomeoneWins(false);
    defaults.synchronize();

    pf::RunLoop& loop = pf::RunLoop::main();
    // A refused record reports its line on stderr while the board is built and first appears, so
    // capture covers exactly that span and becomes outcome.discarded.
    testing::internal::CaptureStderr();
    WholeGame game(optionsFor(stored, diceMode));
    loop.runUntilIdle();
    outcome.discarded = testing::internal::GetCapturedStderr();
    PawnfareViewController& board = game.controller();
    // No question means the record was refused or absent; the error carries the captured stderr
    // for the message.
    if (!pf::test::isShowingAlert()) {
        outcome.error = "no resume question; stderr: " + outcome.discarded;
        return outcome;
    }
    outcome.offered = true;
    if (!pf::test::pressAlertButton("Yes")) {
        outcome.error = "no \"Yes\" to press";
        return outcome;
    }
    // Lets the load triggered by "Yes" finish before the board is pictured.
    loop.runUntilIdle();
    outcome.resumed = BoardPicture::of(board);
    if (!playOn) {
        return outcome;
    }

    const BoardPicture start = outcome.resumed;
    KickCounter kicks(board);
    game.setListener(&kicks);
    bool sawWin = false;
    bool kickMismatch = false;
    // After each pass this notes whether a win state was seen, then compares each seat's counter
    // with its resumed count plus the kicks seen since. For example, a seat resumed with 2 kicks
    // that has made 1 more must show 3.
    auto watcher = loop.addEndOfPassObserver([&] {
        const int state = board.getGameState();
        sawWin = sawWin || state == GameStatePlayerWon || state == GameStateWonDialog;
        if (state == GameStateSetup) {
            return; // the restart clears the counters
        }
        for (size_t s = 0; s < 4; ++s) {
            if (board.player(static_cast<int>(s) + 1)->kickOffCounter !=
                start.seats[s].kickOffCounter + kicks.kicks[s]) {
                kickMismatch = true;
            }
        }
    });
    // A set-up record resumes into set-up, so the start button must be pressed here. With fewer
    // than two seats in play there is nothing to start.
    if (board.getGameState() == GameStateSetup) {
        if (board.playersInGame() < 2) {
            outcome.cannotStart = true;
            return outcome;
        }
        board.startButtonClickEvent(nullptr, 64);
    }
    // Plays in one-second steps and stops only once a win was seen and the board is back in
    // set-up. A maxSeconds of 30 therefore allows at most 30 steps.
    for (double played = 0; played < maxSeconds; played += 1.0) {
        game.run(1.0);
        if (sawWin && board.getGameState() == GameStateSetup) {
            outcome.wonAndReset = true;
            break;
        }
    }
    // Detached before kicks, a local, goes out of scope at the return.
    game.setListener(nullptr);
    if (!outcome.wonAndReset) {
        outcome.error = "no win within " + std::to_string(maxSeconds) + " s";
    }
    // The harness counts kicks from the start button; a resumed game brings its
    // counters along, so they are checked above instead.
    for (const std::string& what : game.violations()) {
        if (what.find("kick counter differs") == std::string::npos) {
            outcome.violations.push_back(what);
        }
    }
    if (kickMismatch) {
        outcome.violations.push_back(
            "a kick counter differs from the resumed count plus the kicks");
    }
    return outcome;
}

// The end-of-pass observer keeps a point only when "gameState" is present and the record differs
// from the last one kept, so passes that saved nothing new add no duplicates.
std::vector<SavePoint> collectSavePoints(uint64_t seed, const WholeGameOptions& options,
                                         std::vector<std::string>& violations) {
    SimEnvironment environment(seed);
    WholeGame game(options);
    std::vector<SavePoint> points;
    pf::PlistDictionary last;
    auto observer = pf::RunLoop::main().addEndOfPassObserver([&] {
        pf::PlistDictionary record = storedRecord();
        if (record.count("gameState") && record != last) {
            points.push_back({record, BoardPicture::of(game.controller())});
            last = std::move(record);
        }
    });
    // A game that fails to finish or names no winner fails the calling test through these
    // expectations.
    const GameSummary summary = game.playToEnd();
    EXPECT_TRUE(summary.finished);
    EXPECT_GT(summary.winner, 0);
    violations = game.violations();
    return points;
}
