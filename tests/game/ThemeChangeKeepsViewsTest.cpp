#include "die3d/Dice3D.h"
#include "game/board/FigurcaView.h"
#include "game/board/KrogecView.h"
#include "game/board/PlayerRecord.h"
#include "game/board/PlayerView.h"
#include "game/controller/PawnfareViewController.h"
#include "game/screens/InfoView.h"
#include "game/support/TextFormat.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shared/SDC.h"
#include "tests/game/BoardTestSupport.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The die view as the game sees it: the test says when it rests.
class RestingDice3D : public Dice3D {
public:
    explicit RestingDice3D(const pf::Rect& frame) : Dice3D(frame) {}
    void ThrowDice3D(int) override {}
};

// Every theme picture by what it is: "file" for the current theme's, "theme:file" for
// another theme's, "other" for pictures of no theme; absolute() names every theme's
// pictures "theme:file".
class PictureNames {
public:
    explicit PictureNames(bool absolute = false) {
        const auto& themes = SDC::themes();
        for (int i = 0; i < static_cast<int>(themes.size()); ++i) {
            const std::string name = *SDC::themeFilenameWithIndex(i);
            const fs::path bundle =
                fs::path(pf::Bundle::main().resourcePath()) / (name + ".theme.bundle");
            for (const auto& entry : fs::directory_iterator(bundle)) {
                const std::string file = entry.path().filename().string();
                if (entry.path().extension() != ".png" || file.find('@') != std::string::npos) {
                    continue;
                }
                const auto image = i == SDC::themeIndex() ? SDC::themeImage(file)
                                                          : SDC::themeImageForThemeAtIndex(file, i);
                names_[image.get()] =
                    i == SDC::themeIndex() && !absolute ? file : name + ":" + file;
            }
        }
    }
    const PictureNames& absolute() const {
        if (!absolute_) {
            absolute_ = std::make_shared<PictureNames>(true);
        }
        return *absolute_;
    }
    std::string of(const std::shared_ptr<pf::Image>& image) const {
        if (!image) {
            return "-";
        }
        const auto found = names_.find(image.get());
        return found == names_.end() ? "other" : found->second;
    }

private:
    std::map<const pf::Image*, std::string> names_;
    mutable std::shared_ptr<PictureNames> absolute_;
};

// What each view of the tree shows, one line a view in tree order: whether it shows, its
// pictures by name and its text.
void describe(const pf::View& view, const PictureNames& names, const std::string& path,
              std::vector<std::string>& out, const pf::View* previews) {
    std::ostringstream line;
    line << path << (view.isHidden() ? " hidden" : "") << " alpha " << view.alpha();
    if (const auto* image = dynamic_cast<const pf::ImageView*>(&view)) {
        line << " image " << names.of(image->image());
    }
    if (const auto* button = dynamic_cast<const pf::Button*>(&view)) {
        line << " background " << names.of(button->backgroundImageForState(pf::ControlStateNormal))
             << " / " << names.of(button->backgroundImageForState(pf::ControlStateHighlighted))
             << " image " << names.of(button->imageForState(pf::ControlStateNormal));
    }
    if (const auto* label = dynamic_cast<const pf::Label*>(&view)) {
        line << " text \"" << label->text() << "\"";
    }
    out.push_back(line.str());
    for (size_t i = 0; i < view.subviews().size(); ++i) {
        describe(*view.subviews()[i], &view == previews ? names.absolute() : names,
                 path + "/" + std::to_string(i), out, previews);
    }
}

class ThemeChangeTest : public KeyWindowBoardTest {
protected:
    ThemeChangeTest() {
        Dice3D::setFactory(
            [](const pf::Rect& frame) { return std::make_shared<RestingDice3D>(frame); });
        buildInKeyWindow();
    }
    ~ThemeChangeTest() override {
        pf::AlertPresenter::resetSharedForTesting();
        Dice3D::setFactory(nullptr);
        SDC::resetForTesting(); // the dice mode is kept in memory too
    }

    std::vector<std::string> whatTheBoardShows() {
        std::vector<std::string> lines;
        // The settings screen's previews show each theme whatever the current one is.
        const pf::View* previews =
            controller->infoView ? controller->infoView->themesScrollView.get() : nullptr;
        describe(*controller->view(), PictureNames(), "board", lines, previews);
        return lines;
    }

