/*
 * Tests of saving and resuming a game through a board controller built in a test window. They
 * cover what a save writes to the defaults file and when, and the three-answer resume question in
 * both alert kinds. They check which records are refused before being offered, and with what line.
 * They check what the board shows and does after "Yes", "Just use players" or "No". Most cases
 * store a record, reset the standard defaults so the file is read afresh, build a board, let it
 * appear, answer, and then check both the board and the file on disk.
 */
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/SavedGameTestSupport.h"
#include "tests/support/AlertHarness.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using pf::test::isShowingAlert;
using pf::test::pressAlertButton;
using pf::test::visibleAlertButtonTitles;
using pf::test::visibleAlertMessage;

// getFigureOfPlayer takes the token index first and the seat second; tokenOf takes the seat first.
FigurcaView& tokenOf(PawnfareViewController& board, int seat, int n) {
    return *board.getFigureOfPlayer(n, seat);
}

TEST_F(SavedGameTest, ASaveWritesEveryKeyWithItsTypeAndIsOnDiskWhenItReturns) {
    PawnfareViewController& board = buildInWindow();
    board.gameState = GameStateChooseToken;
    board.currentPlayerIndex = 3;
    board.dice = 6;
    PlayerRecord& three = *board.player(3);
    three.isActive = true;
    three.isHuman = false;
    three.name = "Ana";
    three.lastDice = 6;
    three.kickOffCounter = 5;
    FigurcaView& token = tokenOf(board, 3, 2);
    token.startPosition = 0;
    token.krogecIndex = 27;
    token.isGlowing = true;

    // The file is read right after the call with no run-loop pass between, so every key must
    // already be on disk when saveGameState returns.
    board.saveGameState();
    // Read straight from the disk, before any run-loop pass could write it.
    std::optional<pf::PlistValue> file = fileOnDisk();
    ASSERT_TRUE(file);
    for (const std::string& key : SavedRecordKeys::all()) {
        EXPECT_NE(file->find(key), nullptr) << key;
    }
    EXPECT_TRUE(file->find("gameState")->isInteger());
    EXPECT_EQ(file->find("gameState")->integerValue(), GameStateChooseToken);
    EXPECT_TRUE(file->find("selectedThemeIndex")->isInteger());
    EXPECT_EQ(file->find("selectedThemeIndex")->integerValue(), SDC::themeIndex());
    EXPECT_TRUE(file->find("p3.name")->isString());
    EXPECT_EQ(file->find("p3.name")->stringValue(), "Ana");
    EXPECT_TRUE(file->find("p3.isHuman")->isBool());
    EXPECT_FALSE(file->find("p3.isHuman")->boolValue());
    EXPECT_TRUE(file->find("p3.isActive")->boolValue());
    EXPECT_TRUE(file->find("p3.lastDice")->isInteger());
    EXPECT_EQ(file->find("p3.kickOffCounter")->integerValue(), 5);
    EXPECT_EQ(file->find("p3.f2.startPosition")->integerValue(), 0);
    EXPECT_EQ(file->find("p3.f2.krogecIndex")->integerValue(), 27);
    EXPECT_TRUE(file->find("p3.f2.isGlowing")->isBool());
    EXPECT_TRUE(file->find("p3.f2.isGlowing")->boolValue());
    // Token f1 of seat 3 was left in the yard. The file holds its slot, 2 (n + 1), and the index
    // of its start circle krogciStart[2][1], that is seat 3 at index 2, slot 1.
    EXPECT_EQ(file->find("p3.f1.startPosition")->integerValue(), 2);
    EXPECT_EQ(file->find("p3.f1.krogecIndex")->integerValue(), board.krogciStart[2][1]->arrayIndex);
    EXPECT_EQ(file->find("currentPlayer")->integerValue(), 3);
    EXPECT_EQ(file->find("dice")->integerValue(), 6);
    // Seat 1 was never named, so its saved name is the default one.
    EXPECT_EQ(file->find("p1.name")->stringValue(), board.defaultNameForPlayer(1));
}

