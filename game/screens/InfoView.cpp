/*
 * Builds the settings screen from two parts: a dimmed backdrop that takes touches, and a panel
 * laid out top to bottom by a running cursor, yo, which each build step reads and advances.
 * Controls write straight to the SDC settings, and updateImagesAndLabels reads those settings back
 * to restyle the dice-mode buttons and to enable or hide the rows that depend on them. The panel
 * starts below the screen and slides up once its height is known. Restart and Done slide it back
 * down and only then call the controller, once.
 */
#include "game/screens/InfoView.h"

#include "game/controller/PawnfareViewController.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Image.h"
#include "shared/SDC.h"

namespace {

constexpr double kHiddenY = 1200; // below the bottom of the screen
// This is the horizontal distance from one theme preview to the next: the 120-point preview width
// plus an 18-point gap.
constexpr double kThemeStep = 138;
const pf::Rect kPreviewSize{0, 0, 120, 160};

const pf::Color kRuleColor = pf::Color::colorWithWhite(0.4);
const pf::Color kCaptionColor = pf::Color::colorWithWhite(0.9);

// Returns a custom-type button with its frame already set. Callers add the images, titles and
// targets.
std::shared_ptr<pf::Button> customButton(const pf::Rect& frame) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setFrame(frame);
    return button;
}

std::shared_ptr<pf::View> rule(const pf::Rect& frame) {
    auto line = std::make_shared<pf::View>(frame);
    line->setBackgroundColor(kRuleColor);
    return line;
}

std::string factorText(int factor) {
    return TextFormat::withInt("%dx", factor);
}

// A selected button shows its glow image at full alpha. An unselected one shows its plain image,
// and both the button and its caption are dimmed to 0.7.
void setSelected(pf::Button& button, pf::Label& caption, bool selected,
                 const std::string& glowImage, const std::string& plainImage) {
    button.setBackgroundImage(pf::Image::imageNamed(selected ? glowImage : plainImage),
                              pf::ControlStateNormal);
    const double alpha = selected ? 1.0 : 0.7;
    button.setAlpha(alpha);
    caption.setAlpha(alpha);
}

} // namespace

InfoView::InfoView(PawnfareViewController* host) : pf::View(host->view()->bounds()) {
    mainView = host;
    setBackgroundColor(pf::Color::clearColor());
    const double screenWidth = bounds().width();

    // Takes every touch outside the panel, so the board beneath gets none.
    blenda = std::make_shared<pf::ImageView>(bounds());
    blenda->setImage(SDC::themeImage("dimBackground.png"));
    blenda->setAlpha(1);
    blenda->setUserInteractionEnabled(true);
    addSubview(blenda);

    SDC::tPage("settings");

    // Uses a dark blur where the platform offers one. Otherwise the panel is a nearly opaque dark
    // grey (white 0.2, alpha 0.97).
    if (pf::BlurView::isAvailable()) {
        cont = std::make_shared<pf::BlurView>(pf::BlurEffectStyle::Dark);
    } else {
        cont = std::make_shared<pf::View>();
        cont->setBackgroundColor(pf::Color::colorWithWhite(0.2, 0.97));
    }
    cont->setBorderColor(kRuleColor);
    cont->setBorderWidth(1);
    cont->setCornerRadius(11);
    cont->setClipsToBounds(true);
    // Centres the panel horizontally. On a 768-wide screen, panelX is (768 - 600) / 2 = 84.
    const double panelX = (screenWidth - kPanelWidth) / 2;
    // A height of 100 is provisional. The build steps read only cont's width, and the real height
    // is set once yo is final.
    cont->setFrame({panelX, kHiddenY, kPanelWidth, 100});
    yo = 10;

    auto logo =
        std::make_shared<pf::ImageView>(pf::Rect{(cont->bounds().width() - 341) / 2, yo, 341, 146});
    logo->setImage(pf::Image::imageNamed("logo.250.png"));
    logo->setBackgroundColor(pf::Color::clearColor());
    cont->addSubview(logo);
    // The logo is 146 tall, so this step of 160 leaves a 14-point gap before the first section
    // rule.
    yo += 160;

    buildDiceModes();
    buildSettingRows();
    buildThemeRow();
    buildButtons();

    // Runs after every control exists, so the null guard in updateImagesAndLabels passes and the
    // first styling matches the stored settings.
    updateImagesAndLabels();

    addSubview(cont);
    // The final height is the cursor plus 70. The buttons sit at yo and are 49 tall, which leaves
    // 21 points below them. The panel stays at kHiddenY until the animation runs.
    cont->setFrame({panelX, kHiddenY, kPanelWidth, yo + 70.0});
    pf::animate(kSlideDuration, [this, panelX] {
        // Slides the panel to a top of (954 - yo) / 2. With yo at 700, for example, the panel
        // lands at y 127.
        cont->setFrame({panelX, (954 - yo) / 2.0, kPanelWidth, yo + 70.0});
    });
}

