#include "platform/ui/Animation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

namespace pf {

// One animate call: its completion runs when the last of its animations has ended.
struct AnimationGroup {
    AnimationCompletion completion;
    int outstanding = 0;
    bool finished = true;
    bool closed = false;    // the changes block has returned
    bool abandoned = false; // its animations were forgotten: it never completes
};

namespace {

constexpr size_t kSpareLimit = 256;
// Animations due within this of now end now, so rounding in their times cannot hold one back.
constexpr double kDueSlack = 1e-9;

struct BlockContext {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    AnimationGroup* group = nullptr; // null: recording is off
};

// The engine owns every animation until its end time; views only point at their running ones.
struct Ending {
    double end = 0;
    uint64_t sequence = 0;
    std::unique_ptr<PropertyAnimation> anim;
};

// Heap order over end time, then recording order: the animation that ends first is at the front.
struct EndsLater {
    bool operator()(const Ending& a, const Ending& b) const {
        return a.end != b.end ? a.end > b.end : a.sequence > b.sequence;
    }
};

// The last check scheduled for animations' ends, while it waits to run.
struct PendingCheck {
    uint64_t id = 0;
    uint64_t scheduledAfter = 0; // the loop's scheduledCount() right after it
    double at = 0;               // when it was scheduled
    double delay = 0;
    bool waiting = false;
};

struct Engine {
    std::vector<BlockContext> stack;
    // Every animation until its end time (EndsLater heap): the running ones, the superseded
    // ones (off screen, still ending when due) and ended ones, which are dropped when due.
    std::vector<Ending> byEnd;
    size_t running = 0; // those of byEnd still on a view
    // Ended animations nobody else holds, for the next recordings (dozens start every step).
    std::vector<std::unique_ptr<PropertyAnimation>> spare;
    // Every group there is; a group is reused once its completion has been posted.
    std::deque<AnimationGroup> groups;
    std::vector<AnimationGroup*> freeGroups;
    uint64_t nextSequence = 0;
    PendingCheck lastCheck;
    uint64_t loopIdentity = 0;
    std::shared_ptr<Timer> frameTimer;
    bool frameTimerEnabled = true;
    // The program is ending: changes apply at once, unanimated, and nothing is posted.
    bool exited = false;
};

void forgetEverything(Engine& e);

// Made on the first recording, after the main run loop, so it goes before that loop at exit:
// views that die with the loop's queued work find nothing of theirs left to end, and no
// completion is posted into a loop that is going.
struct ExitGuard {
    ~ExitGuard();
};

Engine& engine() {
    // Never destroyed: a view may die at any point of the exit, after every other static,
    // and its destructor still asks the engine to let go of its animations.
    union Forever {
        Engine value;
        Forever() : value() {}
        ~Forever() {}
    };
    static Forever forever;
    return forever.value;
}

void postCompletion(AnimationCompletion completion, bool finished) {
    if (completion && !engine().exited) {
        RunLoop::main().post(
            [completion = std::move(completion), finished] { completion(finished); });
    }
}

AnimationGroup& takeGroup(Engine& e, AnimationCompletion completion) {
    AnimationGroup* group = nullptr;
    if (e.freeGroups.empty()) {
        group = &e.groups.emplace_back();
    } else {
        group = e.freeGroups.back();
        e.freeGroups.pop_back();
        *group = AnimationGroup{};
    }
    group->completion = std::move(completion);
    return *group;
}

// Once the block has returned and its last animation ended, nothing refers to the group.
void complete(Engine& e, AnimationGroup& group) {
    if (!group.abandoned) {
        postCompletion(std::move(group.completion), group.finished);
    }
    group.completion = nullptr;
    e.freeGroups.push_back(&group);
}

// Called at every animation's end, so the common case (more to come) stays cheap.
inline void closeIfDone(Engine& e, AnimationGroup& group) {
    if (group.closed && group.outstanding == 0) {
        complete(e, group);
    }
}

void endAnimation(Engine& e, PropertyAnimation& anim, bool finished) {
    AnimationGroup* group = std::exchange(anim.group, nullptr);
    if (!group) {
        return;
    }
    group->outstanding -= 1;
    if (!finished) {
        group->finished = false;
    }
    closeIfDone(e, *group);
}

// Takes a running animation off its view's screen.
void leaveView(Engine& e, PropertyAnimation& anim) {
    auto& own = anim.view->runningAnimations();
    const auto it = std::find_if(own.begin(), own.end(),
                                 [&anim](const PropertyAnimation* held) { return held == &anim; });
    if (it != own.end()) {
        own.erase(it);
    }
    anim.view = nullptr;
    e.running -= 1;
}

// Schedules finishDue after delay. A check for the same moment, scheduled just before with
// nothing else in between, would run right before this one and leave nothing due: it does.
void scheduleCheck(Engine& e, RunLoop& loop, double delay) {
    const double now = loop.now();
    PendingCheck& last = e.lastCheck;
    if (last.waiting && last.scheduledAfter == loop.scheduledCount() && last.at == now &&
        last.delay == delay && now + delay > now) {
        return;
    }
    const uint64_t id = last.id + 1;
    loop.performAfter(delay, [id] {
        PendingCheck& check = engine().lastCheck;
        if (check.id == id) {
            check.waiting = false;
        }
        Animation::finishDue();
    });
    last = {id, loop.scheduledCount(), now, delay, true};
}

void stopFrameTimerIfIdle(Engine& e) {
    if (e.running == 0 && e.frameTimer) {
        e.frameTimer->invalidate();
        e.frameTimer.reset();
    }
}

// Tests swap the main loop; animations timed on another loop's clock mean nothing here.
void checkLoop(Engine& e, const RunLoop& loop) {
    const uint64_t id = loop.identity();
    if (e.loopIdentity != id) {
        if (e.loopIdentity != 0) {
            Animation::resetForTesting();
        }
        e.loopIdentity = id;
    }
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

struct Decomposed {
    double tx, ty, sx, sy, shear, angle;
};

Decomposed decompose(const AffineTransform& m) {
    Decomposed d{};
    d.tx = m.tx;
    d.ty = m.ty;
    d.sx = std::hypot(m.a, m.b);
    d.angle = d.sx > 0 ? std::atan2(m.b, m.a) : 0;
    const double co = std::cos(d.angle);
    const double si = std::sin(d.angle);
    d.shear = m.c * co + m.d * si;
    d.sy = -m.c * si + m.d * co;
    return d;
}

AffineTransform recompose(const Decomposed& d) {
    const double co = std::cos(d.angle);
    const double si = std::sin(d.angle);
    return {d.sx * co, d.sx * si, d.shear * co - d.sy * si, d.shear * si + d.sy * co, d.tx, d.ty};
}

AffineTransform interpolateTransform(const AffineTransform& from, const AffineTransform& to,
                                     double t) {
    const Decomposed a = decompose(from);
    const Decomposed b = decompose(to);
    double turn = b.angle - a.angle;
    // The short way round, as the toolkit turns.
    while (turn > std::numbers::pi) {
        turn -= 2 * std::numbers::pi;
    }
    while (turn < -std::numbers::pi) {
        turn += 2 * std::numbers::pi;
    }
    return recompose({lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t), lerp(a.sx, b.sx, t),
                      lerp(a.sy, b.sy, t), lerp(a.shear, b.shear, t), a.angle + turn * t});
}

// x(s) and y(s) of the cubic curve from (0,0) to (1,1) with control points p1 and p2.
double bezier(double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double cubicTiming(double x, double x1, double y1, double x2, double y2) {
    double lo = 0, hi = 1, s = x;
    for (int i = 0; i < 40; ++i) {
        const double xs = bezier(s, x1, x2);
        if (std::fabs(xs - x) < 1e-9) {
            break;
        }
        if (xs < x) {
            lo = s;
        } else {
            hi = s;
        }
        s = (lo + hi) / 2;
    }
    return bezier(s, y1, y2);
}

} // namespace

double Animation::timing(unsigned curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve & (3u << 16)) {
    case AnimationOptionCurveEaseIn:
        return cubicTiming(t, 0.42, 0, 1, 1);
    case AnimationOptionCurveEaseOut:
        return cubicTiming(t, 0, 0, 0.58, 1);
    case AnimationOptionCurveLinear:
        return t;
    default:
        return cubicTiming(t, 0.42, 0, 0.58, 1);
    }
}

double PropertyAnimation::progress(double now) const {
    if (now <= begin) {
        return 0;
    }
    if (duration <= 0 || now >= end()) {
        return 1;
    }
    return Animation::timing(curve, (now - begin) / duration);
}

AnimatedValue PropertyAnimation::valueAt(double now) const {
    const double t = progress(now);
    if (t >= 1) {
        return to;
    }
    return std::visit(
        [&](const auto& a) -> AnimatedValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, Rect>) {
                return Rect{lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                            lerp(a.size.width, b.size.width, t),
                            lerp(a.size.height, b.size.height, t)};
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                return interpolateTransform(a, b, t);
            } else if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else {
                return Color::interpolate(a, b, t);
            }
        },
        from);
}