TEST_F(SavedGameTest, ALaterSaveWritesWhatChangedAndRestoresWhatOthersChanged) {
    PawnfareViewController& board = buildInWindow();
    board.gameState = GameStateChooseToken;
    board.currentPlayerIndex = 2;
    board.dice = 4;
    board.player(2)->isActive = true;
    board.saveGameState();

    board.dice = 5;
    tokenOf(board, 2, 1).startPosition = 0;
    tokenOf(board, 2, 1).krogecIndex = 12;
    board.saveGameState();
    std::optional<pf::PlistValue> file = fileOnDisk();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find("dice")->integerValue(), 5);
    EXPECT_EQ(file->find("p2.f1.startPosition")->integerValue(), 0);
    EXPECT_EQ(file->find("p2.f1.krogecIndex")->integerValue(), 12);
    EXPECT_EQ(file->find("currentPlayer")->integerValue(), 2);

    // Another writer between two saves of the same game: the save puts its values back.
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    // Another writer removes the state and changes a last die. The next save writes both back, so
    // a save cannot count on the defaults still holding what it wrote before.
    defaults.removeObjectForKey("gameState");
    defaults.setInteger(99, "p2.lastDice");
    board.saveGameState();
    file = fileOnDisk();
    ASSERT_TRUE(file);
    ASSERT_NE(file->find("gameState"), nullptr);
    EXPECT_EQ(file->find("gameState")->integerValue(), GameStateChooseToken);
    EXPECT_EQ(file->find("p2.lastDice")->integerValue(), board.player(2)->lastDice);
    EXPECT_EQ(file->find("dice")->integerValue(), 5);
}

// The alert controller, and the legacy alert view where the platform has none.
TEST_F(SavedGameTest, TheQuestionInEitherAlertOffersYesJustUsePlayersAndNo) {
    // Runs once with the alert controller available and once without, so the legacy alert view is
    // used.
    for (bool alertController : {true, false}) {
        SCOPED_TRACE(alertController ? "alert controller" : "legacy alert view");
        pf::AlertController::setAvailableForTesting(alertController);
        storeRecord(sampleRecord(GameStateThrow));
        pf::UserDefaults::resetStandardForTesting();
        buildInWindow();
        appear();
        ASSERT_TRUE(isShowingAlert());
        EXPECT_EQ(visibleAlertMessage(), pf::localizedString("__game_not_finished__"));
        EXPECT_EQ(visibleAlertButtonTitles(),
                  (std::vector<std::string>{"Yes", "Just use players", "No"}));
        // Cleared so the next pass starts with no alert left on screen.
        pf::test::resetAlerts();
    }
}

// The legacy answers come back by button index under the resume question's tag.
TEST_F(SavedGameTest, TheLegacyQuestionsAnswersReachTheLoaders) {
    pf::AlertController::setAvailableForTesting(false);
    // "Yes" resumes into the record's throw; the other two leave set-up. The record's "Player 2"
    // name returns except after "No", and only "No" removes "gameState" from the file.
    for (const char* answer : {"Yes", "Just use players", "No"}) {
        SCOPED_TRACE(answer);
        storeRecord(sampleRecord(GameStateThrow));
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        appear();
        ASSERT_TRUE(pressAlertButton(answer));
        runLoop.runUntilIdle();
        const std::string yes = "Yes";
        EXPECT_EQ(board.getGameState(), answer == yes ? GameStateThrow : GameStateSetup);
        EXPECT_EQ(board.player(2)->name, answer == std::string("No") ? board.defaultNameForPlayer(2)
                                                                     : std::string("Player 2"));
        EXPECT_EQ(fileHasKey("gameState"), answer != std::string("No"));
        pf::test::resetAlerts();
    }
}

TEST_F(SavedGameTest, NothingIsAskedWithoutARecordOrAfterABoardThatCannotAppear) {
    // Only "runAlready" is stored and there is no record, so appearing asks nothing.
    storeValue("runAlready", true);
    buildInWindow();
    appear();
    EXPECT_FALSE(isShowingAlert());

    // The other keys alone make no record.
    SavedRecord record = sampleRecord(GameStateThrow);
    storeRecord(record);
    // An empty value under "gameState" next to a full set of other keys still counts as no record.
    // checkForSavedGame is then called directly on a second controller.
    storeValue("gameState", pf::PlistValue());
    auto again = std::make_shared<PawnfareViewController>();
    harness.setRoot(again->view());
    again->checkForSavedGame();
    EXPECT_FALSE(isShowingAlert());
}

TEST_F(SavedGameTest, NoRemovesOnlyTheStateAndIsOnDiskAtOnce) {
    storeRecord(sampleRecord(GameStateThrow));
    PawnfareViewController& board = buildInWindow();
    appear();
    // "No" removes "gameState" but leaves the names and the die in the file.
    ASSERT_TRUE(pressAlertButton("No"));
    runLoop.runUntilIdle();
    EXPECT_FALSE(fileHasKey("gameState"));
    EXPECT_TRUE(fileHasKey("p1.name"));
    EXPECT_TRUE(fileHasKey("dice"));
    EXPECT_EQ(board.getGameState(), GameStateSetup);

    // Outside any run-loop pass too: the answer itself writes the file.
    storeRecord(sampleRecord(GameStateThrow));
    ASSERT_TRUE(fileHasKey("gameState"));
    // Answer index 2, the third button ("No"), given outside any run-loop pass, must already have
    // removed the state from the file when it returns.
    board.savedGameQuestionAnswered(2);
    EXPECT_FALSE(fileHasKey("gameState"));

    // The next start asks nothing.
    pf::UserDefaults::resetStandardForTesting();
    auto next = std::make_shared<PawnfareViewController>();
    window->setRootViewController(next);
    next->viewDidAppear(true);
    EXPECT_FALSE(isShowingAlert());
}

