/*
 * Implements the view tree: frame derived from bounds, center, transform and anchor point; the
 * shared_ptr-owned subview list with its move hooks; layout; damage tracking; coordinate
 * conversion; and hit testing. Animatable setters hand the shown value and the new model value to
 * Animation::record before writing the model. The presentation getters read the animation engine
 * while animations run. Every visible change raises the shared displayGeneration counter, and a
 * change to one view's own drawing also gives that view a fresh displayVersion.
 */
#include "platform/ui/View.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pf {

namespace {

// Tolerance for transform entries, so a quarter-turn rotation whose cosine comes out near 6e-17
// still counts as zero.
bool nearlyZero(double v) {
    return std::fabs(v) < 1e-6;
}

// std::get picks the variant alternative matching the property asked for; a mismatch throws
// std::bad_variant_access.
template <typename T> T as(const AnimatedValue& v) {
    return std::get<T>(v);
}

} // namespace

// Each new view takes a fresh generation number as its version, so no two views ever share a
// displayVersion, not even a destroyed view and a new one at the same address.
View::View() : displayVersion_(displayGeneration_.fetch_add(1) + 1) {}

View::View(const Rect& frame) : View() {
    // Never animated, even when made inside an animation block.
    const Rect f = frame.standardized();
    // Bounds start at origin zero with the frame's size, and the center is the frame's middle.
    // This matches the default anchor (0.5, 0.5) under the identity transform.
    bounds_ = {0, 0, f.size.width, f.size.height};
    center_ = f.center();
}

View::~View() {
    // The engine owns the entries in animations_, so they are handed back to it before the view
    // goes.
    if (!animations_.empty()) {
        Animation::removeAllAnimations(*this);
    }
    // Subviews may outlive this view through other shared_ptrs; clearing their back-pointer leaves
    // none pointing at this destroyed view.
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
    }
    // A view leaving changes what may be drawn, so the generation rises although no version is
    // bumped.
    markPresentationChanged();
}

// Geometry ----------------------------------------------------------------

AffineTransform View::transformToSuperview(bool presentation) const {
    // presentation picks the values shown now, mid-animation included; otherwise the model values
    // are used.
    const Rect b = presentation ? presentationBounds() : bounds_;
    const Point c = presentation ? presentationCenter() : center_;
    const AffineTransform t = presentation ? presentationTransform() : transform_;
    const Point anchor{b.origin.x + anchorPoint_.x * b.size.width,
                       b.origin.y + anchorPoint_.y * b.size.height};
    // The anchor point moves to the origin, the transform applies, then the result moves to
    // center. With bounds (0,0,100,50), anchor (0.5,0.5), identity transform and center (200,100),
    // the point (0,0) goes to (-50,-25) and then to (150,75).
    return AffineTransform::makeTranslation(-anchor.x, -anchor.y)
        .concat(t)
        .concat(AffineTransform::makeTranslation(c.x, c.y));
}

AffineTransform View::transformToCanvas(bool presentation) const {
    AffineTransform m = transformToSuperview(presentation);
    // concat applies the left transform first, so each ancestor's step is appended after the one
    // below it, ending in canvas space.
    for (const View* v = superview_; v; v = v->superview_) {
        m = m.concat(v->transformToSuperview(presentation));
    }
    return m;
}

static Rect frameOf(const View& v, const Rect& bounds, Point center, const AffineTransform& t,
                    bool identity) {
    const Point anchor = v.anchorPoint();
    // The bounds size is placed with the anchor at the origin, transformed, then moved to center.
    // Size 100x50, anchor (0.5,0.5) and center (200,100) give (150,75,100,50); the bounds origin
    // plays no part.
    const Rect local{-anchor.x * bounds.size.width, -anchor.y * bounds.size.height,
                     bounds.size.width, bounds.size.height};
    if (identity) {
        return local.offsetBy(center.x, center.y);
    }
    return t.applyToRect(local).offsetBy(center.x, center.y);
}

Rect View::frame() const {
    return frameOf(*this, bounds_, center_, transform_, transformIsIdentity_);
}

Rect View::presentationFrame() const {
    const AffineTransform t = presentationTransform();
    // Presentation values have no cached identity flag, so the transform is tested here.
    return frameOf(*this, presentationBounds(), presentationCenter(), t, t.isIdentity());
}

