#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shared/ThemeImageRef.h"

#include <memory>
#include <string>

namespace pf {
class Timer;
}
class BoardHost;

// A seat's plate at its corner of the board, turned to read upright from that
// seat's edge: avatar, name, kicks, last die and status messages. It keeps no
// game data beyond its seat; it reads the seat's record through `mainView`.
class PlayerView : public pf::Button {
public:
    // Create with std::make_shared; the constructor places the plate for its seat
    // (seats other than 2, 3 and 4 get seat 1's place).
    PlayerView(int seat, BoardHost* host);
    ~PlayerView() override;

    // Seat boxes on the board and their turns.
    static pf::Rect boxForSeat(int seat);
    static float angleForSeat(int seat);

    // seconds < 1 keeps the message until removeStatusMessage.
    void displayStatusMessageForSeconds(const std::string& text, int seconds);
    void removeStatusMessage();
    void startGlowing();
    void stopGlowing();
    // 0 hides the small die.
    void showLastDice(int value);
    void updateKickOffs();
    void joinGame();
    void leaveGame();
    void reloadImages();
    void updateAvatarImage();
    // The two steps of a glow pulse.
    void makeBiggerEffect();
    void endBiggerEffect();
    void statusTimerFired(pf::Timer& timer);
    // Touch-up-inside: opens the player editor, in the set-up state only.
    void onAction();

    BoardHost* mainView = nullptr;
    std::shared_ptr<pf::View> balloonRender;
    std::shared_ptr<pf::ImageView> balloon;
    std::shared_ptr<pf::ImageView> balloonRenderBg;
    std::shared_ptr<pf::Timer> statusTimer;
    int biggerEffectCount = 0;
    bool isGlowing = false;
    bool isHuman = false;
    std::shared_ptr<pf::Label> status;
    std::shared_ptr<pf::Label> name;
    std::shared_ptr<pf::ImageView> lastDice;
    std::shared_ptr<pf::ImageView> avatar;
    int player = 0;
    std::shared_ptr<pf::Label> kickOffs;

    static constexpr double kStatusFade = 0.8;
    static constexpr double kGrowDuration = 0.2;
    static constexpr double kShrinkDuration = 0.3;
    static constexpr double kPulseGrowth = 5;

private:
    void cancelStatusTimer();
    void startPulseTrain();
    void moveContentBy(double offset);
    std::string seatImage(const std::string& prefix, const std::string& suffix) const;
    // The balloon's images for `player`, named again when it changes (set on every turn).
    ThemeImageRef& balloonImageRef(bool glow);

    int balloonNamesPlayer_ = -1;
    ThemeImageRef balloonImageRef_;
    ThemeImageRef balloonGlowImageRef_;
};