struct BadStoredValue {
    const char* key;
    pf::PlistValue value;
    const char* failure;
};

TEST_F(SavedGameTest, ABadRecordIsNeverOfferedAndGoesForGood) {
    // Each row overrides one key of a valid sample record and gives the refusal text expected. The
    // sample has seat 1's token 0 on circle 5, so moving token 2 onto circle 5 puts two of seat
    // 1's tokens on one circle.
    const std::vector<BadStoredValue> table = {
        {"p2.f1.krogecIndex", 64,
         "\"p2.f1.krogecIndex\" is 64, outside the board's circles 0 to 63"},
        {"gameState", 5, "\"gameState\" is 5, not 0 to 4"},
        {"gameState", 6, "\"gameState\" is 6, not 0 to 4"},
        {"gameState", 7, "\"gameState\" is 7, not 0 to 4"},
        {"gameState", -1, "\"gameState\" is -1, not 0 to 4"},
        {"currentPlayer", 0, "\"currentPlayer\" is 0, not 1 to 4"},
        {"currentPlayer", 5, "\"currentPlayer\" is 5, not 1 to 4"},
        {"dice", 0, "\"dice\" is 0, not 1 to 6"},
        {"dice", 9, "\"dice\" is 9, not 1 to 6"},
        {"p1.name", 12, "\"p1.name\" is an integer, not a string"},
        {"p1.isActive", 1, "\"p1.isActive\" is an integer, not a boolean"},
        {"p1.lastDice", true, "\"p1.lastDice\" is a boolean, not an integer"},
        {"dice", 4.0, "\"dice\" is another type, not an integer"},
        {"p1.f2.krogecIndex", 5, "seat 1 has two tokens on circle 5"},
    };
    for (const BadStoredValue& bad : table) {
        SCOPED_TRACE(bad.key);
        storeRecord(sampleRecord(GameStateThrow));
        // Written after the sample, so this one value replaces the sample's.
        storeValue(bad.key, bad.value);
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        expectRefusedOnAppearing(bad.failure);
        // Seat 1 keeps its default name: nothing of the refused record reached the board.
        EXPECT_EQ(board.player(1)->name, board.defaultNameForPlayer(1));
        pf::test::resetAlerts();
    }
}

struct RawInteger {
    const char* key;
    const char* xml;
    const char* failure;
};

// libplist misreads these (as 6, 6, -1, -1, 0 and 0, which for a theme index or
// a yard slot would even be in range); each is refused, naming the text as the
// file holds it once the XML is decoded.
TEST_F(SavedGameTest, IntegersAreReadStrictlyAndRefusalsQuoteThem) {
    // Each row replaces one value's raw XML in the file. In the last row the expected quote keeps
    // the first 40 characters, with the line break shown as "?", and ends with "...".
    const std::vector<RawInteger> table = {
        {"dice", "<integer>6abc</integer>", "\"dice\" is \"6abc\", not an integer"},
        {"dice", "<integer>0x6</integer>", "\"dice\" is \"0x6\", not an integer"},
        {"dice", "<integer>6a</integer>", "\"dice\" is \"6a\", not an integer"},
        {"p1.f1.startPosition", "<integer>12x</integer>",
         "\"p1.f1.startPosition\" is \"12x\", not an integer"},
        {"p2.lastDice", "<integer>-1a</integer>", "\"p2.lastDice\" is \"-1a\", not an integer"},
        {"p3.kickOffCounter", "<integer>99999999999999999999</integer>",
         "\"p3.kickOffCounter\" is 99999999999999999999, too large for an integer"},
        {"p3.kickOffCounter", "<integer>-99999999999999999999</integer>",
         "\"p3.kickOffCounter\" is -99999999999999999999, too large for an integer"},
        {"selectedThemeIndex", "<integer><![CDATA[99999999999999999999]]></integer>",
         "\"selectedThemeIndex\" is 99999999999999999999, too large for an integer"},
        {"p1.f1.startPosition", "<integer>9999999999<!-- -->9999999999</integer>",
         "\"p1.f1.startPosition\" is 99999999999999999999, too large for an integer"},
        {"p1.f1.startPosition", "<integer>&#57;9999999999999999999</integer>",
         "\"p1.f1.startPosition\" is 99999999999999999999, too large for an integer"},
        {"p2.isHuman", "<integer>yes</integer>", "\"p2.isHuman\" is \"yes\", not a boolean"},
        {"selectedThemeIndex", "<integer>0&#10;1234567890123456789012345678901234567890</integer>",
         "\"selectedThemeIndex\" is \"0?12345678901234567890123456789012345678\"..., not an "
         "integer"},
    };
    for (const RawInteger& raw : table) {
        SCOPED_TRACE(raw.xml);
        storeRecord(sampleRecord(GameStateThrow));
        editFileRawValue(raw.key, raw.xml);
        buildInWindow();
        expectRefusedOnAppearing(raw.failure);
        pf::test::resetAlerts();
    }
}

