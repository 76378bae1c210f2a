/*
 * Picks a move for a computer seat. It reads which of its four tokens glow, asks
 * rules::computerChoice for scores and candidates, stores each score on its token, and touches one
 * candidate at random through figureTouched, as a tap would. The two helpers ask the rules whether
 * walking a token a given number of steps ends on an opponent or in the home path.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/PlayerRecord.h"
#include "game/controller/LiveBoard.h"
#include "game/rules/ComputerScore.h"
#include "game/rules/Walk.h"
#include "platform/foundation/Random.h"

#include <array>

void PawnfareViewController::computerChooseFigure() {
    const PlayerRecord* current = player(currentPlayerIndex);
    // A pick left over from a restart or a seat that is no longer the computer's.
    if (!current || current->isHuman || gameState != GameStateChooseToken) {
        return;
    }
    std::array<bool, 4> glowing{};
    for (int token = 0; token < 4; ++token) {
        glowing[static_cast<size_t>(token)] =
            getFigureOfPlayer(token, currentPlayerIndex)->isGlowing;
    }
    const rules::ComputerChoice choice =
        rules::computerChoice(liveBoard(), currentPlayerIndex, dice, glowing);
    for (int token = 0; token < 4; ++token) {
        getFigureOfPlayer(token, currentPlayerIndex)->score =
            choice.scores[static_cast<size_t>(token)];
    }
    // Draws an index from 0 to choice.count - 1 among the candidate tokens.
    const uint32_t pick = pf::Random::arc4random() % choice.count;
    figureTouched(getFigureOfPlayer(choice.candidates[pick], currentPlayerIndex));
}

bool PawnfareViewController::willFigureKickPlayerWithSteps(FigurcaView* token, int steps) const {
    // figurca is 1-based, so figurca - 1 turns it into the rules' 0-based token index.
    return token && rules::walkEndsOnOpponent(liveBoard(), token->player, token->figurca - 1, steps,
                                              currentPlayerIndex);
}

bool PawnfareViewController::willFigureGoToEndKrogecWithSteps(FigurcaView* token, int steps) const {
    return token && rules::walkEndsInHomePath(liveBoard(), token->player, token->figurca - 1, steps,
                                              currentPlayerIndex);
}
