/*
 * Builds and drives one seat's plate. The constructor puts the status label straight on the plate.
 * It puts the name, kicks, die and avatar inside balloonRender, places balloonRender inside the
 * balloon image view, then turns and places the whole plate for its seat. Game data is read only
 * through mainView's record for `player`, so joinGame, leaveGame, updateKickOffs and reloadImages
 * refresh from that record each time they run. A status message fades in and may hold a one-shot
 * timer that reaches the plate through a weak pointer. The glow pulse is a chain of grow and
 * shrink animations counted by biggerEffectCount.
 */
#include "game/board/PlayerView.h"

#include "game/board/BoardHost.h"
#include "game/board/PlayerRecord.h"
#include "game/support/TextFormat.h"
#include "game/support/WeakCallback.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"

#include <cmath>

namespace {

// Balloon size in the plate's unturned coordinates; the boxes for seats 2 and 4 match it, while
// seat 1's and seat 3's boxes swap width and height because those plates are turned a quarter.
constexpr double kPlateWidth = 209;
constexpr double kPlateHeight = 129;
constexpr double kStatusOutline = 1.5;

// Grows the frame by `grow` on every side and keeps its centre: grow 5 on a 209×129 frame at (0,
// 5) gives 219×139 at (-5, 0), and grow -5 undoes it exactly.
void resizeBy(pf::View& view, double grow) {
    const pf::Rect f = view.frame();
    view.setFrame({f.x() - grow, f.y() - grow, f.width() + 2 * grow, f.height() + 2 * grow});
}

// The content keeps its size, so only its centre moves (and is animated).
void offsetBy(pf::View& view, double offset) {
    const pf::Point center = view.center();
    view.setCenter({center.x + offset, center.y + offset});
}

} // namespace

// Any seat other than 2, 3 or 4 falls to the default box, the one at x 639, y 0 that seat 1 uses.
pf::Rect PlayerView::boxForSeat(int seat) {
    switch (seat) {
    case 2:
        return {559, 895, 209, 129};
    case 3:
        return {0, 815, 129, 209};
    case 4:
        return {0, 0, 209, 129};
    default:
        return {639, 0, 129, 209};
    }
}

// Radians that go with boxForSeat: seat 2 needs no turn, seat 3 a quarter, seat 4 a half, and
// every other seat three quarters; the constructor skips the transform when this is 0.
float PlayerView::angleForSeat(int seat) {
    switch (seat) {
    case 2:
        return 0;
    case 3:
        return static_cast<float>(M_PI / 2);
    case 4:
        return static_cast<float>(M_PI);
    default:
        return static_cast<float>(3 * M_PI / 2);
    }
}

PlayerView::PlayerView(int seat, BoardHost* host) : mainView(host), player(seat) {
    setBackgroundColor(pf::Color::clearColor());
    const float angle = angleForSeat(seat);
    const pf::Rect box = boxForSeat(seat);

    // The balloon starts 5 points down, so the status label at y -5 reaches above the balloon and
    // past the plate's top edge.
    balloon = std::make_shared<pf::ImageView>(pf::Rect{0, 5, kPlateWidth, kPlateHeight});
    balloon->setBackgroundColor(pf::Color::clearColor());
    // Transparent container the size of the balloon for the name, kicks, die and avatar; it is
    // added to the balloon only at the end of the constructor.
    balloonRender = std::make_shared<pf::View>(balloon->bounds());
    balloonRender->setBackgroundColor(pf::Color::clearColor());
    balloonRender->setOpaque(false);
    balloonRenderBg = std::make_shared<pf::ImageView>(balloonRender->bounds());
    balloonRender->addSubview(balloonRenderBg);

    status = std::make_shared<pf::Label>(pf::Rect{15, -5, 179, 30});
    status->setFont(pf::Font::boldSystemFont(12));
    status->setTextAlignment(pf::TextAlignment::Center);
    status->setBackgroundColor(pf::Color::clearColor());
    status->setAdjustsFontSizeToFitWidth(true);
    status->setTextColor(pf::Color::whiteColor());
    status->setShadowColor(pf::Color::darkGrayColor());
    status->setShadowOffset({0, 1});
    // The text falls partly off the plate, onto dark table and pale yards alike.
    status->setOutlineWidth(kStatusOutline);
    status->setText("");
    // Hidden by alpha rather than setHidden, so displayStatusMessageForSeconds and
    // removeStatusMessage can fade it in and out.
    status->setAlpha(0);
    addSubview(status);

    name = std::make_shared<pf::Label>(pf::Rect{88, 27, 93, 30});
    name->setFont(pf::Font::systemFont(18));
    name->setTextAlignment(pf::TextAlignment::Center);
    name->setBackgroundColor(pf::Color::clearColor());
    name->setAdjustsFontSizeToFitWidth(true);
    name->setText("");
    balloonRender->addSubview(name);

    kickOffs = std::make_shared<pf::Label>(pf::Rect{95, 62, 60, 20});
    kickOffs->setFont(pf::Font::systemFont(10));
    kickOffs->setBackgroundColor(pf::Color::clearColor());
    kickOffs->setText("");
    balloonRender->addSubview(kickOffs);

    lastDice = std::make_shared<pf::ImageView>(pf::Rect{165, 65, 15, 14});
    balloonRender->addSubview(lastDice);

    avatar = std::make_shared<pf::ImageView>(pf::Rect{31, 30, 50, 50});
    avatar->setBackgroundColor(pf::Color::clearColor());
    avatar->setImage(SDC::themeImage("avatar_none.png"));
    balloonRender->addSubview(avatar);

    // The turn is set before setFrame(box), so the box gives the turned plate's extent: for seats
    // 1 and 3 that is 129 wide and 209 high.
    if (angle != 0) {
        setTransform(pf::AffineTransform::makeRotation(angle));
    }
    name->setTextColor(pf::Color(0.2, 0.2, 0.2, 1));
    name->setShadowColor(pf::Color::whiteColor());
    name->setShadowOffset({0, 1});
    kickOffs->setTextColor(pf::Color(0.5, 0.5, 0.5, 1));
    kickOffs->setShadowColor(pf::Color::whiteColor());
    kickOffs->setShadowOffset({0, 1});

    balloon->addSubview(balloonRender);
    addSubview(balloon);

    setFrame(box);
    addTarget([this] { onAction(); }, pf::ControlEventTouchUpInside);
    isGlowing = false;
}

