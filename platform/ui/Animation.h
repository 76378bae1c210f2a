#pragma once

#include "platform/foundation/FunctionRef.h"
#include "platform/foundation/UniqueFunction.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <variant>

namespace pf {

class View;

// Option bits for animate (the toolkit's values).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    // Animated views keep taking touches (by default they ignore them until the end).
    AnimationOptionAllowUserInteraction = 1u << 1,
    // Animations always start from the value on screen; accepted for the toolkit's shape.
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

// Lambdas and std::function convert to it; a completion and its flag fit a loop item inline.
using AnimationCompletion = UniqueFunction<void(bool finished), 48>;
// The changes run during the call only, so they are borrowed rather than copied.
using AnimationChanges = FunctionRef<void()>;

// Runs changes at once; the animatable view setters called inside record animations from
// the presentation value to the new model value over duration, after delay. completion is
// posted to the main run loop once every animation of the block has ended: finished is
// false when one of them was superseded by a newer animation of the same property (or its
// view went away). A superseded animation leaves the screen at once but still ends when it
// was due, so chains of completions keep their pace when they overlap; one whose view went
// away ends at once. Without any animated change, completion is posted at once, finished.
void animate(double duration, AnimationChanges changes, AnimationCompletion completion = nullptr);
void animate(double duration, double delay, unsigned options, AnimationChanges changes,
             AnimationCompletion completion = nullptr);
// Runs changes with animation recording switched off (inside a block, too).
void performWithoutAnimation(AnimationChanges changes);

enum class AnimatedProperty { Bounds, Center, Transform, Alpha, BackgroundColor };
using AnimatedValue = std::variant<Rect, Point, AffineTransform, double, Color>;

struct AnimationGroup;

// One property of one view moving from `from` to `to`.
struct PropertyAnimation {
    View* view = nullptr; // set while it runs on the view's screen
    AnimatedProperty property = AnimatedProperty::Alpha;
    AnimatedValue from;
    AnimatedValue to;
    double begin = 0;    // run-loop time the movement starts (after the delay)
    double duration = 0; // seconds
    unsigned curve = AnimationOptionCurveEaseInOut;
    uint64_t sequence = 0; // recording order, for completions that fall due together
    bool allowsInteraction = false;
    AnimationGroup* group = nullptr; // the engine's, until it has ended; then null

    double end() const { return begin + duration; }
    // Eased progress 0..1 at time now.
    double progress(double now) const;
    AnimatedValue valueAt(double now) const;
};

// The animation engine: class-level state over every running animation, ticked by the
// main run loop.
class Animation {
public:
    static bool isAnimating();
    static size_t runningCount();
    static bool isInsideAnimationBlock();
    // Without anyone drawing (a headless simulation), animations need no frames: they
    // still end and complete on time.
    static void setFrameTimerEnabled(bool enabled);

    // The timing curves; t in 0..1.
    static double timing(unsigned curve, double t);

    // Called by the view setters: inside a block, records an animation of the property and
    // returns true.
    static bool record(View& view, AnimatedProperty property, const AnimatedValue& from,
                       const AnimatedValue& to);
    // The value on screen now, given the model value.
    static AnimatedValue presentationValue(const View& view, AnimatedProperty property,
                                           const AnimatedValue& model);
    // Ends the view's animations (finished = false); called by the view's destructor.
    static void removeAllAnimations(View& view);
    // Ends the animations whose time is up; the run loop calls it at each animation's end.
    static void finishDue();
    // Forgets every running animation without calling completions (between tests).
    static void resetForTesting();

    static constexpr double kFrameInterval = 1.0 / 60.0;
};

} // namespace pf
