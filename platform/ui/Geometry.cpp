/*
 * Rect set operations and 2D affine transforms. Rects work through their min and max edges. A
 * transform has six coefficients applied to row vectors, so a.concat(b) applies a first and then
 * b.
 */
#include "platform/ui/Geometry.h"

#include <algorithm>

namespace pf {

bool Rect::intersects(const Rect& o) const {
    return !intersection(o).isEmpty();
}

Rect Rect::intersection(const Rect& o) const {
    const double x0 = std::max(minX(), o.minX());
    const double y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX());
    const double y1 = std::min(maxY(), o.maxY());
    // Touching edges count as no overlap: (0,0,10,10) and (10,0,5,5) give x0 = x1 = 10, so the
    // result is empty and intersects is false.
    if (x1 <= x0 || y1 <= y0) {
        return Rect();
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& o) const {
    // Empty rects are ignored, so an empty rect at the origin does not stretch the union out to
    // the origin.
    if (isEmpty()) {
        return o;
    }
    if (o.isEmpty()) {
        return *this;
    }
    const double x0 = std::min(minX(), o.minX());
    const double y0 = std::min(minY(), o.minY());
    const double x1 = std::max(maxX(), o.maxX());
    const double y1 = std::max(maxY(), o.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::integral() const {
    // Edges move outward: (0.5, 0.5, 1, 1) becomes (0, 0, 2, 2).
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    const double x1 = std::ceil(maxX());
    const double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

AffineTransform AffineTransform::makeRotation(double radians) {
    const double s = std::sin(radians);
    const double co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double det = a * d - b * c;
    // A transform whose determinant is within 1e-12 of zero comes back unchanged instead of being
    // divided by it.
    if (std::fabs(det) <= 1e-12) {
        return *this;
    }
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The new translation is minus the old one mapped through the inverse linear part, so the
    // inverse undoes the shift too.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

bool AffineTransform::nearlyEquals(const AffineTransform& t, double eps) const {
    return std::fabs(a - t.a) <= eps && std::fabs(b - t.b) <= eps && std::fabs(c - t.c) <= eps &&
           std::fabs(d - t.d) <= eps && std::fabs(tx - t.tx) <= eps && std::fabs(ty - t.ty) <= eps;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Standardizing first makes negative sizes safe; the result is the box around all four mapped
    // corners, so a 45-degree turn gives a bigger box.
    const Rect s = r.standardized();
    const Point p[4] = {apply({s.minX(), s.minY()}), apply({s.maxX(), s.minY()}),
                        apply({s.minX(), s.maxY()}), apply({s.maxX(), s.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace pf
