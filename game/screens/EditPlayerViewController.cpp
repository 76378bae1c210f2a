/*
 * Hosts an EditPlayerView and pins the interface to the seat's orientation. viewDidLoad sets the
 * device to that orientation, and it is the only one reported as supported, with portrait used
 * when the stored value is not valid.
 */
#include "game/screens/EditPlayerViewController.h"

#include "game/screens/EditPlayerView.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceOrientation.h"

EditPlayerViewController::EditPlayerViewController(int seat, PawnfareViewController* mainView) {
    editPlayer = std::make_shared<EditPlayerView>(seat, mainView);
    setView(editPlayer);
}

EditPlayerViewController::~EditPlayerViewController() = default;

void EditPlayerViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    pf::Device::current().setOrientation(seatOrientation_);
}

void EditPlayerViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    editPlayer->editName->becomeFirstResponder();
}

unsigned EditPlayerViewController::supportedInterfaceOrientations() const {
    if (pf::isValidInterfaceOrientation(seatOrientation_)) {
        // The mask holds one bit per orientation value, so a value of 3 gives 1 << 3 = 8.
        return 1u << seatOrientation_;
    }
    return pf::InterfaceOrientationMaskPortrait;
}
