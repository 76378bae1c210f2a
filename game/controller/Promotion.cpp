#include "game/controller/PawnfareViewController.h"

// The promotion page and its button; the promotion fills these in. Without a
// page there is no request to send.
void PawnfareViewController::promoleafButtonAction() {}
void PawnfareViewController::promoleafSendRequestWithAfterClosed(bool) {}
