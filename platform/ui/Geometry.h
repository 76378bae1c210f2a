#pragma once

#include <cmath>

namespace pf {

namespace geometry {
// std::fmin and std::fmax, inline (the library calls cost more than the comparison): the
// operand that is not NaN; of equal ones (signed zeros), the first, as the library picks.
inline double fmin(double a, double b) {
    return (b < a || std::isnan(a)) ? b : a;
}
inline double fmax(double a, double b) {
    return (b > a || std::isnan(a)) ? b : a;
}
} // namespace geometry

// Points are the canvas's logical units (the window is 768 x 1024 of them); y grows downwards.
struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(double f) const { return {x * f, y * f}; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr double x() const { return origin.x; }
    constexpr double y() const { return origin.y; }
    constexpr double width() const { return size.width; }
    constexpr double height() const { return size.height; }
    double minX() const { return geometry::fmin(origin.x, origin.x + size.width); }
    double minY() const { return geometry::fmin(origin.y, origin.y + size.height); }
    double maxX() const { return geometry::fmax(origin.x, origin.x + size.width); }
    double maxY() const { return geometry::fmax(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Standardised (non-negative size) copy.
    Rect standardized() const {
        const double x0 = minX();
        const double y0 = minY();
        return {x0, y0, maxX() - x0, maxY() - y0};
    }
    // Half-open on the far edges, as the toolkit's rectangle test.
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool intersects(const Rect& o) const;
    Rect intersection(const Rect& o) const; // empty Rect() when disjoint
    Rect unionWith(const Rect& o) const;    // an empty side is ignored
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    Rect integral() const; // smallest rectangle with whole-number edges containing this one
};

// 2D affine transform in the toolkit's layout: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double ma, double mb, double mc, double md, double mtx, double mty)
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeRotation(double radians); // positive turns clockwise on screen
    static constexpr AffineTransform makeScale(double sx, double sy) {
        return {sx, 0, 0, sy, 0, 0};
    }
    static constexpr AffineTransform makeTranslation(double x, double y) {
        return {1, 0, 0, 1, x, y};
    }

    // concat(t): this transform followed by t.
    AffineTransform concat(const AffineTransform& t) const;
    // rotated/scaled/translated apply the new step first, then this transform
    // (the toolkit's Rotate/Scale/Translate functions).
    AffineTransform rotated(double radians) const { return makeRotation(radians).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform translated(double x, double y) const {
        return makeTranslation(x, y).concat(*this);
    }
    // Inverse; a singular transform is returned unchanged, as the toolkit does.
    AffineTransform inverted() const;
    bool isInvertible() const { return std::fabs(a * d - b * c) > 1e-12; }
    bool isIdentity() const { return *this == AffineTransform(); }
    bool nearlyEquals(const AffineTransform& t, double eps = 1e-9) const;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applyToSize(Size s) const {
        return {a * s.width + c * s.height, b * s.width + d * s.height};
    }
    Rect applyToRect(const Rect& r) const; // bounding box of the transformed corners

    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace pf
