#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"

namespace {

constexpr double kToYardDuration = 0.4;

} // namespace

// The choice of a move by a tap on a token; the move rules fill this in.
void PawnfareViewController::figureTouched(FigurcaView*) {}

// The choice of a move by a tap on its glowing destination; the move rules fill this in.
void PawnfareViewController::krogecTouched(KrogecView*) {}

void PawnfareViewController::takeFigureOnStartPositionWithSound(FigurcaView* token,
                                                                bool withSound) {
    if (!token || token->player < 1 || token->player > static_cast<int>(krogciStart.size())) {
        return;
    }
    const PlayerRecord* owner = player(token->player);
    if (!owner) {
        return;
    }
    int slot = 0;
    for (int candidate = 1; candidate <= 4 && slot == 0; ++candidate) {
        bool held = false;
        for (const auto& other : owner->figures) {
            held = held || other->startPosition == candidate;
        }
        if (!held) {
            slot = candidate;
        }
    }
    const auto& yard = krogciStart[token->player - 1];
    if (slot == 0 || slot > static_cast<int>(yard.size())) {
        return;
    }
    const std::shared_ptr<KrogecView>& circle = yard[slot - 1];

    if (PlayerRecord* current = player(currentPlayerIndex)) {
        ++current->kickOffCounter;
        current->plate->updateKickOffs();
    }
    if (withSound) {
        SDC::playEffect("kickoffSound.caf");
    }

    const pf::Point origin = circle->frame().origin;
    const float rotation = circle->figureRotation;
    pf::animate(kToYardDuration, [token, origin, rotation] {
        if (SDC::rotateFiguresOnPath() && token->figureRotation != rotation) {
            token->setTransform(pf::AffineTransform::makeRotation(rotation));
        }
        token->setFrame({origin.x, origin.y, 40, 40});
    });

    token->krogec = circle;
    token->krogecId = circle->_id;
    token->krogecIndex = circle->arrayIndex;
    token->startPosition = slot;
    token->figureRotation = rotation;
}

bool PawnfareViewController::canMoveFigureForSteps(FigurcaView*, int) { return false; }
bool PawnfareViewController::moveFigureForSteps(FigurcaView*, int) { return false; }
void PawnfareViewController::processMovePath() {}
void PawnfareViewController::takeFigureOutForPlayer(FigurcaView*, int) {}
void PawnfareViewController::moveFigureToKrogec(FigurcaView*, KrogecView*) {}
void PawnfareViewController::moveFigureToKrogecId(FigurcaView*, const std::string&) {}
KrogecView* PawnfareViewController::krogecAfterFigureMakesSteps(FigurcaView*, int) const { return nullptr; }
FigurcaView* PawnfareViewController::anyFiguresOnKrogec(const KrogecView*) const { return nullptr; }
FigurcaView* PawnfareViewController::anyFiguresOnKrogecOfPlayer(const KrogecView*, int) const { return nullptr; }