InfoView::~InfoView() = default;

// Localizes the key, styles the label for the dark panel and adds it to cont. The label is
// returned so callers can set its alignment or line count.
std::shared_ptr<pf::Label> InfoView::addCaption(const pf::Rect& frame, const std::string& key,
                                                double fontSize) {
    auto label = std::make_shared<pf::Label>(frame);
    label->setText(pf::localizedString(key));
    label->setBackgroundColor(pf::Color::clearColor());
    label->setTextColor(kCaptionColor);
    label->setFont(pf::Font::systemFont(fontSize));
    cont->addSubview(label);
    return label;
}

void InfoView::buildDiceModes() {
    addLineWithTitle(pf::localizedString("DICE MODE"));

    // Each row points at the member button and caption it fills, so one loop can build all three
    // modes and store them.
    struct Mode {
        std::shared_ptr<pf::Button>* button;
        std::shared_ptr<pf::Label>* caption;
        double buttonX;
        double captionX;
        const char* key;
    };
    const Mode modes[] = {
        {&diceMode3D, &LdiceMode3D, 76, 66, "3D Dice"},
        {&diceModeComp, &LdiceModeComp, 245, 235, "Computer Dice"},
        {&diceModeHuman, &LdiceModeHuman, 414, 406, "Manual Dice"},
    };
    // Tags run 1, 2, 3 in table order. clickDiceModeEvent maps them back to 3D, computer and
    // manual, so the order here and the cases there must match.
    int tag = 1;
    for (const Mode& mode : modes) {
        auto button = customButton({mode.buttonX, yo, 109, 105});
        button->setTag(tag++);
        button->addTarget(
            [this](pf::Control& sender) {
                clickDiceModeEvent(&sender, pf::ControlEventTouchUpInside);
            },
            pf::ControlEventTouchUpInside);
        cont->addSubview(button);
        *mode.button = button;

        // The caption starts 80 points below the button's top. It is 129 wide against the button's
        // 109 and sits roughly centred under it.
        auto caption = addCaption({mode.captionX, yo + 80, 129, 60}, mode.key, 14);
        caption->setTextAlignment(pf::TextAlignment::Center);
        *mode.caption = caption;
    }
    yo += 160;
}