bool Animation::isAnimating() {
    return engine().running > 0;
}

size_t Animation::runningCount() {
    return engine().running;
}

bool Animation::isInsideAnimationBlock() {
    const Engine& e = engine();
    return !e.stack.empty() && e.stack.back().group != nullptr;
}

bool Animation::record(View& view, AnimatedProperty property, const AnimatedValue& from,
                       const AnimatedValue& to) {
    Engine& e = engine();
    if (e.stack.empty() || !e.stack.back().group || e.exited) {
        return false;
    }
    RunLoop& loop = RunLoop::main();
    static ExitGuard exitGuard;
    checkLoop(e, loop);
    const BlockContext& ctx = e.stack.back();
    auto& own = view.runningAnimations();
    for (auto it = own.begin(); it != own.end(); ++it) {
        if ((*it)->property == property) {
            PropertyAnimation* old = *it;
            own.erase(it);
            old->view = nullptr;
            e.running -= 1;
            if (old->group == ctx.group) {
                endAnimation(e, *old, true); // a second change in the same block only retargets
            } else if (old->group) {
                // Another block is cut short: unfinished, but its completion keeps its time.
                old->group->finished = false;
            }
            break;
        }
    }
    std::unique_ptr<PropertyAnimation> anim;
    if (e.spare.empty()) {
        anim = std::make_unique<PropertyAnimation>();
    } else {
        anim = std::move(e.spare.back());
        e.spare.pop_back();
    }
    anim->view = &view;
    anim->property = property;
    anim->from = from;
    anim->to = to;
    anim->begin = loop.now() + std::max(0.0, ctx.delay);
    anim->duration = std::max(0.0, ctx.duration);
    anim->curve = ctx.options & (3u << 16);
    anim->allowsInteraction = (ctx.options & AnimationOptionAllowUserInteraction) != 0;
    anim->group = ctx.group;
    anim->sequence = e.nextSequence++;
    ctx.group->outstanding += 1;
    own.push_back(anim.get());
    const double end = anim->end();
    e.byEnd.push_back({end, anim->sequence, std::move(anim)});
    std::push_heap(e.byEnd.begin(), e.byEnd.end(), EndsLater{});
    e.running += 1;
    scheduleCheck(e, loop, std::max(0.0, ctx.delay) + std::max(0.0, ctx.duration));
    if (!e.frameTimer && e.frameTimerEnabled) {
        e.frameTimer = loop.scheduleTimer(kFrameInterval, true,
                                          [](Timer&) { View::markPresentationChanged(); });
    }
    return true;
}

