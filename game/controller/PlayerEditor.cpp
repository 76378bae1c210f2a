#include "game/controller/PawnfareViewController.h"

// Opens the player editor turned towards the seat; the editor fills this in.
void PawnfareViewController::editPlayer(int) {}