    // The theme changes to night and back, as the settings screen changes it; after each
    // change every view shows what it showed, from the theme now current.
    void expectEveryViewKeepsWhatItShows(const char* when) {
        const std::vector<std::string> before = whatTheBoardShows();
        for (const char* theme : {"night", "classic"}) {
            SDC::setTheme(theme);
            controller->reloadTheme();
            const std::vector<std::string> after = whatTheBoardShows();
            ASSERT_EQ(after.size(), before.size()) << when << ", in " << theme;
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i], before[i]) << when << ", in " << theme;
            }
        }
    }

    void start() { controller->startButtonClickEvent(nullptr, 64); }
    void tapValue(int value) {
        pf::Button* buttons[6] = {controller->customDice1.get(), controller->customDice2.get(),
                                  controller->customDice3.get(), controller->customDice4.get(),
                                  controller->customDice5.get(), controller->customDice6.get()};
        ASSERT_EQ(harness.tap(*buttons[value - 1]), buttons[value - 1]) << "value " << value;
    }
    std::shared_ptr<pf::Image> dieButtonFace() {
        return controller->centerButton->backgroundImageForState(pf::ControlStateNormal);
    }
};

// A game with the manual die through every state a human meets: the set-up, the contest,
// the panel, the turn, a six with its glowing tokens and path.
TEST_F(ThemeChangeTest, EveryViewKeepsWhatItShowsInEachStateOfAGame) {
    ASSERT_FALSE(controller->players.empty()) << controller->boardLoadError();
    SDC::setDiceMode(DiceModeManual);
    expectEveryViewKeepsWhatItShows("set-up");

    seat(2, true);
    seat(4, true);
    start();
    ASSERT_EQ(controller->getGameState(), GameStateHighestDie);
    expectEveryViewKeepsWhatItShows("the contest's first throw asked for");

    advance(0.75);
    ASSERT_FALSE(controller->customDiceView->isHidden());
    expectEveryViewKeepsWhatItShows("the manual panel shown");

    tapValue(3);
    expectEveryViewKeepsWhatItShows("a contest value shown");
    advance(1.05);
    advance(0.75);
    tapValue(5);
    advance(1.05);
    ASSERT_EQ(controller->getGameState(), GameStateThrow);
    expectEveryViewKeepsWhatItShows("the winner of the contest begins");

    advance(0.75);
    tapValue(6);
    advance(0.35);
    ASSERT_EQ(controller->getGameState(), GameStateChooseToken);
    EXPECT_EQ(dieButtonFace(), SDC::themeImage("dice.6.png"));
    expectEveryViewKeepsWhatItShows("a token to choose, blink on");
    advance(0.3);
    expectEveryViewKeepsWhatItShows("a token to choose, blink off");

    controller->showInfoDialog();
    advance(0.3);
    expectEveryViewKeepsWhatItShows("a token to choose, the settings screen open");
    EXPECT_EQ(dieButtonFace(), SDC::themeImage("dice.6.png"));
}

// The two-dimensional die mid-throw, and the three-dimensional die on its tray.
TEST_F(ThemeChangeTest, EveryViewKeepsWhatItShowsWhileADieRolls) {
    ASSERT_FALSE(controller->players.empty()) << controller->boardLoadError();
    SDC::setDiceMode(DiceModeComputer);
    seat(1, true);
    seat(3, true);
    start();
    harness.tap(*controller->centerButton);
    advance(0.15);
    ASSERT_EQ(controller->randomDiceCount, 2);
    expectEveryViewKeepsWhatItShows("the 2D die between faces");
    EXPECT_EQ(dieButtonFace(),
              SDC::themeImage(TextFormat::concat("dice.", controller->dice, ".png")));

    advance(1.5); // the next seat's turn in the contest
    SDC::setDiceMode(DiceMode3D);
    harness.tap(*controller->centerButton);
    ASSERT_FALSE(controller->diceBoard->isHidden());
    expectEveryViewKeepsWhatItShows("the 3D die on its tray");
}

} // namespace
