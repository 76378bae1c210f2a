/*
 * Builds and runs the winner dialog. create sizes it to the controller's view, and build adds a
 * transparent box holding the seat's picture, the name line and OK, then fades the box in. OK
 * fades the box out. On a later run-loop pass, tellClosed tells the controller and then calls
 * didClose. closing_ and told_ each let their step happen at most once.
 */
#include "game/screens/WonDialog.h"

#include "game/controller/PawnfareViewController.h"
#include "game/support/TextFormat.h"
#include "game/support/WeakCallback.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"

#include <cassert>

namespace {

// This is the cap width for the stretchable OK backgrounds, so the 255-wide button stretches only
// the middle of the image.
constexpr float kButtonCap = 15;

} // namespace

WonDialog::WonDialog(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<WonDialog> WonDialog::create(int seat, const std::string& playerName,
                                             PawnfareViewController* mainView) {
    assert(mainView);
    // The dialog takes the whole bounds of the controller's view, which is what keeps taps away
    // from the board.
    auto dialog = std::make_shared<WonDialog>(mainView->view()->bounds());
    dialog->mainView = mainView;
    dialog->build(seat, playerName);
    return dialog;
}

void WonDialog::build(int seat, const std::string& playerName) {
    setBackgroundColor(pf::Color::clearColor());

    auto box = std::make_shared<pf::View>(pf::Rect{});
    box->setAlpha(0);
    const pf::Rect area = frame();
    // Centres the box horizontally and places it two fifths of the way down the spare height. On a
    // 768 x 1024 area it lands at x 157.5, y 300.4.
    box->setFrame({(area.width() - kBoxWidth) / 2, (area.height() - kBoxHeight) * 2 / 5, kBoxWidth,
                   kBoxHeight});

    auto picture = std::make_shared<pf::ImageView>(pf::Rect{0, 0, kBoxWidth, kBoxHeight});
    // The picture's name follows the seat, so seat 2 loads won.p2.png from the theme.
    picture->setImage(SDC::themeImage(TextFormat::concat("won.p", seat, ".png")));
    box->addSubview(picture);

    auto text = std::make_shared<pf::Label>(pf::Rect{40, 122, 378, 40});
    // The name fills the catalog's format as plain text; it is never a format itself.
    text->setText(TextFormat::withString(pf::localizedString("%@ WON!"), playerName));
    text->setTextAlignment(pf::TextAlignment::Center);
    text->setBackgroundColor(pf::Color::clearColor());
    text->setFont(pf::Font::systemFont(40));
    text->setAdjustsFontSizeToFitWidth(true);
    // The text colour is a pattern made from a theme image, so the letters show that image's
    // texture.
    text->setTextColor(pf::Color::colorWithPatternImage(SDC::themeImage("won.txt.bg.png")));
    box->addSubview(text);

    auto ok = pf::Button::buttonWithType(pf::ButtonType::Custom);
    ok->setFrame({100, 185, 255, 45});
    ok->setTitle(pf::localizedString("OK"), pf::ControlStateNormal);
    ok->titleLabel()->setFont(pf::Font::systemFont(18));
    ok->setTitleColor(pf::Color(0.2, 0.2, 0.2, 1), pf::ControlStateNormal);
    ok->setBackgroundImage(SDC::themeImageStretchableCap("won.button.png", kButtonCap),
                           pf::ControlStateNormal);
    ok->setBackgroundImage(SDC::themeImageStretchableCap("won.button.press.png", kButtonCap),
                           pf::ControlStateHighlighted);
    ok->addTarget([this] { onOkButton(); }, pf::ControlEventTouchUpInside);
    box->addSubview(ok);
    // Raw pointers are used here because the box's view tree keeps the button and the dialog's
    // view tree keeps the box.
    btnOk = ok.get();

    addSubview(box);
    cont = box.get();

    pf::animate(kFadeIn, [box] { box->setAlpha(1); });
}

void WonDialog::onOkButton() {
    // A second press (or one that slips through while the box fades) must not
    // end the game twice.
    if (closing_) {
        return;
    }
    closing_ = true;
    pf::animate(
        kFadeOut, [this] { cont->setAlpha(0); },
        [weak = weak_from_this()](bool) {
            // Posting runs tellClosed on a later pass, outside the animation's completion
            // callback.
            pf::RunLoop::main().post([weak] {
                if (auto alive = std::static_pointer_cast<WonDialog>(weak.lock())) {
                    alive->tellClosed();
                }
            });
        });
}

void WonDialog::tellClosed() {
    if (told_) {
        return;
    }
    // told_ is set before anything is called out, so a reentrant call returns at once.
    told_ = true;
    // Keeps the dialog alive while the controller removes it from the board.
    auto keep = shared_from_this();
    if (mainView) {
        // The controller is told first, and didClose runs after it.
        mainView->wonDialogClosed();
    }
    if (didClose) {
        didClose();
    }
}
