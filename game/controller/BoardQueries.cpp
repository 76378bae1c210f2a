#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"

namespace {

constexpr int kSeats = 4;
constexpr int kTokens = 4;

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string seatId(int seat, const char* suffix) {
    return TextFormat::concat("p", seat, suffix);
}

} // namespace

PlayerRecord* PawnfareViewController::player(int seat) const {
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
    const PlayerRecord* record = player(seat);
    if (!record) {
        return false;
    }
    const std::string home = seatId(seat, ".end");
    int count = 0;
    for (const auto& token : record->figures) {
        if (token && startsWith(token->krogecId, home)) {
            ++count;
        }
    }
    return count == kTokens;
}

bool PawnfareViewController::checkIfGameCanContinue() const {
    int stillPlaying = 0;
    for (int seat = 1; seat <= kSeats; ++seat) {
        const PlayerRecord* record = player(seat);
        if (record && record->isActive && !playerHasAllFiguresAtEnd(seat)) {
            ++stillPlaying;
        }
    }
    return stillPlaying > 1;
}

void PawnfareViewController::checkIfPlayerWon(int seat) {
    if (playerHasAllFiguresAtEnd(seat)) {
        gameState = GameStatePlayerWon;
        processState();
    }
}

bool PawnfareViewController::canTakeFigureOutForPlayer(int seat) const {
    const PlayerRecord* record = player(seat);
    if (!record) {
        return false;
    }
    const std::string entry = seatId(seat, ".start");
    int inYard = 0;
    for (const auto& token : record->figures) {
        if (!token) {
            continue;
        }
        if (token->krogecId == entry) {
            return false;
        }
        if (token->startPosition > 0) {
            ++inYard;
        }
    }
    return inYard > 0;
}

FigurcaView* PawnfareViewController::getFigureOfPlayer(int token, int seat) const {
    const PlayerRecord* record = player(seat);
    if (!record || token < 0 || token >= static_cast<int>(record->figures.size())) {
        return nullptr;
    }
    return record->figures[token].get();
}

KrogecView* PawnfareViewController::krogecById(const std::string& id) const {
    for (const auto& circle : krogci) {
        if (circle->_id == id) {
            return circle.get();
        }
    }
    return nullptr;
}

FigurcaView* PawnfareViewController::figureOnKrogecIndex(int index) const {
    for (const auto& record : players) {
        for (const auto& token : record->figures) {
            if (token && token->krogecIndex == index) {
                return token.get();
            }
        }
    }
    return nullptr;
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
