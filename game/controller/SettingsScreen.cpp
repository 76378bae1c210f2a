/*
 * Opens at most one info screen over the board, removes it on close and records once in the
 * settings that the app has been run. While the screen is open, it also follows theme changes.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/screens/InfoView.h"
#include "platform/foundation/UserDefaults.h"
#include "shared/SDC.h"

void PawnfareViewController::showInfoDialog() {
    if (infoView) {
        return;
    }
    infoView = std::make_shared<InfoView>(this);
    view()->addSubview(infoView);
}

void PawnfareViewController::infoDialogClosed() {
    if (infoView) {
        infoView->removeFromSuperview();
    }
    infoView.reset();
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    // The flag is written and synced only on the first close; later closes leave the settings
    // untouched.
    if (!defaults.boolForKey("runAlready")) {
        defaults.setBool(true, "runAlready");
        defaults.synchronize();
    }
}

void PawnfareViewController::reloadInfoDialogTheme() {
    // The screen stays open over a theme change; its dim background follows the theme.
    if (infoView && infoView->blenda) {
        infoView->blenda->setImage(SDC::themeImage("dimBackground.png"));
    }
}