AnimatedValue Animation::presentationValue(const View& view, AnimatedProperty property,
                                           const AnimatedValue& model) {
    RunLoop& loop = RunLoop::main();
    checkLoop(engine(), loop);
    auto& running = const_cast<View&>(view).runningAnimations();
    for (const auto& anim : running) {
        if (anim->property == property) {
            if (anim->to.index() != model.index()) {
                return model;
            }
            return anim->valueAt(loop.now());
        }
    }
    return model;
}

void Animation::removeAllAnimations(View& view) {
    Engine& e = engine();
    // They stay in byEnd, ended, until their time comes.
    std::vector<PropertyAnimation*> own = std::move(view.runningAnimations());
    view.runningAnimations().clear();
    for (PropertyAnimation* anim : own) {
        anim->view = nullptr;
        e.running -= 1;
        endAnimation(e, *anim, false);
    }
    stopFrameTimerIfIdle(e);
}

void Animation::finishDue() {
    Engine& e = engine();
    if (e.byEnd.empty()) {
        return;
    }
    const double now = RunLoop::main().now();
    bool leftScreen = false;
    // Completions in the order their animations fell due, then as they were recorded.
    while (!e.byEnd.empty() && e.byEnd.front().end <= now + kDueSlack) {
        std::pop_heap(e.byEnd.begin(), e.byEnd.end(), EndsLater{});
        std::unique_ptr<PropertyAnimation> anim = std::move(e.byEnd.back().anim);
        e.byEnd.pop_back();
        const bool onScreen = anim->view != nullptr; // superseded ones have left their view
        if (onScreen) {
            leaveView(e, *anim);
            leftScreen = true;
        }
        endAnimation(e, *anim, onScreen);
        if (e.spare.size() < kSpareLimit) {
            e.spare.push_back(std::move(anim));
        }
    }
    if (leftScreen) {
        View::markPresentationChanged();
    }
    stopFrameTimerIfIdle(e);
}

