/*
 * Drives one circle's picture and its glow. loadImages picks the circle image from the
 * identifier's suffix and seat digit, and refreshes the glow picture. Lighting the glow chooses
 * the plain picture or the seat's end-of-path picture, and can start a wobble loop: a chain of
 * timed steps that grow and shrink the glow until alpha is set to 0. Loop numbers make a step from
 * an older loop return instead of running beside the current one. Touches reach the host only
 * while the glow is lit.
 */
#include "game/board/KrogecView.h"

#include "game/board/BoardHost.h"
#include "game/support/TextFormat.h"
#include "game/support/WeakCallback.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "shared/SDC.h"

namespace {

const pf::Rect kImageRect{0, 0, 40, 40};
// The wobble frame is the 40-point image grown by 3 on each side, so it stays centred.
const pf::Rect kWobbleRect{-3, -3, 46, 46};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The seat digit is the identifier's second character; anything else reads as 0.
int playerDigit(const std::string& id) {
    // E.g. "p3.start" gives 3, while "o" or "px.turn" give 0.
    if (id.size() < 2 || id[1] < '0' || id[1] > '9') {
        return 0;
    }
    return id[1] - '0';
}

} // namespace

KrogecView::KrogecView(const pf::Rect& frame) : pf::Button(frame) {
    setBackgroundColor(pf::Color::clearColor());
    krogecImage = std::make_shared<pf::ImageView>(kImageRect);
    addSubview(krogecImage);
    glowImage = std::make_shared<pf::ImageView>(kImageRect);
    glowImage->setAlpha(0);
    glowImage->setHidden(true);
    addSubview(glowImage);
    setUserInteractionEnabled(true);
    setEnabled(true);
    addTarget([this] { onAction(); }, pf::ControlEventTouchUpInside);
}

void KrogecView::loadImages() {
    // Resetting the frame drops any wobble growth before the picture is replaced.
    glowImage->setFrame(kImageRect);
    // A lit glow keeps its picture, from the new theme.
    glowImage->setImage(glowShowsEnd_ ? glowEndImageRef_.image() : glowImageRef_.image());
    if (SDC::rotateGlowOnPath()) {
        glowImage->setTransform(pf::AffineTransform::makeRotation(figureRotation));
    }

    const int seat = playerDigit(_id);
    std::string file;
    // The glow was refreshed above, so an identifier that matches no suffix still keeps its glow
    // current and only keeps its old circle image. Example: "p2.turn" gives "krog40.p2.turn.png".
    if (_id == "o") {
        file = "krog40";
    } else if (endsWith(_id, "start")) {
        file = TextFormat::concat("krog40.p", seat, ".start.png");
    } else if (endsWith(_id, "turn")) {
        file = TextFormat::concat("krog40.p", seat, ".turn.png");
    } else if (endsWith(_id, "home.1") || endsWith(_id, "home.2") || endsWith(_id, "home.3") ||
               endsWith(_id, "home.4")) {
        file = TextFormat::concat("krog40.p", seat, ".home.png");
    } else if (endsWith(_id, "end.1") || endsWith(_id, "end.2") || endsWith(_id, "end.3") ||
               endsWith(_id, "end.4")) {
        file = TextFormat::concat("krog40.p", seat, ".end.png");
    } else {
        return;
    }
    krogecImage->setImage(SDC::themeImage(file));
}

void KrogecView::setGlowAlphaIsEndOfPathWithDelayWithWobble(float alpha, bool isEndOfPath,
                                                            float delay, bool withWobble) {
    glowImage->setAlpha(alpha);
    glowImage->setHidden(alpha <= 0);
    // isGlowing follows alpha, so any positive alpha makes the circle report touches.
    isGlowing = alpha > 0;

    if (!glowImage->isHidden()) {
        if (isEndOfPath) {
            // The end-of-path glow uses the host's current player; without a host it uses seat 0.
            const int seat = mainView ? mainView->getCurrentPlayer() : 0;
            glowImage->setImage(glowEndImageRef(seat).image());
            glowShowsEnd_ = true;
        } else if (!isEndOfThePath) {
            glowImage->setImage(glowImageRef_.image());
            glowShowsEnd_ = false;
        }
        if (withWobble && !alreadyWobbling) {
            wobbleIn = false;
            alreadyWobbling = true;
            // A fresh loop number makes any step still pending from an earlier loop return at
            // once.
            const uint64_t loop = ++wobbleLoop_;
            pf::RunLoop::main().performAfter(delay, weakCallback(*this, [loop](KrogecView& circle) {
                                                 circle.wobbleStep(loop);
                                             }));
        }
    }

    isEndOfThePath = isEndOfPath;
    if (alpha == 0) {
        alreadyWobbling = false;
    }
}

ThemeImageRef& KrogecView::glowEndImageRef(int seat) {
    if (glowEndSeat_ != seat) {
        glowEndImageRef_.setFile(TextFormat::concat("krog40.p", seat, ".glow.end.png"));
        glowEndSeat_ = seat;
    }
    return glowEndImageRef_;
}

void KrogecView::doWobble() {
    wobbleStep(wobbleLoop_);
}

void KrogecView::wobbleStep(uint64_t loop) {
    if (loop != wobbleLoop_) {
        return; // a newer loop has taken over the glow
    }
    // Each phase toggles between the grown frame and the rest frame and queues the next step from
    // its completion. Once alreadyWobbling is cleared, a grown glow gets one last shrink and the
    // chain ends.
    if (alreadyWobbling) {
        pf::animate(
            kWobblePhase,
            [this] {
                wobbleIn = !wobbleIn;
                glowImage->setFrame(wobbleIn ? kWobbleRect : kImageRect);
            },
            weakCompletion(*this, [loop](KrogecView& circle) { circle.wobbleStep(loop); }));
    } else if (wobbleIn) {
        pf::animate(kWobblePhase, [this] { glowImage->setFrame(kImageRect); });
    }
}

void KrogecView::onAction() {
    if (mainView && isGlowing) {
        mainView->krogecTouched(this);
    }
}
