/*
 * Read-only lookups over the controller's seats, tokens and circles. Seats are 1-based and map to
 * players[seat - 1]; tokens are 0-based indexes into a record's figures. Values out of range give
 * nullptr or an empty string. Board questions go to the rules functions through liveBoard(), which
 * builds a new LiveBoard from krogci and players on every call.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/LiveBoard.h"
#include "game/rules/TurnRules.h"
#include "game/rules/Walk.h"
#include "platform/foundation/Localization.h"

#include <array>

namespace {

// Names, counts and the active-seat table use four seats, while player() is bounded by
// players.size().
constexpr int kSeats = 4;

} // namespace

LiveBoard PawnfareViewController::liveBoard() const {
    return LiveBoard(krogci, players);
}

FigurcaView* PawnfareViewController::figureOf(const rules::TokenRef& token) const {
    // An empty TokenRef gives nullptr.
    return token ? getFigureOfPlayer(token.token, token.seat) : nullptr;
}

PlayerRecord* PawnfareViewController::player(int seat) const {
    // Seat 0, negative seats and seats past players.size() give nullptr.
    if (seat < 1 || seat > static_cast<int>(players.size())) {
        return nullptr;
    }
    return players[seat - 1].get();
}

std::string PawnfareViewController::defaultNameForPlayer(int seat) const {
    static const char* const kNames[kSeats] = {"YELLOW", "RED", "GREEN", "BLUE"};
    if (seat < 1 || seat > kSeats) {
        return "";
    }
    return pf::localizedString(kNames[seat - 1]);
}

int PawnfareViewController::playersInGame() const {
    int count = 0;
    for (int seat = 1; seat <= kSeats; ++seat) {
        if (const PlayerRecord* record = player(seat); record && record->isActive) {
            ++count;
        }
    }
    return count;
}

bool PawnfareViewController::playerHasAllFiguresAtEnd(int seat) const {
    // The record check comes first, so the rules are never asked about a seat with no record.
    return player(seat) && rules::allHome(liveBoard(), seat);
}

bool PawnfareViewController::checkIfGameCanContinue() const {
    std::array<bool, kSeats> active{};
    for (int seat = 1; seat <= kSeats; ++seat) {
        const PlayerRecord* record = player(seat);
        // Missing or inactive seats count as not active; the game goes on while the rules count
        // more than one seat still playing.
        active[static_cast<size_t>(seat - 1)] = record && record->isActive;
    }
    return rules::seatsStillPlaying(liveBoard(), active) > 1;
}

void PawnfareViewController::checkIfPlayerWon(int seat) {
    if (playerHasAllFiguresAtEnd(seat)) {
        // The win is processed at once through processState.
        gameState = GameStatePlayerWon;
        processState();
    }
}

bool PawnfareViewController::canTakeFigureOutForPlayer(int seat) const {
    return player(seat) && rules::canTakeOut(liveBoard(), seat);
}

FigurcaView* PawnfareViewController::getFigureOfPlayer(int token, int seat) const {
    const PlayerRecord* record = player(seat);
    // Token 4 or -1 gives nullptr, as does a missing seat.
    if (!record || token < 0 || token >= static_cast<int>(record->figures.size())) {
        return nullptr;
    }
    return record->figures[token].get();
}

KrogecView* PawnfareViewController::krogecById(const std::string& id) const {
    // Only path circles are searched, and the first match wins; a yard circle's id gives nullptr.
    for (const auto& circle : krogci) {
        if (circle->_id == id) {
            return circle.get();
        }
    }
    return nullptr;
}

FigurcaView* PawnfareViewController::figureOnKrogecIndex(int index) const {
    return figureOf(rules::tokenOn(liveBoard(), index));
}

FigurcaView* PawnfareViewController::figureOnKrogec(const KrogecView* circle) const {
    return circle ? figureOnKrogecIndex(circle->arrayIndex) : nullptr;
}

FigurcaView* PawnfareViewController::figureOnKrogecId(const std::string& id) const {
    const KrogecView* circle = krogecById(id);
    return circle ? figureOnKrogecIndex(circle->arrayIndex) : nullptr;
}

int PawnfareViewController::getCurrentPlayer() const {
    return currentPlayerIndex;
}

int PawnfareViewController::getGameState() const {
    return gameState;
}
