#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

class EditPlayerView;
class PawnfareViewController;

// The modal host of the player editor: it allows only the orientation in which
// the edited seat's player reads the screen upright, so the window turns the
// editor towards that side of the board.
class EditPlayerViewController : public pf::ViewController {
public:
    EditPlayerViewController(int seat, PawnfareViewController* mainView);
    ~EditPlayerViewController() override;

    int orientation() const { return seatOrientation_; }
    void setOrientation(int orientation) { seatOrientation_ = orientation; }

    // Forces the device into the seat's orientation.
    void viewDidLoad() override;
    // The name field takes the keyboard once the dialog is on screen.
    void viewWillAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

    std::shared_ptr<EditPlayerView> editPlayer;

private:
    int seatOrientation_ = 0;
};
