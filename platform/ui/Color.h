#pragma once

#include <memory>

namespace pf {

class Image;

// An RGBA colour with components 0..1 (not premultiplied), or a pattern that tiles an image.
class Color {
public:
    Color() = default; // clear
    Color(double r, double g, double b, double a = 1.0) : red_(r), green_(g), blue_(b), alpha_(a) {}

    static Color colorWithRGBA(double r, double g, double b, double a = 1.0) {
        return {r, g, b, a};
    }
    // Components 0..255, as theme lists give them.
    static Color colorWithRGBA255(double r, double g, double b, double a = 255.0) {
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }
    static Color colorWithWhite(double w, double a = 1.0) { return {w, w, w, a}; }
    // A colour that paints by tiling the image from the drawing view's origin. A null image
    // gives clear.
    static Color colorWithPatternImage(std::shared_ptr<const Image> image);

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }
    static Color yellowColor() { return {1, 1, 0, 1}; }

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    const std::shared_ptr<const Image>& pattern() const { return pattern_; }
    bool isPattern() const { return pattern_ != nullptr; }
    // Nothing would be painted with it.
    bool isClear() const { return pattern_ == nullptr && alpha_ <= 0; }

    Color withAlphaComponent(double a) const;
    // Component-wise blend; a pattern colour jumps at the half-way point.
    static Color interpolate(const Color& from, const Color& to, double t);

    bool operator==(const Color& o) const;

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
    std::shared_ptr<const Image> pattern_;
};

} // namespace pf
