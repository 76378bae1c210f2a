#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/LiveBoard.h"
#include "game/rules/ComputerScore.h"
#include "game/rules/Walk.h"
#include "platform/foundation/Random.h"

#include <algorithm>
#include <array>

void PawnfareViewController::computerChooseFigure() {
    const PlayerRecord* current = player(currentPlayerIndex);
    // A pick left over from a restart or a seat that is no longer the computer's.
    if (!current || current->isHuman || gameState != GameStateChooseToken) {
        return;
    }
    const LiveBoard live = liveBoard();
    int best = 0;
    for (int token = 0; token < 4; ++token) {
        FigurcaView* view = getFigureOfPlayer(token, currentPlayerIndex);
        view->score = rules::computerScore(live, currentPlayerIndex, token, dice, view->isGlowing);
        best = std::max(best, view->score);
    }
    std::array<FigurcaView*, 4> candidates{};
    uint32_t count = 0;
    for (int token = 0; token < 4; ++token) {
        FigurcaView* view = getFigureOfPlayer(token, currentPlayerIndex);
        if (view->score == best) {
            candidates[count++] = view;
        }
    }
    const uint32_t pick = pf::Random::arc4random() % count;
    figureTouched(candidates[pick]);
}

bool PawnfareViewController::willFigureKickPlayerWithSteps(FigurcaView* token, int steps) const {
    return token && rules::walkEndsOnOpponent(liveBoard(), token->player, token->figurca - 1, steps,
                                              currentPlayerIndex);
}

bool PawnfareViewController::willFigureGoToEndKrogecWithSteps(FigurcaView* token,
                                                              int steps) const {
    return token && rules::walkEndsInHomePath(liveBoard(), token->player, token->figurca - 1, steps,
                                              currentPlayerIndex);
}
