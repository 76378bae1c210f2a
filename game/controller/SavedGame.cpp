#include "game/controller/PawnfareViewController.h"

// The resume question for a saved game; the saved game fills this in.
void PawnfareViewController::checkForSavedGame() {}
