#include "game/controller/PawnfareViewController.h"

void PawnfareViewController::computerChooseFigure() {}
bool PawnfareViewController::willFigureKickPlayerWithSteps(FigurcaView*, int) const { return false; }
bool PawnfareViewController::willFigureGoToEndKrogecWithSteps(FigurcaView*, int) const { return false; }