void View::setFrame(const Rect& frameIn) {
    const Rect f = frameIn.standardized();
    Size size = f.size;
    const AffineTransform& t = transform_;
    if (!transformIsIdentity_) {
        // A pure scale or flip divides the frame size by the scale factors: a 200x100 frame under
        // scale 2 gives 100x50 bounds.
        if (nearlyZero(t.b) && nearlyZero(t.c) && !nearlyZero(t.a) && !nearlyZero(t.d)) {
            size = {f.size.width / std::fabs(t.a), f.size.height / std::fabs(t.d)};
        } else if (nearlyZero(t.a) && nearlyZero(t.d) && !nearlyZero(t.b) && !nearlyZero(t.c)) {
            // Odd quarter turn: the frame's width is the bounds' height.
            size = {f.size.height / std::fabs(t.c), f.size.width / std::fabs(t.b)};
        } else {
            // Any other angle keeps the bounds size, and only the center moves.
            size = bounds_.size;
        }
    }
    // The anchor's offset from the bounds' centre, turned with the view.
    const Point fromMiddle{(anchorPoint_.x - 0.5) * size.width,
                           (anchorPoint_.y - 0.5) * size.height};
    // With identity transform, anchor (0,0) and size 100x50, fromMiddle is (-50,-25), so the
    // center lands on the frame's top-left corner, where the anchor sits.
    const Size turned = t.applyToSize({fromMiddle.x, fromMiddle.y});
    // Both writes go through the animating setters, so setFrame animates inside an animation
    // block.
    setBounds({bounds_.origin, size});
    setCenter({f.midX() + turned.width, f.midY() + turned.height});
}

void View::setBounds(const Rect& bounds) {
    Animation::record(*this, AnimatedProperty::Bounds, presentationBounds(), bounds);
    setBoundsDirect(bounds);
}

void View::setBoundsDirect(const Rect& bounds) {
    // Only a size change needs layout; a new origin alone leaves the subviews' layout as it is.
    if (bounds.size != bounds_.size) {
        needsLayout_ = true;
    }
    bounds_ = bounds;
    // Any bounds change, origin included, alters what is drawn, so the version is bumped even when
    // no layout is needed.
    markDisplayDirty();
}

void View::setCenter(Point center) {
    Animation::record(*this, AnimatedProperty::Center, presentationCenter(), center);
    setCenterDirect(center);
}

void View::setCenterDirect(Point center) {
    center_ = center;
    markDisplayDirty();
}

void View::setTransform(const AffineTransform& transform) {
    Animation::record(*this, AnimatedProperty::Transform, presentationTransform(), transform);
    transform_ = transform;
    // Cached so that frame() and setFrame can skip the matrix checks.
    transformIsIdentity_ = transform.isIdentity();
    markDisplayDirty();
}

void View::setAnchorPoint(Point unitPoint) {
    // Not animated: the frame jumps at once while the center stays put.
    anchorPoint_ = unitPoint;
    markDisplayDirty();
}

Rect View::animatedBounds() const {
    // Asks the engine for the value shown now, passing the model value along.
    return as<Rect>(Animation::presentationValue(*this, AnimatedProperty::Bounds, bounds_));
}

Point View::animatedCenter() const {
    return as<Point>(Animation::presentationValue(*this, AnimatedProperty::Center, center_));
}

AffineTransform View::animatedTransform() const {
    return as<AffineTransform>(
        Animation::presentationValue(*this, AnimatedProperty::Transform, transform_));
}

double View::animatedAlpha() const {
    return as<double>(Animation::presentationValue(*this, AnimatedProperty::Alpha, alpha_));
}

Color View::animatedBackgroundColor() const {
    return as<Color>(
        Animation::presentationValue(*this, AnimatedProperty::BackgroundColor, backgroundColor_));
}

// Appearance --------------------------------------------------------------

void View::setAlpha(double alpha) {
    // Clamped before recording, so an animation to 1.5 runs to 1.0 and the model stays within
    // 0..1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    Animation::record(*this, AnimatedProperty::Alpha, presentationAlpha(), alpha);
    alpha_ = alpha;
    markDisplayDirty();
}

void View::setHidden(bool hidden) {
    // Not animatable; marks dirty only on a real change.
    if (hidden_ != hidden) {
        hidden_ = hidden;
        markDisplayDirty();
    }
}

void View::setBackgroundColor(const Color& color) {
    Animation::record(*this, AnimatedProperty::BackgroundColor, presentationBackgroundColor(),
                      color);
    backgroundColor_ = color;
    markDisplayDirty();
}

void View::setClipsToBounds(bool clips) {
    clipsToBounds_ = clips;
    markDisplayDirty();
}

void View::setCornerRadius(double radius) {
    // Negative radii become 0.
    cornerRadius_ = std::max(0.0, radius);
    markDisplayDirty();
}

void View::setBorderWidth(double width) {
    // Negative widths become 0.
    borderWidth_ = std::max(0.0, width);
    markDisplayDirty();
}

void View::setBorderColor(const Color& color) {
    borderColor_ = color;
    markDisplayDirty();
}

