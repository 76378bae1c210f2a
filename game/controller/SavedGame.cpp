/*
 * Stores the game in the user settings and brings it back at launch. saveGameState copies the four
 * seats and their tokens into a SavedRecord and writes it through visitSavedRecordValues,
 * converting each SavedValue to a plist value. At launch, checkForSavedGame reads the record
 * through storedRecord, which erases any record that fails a check, and then asks whether to
 * resume. The answer reaches savedGameQuestionAnswered, which loads everything, loads only the
 * players, or deletes the record. Every path needs all four player records, and loading also needs
 * the board circles that layoutOf reads.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/rules/SavedRecord.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "shared/SDC.h"

#include <cstdio>

namespace {

// Shares its value with kResumeTag, the tag alertViewClickedButtonAtIndex uses to send the older
// alert's answer to savedGameQuestionAnswered.
constexpr int kResumeQuestionTag = 101;
constexpr unsigned kStartEvent = 64;

// These are the answer codes savedGameQuestionAnswered switches on; the legacy alert maps its
// buttons to the same 0, 1 and 2.
enum ResumeAnswer { ResumeYes = 0, ResumeJustPlayers = 1, ResumeNo = 2 };

// Turns one settings value into the reader's neutral form. Booleans are tested first, and the
// out-of-range and malformed checks come before isInteger, so such values never take the
// plain-integer branch. Anything that matches none of the cases becomes ofOther.
SavedValue toSavedValue(const pf::PlistValue& value) {
    if (value.isBool()) {
        return SavedValue::ofBool(value.boolValue());
    }
    if (value.isOutOfRangeInteger()) {
        // Beyond 64 bits: the refusal names the digits as the file holds them.
        SavedValue tooLarge = SavedValue::ofInteger(value.integerValue());
        tooLarge.text = value.stringValue();
        return tooLarge;
    }
    if (value.isMalformedInteger()) {
        return SavedValue::ofMalformedInteger(value.stringValue());
    }
    if (value.isInteger()) {
        return SavedValue::ofInteger(value.integerValue());
    }
    if (value.isString()) {
        return SavedValue::ofString(value.stringValue());
    }
    return SavedValue::ofOther();
}

// The reverse conversion, used for writing; a malformed integer or an Other value yields a
// default-constructed PlistValue.
pf::PlistValue toPlistValue(const SavedValue& value) {
    switch (value.type) {
    case SavedValue::Type::Bool:
        return pf::PlistValue(value.boolean);
    case SavedValue::Type::Integer:
        return pf::PlistValue(value.integer);
    case SavedValue::Type::String:
        return pf::PlistValue(value.text);
    case SavedValue::Type::MalformedInteger:
    case SavedValue::Type::Other:
        break;
    }
    return {};
}

// Whether a record exists is decided by the "gameState" key alone.
bool hasRecord() {
    return pf::UserDefaults::standard().objectForKey("gameState") != nullptr;
}

// Drops a record that cannot be resumed, for good, and says why.
void discardRecord(const std::string& reason) {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    defaults.removeObjectForKey("gameState");
    defaults.synchronize();
    std::fprintf(stderr, "pawnfare: saved game discarded: %s\n", reason.c_str());
}

// Captures the board for the validator: each circle's _id in board order, and, for up to four
// seats and four start slots, the arrayIndex of that slot's circle. Extra seats or slots are
// ignored, and unfilled entries keep BoardLayout's defaults.
BoardLayout layoutOf(const std::vector<std::shared_ptr<KrogecView>>& circles,
                     const std::vector<std::vector<std::shared_ptr<KrogecView>>>& yards) {
    BoardLayout layout;
    layout.circleIds.reserve(circles.size());
    for (const auto& circle : circles) {
        layout.circleIds.push_back(circle->_id);
    }
    for (size_t seat = 0; seat < yards.size() && seat < 4; ++seat) {
        for (size_t slot = 0; slot < yards[seat].size() && slot < 4; ++slot) {
            layout.yardIndex[seat][slot] = yards[seat][slot]->arrayIndex;
        }
    }
    return layout;
}

// The stored record, read and checked whole; nothing when there is none or
// when it was discarded.
std::optional<SavedRecord> storedRecord(const BoardLayout& layout) {
    // The checks stop at the first failure, and a record that fails any of them is deleted from
    // the settings, so a later call finds no record at all.
    if (!hasRecord()) {
        return std::nullopt;
    }
    const pf::UserDefaults& defaults = pf::UserDefaults::standard();
    // Left out on reading, so absent now: a name or a number would read as its default.
    for (const std::string& key : SavedRecordKeys::all()) {
        if (defaults.valueWasLeftOut(key)) {
            discardRecord("\"" + key +
                          "\" is a string with a NUL inside, which a settings file cannot store");
            return std::nullopt;
        }
    }
    // readSavedRecord pulls each key through this lookup, where a missing key arrives as nullopt;
    // a failed reading carries the text that discardRecord logs.
    SavedRecordReading reading =
        readSavedRecord([&defaults](const std::string& key) -> std::optional<SavedValue> {
            const pf::PlistValue* value = defaults.objectForKey(key);
            if (!value) {
                return std::nullopt;
            }
            return toSavedValue(*value);
        });
    if (!reading.record) {
        discardRecord(reading.failure);
        return std::nullopt;
    }
    // A name goes to the plates' text layout, which takes only well-formed text.
    for (int seat = 1; seat <= 4; ++seat) {
        const std::optional<std::string>& name = reading.record->seat(seat).name;
        if (name && !pf::isValidUtf8(*name)) {
            discardRecord("\"" + SavedRecordKeys::seatKey(seat, "name") + "\" is not valid UTF-8");
            return std::nullopt;
        }
    }
    // The check against the live board layout runs last, once the record is known to be complete
    // and its names are well-formed.
    if (std::optional<std::string> failure = validateSavedRecord(*reading.record, layout)) {
        discardRecord(*failure);
        return std::nullopt;
    }
    return reading.record;
}

} // namespace

void PawnfareViewController::saveGameState() {
    // player(seat) is dereferenced for all four seats, so with fewer than four records there is
    // nothing to save. Each call rebuilds the whole record, storing at most four tokens per seat.
    if (players.size() < 4) {
        return; // no board
    }
    SavedRecord record;
    record.gameState = gameState;
    record.selectedThemeIndex = SDC::themeIndex();
    for (int seat = 1; seat <= 4; ++seat) {
        const PlayerRecord& owner = *player(seat);
        SavedSeat& saved = record.seat(seat);
        saved.name = owner.name;
        saved.isHuman = owner.isHuman;
        saved.isActive = owner.isActive;
        saved.lastDice = owner.lastDice;
        saved.kickOffCounter = owner.kickOffCounter;
        for (int n = 0; n < 4 && n < static_cast<int>(owner.figures.size()); ++n) {
            const FigurcaView& token = *owner.figures[static_cast<size_t>(n)];
            SavedToken& place = saved.tokens[static_cast<size_t>(n)];
            place.startPosition = token.startPosition;
            place.krogecIndex = token.krogecIndex;
            place.isGlowing = token.isGlowing;
        }
    }
    record.currentPlayer = currentPlayerIndex;
    record.dice = dice;

    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    // Saved after every step: unless something else touched the settings since,
    // only the values that changed are handed over.
    const bool onlyChanges = lastSavedRecord_ && defaults.changeStamp() == lastSaveStamp_;
    // When the last record is passed, visitSavedRecordValues can compare against what was written
    // then; with nullptr it has no previous values to compare with.
    visitSavedRecordValues(record, onlyChanges ? &*lastSavedRecord_ : nullptr,
                           [&defaults](const std::string& key, const SavedValue& value) {
                               defaults.setObject(toPlistValue(value), key);
                           });
    defaults.synchronize();
    lastSavedRecord_ = std::move(record);
    // The stamp is read after synchronize, so the next save compares against the state this save
    // left behind. If any other writer moves the stamp, the next save passes no previous record.
    lastSaveStamp_ = defaults.changeStamp();
}

void PawnfareViewController::checkForSavedGame() {
    // The question is asked only when four seats exist and a stored record survives every check;
    // storedRecord also deletes a broken record here, before anything is shown.
    if (players.size() < 4 || !storedRecord(layoutOf(krogci, krogciStart))) {
        return;
    }
    const std::string message = pf::localizedString("__game_not_finished__");
    // Without the newer alert API, the older alert view answers through
    // alertViewClickedButtonAtIndex and is recognised by its tag; "No" is its cancel button.
    if (!pf::AlertController::isAvailable()) {
        auto alert = pf::AlertView::create(
            "", message, this, pf::localizedString("No"),
            {pf::localizedString("Yes"), pf::localizedString("Just use players")});
        alert->setTag(kResumeQuestionTag);
        alert->show();
        return;
    }
    auto alert = pf::AlertController::create("", message, pf::AlertControllerStyle::Alert);
    // Each action posts the answer to the main run loop and holds the controller only weakly, so
    // the answer runs after the alert's handler returns and is dropped if the controller is gone.
    std::weak_ptr<pf::ViewController> weak = weak_from_this();
    auto answer = [weak](int choice) {
        return [weak, choice](pf::AlertAction&) {
            pf::RunLoop::main().post([weak, choice] {
                if (auto alive = weak.lock()) {
                    static_cast<PawnfareViewController&>(*alive).savedGameQuestionAnswered(choice);
                }
            });
        };
    };
    alert->addAction(pf::AlertAction::create(pf::localizedString("Yes"),
                                             pf::AlertActionStyle::Default, answer(ResumeYes)));
    alert->addAction(pf::AlertAction::create(pf::localizedString("Just use players"),
                                             pf::AlertActionStyle::Default,
                                             answer(ResumeJustPlayers)));
    alert->addAction(pf::AlertAction::create(pf::localizedString("No"),
                                             pf::AlertActionStyle::Destructive, answer(ResumeNo)));
    presentViewController(alert, true, nullptr);
}

// 0 resumes fully, 1 restores the seats only and 2 deletes the record; any other value does
// nothing.
void PawnfareViewController::savedGameQuestionAnswered(int answer) {
    switch (answer) {
    case ResumeYes:
        loadGameState();
        break;
    case ResumeJustPlayers:
        loadOnlyPlayersFromGameState();
        break;
    case ResumeNo: {
        // Handed to the writer now, not at the end of the pass: an answered
        // question should not come back at the next launch.
        pf::UserDefaults& defaults = pf::UserDefaults::standard();
        defaults.removeObjectForKey("gameState");
        defaults.synchronize();
        break;
    }
    default:
        break;
    }
}

// Restores the board from the stored record, then steers the restored state into a step that
// processState can run. With no valid record it still goes on with whatever gameState the
// controller already holds.
void PawnfareViewController::loadGameState() {
    if (players.size() < 4) {
        return; // no board
    }
    int winner = 0;
    const BoardLayout layout = layoutOf(krogci, krogciStart);
    if (std::optional<SavedRecord> record = storedRecord(layout)) {
        // A seat home in a game under way means the players played on past its
        // win; with playing on switched off since, that win ends the game.
        winner = SDC::continueWhenSomeoneWins() ? 0 : savedRecordWinner(*record, layout);
        // The stored glows are not brought back: the saved throw is evaluated again
        // from a dark board, so only the moves it allows light up.
        cancelAllGlows();
        gameState = record->gameState;

        // The stored theme index is applied only when it still names a theme file; reloadTheme
        // runs either way.
        if (std::optional<std::string> name =
                SDC::themeFilenameWithIndex(record->selectedThemeIndex)) {
            SDC::setTheme(*name);
        }
        reloadTheme();

        // A detected winner takes the turn, so the won dialog that follows names that seat.
        currentPlayerIndex = winner != 0 ? winner : record->currentPlayer;
        dice = record->dice;

        for (int seat = 1; seat <= 4; ++seat) {
            PlayerRecord& owner = *player(seat);
            const SavedSeat& saved = record->seat(seat);
            // A seat stored without a name gets the default name for its seat number.
            owner.name = saved.name ? *saved.name : defaultNameForPlayer(seat);
            owner.isHuman = saved.isHuman;
            owner.isActive = saved.isActive;
            owner.lastDice = saved.lastDice;
            owner.kickOffCounter = saved.kickOffCounter;
            updatePlayerView(seat);
            for (int n = 0; n < 4 && n < static_cast<int>(owner.figures.size()); ++n) {
                FigurcaView& token = *owner.figures[static_cast<size_t>(n)];
                const SavedToken& place = saved.tokens[static_cast<size_t>(n)];
                // Only tokens whose stored startPosition is 0 are moved, to the circle
                // krogci[krogecIndex]; the rest are not touched here.
                if (place.startPosition == 0) {
                    moveFigureToKrogec(&token,
                                       krogci[static_cast<size_t>(place.krogecIndex)].get());
                }
                if (owner.isActive) {
                    token.setFigurcaImage();
                }
            }
            // Before a game every plate stays, so that empty seats can be joined.
            if (!owner.isActive && gameState != GameStateSetup) {
                owner.plate->setAlpha(0);
            }
            owner.plate->removeStatusMessage();
        }

        showThemePicture(centerButton, TextFormat::concat("dice.", dice, ".png"));
        // The die is rotated only when the index names a seat from 1 to 4.
        if (currentPlayerIndex >= 1 && currentPlayerIndex <= 4) {
            centerButton->setTransform(
                pf::AffineTransform::makeRotation(PlayerView::angleForSeat(currentPlayerIndex)));
        }
    }

    // A game saved before it started goes straight back to the start button.
    if (gameState == GameStateSetup) {
        processState();
        return;
    }
    if (winner != 0) {
        gameState = GameStatePlayerWon;
    }
    // A record saved while a token was to be chosen is evaluated again, which relights only the
    // allowed moves on the darkened board.
    if (gameState == GameStateChooseToken) {
        gameState = GameStateDiceThrown;
    }
    startButton->setHidden(true);
    centerButton->setHidden(false);
    // A contest for the highest die is not resumed. startButtonClickEvent acts only in
    // GameStateSetup, so the state is set back to it first and the contest restarts with fresh
    // throws.
    if (gameState == GameStateHighestDie) {
        gameState = GameStateSetup;
        showThemePicture(centerButton,
                         TextFormat::concat("dice.tap.p", currentPlayerIndex, ".png"));
        startButtonClickEvent(nullptr, kStartEvent);
        return;
    }
    processState();
}

// Keeps each seat's name, human flag and participation, but starts from a fresh board through
// restartGame; dice history, kick-off counts and token places are not restored.
void PawnfareViewController::loadOnlyPlayersFromGameState() {
    if (players.size() < 4) {
        return; // no board
    }
    if (std::optional<SavedRecord> record = storedRecord(layoutOf(krogci, krogciStart))) {
        restartGame();
        for (int seat = 1; seat <= 4; ++seat) {
            PlayerRecord& owner = *player(seat);
            const SavedSeat& saved = record->seat(seat);
            owner.name = saved.name ? *saved.name : defaultNameForPlayer(seat);
            owner.isHuman = saved.isHuman;
            owner.isActive = saved.isActive;
            updatePlayerView(seat);
            owner.plate->removeStatusMessage();
        }
    }
    startButton->setHidden(true);
    centerButton->setHidden(false);
    processState();
}
