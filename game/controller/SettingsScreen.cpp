#include "game/controller/PawnfareViewController.h"

// Opens the settings screen; the settings screen fills this in.
void PawnfareViewController::showInfoDialog() {}