void View::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    markDisplayDirty();
}

double View::contentScaleFactor() const {
    // Zero or below means unset and follows the main screen's scale, read at each call.
    return contentScaleFactor_ > 0 ? contentScaleFactor_ : Screen::main().scale();
}

void View::setContentScaleFactor(double scale) {
    contentScaleFactor_ = scale;
    markDisplayDirty();
}

// Hierarchy ---------------------------------------------------------------

void View::addSubview(std::shared_ptr<View> view) {
    // Index subviews_.size() appends the view as the frontmost.
    attachSubview(std::move(view), subviews_.size());
}

void View::insertSubviewAtIndex(std::shared_ptr<View> view, size_t index) {
    attachSubview(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const auto& s) { return s.get() == sibling; });
    // An unknown sibling appends instead. Null also counts as unknown, because no null view is
    // ever stored.
    if (it == subviews_.end()) {
        addSubview(std::move(view));
        return;
    }
    // Inserting at the sibling's own index pushes the sibling up one, so the new view sits
    // directly behind it.
    const size_t index = static_cast<size_t>(it - subviews_.begin());
    attachSubview(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const auto& s) { return s.get() == sibling; });
    if (it == subviews_.end()) {
        addSubview(std::move(view));
        return;
    }
    // One past the sibling: with [a,b,c] and sibling b, the view goes in at index 2, between b and
    // c.
    const size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
    attachSubview(std::move(view), index);
}

void View::attachSubview(std::shared_ptr<View> view, size_t index) {
    // A null view and the view itself are ignored.
    if (!view || view.get() == this) {
        return;
    }
    // A view cannot contain its own ancestor.
    assert(!isDescendantOfView(view.get()));
    // Asserts vanish in release builds; this check still refuses the cycle there.
    if (isDescendantOfView(view.get())) {
        return;
    }
    if (view->superview_ == this) {
        // Moving within the same parent: the index counts without the view itself.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // With [a,b,c], moving a to index 2 erases it to get [b,c], then inserts at 2, giving
        // [b,c,a].
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        // A new place in z-order changes pixels only where the view overlaps others.
        view->markDisplayDirty();
        // The superview is unchanged, so no hierarchy hooks fire.
        return;
    }
    // willMoveToSuperview runs while the old superview is still attached. Detaching then removes
    // the view from its old parent, firing that parent's willRemoveSubview. didMoveToSuperview
    // runs only after the insert and the back-pointer are in place.
    view->willMoveToSuperview(this);
    view->detachFromSuperview();
    // Clamped, so an index past the end appends.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // Non-owning back-pointer; the parent owns the child through subviews_.
    view->superview_ = this;
    view->didMoveToSuperview();
    didAddSubview(view.get());
    // A subtree appearing changes what is drawn, so the generation rises.
    markPresentationChanged();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& s) { return s.get() == view; });
    if (it != subviews_.end()) {
        // Rotating left by one moves the view to the end and keeps the others' order: [a,b,c] with
        // a gives [b,c,a].
        std::rotate(it, it + 1, subviews_.end());
        subviews_.back()->markDisplayDirty();
    }
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& s) { return s.get() == view; });
    if (it != subviews_.end()) {
        // Rotating [begin, it+1) right by one puts the view first: [a,b,c] with c gives [c,a,b].
        std::rotate(subviews_.begin(), it, it + 1);
        subviews_.front()->markDisplayDirty();
    }
}

void View::detachFromSuperview() {
    View* parent = superview_;
    if (!parent) {
        return;
    }
    // The parent hears of the removal while the view is still in its list.
    parent->willRemoveSubview(this);
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [this](const auto& s) { return s.get() == this; });
    // Cleared before the erase, so the view is already detached if it dies at the reset below.
    superview_ = nullptr;
    if (it != parent->subviews_.end()) {
        // Keep ourselves alive until the caller is done with us.
        std::shared_ptr<View> keep = std::move(*it);
        parent->subviews_.erase(it);
        markPresentationChanged();
        // If the parent held the only reference, the view is destroyed here. Callers that use the
        // view afterwards hold their own reference, as removeFromSuperview and attachSubview do.
        keep.reset();
    }
}

void View::removeFromSuperview() {
    if (!superview_) {
        return;
    }
    // Empty for a view not owned by a shared_ptr, which then gets no extended life.
    std::shared_ptr<View> keep = weak_from_this().lock();
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    // Runs with superview_ already null.
    didMoveToSuperview();
}

