/*
 * Rolls a simulated die. A computer throw rolls at once, while a human throw arms a touch, and the
 * roll happens when that touch ends. Each roll counts a throw, draws a face, and reports it
 * kRollSeconds later through the main run loop if the die still exists.
 */
#include "game/sim/SimDice3D.h"

#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"

void SimDice3D::ThrowDice3D(int thrower) {
    if (thrower == kThrowerComputer) {
        roll();
    } else if (thrower == kThrowerHuman) {
        allowHumanThrow_ = true;
    }
}

void SimDice3D::touchesBegan(pf::Touch& touch) {
    Dice3D::touchesBegan(touch);
    if (allowHumanThrow_ && !rolling_) {
        allowHumanThrow_ = false;
        touchDown_ = true;
    }
}

void SimDice3D::touchesEnded(pf::Touch& touch) {
    Dice3D::touchesEnded(touch);
    if (touchDown_ && !rolling_) {
        touchDown_ = false;
        roll();
    }
}

void SimDice3D::roll() {
    if (rolling_) {
        return;
    }
    rolling_ = true;
    ++throws_;
    // arc4random_uniform(6) returns 0 to 5, so faces run from 1 to 6.
    const int value = static_cast<int>(pf::Random::arc4random_uniform(6)) + 1;
    std::weak_ptr<pf::View> weak = weak_from_this();
    pf::RunLoop::main().performAfter(kRollSeconds, [weak, value] {
        if (auto alive = std::static_pointer_cast<SimDice3D>(weak.lock())) {
            alive->rolling_ = false;
            alive->reportValue(value);
        }
    });
}
