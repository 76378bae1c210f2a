#include "game/controller/PawnfareViewController.h"

#include "game/screens/EditPlayerView.h"
#include "game/screens/EditPlayerViewController.h"
#include "platform/ui/InterfaceOrientation.h"

namespace {

// The orientation in which the player at a seat's side reads the screen upright.
int orientationForSeat(int seat) {
    switch (seat) {
    case 1:
        return pf::InterfaceOrientationLandscapeLeft; // right edge
    case 2:
        return pf::InterfaceOrientationPortrait; // bottom edge
    case 3:
        return pf::InterfaceOrientationLandscapeRight; // left edge
    case 4:
        return pf::InterfaceOrientationPortraitUpsideDown; // top edge
    default:
        return pf::InterfaceOrientationUnknown;
    }
}

} // namespace

void PawnfareViewController::editPlayer(int seat) {
    if (players.empty()) {
        return; // no board yet
    }
    auto editor = std::make_shared<EditPlayerViewController>(seat, this);
    editor->setOrientation(orientationForSeat(seat));

    // The board, darkened, behind the dialog and turned with it.
    std::shared_ptr<pf::ImageView> background =
        getBackgroundViewForOrientation(editor->orientation());
    background->setBackgroundColor(pf::Color::blackColor());
    background->setAlpha(0.6);
    editor->view()->insertSubviewAtIndex(background, 0);

    presentViewController(editor, false);
    updateTvFocus();
}
