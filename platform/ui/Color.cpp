/*
 * Builds derived colours on top of the RGBA fields: pattern colours, alpha variants, blends, and
 * exact equality.
 */
#include "platform/ui/Color.h"

namespace pf {

Color Color::colorWithPatternImage(std::shared_ptr<const Image> image) {
    Color c;
    if (image) {
        // Alpha 1 makes a pattern colour opaque, while a null image leaves the default clear
        // colour.
        c.alpha_ = 1.0;
        c.pattern_ = std::move(image);
    }
    return c;
}

Color Color::withAlphaComponent(double a) const {
    Color c = *this;
    c.alpha_ = a;
    return c;
}

Color Color::interpolate(const Color& from, const Color& to, double t) {
    if (from.isPattern() || to.isPattern()) {
        // Patterns cannot be blended, so t = 0.4 gives from and t = 0.5 gives to.
        return t < 0.5 ? from : to;
    }
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {mix(from.red_, to.red_), mix(from.green_, to.green_), mix(from.blue_, to.blue_),
            mix(from.alpha_, to.alpha_)};
}

bool Color::operator==(const Color& o) const {
    // Components compare as exact doubles, and patterns compare by pointer identity.
    return red_ == o.red_ && green_ == o.green_ && blue_ == o.blue_ && alpha_ == o.alpha_ &&
           pattern_ == o.pattern_;
}

} // namespace pf