struct HostileRecord {
    const char* what;
    SavedRecord record;
    const char* failure;
};

// Takes the record by value, so each table row gets its own changed copy of the sample.
SavedRecord changed(SavedRecord record, const std::function<void(SavedRecord&)>& change) {
    change(record);
    return record;
}

// Records that would let play go on against the rules: none is offered.
TEST_F(SavedGameTest, RecordsThatBreakTheRulesAreRefusedWithTheirCheck) {
    using R = SavedRecord;
    const std::vector<HostileRecord> table = {
        {"set-up with tokens out", sampleRecord(GameStateSetup),
         "\"p1.f0.startPosition\" is 0 before the first move, not a yard slot"},
        {"set-up with kicks",
         changed(setUpRecord(GameStateSetup), [](R& r) { r.seat(3).kickOffCounter = 2; }),
         "\"p3.kickOffCounter\" is 2 before the first move, not 0"},
        {"contest with tokens out", sampleRecord(GameStateHighestDie),
         "\"p1.f0.startPosition\" is 0 before the first move, not a yard slot"},
        {"a token out for a seat that does not play",
         changed(sampleRecord(GameStateThrow),
                 [](R& r) {
                     // In the sample seat 4 does not play; this puts one of its tokens out on
                     // circle 20.
                     r.seat(4).tokens[0] = {0, 20, false};
                 }),
         "\"p4.f0.startPosition\" is 0 for seat 4, which does not play, not a yard slot"},
        {"a kick count that overflows",
         changed(sampleRecord(GameStateThrow), [](R& r) { r.seat(3).kickOffCounter = 2147483647; }),
         "\"p3.kickOffCounter\" is 2147483647, not 0 to 1000000"},
        {"a last die without a face",
         changed(sampleRecord(GameStateChooseToken), [](R& r) { r.seat(2).lastDice = 9; }),
         "\"p2.lastDice\" is 9, not 0 to 6"},
        {"a set-up die without a face",
         changed(setUpRecord(GameStateSetup), [](R& r) { r.dice = 7; }),
         "\"dice\" is 7, not 0 to 6"},
        {"tokens of two seats on one ring circle",
         changed(sampleRecord(GameStateThrow),
                 [](R& r) {
                     // Seat 2's token 1 is on circle 30 in the sample, so moving seat 3's token 3
                     // there puts two seats on one circle.
                     r.seat(3).tokens[3] = {0, 30, false};
                 }),
         "seats 2 and 3 both have a token on circle 30"},
        {"kicks for a seat that does not play",
         changed(sampleRecord(GameStateThrow), [](R& r) { r.seat(4).kickOffCounter = 1; }),
         "\"p4.kickOffCounter\" is 1 for seat 4, which does not play, not 0"},
        {"a name beyond the editor's bound",
         changed(sampleRecord(GameStateThrow),
                 [](R& r) { r.seat(1).name = "Maximiliana Josefine von Habsburg"; }),
         "\"p1.name\" is 33 characters long, more than 10"},
        {"a name of ten megabytes",
         changed(sampleRecord(GameStateThrow),
                 [](R& r) { r.seat(2).name = std::string(10'000'000, 'a'); }),
         "\"p2.name\" is 10000000 characters long, more than 10"},
        {"two seats home and one left to play",
         changed(sampleRecord(GameStateThrow),
                 [](R& r) {
                     // Seats 1 and 3 fill their home circles, 48 + 4 × (seat − 1) + n (48 to 51
                     // and 56 to 59), leaving only seat 2 of the three active seats not home.
                     for (int seat : {1, 3}) {
                         for (int n = 0; n < 4; ++n) {
                             r.seat(seat).tokens[static_cast<size_t>(n)] = {
                                 0, 48 + 4 * (seat - 1) + n, false};
                         }
                     }
                 }),
         "a game under way with 1 active seat not yet home, not two or more"},
    };
    for (const HostileRecord& hostile : table) {
        SCOPED_TRACE(hostile.what);
        storeRecord(hostile.record);
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        expectRefusedOnAppearing(hostile.failure);
        // After each refusal every counter is 0 and every token sits in a yard slot (startPosition
        // above 0), so no part of the record was loaded.
        for (int seat = 1; seat <= 4; ++seat) {
            EXPECT_EQ(board.player(seat)->kickOffCounter, 0);
            for (const auto& token : board.player(seat)->figures) {
                EXPECT_GT(token->startPosition, 0);
            }
        }
        pf::test::resetAlerts();
    }
}

