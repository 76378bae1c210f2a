#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace pf {

// Shows a part of a larger content area: the content offset is the bounds'
// origin. Dragging scrolls it, also when the drag starts on a button inside:
// the button hears the touch until the finger has moved far enough to scroll,
// and is then cancelled. Without bouncing, the offset stays within the content.
class ScrollView : public View {
public:
    // How far a touch moves before it scrolls instead of going to the content.
    static constexpr double kDragThreshold = 10;

    ScrollView();
    explicit ScrollView(const Rect& frame);

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    // The largest offset that keeps content under every point of the bounds.
    Point maximumContentOffset() const;

    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool isDragging() const { return dragging_; }

    // Every touch inside comes here first; content gets it handed on.
    View* hitTest(Point point) override;
    void touchesBegan(Touch& touch) override;
    void touchesMoved(Touch& touch) override;
    void touchesEnded(Touch& touch) override;
    void touchesCancelled(Touch& touch) override;

private:
    template <typename Step> void forward(Step step);
    Point clamped(Point offset) const;
    bool canScroll() const;

    Size contentSize_;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;

    int touchId_ = -1;
    bool dragging_ = false;
    Point touchStart_; // in the superview's coordinates, which do not move with scrolling
    Point offsetAtStart_;
    std::weak_ptr<View> contentTarget_;
    bool forwarding_ = false;
};

} // namespace pf