void InfoView::buildSettingRows() {
    addLineWithTitle(pf::localizedString("SETTINGS"));
    yo += 10;

    labelContinueWhenSomeoneWins = addCaption({50, yo, 300, 40}, "__continue__", 13);
    // A line count of 0 lets the localized text wrap inside the 40-point height.
    labelContinueWhenSomeoneWins->setNumberOfLines(0);
    switchContinueWhenSomeoneWins = std::make_shared<pf::Switch>(pf::Rect{500, yo + 7, 94, 27});
    switchContinueWhenSomeoneWins->setOn(SDC::continueWhenSomeoneWins());
    switchContinueWhenSomeoneWins->addTarget(
        [this](pf::Control& sender) {
            switchswitchContinueWhenSomeoneWinsChangeEvent(&sender, pf::ControlEventValueChanged);
        },
        pf::ControlEventValueChanged);
    cont->addSubview(switchContinueWhenSomeoneWins);
    yo += 50;

    labelThreeThrows = addCaption({50, yo, 300, 40}, "__three_throws__", 13);
    labelThreeThrows->setNumberOfLines(0);
    switchThreeThrows = std::make_shared<pf::Switch>(pf::Rect{500, yo + 7, 94, 27});
    // The switch shows the inverse of disableThreeThrows: on means three throws are allowed.
    switchThreeThrows->setOn(!SDC::disableThreeThrows());
    switchThreeThrows->addTarget(
        [this](pf::Control& sender) {
            switchThreeThrowsChangeEvent(&sender, pf::ControlEventValueChanged);
        },
        pf::ControlEventValueChanged);
    cont->addSubview(switchThreeThrows);
    yo += 40;

    labelThrowSixChanceFactor = addCaption({50, yo, 270, 60}, "__throw_six__", 13);
    labelThrowSixChanceFactor->setNumberOfLines(0);
    // The factor is read once here and seeds both the slider and its text label.
    const int factor = SDC::throwSixChanceFactor();
    sliderThrowSixChanceFactor = std::make_shared<pf::Slider>(pf::Rect{430, yo + 16, 120, 27});
    sliderThrowSixChanceFactor->setMinimumValue(0);
    // The slider runs from 0 to 6. The change handler truncates its value, so 2.9 is stored as 2.
    sliderThrowSixChanceFactor->setMaximumValue(6);
    sliderThrowSixChanceFactor->setValue(factor, false);
    sliderThrowSixChanceFactor->addTarget(
        [this](pf::Control& sender) {
            sliderThrowSixChanceFactorChangeEvent(&sender, pf::ControlEventValueChanged);
        },
        pf::ControlEventValueChanged);
    cont->addSubview(sliderThrowSixChanceFactor);

    labelThrowSixChanceFactorInfo = std::make_shared<pf::Label>(pf::Rect{400, yo + 19, 270, 20});
    // Shows the factor as text, for example "3x" for 3. The slider handler rewrites it on each
    // change.
    labelThrowSixChanceFactorInfo->setText(factorText(factor));
    labelThrowSixChanceFactorInfo->setBackgroundColor(pf::Color::clearColor());
    labelThrowSixChanceFactorInfo->setTextColor(pf::Color::colorWithWhite(0.5));
    labelThrowSixChanceFactorInfo->setFont(pf::Font::systemFont(14));
    cont->addSubview(labelThrowSixChanceFactorInfo);
    // This larger step covers the taller six-chance row, whose caption is 60 high.
    yo += 90;
}

void InfoView::buildThemeRow() {
    addLineWithTitle(pf::localizedString("SELECT THEME"));
    yo += 20;

    themesScrollView = std::make_shared<pf::ScrollView>(pf::Rect{32, yo, 538, 180});
    themesScrollView->setBackgroundColor(pf::Color::clearColor());
    const auto& themes = SDC::themes();
    double contentWidth = 0;
    for (size_t i = 0; i < themes.size(); ++i) {
        const int index = static_cast<int>(i);
        // Preview i sits at x = 138 * i. The third preview (i = 2) spans 276 to 396.
        const pf::Rect frame = kPreviewSize.offsetBy(kThemeStep * index, 0);
        auto preview = customButton(frame);
        preview->setBackgroundImage(SDC::themeImageForThemeAtIndex("themePreview.png", index),
                                    pf::ControlStateNormal);
        // The tag is the theme index, which themeSelectedEvent passes to themeFilenameWithIndex.
        preview->setTag(index);
        preview->addTarget(
            [this](pf::Control& sender) {
                themeSelectedEvent(&sender, pf::ControlEventTouchUpInside);
            },
            pf::ControlEventTouchUpInside);
        themesScrollView->addSubview(preview);
        // After the loop this is the right edge of the last preview. With 5 themes it is 552 + 120
        // = 672, wider than the 538-point view, so the row scrolls. With no themes it stays 0.
        contentWidth = frame.maxX();
    }
    themesScrollView->setContentSize({contentWidth, themesScrollView->bounds().height()});
    cont->addSubview(themesScrollView);
    yo += 200;
}

