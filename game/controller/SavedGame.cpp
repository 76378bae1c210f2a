#include "game/controller/PawnfareViewController.h"

// The saved game; filled in with the saved record.
void PawnfareViewController::saveGameState() {}
void PawnfareViewController::checkForSavedGame() {}
void PawnfareViewController::loadGameState() {}
void PawnfareViewController::loadOnlyPlayersFromGameState() {}
void PawnfareViewController::savedGameQuestionAnswered(int) {}
