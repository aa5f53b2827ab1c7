// Moves along a cardinal spline through control points.
//
// The points are spread evenly over the duration: with n points, segment i
// (from point i to point i + 1) runs from t = i / (n - 1) to (i + 1) / (n - 1),
// and the curve passes through every point. The tension shapes the tangents:
// 0.5 is the Catmull-Rom curve, 1 straight lines. The end points are
// repeated for the outer tangents. SplineMoveBy takes the points as offsets
// from where the target starts. A move made with fewer than two points
// leaves its target where it is.
#pragma once

#include <vector>

#include "engine/scene/action/action.h"

namespace eng {

// The point at local progress u (0 to 1) of the segment from p1 to p2, with
// p0 and p3 the neighbouring points.
Point cardinalSplineAt(const Point& p0, const Point& p1, const Point& p2, const Point& p3, float tension, float u);

class SplineMove : public TimedAction {
public:
    // Null without points.
    static SplineMove* create(float duration, const std::vector<Point>& points, float tension);
    SplineMove(float duration, const std::vector<Point>& points, float tension)
        : TimedAction(duration), m_points(points), m_tension(tension) {}
    void start(Node* target) override;
    void update(float t) override;
    const std::vector<Point>& points() const { return m_points; }
    float tension() const { return m_tension; }
    // The curve's point at progress t, before any start offset.
    Point pointAt(float t) const;

protected:
    std::vector<Point> m_points;
    float m_tension;
    Point m_origin;  // added to every point: (0, 0) unless relative
};

class SplineMoveBy : public SplineMove {
public:
    static SplineMoveBy* create(float duration, const std::vector<Point>& points, float tension);
    using SplineMove::SplineMove;
    void start(Node* target) override;
};

class CatmullRomMove : public SplineMove {
public:
    static constexpr float TENSION = 0.5f;
    static CatmullRomMove* create(float duration, const std::vector<Point>& points);
    CatmullRomMove(float duration, const std::vector<Point>& points) : SplineMove(duration, points, TENSION) {}
};

}  // namespace eng