// Stops a pending status timer; its callback also holds only a weak pointer, so it does nothing
// once the plate is gone.
PlayerView::~PlayerView() {
    cancelStatusTimer();
}

std::string PlayerView::seatImage(const std::string& prefix, const std::string& suffix) const {
    // Joins prefix, seat number and suffix through TextFormat::concat, so seat 3 with "balloon.p"
    // and ".png" names the seat's own balloon file.
    return TextFormat::concat(prefix, player, suffix);
}

ThemeImageRef& PlayerView::balloonImageRef(bool glow) {
    // balloonNamesPlayer_ starts at -1, so the first call always names both files; later calls
    // reuse the names until `player` changes.
    if (balloonNamesPlayer_ != player) {
        balloonImageRef_.setFile(seatImage("balloon.p", ".png"));
        balloonGlowImageRef_.setFile(seatImage("balloon.p", ".glow.png"));
        balloonNamesPlayer_ = player;
    }
    return glow ? balloonGlowImageRef_ : balloonImageRef_;
}

void PlayerView::cancelStatusTimer() {
    // Invalidates before releasing, so a timer still held by the run loop does not fire; with no
    // timer, the call does nothing.
    if (statusTimer) {
        statusTimer->invalidate();
        statusTimer.reset();
    }
}

void PlayerView::displayStatusMessageForSeconds(const std::string& text, int seconds) {
    status->setText(text);
    // A new message always restarts the fade and cancels the old timer, so the countdown starts
    // again: a 3-second message shown 2 seconds into a 5-second one goes 3 seconds later.
    pf::animate(kStatusFade, [this] { status->setAlpha(1); });
    cancelStatusTimer();
    if (seconds >= 1) {
        // The cast back is valid because weak_from_this on this object points at this PlayerView,
        // which needs the plate to be owned by a shared_ptr, as the header requires.
        std::weak_ptr<pf::View> weak = weak_from_this();
        statusTimer = pf::RunLoop::main().scheduleTimer(
            static_cast<double>(seconds), false, [weak](pf::Timer& timer) {
                if (std::shared_ptr<pf::View> alive = weak.lock()) {
                    static_cast<PlayerView&>(*alive).statusTimerFired(timer);
                }
            });
    }
}

void PlayerView::statusTimerFired(pf::Timer&) {
    removeStatusMessage();
}

void PlayerView::removeStatusMessage() {
    // Cancelling first means a manual removal leaves no timer to run the fade-out again later.
    cancelStatusTimer();
    pf::animate(kStatusFade, [this] { status->setAlpha(0); });
}

// Every content view moves the same amount on both axes, which makes up for the balloon's origin
// moving back by that amount in resizeBy.
void PlayerView::moveContentBy(double offset) {
    offsetBy(*avatar, offset);
    offsetBy(*name, offset);
    offsetBy(*kickOffs, offset);
    offsetBy(*lastDice, offset);
}

