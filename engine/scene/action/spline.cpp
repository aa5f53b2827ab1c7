/*
 * Turns progress into a position on a curve and moves the target there. update asks pointAt for
 * the point, which picks a segment and leaves the blending to cardinalSplineAt, then adds
 * m_origin. That origin is set at start, so absolute and relative moves share one update.
 */
#include "engine/scene/action/spline.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace eng {

Point cardinalSplineAt(const Point& p0, const Point& p1, const Point& p2, const Point& p3, float tension, float u) {
    const float u2 = u * u, u3 = u2 * u;
    const float s = (1 - tension) / 2;
    // Hermite basis with tangents s * (p2 - p0) and s * (p3 - p1).
    const float b0 = s * (-u3 + 2 * u2 - u);
    const float b1 = s * (-u3 + u2) + (2 * u3 - 3 * u2 + 1);
    const float b2 = s * (u3 - 2 * u2 + u) + (-2 * u3 + 3 * u2);
    const float b3 = s * (u3 - u2);
    return Point(p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3, p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3);
}

SplineMove* SplineMove::create(float duration, const std::vector<Point>& points, float tension) {
    if (points.empty()) return nullptr;
    auto* a = new SplineMove(duration, points, tension);
    a->autorelease();
    return a;
}

SplineMoveBy* SplineMoveBy::create(float duration, const std::vector<Point>& points, float tension) {
    if (points.empty()) return nullptr;
    auto* a = new SplineMoveBy(duration, points, tension);
    a->autorelease();
    return a;
}

CatmullRomMove* CatmullRomMove::create(float duration, const std::vector<Point>& points) {
    if (points.empty()) return nullptr;
    auto* a = new CatmullRomMove(duration, points);
    a->autorelease();
    return a;
}

Point SplineMove::pointAt(float t) const {
    const int n = static_cast<int>(m_points.size());
    if (n == 0) return Point();
    if (n == 1) return m_points[0];
    const float segs = static_cast<float>(n - 1);
    int i;
    float u;
    if (t >= 1) {
        i = n - 2;
        u = 1;
    } else {
        const float f = std::max(t, 0.0f) * segs;
        // With 4 points and t = 0.5, f is 1.5, so i = 1 and u = 0.5: halfway from point 1 to point
        // 2. The cap keeps i on the last segment should rounding lift f to n - 1.
        i = std::min(static_cast<int>(f), n - 2);
        u = f - static_cast<float>(i);
    }
    // Clamping repeats the end points: in segment 0, at(-1) is point 0.
    auto at = [&](int k) { return m_points[static_cast<std::size_t>(std::clamp(k, 0, n - 1))]; };
    return cardinalSplineAt(at(i - 1), at(i), at(i + 1), at(i + 2), m_tension, u);
}

void SplineMove::start(Node* target) {
    TimedAction::start(target);
    m_origin = Point();
}

void SplineMove::update(float t) {
    // Fewer than two points make no path: the target stays where it is.
    if (m_target && m_points.size() >= 2) m_target->setPosition(m_origin + pointAt(t));
}

void SplineMoveBy::start(Node* target) {
    SplineMove::start(target);
    // Must follow the base start, which resets the origin to (0, 0).
    if (target) m_origin = target->position();
}

}  // namespace eng