// A name goes to the plates' text layout; one that is not UTF-8 is refused, as a
// binary defaults file from elsewhere might hold it (XML that holds it is no XML).
TEST_F(SavedGameTest, ANameThatIsNotUtf8IsRefused) {
    const std::vector<std::string> names = {
        "Ana\xC3\x28",   // a lead byte without its continuation
        "\xC0\xAF",      // an overlong slash
        "x\xED\xA0\x80", // a surrogate
        "Ivo\xE2\x82",   // cut short
        std::string("\xFF"),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        storeRecord(sampleRecord(GameStateThrow));
        pf::PlistDictionary values = fileOnDisk()->dictionary();
        values["p2.name"] = name;
        writeFile(binaryListOf(values));
        // The defaults must read the bytes back unchanged, so the refusal below comes from the
        // game's own check and not from reading the file.
        ASSERT_TRUE(pf::UserDefaults::standard().objectForKey("p2.name"));
        ASSERT_EQ(pf::UserDefaults::standard().objectForKey("p2.name")->stringValue(), name)
            << "the file reads back as written";
        PawnfareViewController& board = buildInWindow();
        expectRefusedOnAppearing("\"p2.name\" is not valid UTF-8");
        EXPECT_EQ(board.player(2)->name, board.defaultNameForPlayer(2));
        pf::test::resetAlerts();
    }

    // Well-formed text of any script still comes back.
    storeRecord(sampleRecord(GameStateThrow));
    // A well-formed name in another script must come back unchanged after "Yes".
    editFile("p2.name", pf::PlistValue(std::string("Žana 🎲")));
    PawnfareViewController& board = buildInWindow();
    appear();
    ASSERT_TRUE(pressAlertButton("Yes"));
    runLoop.runUntilIdle();
    EXPECT_EQ(board.player(2)->name, "Žana 🎲");
}

// Saved glows are not trusted: the saved throw alone says what may move, so a yard
// token stored glowing on a 3 stays dark and cannot be taken out.
TEST_F(SavedGameTest, AResumedThrowOffersOnlyTheMovesItAllows) {
    for (int state : {GameStateChooseToken, GameStateThrow, GameStateDiceThrown}) {
        SCOPED_TRACE(state);
        storeValue("pawnfare3diceMode", 1);
        SavedRecord record = sampleRecord(state);
        record.currentPlayer = 1; // the human; a 3 moves 5 to 8, overshoots from p1.end.3
        record.dice = 3;
        record.seat(1).tokens[1].isGlowing = true; // in the yard
        record.seat(1).tokens[2].isGlowing = true; // blocked
        record.seat(2).tokens[1].isGlowing = true; // not the current seat's
        storeRecord(record);
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        appear();
        ASSERT_TRUE(pressAlertButton("Yes"));
        runLoop.runUntilIdle();
        // A resumed throw shows no glow at all. A 3 is then thrown by hand through processState,
        // which must reach the same choice the other two states resume into.
        if (state == GameStateThrow) {
            for (int seat = 1; seat <= 4; ++seat) {
                for (int n = 0; n < 4; ++n) {
                    EXPECT_FALSE(tokenOf(board, seat, n).isGlowing) << seat << "." << n;
                }
            }
            // The throw that comes next is evaluated on that dark board.
            board.dice = 3;
            board.gameState = GameStateDiceThrown;
            board.processState();
        }
        EXPECT_EQ(board.getGameState(), GameStateChooseToken);
        // Only seat 1's token 0 may move on a 3 (circle 5 to 8). The stored glows on the yard
        // token, the blocked token and seat 2's token are all dropped.
        EXPECT_TRUE(tokenOf(board, 1, 0).isGlowing);
        EXPECT_FALSE(tokenOf(board, 1, 1).isGlowing);
        EXPECT_FALSE(tokenOf(board, 1, 2).isGlowing);
        EXPECT_FALSE(tokenOf(board, 2, 1).isGlowing);

        advance(0.5); // the placements end
        // Touching the yard token and then seat 1's start circle must not take it out on a 3, and
        // the board stays in the choice.
        board.figureTouched(&tokenOf(board, 1, 1));
        board.krogecTouched(board.krogecById("p1.start"));
        advance(1.0);
        EXPECT_EQ(tokenOf(board, 1, 1).startPosition, 2) << "no take-out on a 3";
        EXPECT_EQ(board.getGameState(), GameStateChooseToken);
        // Touching the one lit token makes the move the throw allows, from circle 5 to circle 8.
        board.figureTouched(&tokenOf(board, 1, 0));
        advance(3.0);
        EXPECT_EQ(tokenOf(board, 1, 0).krogecIndex, 8) << "the move the throw allows";
        pf::test::resetAlerts();
    }
}

