#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class PawnfareViewController;

// The box over the board that names the winner: the seat's picture, "%@ WON!"
// and OK. It covers the whole board, so taps outside the box reach nothing.
// OK fades the box out and then tells the controller, once; the controller
// removes the dialog.
class WonDialog : public pf::View {
public:
    // Builds the dialog over the bounds of mainView's view and starts the box's
    // fade-in; the caller adds it to that view.
    static std::shared_ptr<WonDialog> create(int seat, const std::string& playerName,
                                             PawnfareViewController* mainView);

    // OK's action: fades the box out, then dispatches wonDialogClosed. Later
    // calls do nothing.
    void onOkButton();
    // OK has been pressed (the fade-out runs or has run).
    bool isClosing() const { return closing_; }

    PawnfareViewController* mainView = nullptr;
    std::shared_ptr<pf::ImageView> blenda; // never made
    pf::View* cont = nullptr;              // the box, held by the dialog's view tree
    pf::Button* btnOk = nullptr;           // held by the box's view tree
    // Called right after the controller has been told (for whoever watches the dialog).
    std::function<void()> didClose;

    static constexpr double kBoxWidth = 453;
    static constexpr double kBoxHeight = 273;
    static constexpr double kFadeIn = 1.0;
    static constexpr double kFadeOut = 0.7;

    explicit WonDialog(const pf::Rect& frame); // use create

private:
    void build(int seat, const std::string& playerName);
    void tellClosed();

    bool closing_ = false;
    bool told_ = false;
};