void InfoView::buildButtons() {
    // An empty title draws one untitled, full-width rule above the buttons.
    addLineWithTitle("");
    yo += 10;

    const double panelWidth = cont->bounds().width();
    const auto background = pf::Image::imageNamed("wbtn.png");
    // The 7-point caps let one image stretch to both button widths. If the image is missing, the
    // buttons get no background.
    const auto stretched = background ? background->stretchableImage(7, 7) : nullptr;

    // Positions are measured from the right edge. On the 600-wide panel, Restart spans 200 to 410
    // and Done spans 430 to 570, 20 points apart.
    btnRestart = customButton({panelWidth - 400, yo, 210, 49});
    btnRestart->setTitle(pf::localizedString("Restart Game"), pf::ControlStateNormal);
    btnRestart->titleLabel()->setFont(pf::Font::systemFont(16));
    btnRestart->setTitleColor(pf::Color::whiteColor(), pf::ControlStateNormal);
    btnRestart->setBackgroundImage(stretched, pf::ControlStateNormal);
    btnRestart->addTarget([this] { onRestartButton(); }, pf::ControlEventTouchUpInside);
    cont->addSubview(btnRestart);

    btnDone = customButton({panelWidth - 170, yo, 140, 49});
    btnDone->setTitle(pf::localizedString("Done"), pf::ControlStateNormal);
    btnDone->titleLabel()->setFont(pf::Font::boldSystemFont(16));
    btnDone->setTitleColor(pf::Color::whiteColor(), pf::ControlStateNormal);
    btnDone->setBackgroundImage(stretched, pf::ControlStateNormal);
    btnDone->addTarget([this] { onDoneButton(); }, pf::ControlEventTouchUpInside);
    cont->addSubview(btnDone);
}

// The title is centred on the cursor, and the rules stop 10 points short of it on each side. For a
// 100-wide title on the 600 panel, the title starts at x 250. The left rule runs from 15 with
// width 250 - 25 = 225, ending at 240. The right rule starts at 360 with width 600 - (100 + 225) -
// 50 = 225, ending at 585.
void InfoView::addLineWithTitle(const std::string& title) {
    const double panelWidth = cont->bounds().width();
    if (!title.empty()) {
        auto label = std::make_shared<pf::Label>();
        label->setText(title);
        label->setFont(pf::Font::systemFont(14));
        label->setTextColor(pf::Color::colorWithWhite(0.7));
        label->setBackgroundColor(pf::Color::clearColor());
        label->setTextAlignment(pf::TextAlignment::Center);
        label->sizeToFit();
        label->setCenter({panelWidth / 2, yo});
        cont->addSubview(label);

        const pf::Rect titleFrame = label->frame();
        const double leftWidth = titleFrame.x() - 25;
        cont->addSubview(rule({15, yo + 1.0, leftWidth, 1}));
        const double rightWidth = panelWidth - (titleFrame.width() + leftWidth) - 50;
        cont->addSubview(rule({titleFrame.maxX() + 10, yo + 1.0, rightWidth, 1}));
    } else {
        // Without a title, the rule spans 15 to 585, matching the outer ends of a titled pair.
        cont->addSubview(rule({15, yo + 1.0, panelWidth - 30, 1}));
    }
    // Every section, titled or not, moves the cursor down by 10 below its rule.
    yo += 10;
}