TEST_F(SavedGameTest, NoActiveSeatOrEveryActiveSeatHomeIsRefused) {
    // A record where no seat plays at all.
    SavedRecord none = sampleRecord(GameStateDiceThrown);
    for (SavedSeat& seat : none.seats) {
        seat.isActive = false;
    }
    SavedRecord home = sampleRecord(GameStateDiceThrown);
    // A record where seats 1 to 3, the active seats, all stand on their home circles, for example
    // seat 2 on 52 to 55.
    for (int seat = 1; seat <= 3; ++seat) {
        for (int n = 0; n < 4; ++n) {
            home.seat(seat).tokens[static_cast<size_t>(n)] = {0, 48 + 4 * (seat - 1) + n, false};
        }
    }
    for (const SavedRecord& record : {none, home}) {
        storeRecord(record);
        pf::UserDefaults::resetStandardForTesting();
        buildInWindow();
        testing::internal::CaptureStderr();
        appear();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(isShowingAlert());
        // Each of these records is refused without a question, with exactly one stderr line, and
        // its "gameState" is removed from the file.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fileHasKey("gameState"));
    }
}

// Seat 1 is home: the players played on past its win. With playing on still
// allowed the game goes on without it; with it switched off since, the game
// ends in that win, as a win ends a game when playing on is off.
TEST_F(SavedGameTest, ASeatHomeGoesOnWhenPlayingOnAndEndsInItsWinOtherwise) {
    SavedRecord record = sampleRecord(GameStateThrow);
    for (int n = 0; n < 4; ++n) {
        // Seat 1's four tokens fill its home circles 48 to 51.
        record.seat(1).tokens[static_cast<size_t>(n)] = {0, 48 + n, false};
    }
    for (bool playOn : {true, false}) {
        SCOPED_TRACE(playOn ? "playing on" : "not playing on");
        storeValue("pawnfare3continueWhenSomeoneWins", playOn);
        storeRecord(record);
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        appear();
        ASSERT_TRUE(pressAlertButton("Yes"));
        runLoop.runUntilIdle();
        if (playOn) {
            // Playing on: the record resumes into its throw with seat 2 to play, seat 1 being
            // home.
            EXPECT_EQ(board.getGameState(), GameStateThrow);
            EXPECT_EQ(board.getCurrentPlayer(), 2);
            pf::test::resetAlerts();
            continue;
        }
        // Not playing on: resuming goes straight to the win dialog for seat 1. Closing it leads to
        // set-up without the play-on question.
        EXPECT_EQ(board.getGameState(), GameStateWonDialog);
        EXPECT_EQ(board.getCurrentPlayer(), 1);
        ASSERT_FALSE(board.wonDialog.expired());
        board.wonDialogClosed();
        runLoop.runUntilIdle();
        EXPECT_FALSE(isShowingAlert()) << "no question whether to play on";
        EXPECT_EQ(board.getGameState(), GameStateSetup);
        std::optional<pf::PlistValue> file = fileOnDisk();
        ASSERT_TRUE(file);
        // The file then holds a set-up record: seat 1's token 0 is back in yard slot 1 and the
        // names are kept.
        EXPECT_EQ(file->find("gameState")->integerValue(), GameStateSetup);
        EXPECT_EQ(file->find("p1.f0.startPosition")->integerValue(), 1);
        EXPECT_EQ(file->find("p2.name")->stringValue(), "Player 2");
        pf::test::resetAlerts();
    }
}