bool View::isDescendantOfView(const View* view) const {
    // Starts at this view and walks the back-pointers to the root.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

View* View::viewWithTag(int tag) {
    // Every view starts with tag 0, so asking for 0 usually returns this view. Otherwise the
    // search is pre-order, trying subviews from the back-most first.
    if (tag_ == tag) {
        return this;
    }
    for (auto& sub : subviews_) {
        if (View* found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

View* View::rootView() {
    View* v = this;
    while (v->superview_) {
        v = v->superview_;
    }
    return v;
}

// Layout ------------------------------------------------------------------

void View::layoutIfNeeded() {
    // Cleared before layoutSubviews, so a layout that calls setNeedsLayout again stays marked for
    // the next pass.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copy: layout may add or remove subviews.
    const auto subs = subviews_;
    for (auto& sub : subs) {
        sub->layoutIfNeeded();
    }
}

void View::sizeToFit() {
    // Keeps the frame's origin; on a transformed view, setFrame turns the fitted size back into
    // bounds.
    const Size s = sizeThatFits(bounds_.size);
    const Rect f = frame();
    setFrame({f.origin, s});
}

// Drawing -----------------------------------------------------------------

void View::draw(cairo_t*, const Rect&, double) {}

void View::setNeedsDisplayInRect(const Rect& rect) {
    // Empty rectangles add nothing.
    if (rect.isEmpty()) {
        return;
    }
    // Marked parts merge into one bounding rectangle: (0,0,10,10) and (50,50,10,10) give
    // (0,0,60,60).
    dirtyRect_ = dirtyRect_.unionWith(rect);
    // Only the global generation rises; unlike markDisplayDirty, the view's displayVersion is left
    // alone.
    markPresentationChanged();
}

Rect View::takeDirtyRect() {
    // Reading clears it, so each marked part is handed out once.
    const Rect r = dirtyRect_;
    dirtyRect_ = Rect();
    return r;
}

// Coordinates -------------------------------------------------------------

Point View::convertPointToView(Point point, const View* view) const {
    // Goes through canvas space: out with this view's transforms, back in with the inverse of the
    // target's.
    const Point canvas = transformToCanvas().apply(point);
    if (!view) {
        return canvas;
    }
    return view->transformToCanvas().inverted().apply(canvas);
}

Point View::convertPointFromView(Point point, const View* view) const {
    // A null source means the point is already in canvas points.
    const Point canvas = view ? view->transformToCanvas().apply(point) : point;
    return transformToCanvas().inverted().apply(canvas);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    AffineTransform m = transformToCanvas();
    if (view) {
        // This view to canvas first, then canvas to the target's bounds.
        m = m.concat(view->transformToCanvas().inverted());
    }
    return m.applyToRect(rect);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    AffineTransform m = view ? view->transformToCanvas() : AffineTransform();
    m = m.concat(transformToCanvas().inverted());
    return m.applyToRect(rect);
}

// Hit testing -------------------------------------------------------------

bool View::isIgnoringTouchesForAnimation() const {
    // A single animation without allowsInteraction makes the view ignore touches.
    for (const auto& anim : animations_) {
        if (!anim->allowsInteraction) {
            return true;
        }
    }
    return false;
}

bool View::pointInside(Point point) const {
    // Bounds coordinates: with bounds origin (0,20), points start at y = 20.
    return bounds_.contains(point);
}

View* View::hitTest(Point point) {
    // Uses model values: alpha_ rather than the presentation alpha.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !receivesTouches() ||
        isIgnoringTouchesForAnimation()) {
        return nullptr;
    }
    // Refused before subviews are tried, so the part of a subview outside its parent cannot be
    // hit.
    if (!pointInside(point)) {
        return nullptr;
    }
    // Reverse order, so the frontmost subview gets the first chance.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* sub = it->get();
        // Model transforms are used, so an animation that allows interaction is hit where it is
        // heading, not where it is shown.
        const Point inSub = sub->transformToSuperview().inverted().apply(point);
        if (View* hit = sub->hitTest(inSub)) {
            return hit;
        }
    }
    // No subview took the point, so this view does.
    return this;
}

void View::touchesBegan(Touch& touch) {
    // At a root view the touch goes no further.
    if (superview_) {
        superview_->touchesBegan(touch);
    }
}

void View::touchesMoved(Touch& touch) {
    if (superview_) {
        superview_->touchesMoved(touch);
    }
}

void View::touchesEnded(Touch& touch) {
    if (superview_) {
        superview_->touchesEnded(touch);
    }
}

void View::touchesCancelled(Touch& touch) {
    if (superview_) {
        superview_->touchesCancelled(touch);
    }
}

// Animation shortcuts -----------------------------------------------------

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    // Static shortcut forwarding to the free function.
    pf::animate(duration, changes, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options,
                   const std::function<void()>& changes, std::function<void(bool)> completion) {
    pf::animate(duration, delay, options, changes, std::move(completion));
}

} // namespace pf
