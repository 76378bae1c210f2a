/*
 * Drives one token's look and its reactions on the board. While the token is a choice,
 * startGlowing enables it and begins a blink chain: each tick flips between the seat's plain and
 * glow image and schedules the next tick, until stopGlowing ends the chain. A focused token also
 * pulses its image through makeBigger and makeSmaller, which call each other from their
 * completions. moveAside slides the token off its circle, and after a pause moveBack returns it.
 */
#include "game/board/FigurcaView.h"

#include "game/board/BoardHost.h"
#include "game/board/KrogecView.h"
#include "game/support/TextFormat.h"
#include "game/support/WeakCallback.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"

namespace {

const pf::Rect kImageRect{0, 0, 40, 40};
const pf::Rect kFocusBig{-16, -16, 72, 72};
// Both focus frames stay centred on the 40-point image: -16 + 72 / 2 = 20 and -12 + 64 / 2 = 20.
const pf::Rect kFocusSmall{-12, -12, 64, 64};
constexpr double kFocusPhase = 0.25;

} // namespace

FigurcaView::FigurcaView(const pf::Rect& frame) : pf::Button(frame) {
    setBackgroundColor(pf::Color::clearColor());
    setUserInteractionEnabled(true);
    figurcaImage = std::make_shared<pf::ImageView>(kImageRect);
    addSubview(figurcaImage);
    setEnabled(false);
    addTarget([this] { onAction(); }, pf::ControlEventTouchUpInside);
}

ThemeImageRef& FigurcaView::imageRef(bool glow) {
    // imageNamesPlayer_ starts at -1, so the first call always sets the names; player 2 gives
    // "figure.p2.png" and "figure.p2.glow.png".
    if (imageNamesPlayer_ != player) {
        plainImageRef_.setFile(TextFormat::concat("figure.p", player, ".png"));
        glowImageRef_.setFile(TextFormat::concat("figure.p", player, ".glow.png"));
        imageNamesPlayer_ = player;
    }
    return glow ? glowImageRef_ : plainImageRef_;
}

void FigurcaView::setFigurcaImage() {
    figurcaImage->setImage(imageRef(isGlowing && animationSequence == 1).image());
}

void FigurcaView::onAction() {
    if (isHuman && mainView) {
        mainView->figureTouched(this);
    }
}

void FigurcaView::makeBigger() {
    animatingFocus = true;
    pf::animate(
        kFocusPhase, [this] { figurcaImage->setFrame(kFocusBig); },
        weakCompletion(*this, [](FigurcaView& token) { token.makeSmaller(); }));
}

void FigurcaView::makeSmaller() {
    pf::animate(
        kFocusPhase, [this] { figurcaImage->setFrame(kFocusSmall); },
        weakCompletion(*this, [](FigurcaView& token) {
            // The pulse continues only while the token is focused. Otherwise it marks itself
            // finished and snaps the image back to rest size without animating.
            if (token.isFocused) {
                token.makeBigger();
            } else {
                token.animatingFocus = false;
                pf::performWithoutAnimation([&token] { token.figurcaImage->setFrame(kImageRect); });
            }
        }));
}

void FigurcaView::onAnimationTimer() {
    if (isGlowing) {
        animationSequence = animationSequence == 0 ? 1 : 0;
        setFigurcaImage();
        scheduleBlinkTick();
    } else {
        animationSequence = 0;
        setFigurcaImage();
    }
    // animatingFocus stops a tick from starting a second pulse beside one already running.
    if (isFocused && !animatingFocus) {
        makeBigger();
    }
}

void FigurcaView::scheduleBlinkTick() {
    const uint64_t period = blinkPeriod_;
    pf::RunLoop::main().performAfter(kBlinkInterval,
                                     weakCallback(*this, [period](FigurcaView& token) {
                                         if (token.blinkPeriod_ == period) {
                                             token.onAnimationTimer();
                                         }
                                     }));
}

void FigurcaView::startGlowing() {
    if (isGlowing) {
        return;
    }
    // The period is bumped first, so ticks still pending from an earlier period are ignored. The
    // immediate tick flips the phase from 0 to 1, so the glow image shows at once.
    ++blinkPeriod_;
    setEnabled(true);
    isGlowing = true;
    animationSequence = 0;
    setFigurcaImage();
    onAnimationTimer();
}

void FigurcaView::stopGlowing() {
    if (!isGlowing) {
        return;
    }
    setEnabled(false);
    isGlowing = false;
    isFocused = false;
    animatingFocus = false;
    animationSequence = 0;
    setFigurcaImage();
    // With isGlowing false, this tick only restores the plain image and schedules nothing. The
    // tick still pending ends the same way.
    onAnimationTimer();
}

void FigurcaView::moveAside() {
    if (!krogec) {
        return;
    }
    const pf::Point origin = krogec->frame().origin;
    // Example: moveAside 1 × -1 on a circle at (100, 200) gives (130, 170).
    const pf::Rect aside{origin.x + kAsideDistance * krogec->moveAside.width,
                         origin.y + kAsideDistance * krogec->moveAside.height, 40, 40};
    pf::animate(
        kAsideDuration, [this, aside] { setFrame(aside); },
        weakCompletion(*this, [](FigurcaView& token) {
            pf::RunLoop::main().performAfter(
                kAsideWait, weakCallback(token, [](FigurcaView& back) { back.moveBack(); }));
        }));
}

void FigurcaView::moveBack() {
    if (!krogec) {
        return;
    }
    // The origin is read now, so the token returns to whatever circle it holds by this time.
    const pf::Point origin = krogec->frame().origin;
    pf::animate(kAsideDuration, [this, origin] { setFrame({origin.x, origin.y, 40, 40}); });
}
