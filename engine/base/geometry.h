// Plain 2D value types of the scene graph: points, sizes, rectangles and the
// affine transform that maps a node's space to its parent's.
//
// Coordinates are in points with the origin at the bottom left and y up, as
// the scene graph draws; conversions to the top-left UI origin are explicit.
#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

struct Point {
    float x = 0;
    float y = 0;
    Point() = default;
    Point(float px, float py) : x(px), y(py) {}
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(float k) const { return {x * k, y * k}; }
};

struct Size {
    float width = 0;
    float height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    // Edges included, as a touch on the border belongs to the rectangle.
    bool containsPoint(const Point& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a;
        t.b = b;
        t.c = c;
        t.d = d;
        t.tx = tx;
        t.ty = ty;
        return t;
    }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `first`, then this one.
    AffineTransform after(const AffineTransform& first) const {
        return make(a * first.a + c * first.b, b * first.a + d * first.b, a * first.c + c * first.d,
                    b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty);
    }
    // A singular transform (a zero scale) inverts to the identity, so that
    // converting a touch into a collapsed node cannot produce NaN.
    AffineTransform inverted() const {
        float det = a * d - b * c;
        if (det == 0) return identity();
        float k = 1.0f / det;
        return make(k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty));
    }
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        Point p[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                      apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY()))};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

}  // namespace eng
