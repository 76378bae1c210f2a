/*
 * A dialog for one seat's player settings, laid over the host controller's whole view. It holds a
 * name field, a human/computer pair of buttons, and a remove button and a done button below them.
 * The constructor reads the seat's PlayerRecord from the host, but the record is written only when
 * one of the two lower buttons is pressed; until then the human/computer choice lives in isHuman.
 * Both lower buttons end in close, which refreshes the host's display of that seat, drops the
 * keyboard and dismisses the dialog. After that, closed_ makes any later press do nothing.
 */
#include "game/screens/EditPlayerView.h"

#include "game/board/PlayerRecord.h"
#include "game/controller/PawnfareViewController.h"
#include "game/rules/PlayerName.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"

#include <glib.h>

namespace {

std::string upperCased(const std::string& text) {
    // Upper-cases by UTF-8 character rather than by byte. The returned buffer is newly allocated
    // and is freed here, and a null result reads as an empty string.
    gchar* upper = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
    std::string result(upper ? upper : "");
    g_free(upper);
    return result;
}

std::shared_ptr<pf::Button> makeButton(const pf::Rect& frame, pf::View& panel) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setFrame(frame);
    panel.addSubview(button);
    return button;
}

void styleActionButton(pf::Button& button, const std::shared_ptr<pf::Image>& normal,
                       const std::shared_ptr<pf::Image>& highlighted, double grey) {
    button.setBackgroundImage(normal, pf::ControlStateNormal);
    button.setBackgroundImage(highlighted, pf::ControlStateHighlighted);
    button.titleLabel()->setFont(pf::Font::systemFont(18));
    // Normal and highlighted titles share one grey, so only the background image changes on a
    // press.
    const pf::Color colour{grey, grey, grey, 1};
    button.setTitleColor(colour, pf::ControlStateNormal);
    button.setTitleColor(colour, pf::ControlStateHighlighted);
}

} // namespace

EditPlayerView::EditPlayerView(int seat, PawnfareViewController* host)
    : pf::View(host->view()->bounds()) {
    SDC::tPage("editPlayer");
    mainView = host;
    editingPlayer = seat;
    setBackgroundColor(pf::Color::clearColor());

    // Centred on the landscape screen for the side seats, on the portrait one otherwise.
    dialog = std::make_shared<pf::View>(pf::Rect{});
    const bool sideSeat = seat == 1 || seat == 3;
    dialog->setFrame(sideSeat ? pf::Rect{296, 90, 432, 233} : pf::Rect{168, 260, 432, 233});
    dialog->setBackgroundColor(pf::Color::clearColor());

    dialogBg = std::make_shared<pf::ImageView>(pf::Rect{0, 0, 432, 233});
    dialogBg->setImage(SDC::themeImage(TextFormat::concat("p", seat, ".settings.png")));
    dialog->addSubview(dialogBg);
    // Starts invisible; the animation at the end of the constructor fades it in.
    dialog->setAlpha(0);
    addSubview(dialog);

    auto title = std::make_shared<pf::Label>(pf::Rect{110, 21, 212, 30});
    title->setText(pf::localizedString("PLAYER SETTINGS"));
    title->setTextAlignment(pf::TextAlignment::Center);
    title->setFont(pf::Font::systemFont(20));
    title->setAdjustsFontSizeToFitWidth(true);
    title->setTextColor(pf::Color::whiteColor());
    title->setShadowColor(pf::Color::blackColor());
    title->setShadowOffset({0, 1});
    title->setBackgroundColor(pf::Color::clearColor());
    dialog->addSubview(title);

    editName = std::make_shared<pf::TextField>(pf::Rect{50, 80, 226, 41});
    editName->setFont(pf::Font::systemFont(20));
    editName->setBorderStyle(pf::TextBorderStyle::RoundedRect);
    editName->setBackgroundColor(pf::Color::clearColor());
    editName->setContentVerticalAlignment(pf::ControlContentVerticalAlignment::Center);
    editName->setClearButtonMode(pf::TextFieldViewMode::WhileEditing);
    editName->setAutocorrectionType(pf::TextAutocorrectionType::No);
    editName->setAutocapitalizationType(pf::TextAutocapitalizationType::AllCharacters);
    // The seat's default name shows as the placeholder, so an empty field stands for it.
    editName->setPlaceholder(mainView->defaultNameForPlayer(seat));
    editName->setMaximumLength(kPlayerNameMaxCharacters);
    dialog->addSubview(editName);

    btnHuman = makeButton({291, 80, 41, 41}, *dialog);
    btnHuman->addTarget(
        [this](pf::Control& sender) { clickHumanEvent(&sender, pf::ControlEventTouchUpInside); },
        pf::ControlEventTouchUpInside);
    btnComp = makeButton({341, 80, 41, 41}, *dialog);
    btnComp->addTarget(
        [this](pf::Control& sender) { clickCompEvent(&sender, pf::ControlEventTouchUpInside); },
        pf::ControlEventTouchUpInside);

    btnRemove = makeButton({50, 147, 155, 40}, *dialog);
    styleActionButton(*btnRemove, SDC::themeImageStretchableCap("won.button.png", 15),
                      SDC::themeImageStretchableCap("won.button.press.png", 15), 0.25);
    btnRemove->addTarget(
        [this](pf::Control& sender) { clickRemoveEvent(&sender, pf::ControlEventTouchUpInside); },
        pf::ControlEventTouchUpInside);

    btnDone = makeButton({225, 147, 155, 40}, *dialog);
    const auto doneImage = SDC::themeImageStretchableCap("settings.button.png", 15);
    styleActionButton(*btnDone, doneImage, doneImage, 0.2);
    btnDone->addTarget(
        [this](pf::Control& sender) { clickDoneEvent(&sender, pf::ControlEventTouchUpInside); },
        pf::ControlEventTouchUpInside);

    PlayerRecord* record = mainView->player(seat);
    // A missing record reads as an inactive computer seat with no name, which gives the Cancel and
    // Join titles.
    const bool active = record && record->isActive;
    const std::string removeTitle = pf::localizedString(active ? "Leave game" : "Cancel");
    const std::string doneTitle = upperCased(pf::localizedString(active ? "Done" : "Join"));
    btnRemove->setTitle(removeTitle, pf::ControlStateNormal);
    btnRemove->setTitle(removeTitle, pf::ControlStateHighlighted);
    btnDone->setTitle(doneTitle, pf::ControlStateNormal);
    btnDone->setTitle(doneTitle, pf::ControlStateHighlighted);

    isHuman = record && record->isHuman;
    updateHumanCompButtons();

    const std::string name = record ? record->name : "";
    // A default name loads as an empty field so that the placeholder shows, and Done stores the
    // default again when the field is still empty.
    editName->setText(name == mainView->defaultNameForPlayer(seat) ? "" : name);
    // Not in a window yet, so this only takes when the dialog is already shown;
    // the editor's controller hands the keyboard over once it appears.
    editName->becomeFirstResponder();

    pf::animate(kFadeInDuration, [this] { dialog->setAlpha(1); });
}

