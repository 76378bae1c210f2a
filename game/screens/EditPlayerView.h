#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>

class PawnfareViewController;

// The "PLAYER SETTINGS" dialog for one seat: a name, human or computer, and
// joining or leaving the game. The seat's record changes only when one of the
// two action buttons is tapped.
class EditPlayerView : public pf::View {
public:
    // Builds the dialog on the controller's view bounds and fades its panel in.
    EditPlayerView(int seat, PawnfareViewController* mainView);
    ~EditPlayerView() override;

    // Shows the isHuman choice on the two choice buttons.
    void updateHumanCompButtons();

    void clickHumanEvent(pf::Control* sender, unsigned event);
    void clickCompEvent(pf::Control* sender, unsigned event);
    void clickRemoveEvent(pf::Control* sender, unsigned event);
    void clickDoneEvent(pf::Control* sender, unsigned event);

    static constexpr double kFadeInDuration = 0.4;

    PawnfareViewController* mainView = nullptr; // outlives the dialog
    int editingPlayer = 0;
    bool isHuman = false;
    std::shared_ptr<pf::View> dialog;
    std::shared_ptr<pf::TextField> editName;
    std::shared_ptr<pf::Button> btnHuman;
    std::shared_ptr<pf::Button> btnComp;
    std::shared_ptr<pf::Button> btnRemove;
    std::shared_ptr<pf::Button> btnDone;
    std::shared_ptr<pf::ImageView> dialogBg;

private:
    void close();

    bool closed_ = false;
};
