#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "shared/ThemeImageRef.h"

#include <cstdint>
#include <memory>
#include <string>

class BoardHost;

// How far, in units of 30 points, a token standing on a circle steps aside.
struct MoveAside {
    float width = 0;
    float height = 0;
};

// One circle of the board: its theme image, the glow lit where a token may go,
// and the board data the tokens and move rules read.
class KrogecView : public pf::Button {
public:
    // Create with std::make_shared: the wobble's delayed calls hold a weak reference.
    explicit KrogecView(const pf::Rect& frame);

    // Picks the glow and circle images for the identifier and the current theme.
    void loadImages();
    // Lights the glow with alpha (darkens it at 0); may start the wobble after delay.
    void setGlowAlphaIsEndOfPathWithDelayWithWobble(float alpha, bool isEndOfPath, float delay,
                                                    bool withWobble);
    // One phase of the wobble loop.
    void doWobble();
    // Touch-up-inside: reported only while the glow is lit.
    void onAction();

    std::shared_ptr<pf::ImageView> glowImage;
    std::shared_ptr<pf::ImageView> krogecImage;
    bool isEndOfThePath = false;
    bool isGlowing = false;
    bool alreadyWobbling = false;
    bool wobbleIn = false;
    std::string _id = "o";
    int arrayIndex = 0;
    float figureRotation = 0;
    BoardHost* mainView = nullptr;
    MoveAside moveAside;

    static constexpr double kWobblePhase = 0.25;

private:
    void wobbleStep(uint64_t loop);
    // The end-of-path glow for seat, named again only when the seat changes.
    ThemeImageRef& glowEndImageRef(int seat);

    // Each wobble loop has its own number. A circle darkened and lit again before
    // its old loop's next step would otherwise run two loops, whose animations
    // cut each other short and spin without end.
    uint64_t wobbleLoop_ = 0;
    int glowEndSeat_ = -1;
    bool glowShowsEnd_ = false; // the glow shows the end-of-path picture, not the plain one
    ThemeImageRef glowEndImageRef_;
    ThemeImageRef glowImageRef_{"krog40.glow.png"};
};
