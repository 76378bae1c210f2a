#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class PawnfareViewController;

// The "SETTINGS" panel that slides up over the board: dice mode, the rule
// switches, the six-chance factor and the theme. Every change goes to the
// settings at once; there is no cancel.
class InfoView : public pf::View {
public:
    // Builds the screen on the controller's view bounds and slides the panel in.
    explicit InfoView(PawnfareViewController* mainView);
    ~InfoView() override;

    // A section rule at the cursor, with the title centred in it unless empty.
    void addLineWithTitle(const std::string& title);
    // Brings the dice-mode buttons, their captions and the setting rows in line
    // with the settings.
    void updateImagesAndLabels();

    void clickDiceModeEvent(pf::Control* sender, unsigned event);
    void themeSelectedEvent(pf::Control* sender, unsigned event);
    void switchswitchContinueWhenSomeoneWinsChangeEvent(pf::Control* sender, unsigned event);
    void switchThreeThrowsChangeEvent(pf::Control* sender, unsigned event);
    void sliderThrowSixChanceFactorChangeEvent(pf::Control* sender, unsigned event);
    void onRestartButton();
    void onDoneButton();

    static constexpr double kPanelWidth = 600;
    static constexpr double kSlideDuration = 0.2;

    PawnfareViewController* mainView = nullptr; // not owned; outlives the screen
    float yo = 0;
    std::shared_ptr<pf::ScrollView> themesScrollView;
    std::shared_ptr<pf::Button> diceMode3D;
    std::shared_ptr<pf::Button> diceModeComp;
    std::shared_ptr<pf::Button> diceModeHuman;
    std::shared_ptr<pf::Label> LdiceMode3D;
    std::shared_ptr<pf::Label> LdiceModeComp;
    std::shared_ptr<pf::Label> LdiceModeHuman;
    std::shared_ptr<pf::Label> labelContinueWhenSomeoneWins;
    std::shared_ptr<pf::Label> labelThreeThrows;
    std::shared_ptr<pf::Label> labelThrowSixChanceFactor;
    std::shared_ptr<pf::Label> labelThrowSixChanceFactorInfo;
    std::shared_ptr<pf::Switch> switchContinueWhenSomeoneWins;
    std::shared_ptr<pf::Switch> switchThreeThrows;
    std::shared_ptr<pf::Slider> sliderThrowSixChanceFactor;
    std::shared_ptr<pf::Button> btnRestart;
    std::shared_ptr<pf::Button> btnDone;
    std::shared_ptr<pf::ImageView> blenda;
    std::shared_ptr<pf::View> cont;

private:
    void buildDiceModes();
    void buildSettingRows();
    void buildThemeRow();
    void buildButtons();
    std::shared_ptr<pf::Label> addCaption(const pf::Rect& frame, const std::string& key,
                                          double fontSize);
    // Slides the panel away, then runs the follow-up on a later pass; only the
    // first call counts.
    void slideOutThen(std::function<void()> followUp);

    bool closing_ = false;
};