// A kick at the record's limit keeps the count there, so the record it leaves
// is taken at the next start.
TEST_F(SavedGameTest, AKickAtTheLimitLeavesARecordTheNextStartTakes) {
    storeRecord(sampleRecord(GameStateThrow));
    PawnfareViewController& board = buildInWindow();
    // Loads directly, with no question, so the kick can be made on the resumed board.
    board.loadGameState();
    advance(1.0);
    board.player(2)->kickOffCounter = kSavedKickOffCounterLimit;
    // Seat 1's token 0 is sent back to its start while seat 2's counter is at the limit, and the
    // counter must stay at the limit rather than pass it.
    board.takeFigureOnStartPositionWithSound(&tokenOf(board, 1, 0), false);
    EXPECT_EQ(board.player(2)->kickOffCounter, kSavedKickOffCounterLimit);
    board.saveGameState();

    pf::UserDefaults::resetStandardForTesting();
    buildInWindow();
    testing::internal::CaptureStderr();
    appear();
    // Empty stderr means no refusal line: the next start offers the record.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(isShowingAlert());
}

TEST_F(SavedGameTest, JustUsePlayersBringsBackTheSeatsAndLeavesTheRecord) {
    storeRecord(sampleRecord(GameStateThrow));
    const std::optional<pf::PlistValue> before = fileOnDisk();
    PawnfareViewController& board = buildInWindow();
    appear();
    // "Just use players" restores names and active and human flags from the record, but not the
    // kicks, last dice or tokens.
    ASSERT_TRUE(pressAlertButton("Just use players"));
    runLoop.runUntilIdle();
    advance(1.0);

    EXPECT_EQ(board.getGameState(), GameStateSetup);
    EXPECT_FALSE(board.startButton->isHidden());
    EXPECT_TRUE(board.centerButton->isHidden());
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord& record = *board.player(seat);
        EXPECT_EQ(record.name, "Player " + std::to_string(seat));
        EXPECT_EQ(record.isActive, seat <= 3);
        EXPECT_EQ(record.isHuman, seat == 1);
        EXPECT_EQ(record.kickOffCounter, 0);
        EXPECT_EQ(record.lastDice, 0);
        EXPECT_TRUE(record.plate->status->text().empty() || record.plate->status->alpha() == 0);
        for (const auto& token : record.figures) {
            EXPECT_GT(token->startPosition, 0);
        }
    }
    EXPECT_EQ(SDC::themeName(), "classic");
    // The file is unchanged by this answer, "gameState" included.
    EXPECT_EQ(fileOnDisk(), before);
}

TEST_F(SavedGameTest, YesOnASetUpRecordKeepsEveryPlateToJoin) {
    storeRecord(setUpRecord(GameStateSetup));
    PawnfareViewController& board = buildInWindow();
    appear();
    ASSERT_TRUE(pressAlertButton("Yes"));
    runLoop.runUntilIdle();
    advance(1.0);
    EXPECT_EQ(board.getGameState(), GameStateSetup);
    EXPECT_FALSE(board.startButton->isHidden());
    for (int seat = 1; seat <= 4; ++seat) {
        // Every plate is fully shown, including seat 4's although it does not play, so any seat
        // can still join before the start.
        EXPECT_DOUBLE_EQ(board.player(seat)->plate->alpha(), 1.0) << seat;
        EXPECT_EQ(board.player(seat)->name, "Player " + std::to_string(seat));
    }
    EXPECT_FALSE(board.player(4)->isActive);
}

TEST_F(SavedGameTest, TheThemeComesBackOrStaysWhenItsIndexNamesNone) {
    const auto& themes = SDC::themes();
    ASSERT_GE(themes.size(), 2u);
    // other ends as the last theme in the list that is not "classic".
    int other = -1;
    for (size_t i = 0; i < themes.size(); ++i) {
        if (themes[i].name != "classic") {
            other = static_cast<int>(i);
        }
    }
    ASSERT_GE(other, 0);
    // Index 99, -1 and -5 name no theme, so loading must leave "classic" in place.
    for (int index : {other, 99, -1, -5}) {
        SCOPED_TRACE(index);
        SavedRecord record = sampleRecord(GameStateThrow);
        record.selectedThemeIndex = index;
        storeRecord(record);
        pf::UserDefaults::resetStandardForTesting();
        PawnfareViewController& board = buildInWindow();
        // Building the board alone does not apply the record's theme; only loadGameState does.
        ASSERT_EQ(SDC::themeName(), "classic");
        board.loadGameState();
        EXPECT_EQ(SDC::themeName(),
                  index == other ? themes[static_cast<size_t>(other)].name : "classic");
        // The theme is global in SDC, so it is put back before the next pass.
        SDC::setTheme("classic");
    }
}

