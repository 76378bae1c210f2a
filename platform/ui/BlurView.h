#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace pf {

enum class BlurEffectStyle { ExtraLight, Light, Dark };

// Shows a blurred, tinted copy of what is drawn behind it. The copy is read
// from the picture being drawn; where it cannot be read (the view turned by a
// non-right angle, or drawn into a separate layer while fading), the tint
// alone is drawn, a little stronger. Subviews draw sharp on top.
class BlurView : public View {
public:
    explicit BlurView(BlurEffectStyle style = BlurEffectStyle::Dark);
    BlurView(BlurEffectStyle style, const Rect& frame);

    // The platform offers blur: callers need no plain-view fallback.
    static bool isAvailable() { return true; }

    BlurEffectStyle style() const { return style_; }
    // Where content goes; the view itself serves as well.
    View& contentView() { return *this; }
    // The tint laid over the blur, and the stronger one used alone.
    Color tintColor() const;
    Color fallbackColor() const;
    // Blur radius in points.
    static constexpr double kRadius = 12;

    void draw(cairo_t* cr, const Rect& bounds, double opacity) override;
    bool drawIsRectilinear() const override { return false; }
    bool drawsFromBackdrop() const override { return true; }

private:
    bool drawBlurredBackdrop(cairo_t* cr, const Rect& bounds, double opacity);

    BlurEffectStyle style_;
};

} // namespace pf