void PlayerView::makeBiggerEffect() {
    // Grows by kPulseGrowth over kGrowDuration; the completion goes through weakCompletion to
    // endBiggerEffect.
    pf::animate(
        kGrowDuration,
        [this] {
            resizeBy(*balloon, kPulseGrowth);
            moveContentBy(kPulseGrowth);
        },
        weakCompletion(*this, [](PlayerView& plate) { plate.endBiggerEffect(); }));
}

void PlayerView::endBiggerEffect() {
    // Counts shrink steps; the completion grows again only while the count is at most 1. After
    // startPulseTrain resets it to 0, that gives grow, shrink (1, repeat), grow, shrink (2, stop):
    // two pulses.
    ++biggerEffectCount;
    pf::animate(
        kShrinkDuration,
        [this] {
            resizeBy(*balloon, -kPulseGrowth);
            moveContentBy(-kPulseGrowth);
        },
        weakCompletion(*this, [](PlayerView& plate) {
            if (plate.biggerEffectCount <= 1) {
                plate.makeBiggerEffect();
            }
        }));
}

void PlayerView::startPulseTrain() {
    biggerEffectCount = 0;
    makeBiggerEffect();
}

void PlayerView::startGlowing() {
    isGlowing = true;
    balloon->setImage(balloonImageRef(true).image());
    startPulseTrain();
}

void PlayerView::stopGlowing() {
    isGlowing = false;
    // Only swaps the image; a pulse train that is already running plays to its end.
    balloon->setImage(balloonImageRef(false).image());
}

void PlayerView::showLastDice(int value) {
    // Any non-zero value picks the file "mini.dice.<value>.png"; 0 only hides the view and keeps
    // the old image.
    if (value != 0) {
        lastDice->setImage(SDC::themeImage(TextFormat::concat("mini.dice.", value, ".png")));
        lastDice->setHidden(false);
    } else {
        lastDice->setHidden(true);
    }
}

void PlayerView::updateKickOffs() {
    // A missing host or record counts as zero kicks, and zero hides the label.
    const PlayerRecord* record = mainView ? mainView->player(player) : nullptr;
    const int kicks = record ? record->kickOffCounter : 0;
    kickOffs->setText(TextFormat::withInt(pf::localizedString("kicks: %d"), kicks));
    kickOffs->setHidden(kicks == 0);
}

void PlayerView::updateAvatarImage() {
    // With no host, the avatar keeps whatever it showed.
    if (!mainView) {
        return;
    }
    const PlayerRecord* record = mainView->player(player);
    if (record && record->isActive) {
        // An active seat gets its own avatar in the human or computer variant, e.g. a computer on
        // seat 2 uses "avatar_p2_comp.png"; an inactive or missing record gets the blank avatar.
        avatar->setImage(SDC::themeImage(seatImage("avatar_p", isHuman ? ".png" : "_comp.png")));
    } else {
        avatar->setImage(SDC::themeImage("avatar_none.png"));
    }
}

void PlayerView::joinGame() {
    const PlayerRecord* record = mainView ? mainView->player(player) : nullptr;
    name->setText(record ? record->name : "");
    // isHuman has to be set before updateAvatarImage, which picks the avatar by it.
    isHuman = record && record->isHuman;
    updateAvatarImage();
    showLastDice(record ? record->lastDice : 0);
}

void PlayerView::leaveGame() {
    // Seats below 1 are ignored; isHuman is not reset here, so the avatar variant stays as it was.
    if (player < 1) {
        return;
    }
    name->setText(mainView ? mainView->defaultNameForPlayer(player) : "");
    if (PlayerRecord* record = mainView ? mainView->player(player) : nullptr) {
        // Clearing the record's die keeps it hidden on later reloadImages and joinGame calls too.
        record->lastDice = 0;
    }
    updateAvatarImage();
    showLastDice(0);
}

void PlayerView::reloadImages() {
    updateAvatarImage();
    const PlayerRecord* record = mainView ? mainView->player(player) : nullptr;
    showLastDice(record ? record->lastDice : 0);
    balloon->setImage(balloonImageRef(false).image());
    // The image set just above is replaced by startGlowing or stopGlowing; startGlowing also plays
    // a fresh two-pulse train.
    if (isGlowing) {
        startGlowing();
    } else {
        stopGlowing();
    }
}

void PlayerView::onAction() {
    // With no host, or in any game state other than 0, the tap is ignored; otherwise the plate
    // pulses and the host opens its editor.
    if (!mainView || mainView->getGameState() != 0) {
        return;
    }
    startPulseTrain();
    mainView->editPlayer(player);
}
