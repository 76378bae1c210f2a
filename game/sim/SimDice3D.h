#pragma once

#include "die3d/Dice3D.h"

// A die for simulations: no physics and no GL. It comes to rest a fixed time after
// a throw, showing a seeded random face; a human throws it with a swipe.
class SimDice3D : public Dice3D {
public:
    static constexpr double kRollSeconds = 2.0;

    explicit SimDice3D(const pf::Rect& frame) : Dice3D(frame) {}

    void ThrowDice3D(int thrower) override;
    void touchesBegan(pf::Touch& touch) override;
    void touchesEnded(pf::Touch& touch) override;

    int throws() const { return throws_; }

private:
    void roll();

    bool allowHumanThrow_ = false;
    bool touchDown_ = false;
    bool rolling_ = false;
    int throws_ = 0;
};