namespace {

void forgetEverything(Engine& e) {
    auto byEnd = std::move(e.byEnd);
    e.byEnd.clear();
    for (auto& [end, sequence, anim] : byEnd) {
        // Every view lets go first: a completion dropped below may hold the last reference
        // to a view whose animations come later in the list.
        if (View* view = anim->view) {
            for (PropertyAnimation* held : view->runningAnimations()) {
                held->view = nullptr;
            }
            view->runningAnimations().clear();
        }
    }
    e.running = 0;
    for (auto& [end, sequence, anim] : byEnd) {
        if (AnimationGroup* group = std::exchange(anim->group, nullptr)) {
            group->abandoned = true;
            group->outstanding -= 1;
            closeIfDone(e, *group);
        }
    }
    e.spare.clear();
    e.lastCheck.waiting = false;
    if (e.frameTimer) {
        e.frameTimer->invalidate();
        e.frameTimer.reset();
    }
}

ExitGuard::~ExitGuard() {
    Engine& e = engine();
    forgetEverything(e);
    e.exited = true;
}

} // namespace

void Animation::resetForTesting() {
    Engine& e = engine();
    forgetEverything(e);
    e.loopIdentity = 0;
}

void animate(double duration, AnimationChanges changes, AnimationCompletion completion) {
    animate(duration, 0, AnimationOptionNone, changes, std::move(completion));
}

void animate(double duration, double delay, unsigned options, AnimationChanges changes,
             AnimationCompletion completion) {
    Engine& e = engine();
    if (duration <= 0 && delay <= 0) {
        e.stack.push_back({});
        if (changes) {
            changes();
        }
        e.stack.pop_back();
        postCompletion(std::move(completion), true);
        return;
    }
    AnimationGroup& group = takeGroup(e, std::move(completion));
    e.stack.push_back({duration, delay, options, &group});
    if (changes) {
        changes();
    }
    e.stack.pop_back();
    group.closed = true;
    closeIfDone(e, group);
}

void performWithoutAnimation(AnimationChanges changes) {
    Engine& e = engine();
    e.stack.push_back({});
    if (changes) {
        changes();
    }
    e.stack.pop_back();
}

void Animation::setFrameTimerEnabled(bool enabled) {
    engine().frameTimerEnabled = enabled;
}

} // namespace pf
