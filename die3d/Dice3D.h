#pragma once

#include "die3d/Dice3DDelegate.h"
#include "platform/ui/Button.h"

#include <functional>
#include <memory>

// Throw codes of ThrowDice3D.
constexpr int kThrowerHuman = 10;
constexpr int kThrowerComputer = 20;

// The 3D die: a view that steps its physics world and draws the die with GL ES 1.1
// into its own offscreen framebuffer. The game sees only these operations; they are
// virtual so the game's tests can stand a double in its place.
class Dice3D : public pf::Button {
public:
    // The die view, or nothing when its GL context, framebuffer or first frame
    // cannot be made (the game then throws with the 2D die).
    static std::shared_ptr<Dice3D> create(const pf::Rect& frame);

    // Replaces how create() makes the view (tests); an empty factory restores it.
    using Factory = std::function<std::shared_ptr<Dice3D>(const pf::Rect&)>;
    static void setFactory(Factory factory);

    explicit Dice3D(const pf::Rect& frame);
    ~Dice3D() override;

    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    virtual void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }
    // Colour schemes 0 to 4; other values change nothing.
    virtual void SetDice3DColor(int /*scheme*/) {}
    // kThrowerHuman arms one flick; kThrowerComputer throws at once.
    virtual void ThrowDice3D(int /*thrower*/) {}

    // Not owned: the delegate may go away before the die reports.
    void setDelegate(std::weak_ptr<Dice3DDelegate> delegate) { delegate_ = std::move(delegate); }

protected:
    // Sends the value to the delegate if it is still there.
    void reportValue(int value);

private:
    double animationInterval_ = 1.0 / 30.0;
    std::weak_ptr<Dice3DDelegate> delegate_;
};
