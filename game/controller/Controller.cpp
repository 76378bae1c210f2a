/*
 * Handles the controller's lifetime. Construction loads the themes and selects "classic". weakSelf
 * and performAfter let delayed calls run only while the controller is still owned, and
 * viewDidAppear runs the first-launch check once. Only portrait is supported.
 */
#include "game/controller/PawnfareViewController.h"

#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/InterfaceOrientation.h"
#include "shared/SDC.h"

PawnfareViewController::PawnfareViewController() {
    firstViewAppear = true;
    waitingForAutoThrow = false;
    SDC::themes();
    SDC::setTheme("classic");
    promoleafSendRequestWithAfterClosed(false);
    // -1 marks that no move path is chosen.
    movePathIndex = -1;
    roundStartPlayer = 0;
}

PawnfareViewController::~PawnfareViewController() = default;

std::weak_ptr<PawnfareViewController> PawnfareViewController::weakSelf() {
    // Taken once the controller is owned; every delayed call and completion holds a
    // copy, so none of them keeps the controller alive.
    if (weakSelf_.expired()) {
        // Needs the controller to be owned by a shared_ptr before the first call.
        weakSelf_ = std::static_pointer_cast<PawnfareViewController>(shared_from_this());
    }
    return weakSelf_;
}

void PawnfareViewController::performAfter(double seconds, void (PawnfareViewController::*op)()) {
    // If the controller is gone when the delay ends, op is skipped.
    pf::RunLoop::main().performAfter(seconds, [self = weakSelf(), op] {
        if (auto controller = self.lock()) {
            (controller.get()->*op)();
        }
    });
}

void PawnfareViewController::enableDice3DAnimation(bool on) {
    if (on) {
        startDice3DAnimation();
    } else {
        stopDice3DAnimation();
    }
}

void PawnfareViewController::viewDidAppear(bool) {
    // Later appearances and a failed board load skip the check.
    if (!firstViewAppear || !boardLoadError_.empty()) {
        return;
    }
    firstViewAppear = false;
    // When "runAlready" is set, a saved game is checked; otherwise the info dialog is shown;
    // nothing here sets the key.
    if (pf::UserDefaults::standard().boolForKey("runAlready")) {
        checkForSavedGame();
    } else {
        showInfoDialog();
    }
}

unsigned PawnfareViewController::supportedInterfaceOrientations() const {
    return pf::InterfaceOrientationMaskPortrait;
}

bool PawnfareViewController::shouldAutorotate() const {
    return true;
}

void PawnfareViewController::didReceiveMemoryWarning() {
    pf::ViewController::didReceiveMemoryWarning();
}

void PawnfareViewController::viewDidUnload() {}