TEST_F(SavedGameTest, YesBringsBackTheSeatsTokensGlowsAndDieButton) {
    SavedRecord record = sampleRecord(GameStateChooseToken);
    record.currentPlayer = 1;
    record.dice = 5;
    record.seat(1).tokens[0].isGlowing = true;
    storeRecord(record);
    PawnfareViewController& board = buildInWindow();
    appear();
    ASSERT_TRUE(pressAlertButton("Yes"));
    runLoop.runUntilIdle();

    // The choice is evaluated again: the same throw lights the same token.
    EXPECT_EQ(board.getGameState(), GameStateChooseToken);
    EXPECT_TRUE(tokenOf(board, 1, 0).isGlowing);
    EXPECT_FALSE(tokenOf(board, 1, 2).isGlowing) << "a 5 from p1.end.3 overshoots";
    EXPECT_TRUE(board.startButton->isHidden());
    EXPECT_EQ(board.getCurrentPlayer(), 1);
    EXPECT_EQ(board.dice, 5);
    // The centre button shows the die face for the saved 5.
    EXPECT_EQ(board.centerButton->backgroundImageForState(pf::ControlStateNormal),
              SDC::themeImage("dice.5.png"));
    // atan2 of the transform's b and a gives its rotation angle, which must be −π/2 for seat 1's
    // side.
    EXPECT_NEAR(std::atan2(board.centerButton->transform().b, board.centerButton->transform().a),
                -std::numbers::pi / 2, 1e-6)
        << "seat 1's side: three quarter turns";
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord& owner = *board.player(seat);
        EXPECT_EQ(owner.name, "Player " + std::to_string(seat));
        EXPECT_EQ(owner.isActive, seat <= 3);
        EXPECT_EQ(owner.isHuman, seat == 1);
        // The sample gives seat s a last die of s for the three playing seats; empty seat 4 shows
        // 0.
        EXPECT_EQ(owner.lastDice, seat <= 3 ? seat : 0) << "an empty seat's plate clears it";
        EXPECT_DOUBLE_EQ(owner.plate->alpha(), seat <= 3 ? 1.0 : 0.0);
    }
    EXPECT_EQ(board.player(3)->kickOffCounter, 2);

    // Waits for the placement animations to finish before frames are compared.
    advance(0.45);
    for (auto [seat, n, index] : {std::tuple{1, 0, 5}, {1, 2, 50}, {2, 1, 30}, {3, 3, 59}}) {
        FigurcaView& token = tokenOf(board, seat, n);
        EXPECT_EQ(token.startPosition, 0);
        EXPECT_EQ(token.krogecIndex, index);
        EXPECT_EQ(token.krogec, board.krogci[static_cast<size_t>(index)]);
        // Each token stands on its circle as a 40 by 40 frame at the circle's origin.
        EXPECT_TRUE(rectNear(token.frame(),
                             {board.krogci[static_cast<size_t>(index)]->frame().origin, {40, 40}}));
    }
    // Yard slot 2 maps to krogciStart[0][1]: seat 1 at index 0, slot 2 at index 1.
    FigurcaView& waiting = tokenOf(board, 1, 1);
    EXPECT_EQ(waiting.startPosition, 2);
    EXPECT_EQ(waiting.krogec, board.krogciStart[0][1]);
}

TEST_F(SavedGameTest, YesOnAThrowLetsTheSameComputerSeatThrowAfterSevenTenths) {
    storeValue("pawnfare3diceMode", 1);
    storeRecord(sampleRecord(GameStateThrow)); // seat 2, a computer, is to throw
    PawnfareViewController& board = buildInWindow();
    appear();
    ASSERT_TRUE(pressAlertButton("Yes"));
    runLoop.runUntilIdle();
    EXPECT_EQ(board.getGameState(), GameStateThrow);
    EXPECT_EQ(board.getCurrentPlayer(), 2);
    EXPECT_TRUE(board.waitingForAutoThrow);
    // At 0.65 s the computer has not thrown yet, and by 0.75 s it has. Seat 2 keeps the turn.
    advance(0.65);
    EXPECT_TRUE(board.waitingForAutoThrow) << "not yet thrown";
    advance(0.1);
    EXPECT_FALSE(board.waitingForAutoThrow) << "thrown 0.7 s after the resume";
    EXPECT_EQ(board.getCurrentPlayer(), 2);
}

TEST_F(SavedGameTest, YesOnAContestStartsAFreshContestForTheSamePlayers) {
    storeRecord(setUpRecord(GameStateHighestDie));
    PawnfareViewController& board = buildInWindow();
    appear();
    ASSERT_TRUE(pressAlertButton("Yes"));
    runLoop.runUntilIdle();
    EXPECT_EQ(board.getGameState(), GameStateHighestDie);
    EXPECT_EQ(board.getCurrentPlayer(), 1);
    // Every contest die is reset to -1, so the contest starts over for the same seats, and the
    // record stays in the file.
    EXPECT_EQ(board.playersHighDices, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_TRUE(fileHasKey("gameState"));
}

} // namespace