// mainView is only cleared, not deleted: the view never owned its host.
EditPlayerView::~EditPlayerView() {
    editName.reset();
    btnDone.reset();
    btnRemove.reset();
    btnHuman.reset();
    btnComp.reset();
    dialogBg.reset();
    dialog.reset();
    mainView = nullptr;
}

// Exactly one of the two buttons shows its lit image, chosen by isHuman.
void EditPlayerView::updateHumanCompButtons() {
    btnHuman->setBackgroundImage(
        SDC::themeImageStretchableCap(isHuman ? "human.png" : "humanOff.png", 8),
        pf::ControlStateNormal);
    btnComp->setBackgroundImage(
        SDC::themeImageStretchableCap(isHuman ? "computerOff.png" : "computer.png", 8),
        pf::ControlStateNormal);
}

void EditPlayerView::clickHumanEvent(pf::Control*, unsigned) {
    SDC::tEventActionLabel("settings", "playerType", "human");
    // Only the local choice changes here; the record takes it on Done, and Remove or Cancel drops
    // it.
    isHuman = true;
    updateHumanCompButtons();
}

void EditPlayerView::clickCompEvent(pf::Control*, unsigned) {
    SDC::tEventActionLabel("settings", "playerType", "computer");
    isHuman = false;
    updateHumanCompButtons();
}

void EditPlayerView::clickRemoveEvent(pf::Control*, unsigned) {
    if (closed_) {
        return; // a second finger lifted after the dialog closed
    }
    // Remove leaves the record's isHuman as it was; it only sets the seat inactive under its
    // default name.
    if (PlayerRecord* record = mainView->player(editingPlayer)) {
        record->isActive = false;
        record->name = mainView->defaultNameForPlayer(editingPlayer);
    }
    close();
}

void EditPlayerView::clickDoneEvent(pf::Control*, unsigned) {
    if (closed_) {
        return;
    }
    if (PlayerRecord* record = mainView->player(editingPlayer)) {
        record->isActive = true;
        // An empty field stores the default name rather than an empty one.
        record->name = editName->text().empty() ? mainView->defaultNameForPlayer(editingPlayer)
                                                : editName->text();
        record->isHuman = isHuman;
    }
    close();
}

void EditPlayerView::close() {
    // Set before anything else, so a press that arrives while the dialog is being dismissed
    // returns early.
    closed_ = true;
    // The host redraws the seat from the record that was written just before this call.
    mainView->updatePlayerView(editingPlayer);
    editName->resignFirstResponder();
    mainView->dismissViewController(false);
}