void InfoView::updateImagesAndLabels() {
    // Does nothing until buildSettingRows has made these controls.
    if (!labelThreeThrows || !switchThreeThrows || !switchContinueWhenSomeoneWins ||
        !sliderThrowSixChanceFactor) {
        return;
    }
    const int mode = SDC::diceMode();
    switch (mode) {
    case DiceModeComputer:
        labelThreeThrows->setEnabled(true);
        switchThreeThrows->setEnabled(true);
        labelThrowSixChanceFactor->setHidden(false);
        break;
    case DiceModeManual:
        // Manual dice also store disableThreeThrows = true. The switch then reads off and is
        // disabled. Picking another mode afterwards does not set the value back.
        SDC::setDisableThreeThrows(true);
        labelThreeThrows->setEnabled(false);
        switchThreeThrows->setEnabled(false);
        labelThrowSixChanceFactor->setHidden(true);
        break;
    default:
        labelThreeThrows->setEnabled(true);
        switchThreeThrows->setEnabled(true);
        labelThrowSixChanceFactor->setHidden(true);
        break;
    }
    // The six-chance row shows only for the computer die.
    sliderThrowSixChanceFactor->setHidden(labelThrowSixChanceFactor->isHidden());
    labelThrowSixChanceFactorInfo->setHidden(labelThrowSixChanceFactor->isHidden());

    setSelected(*diceMode3D, *LdiceMode3D, mode == DiceMode3D, "dicePick3DGlow.png",
                "dicePick3D.png");
    setSelected(*diceModeComp, *LdiceModeComp, mode == DiceModeComputer, "dicePickCompGlow.png",
                "dicePickComp.png");
    setSelected(*diceModeHuman, *LdiceModeHuman, mode == DiceModeManual, "dicePickHandGlow.png",
                "dicePickHand.png");

    // The settings are read after the switch statement, so the write made in manual mode shows at
    // once.
    switchThreeThrows->setOn(!SDC::disableThreeThrows());
    switchContinueWhenSomeoneWins->setOn(SDC::continueWhenSomeoneWins());
}

void InfoView::clickDiceModeEvent(pf::Control* sender, unsigned) {
    // Any other tag leaves the mode unchanged, but the screen is still refreshed.
    switch (sender->tag()) {
    case 1:
        SDC::setDiceMode(DiceMode3D);
        break;
    case 2:
        SDC::setDiceMode(DiceModeComputer);
        break;
    case 3:
        SDC::setDiceMode(DiceModeManual);
        break;
    default:
        break;
    }
    updateImagesAndLabels();
}

void InfoView::themeSelectedEvent(pf::Control* sender, unsigned) {
    // An index with no filename leaves the theme as it is, yet the controller still reloads the
    // theme below.
    if (const auto name = SDC::themeFilenameWithIndex(sender->tag())) {
        SDC::setTheme(*name);
    }
    mainView->reloadTheme();
}

void InfoView::switchswitchContinueWhenSomeoneWinsChangeEvent(pf::Control*, unsigned) {
    SDC::setContinueWhenSomeoneWins(switchContinueWhenSomeoneWins->isOn());
}

void InfoView::switchThreeThrowsChangeEvent(pf::Control*, unsigned) {
    // The stored value is the inverse of the switch: switch on means three throws are not
    // disabled.
    SDC::setDisableThreeThrows(!switchThreeThrows->isOn());
}

void InfoView::sliderThrowSixChanceFactorChangeEvent(pf::Control*, unsigned) {
    // The cast truncates toward zero, so the stored factor and its label always agree on a whole
    // number from 0 to 6.
    const int factor = static_cast<int>(sliderThrowSixChanceFactor->value());
    SDC::setThrowSixChanceFactor(factor);
    labelThrowSixChanceFactorInfo->setText(factorText(factor));
}

void InfoView::onRestartButton() {
    // Restart runs before infoDialogClosed, and both run only after the slide-out.
    slideOutThen([this] {
        mainView->restartGame();
        mainView->infoDialogClosed();
    });
}

void InfoView::onDoneButton() {
    slideOutThen([this] { mainView->infoDialogClosed(); });
}

void InfoView::slideOutThen(std::function<void()> followUp) {
    // Two fingers lifted from both buttons would otherwise close and restart twice.
    if (closing_) {
        return;
    }
    closing_ = true;
    // Held until the follow-up has run: closing removes the screen from the board.
    auto self = shared_from_this();
    // This is the same off-screen frame the slide-in began from, recomputed from the current
    // bounds and yo.
    const pf::Rect hidden{(bounds().width() - kPanelWidth) / 2, kHiddenY, kPanelWidth, yo + 70.0};
    pf::animate(
        kSlideDuration,
        [this, hidden] {
            cont->setFrame(hidden);
            // The backdrop fades with the panel, so the board shows again as the panel leaves.
            blenda->setAlpha(0);
        },
        [self, followUp = std::move(followUp)](bool) {
            // Posting moves the follow-up out of the animation's completion callback. self is
            // copied into the posted task, so the screen lives until the task has run.
            pf::RunLoop::main().post([self, followUp] { followUp(); });
        });
}
