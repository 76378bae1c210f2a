#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shared/ThemeImageRef.h"

#include <cstdint>
#include <memory>
#include <string>

class BoardHost;
class KrogecView;

// One token: its seat's image, the blink while it is a possible choice, the
// step aside when another token passes, and its part of the board state.
class FigurcaView : public pf::Button {
public:
    // Create with std::make_shared: the blink's delayed calls hold a weak reference.
    explicit FigurcaView(const pf::Rect& frame);

    // The seat's plain image, or its glow image in the lit blink phase.
    void setFigurcaImage();
    // Touch-up-inside: reported only for a human seat (the control is enabled
    // only while the token glows).
    void onAction();
    void makeSmaller();
    void makeBigger();
    // One tick of the blink.
    void onAnimationTimer();
    void startGlowing();
    void stopGlowing();
    // Steps aside from its circle for a moment, then comes back.
    void moveAside();
    void moveBack();

    BoardHost* mainView = nullptr;
    std::shared_ptr<pf::ImageView> figurcaImage;
    int animationSequence = 0;
    bool animatingFocus = false;
    bool isGlowing = false;
    bool isHuman = false;
    bool isFocused = false;
    std::string _id = "p";
    std::shared_ptr<KrogecView> krogec;
    std::string krogecId;
    int krogecIndex = 0;
    int player = 0;
    int figurca = 0;
    int startPosition = 0;
    int score = 0;
    float figureRotation = 0;
    std::shared_ptr<KrogecView> endPathKrogec;

    static constexpr double kBlinkInterval = 0.3;
    static constexpr double kAsideDuration = 0.2;
    static constexpr double kAsideWait = 0.6;
    static constexpr double kAsideDistance = 30;

private:
    void scheduleBlinkTick();
    // The seat's images, named again only when the seat changes (blinks ask often).
    ThemeImageRef& imageRef(bool glow);

    int imageNamesPlayer_ = -1;
    ThemeImageRef plainImageRef_;
    ThemeImageRef glowImageRef_;

    // Each glow period has its own number, so a tick left over from an earlier
    // period cannot run a second blink chain next to the current one.
    uint64_t blinkPeriod_ = 0;
};
