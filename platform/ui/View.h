#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

namespace pf {

class Touch;
struct PropertyAnimation;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The base of everything on screen. Views are shared_ptr-owned by their superview (and by
// whoever else keeps one); the superview link is a plain back-pointer. Create views with
// std::make_shared so that they can hand out references to themselves.
//
// Geometry follows the toolkit: `center` is where the anchor point of `bounds` sits in the
// superview, `transform` turns the view about that anchor point, and `frame` is derived.
// Inside an animation block (pf::animate) the animatable setters (frame, bounds, center,
// transform, alpha, backgroundColor) write the model value at once and animate the
// presentation value from what is currently shown.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry (model values).
    Rect frame() const;
    // On a transformed view: the centre moves to the rectangle's centre; the bounds take
    // its size, swapped for odd quarter turns; for other angles the bounds keep their size.
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point unitPoint);

    // Presentation values: what is on screen now, mid-animation included. Without running
    // animations they are the model values (inline: every animatable setter asks).
    Rect presentationFrame() const;
    Rect presentationBounds() const { return animations_.empty() ? bounds_ : animatedBounds(); }
    Point presentationCenter() const { return animations_.empty() ? center_ : animatedCenter(); }
    AffineTransform presentationTransform() const {
        return animations_.empty() ? transform_ : animatedTransform();
    }
    double presentationAlpha() const { return animations_.empty() ? alpha_ : animatedAlpha(); }
    Color presentationBackgroundColor() const {
        return animations_.empty() ? backgroundColor_ : animatedBackgroundColor();
    }

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    double contentScaleFactor() const; // the screen's scale unless set
    void setContentScaleFactor(double scale);

    // Interaction.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Hierarchy; the last subview is the frontmost.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAtIndex(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    // Drops the superview's reference; the view dies here unless someone else holds it.
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const; // true for the view itself
    View* viewWithTag(int tag);                      // this view or a descendant, depth first
    View* rootView();                                // topmost ancestor (this if none)

    // Layout: layoutSubviews runs before drawing and hit testing once setNeedsLayout was
    // called (a bounds size change calls it).
    virtual void layoutSubviews() {}
    void setNeedsLayout() {
        needsLayout_ = true;
        markPresentationChanged();
    }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded(); // this view, then its subviews, recursively
    virtual Size sizeThatFits(Size /*size*/) const { return bounds_.size; }
    void sizeToFit();

    // Drawing. draw paints the view's own content in its bounds coordinates, above its
    // background and below its subviews. When the view has no subviews, background or
    // border, the compositor passes its alpha as opacity instead of compositing a group,
    // so draw must paint with that opacity.
    virtual void draw(cairo_t* cr, const Rect& bounds, double opacity);
    // Where draw may paint, in bounds coordinates, given the bounds (the bounds by default).
    virtual Rect drawingExtent(const Rect& bounds) const { return bounds; }
    // True for views whose draw reads the pixels already painted behind them (a blur): the
    // compositor then redraws all of such a view whenever any part of it is redrawn.
    virtual bool drawsFromBackdrop() const { return false; }
    // False for a draw that paints curves or slanted edges: cairo may round the edge pixels
    // of such a shape a little differently when a clip cuts it, so the compositor redraws
    // all of the view whenever any part of it is redrawn.
    virtual bool drawIsRectilinear() const { return true; }
    void setNeedsDisplay() { markDisplayDirty(); }
    // Marks this view's drawing (and its subtree's) as changed.
    void markDisplayDirty() { displayVersion_ = displayGeneration_.fetch_add(1) + 1; }
    // Marks only part of this view's own drawing (bounds coordinates) as changed; its place
    // and its subviews stay as they were.
    void setNeedsDisplayInRect(const Rect& rect);
    // The parts marked since the last call, for the compositor; empty if none.
    Rect takeDirtyRect();
    // Changes with each markDisplayDirty; unique over all views ever made.
    uint64_t displayVersion() const { return displayVersion_; }
    // Rises on any change that affects what is drawn; the compositor looks for damage then.
    static uint64_t displayGeneration() { return displayGeneration_.load(); }
    // Something may look different (presentation values moved, a view came or went)
    // without one view's own drawing having changed.
    static void markPresentationChanged() { displayGeneration_.fetch_add(1); }

    // Coordinates. A null view means canvas points (the root view's superview space).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // Own bounds coordinates to superview bounds coordinates.
    AffineTransform transformToSuperview(bool presentation = false) const;
    // Own bounds coordinates to canvas coordinates, through every ancestor.
    AffineTransform transformToCanvas(bool presentation = false) const;

    // Hit testing, point in own bounds coordinates. Skips hidden views, views with
    // interaction off, alpha below 0.01, views that do not receive touches (disabled
    // controls) and views animating without the allow-interaction option; subviews are
    // tried front to back and only inside this view's bounds.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const;
    virtual bool receivesTouches() const { return true; }
    bool isIgnoringTouchesForAnimation() const;

    // Touches; the defaults pass them on to the superview.
    virtual void touchesBegan(Touch& touch);
    virtual void touchesMoved(Touch& touch);
    virtual void touchesEnded(Touch& touch);
    virtual void touchesCancelled(Touch& touch);

    // Hierarchy hooks.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // Block animations (see Animation.h); same as pf::animate.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options,
                        const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = nullptr);

    // Animations running on this view (used by the animation engine, which owns them).
    std::vector<PropertyAnimation*>& runningAnimations() { return animations_; }
    bool hasRunningAnimations() const { return !animations_.empty(); }

protected:
    // Model writes that never animate (for subclasses laying out their parts).
    void setCenterDirect(Point center);
    void setBoundsDirect(const Rect& bounds);

private:
    // Bumped by every change that may alter what is drawn (inline: every setter does).
    static constinit inline std::atomic<uint64_t> displayGeneration_{1};

    // The presentation values while animations run.
    Rect animatedBounds() const;
    Point animatedCenter() const;
    AffineTransform animatedTransform() const;
    double animatedAlpha() const;
    Color animatedBackgroundColor() const;

    void attachSubview(std::shared_ptr<View> view, size_t index);
    void detachFromSuperview();

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    bool transformIsIdentity_ = true; // transform_.isIdentity(), asked at every frame change
    Point anchorPoint_{0.5, 0.5};
    double alpha_ = 1.0;
    bool hidden_ = false;
    Color backgroundColor_;
    bool opaque_ = false;
    bool clipsToBounds_ = false;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    double contentScaleFactor_ = 0;
    bool userInteractionEnabled_ = true;
    int tag_ = 0;
    bool needsLayout_ = true;
    uint64_t displayVersion_ = 0;
    Rect dirtyRect_;

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<PropertyAnimation*> animations_; // the engine's, each until its end time
};

} // namespace pf
