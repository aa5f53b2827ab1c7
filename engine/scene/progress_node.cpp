/*
 * Shows part of a sprite according to a percentage, either as a bar or as a clockwise sweep. The
 * shape is worked out in unit coordinates, with (0, 0) at the sprite's bottom left and (1, 1) at
 * its top right, and vertexAt maps each point onto the sprite's current quad. Both draw and shapes
 * rebuild the list each time, so setters only store values. Texture, blending and, where it has
 * one, the program come from the sprite.
 */
#include "engine/scene/progress_node.h"

#include <algorithm>
#include <cmath>

#include "engine/render/gl_program.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

QuadVertex lerp(const QuadVertex& a, const QuadVertex& b, float f) {
    QuadVertex v;
    v.x = a.x + (b.x - a.x) * f;
    v.y = a.y + (b.y - a.y) * f;
    v.z = a.z + (b.z - a.z) * f;
    v.u = a.u + (b.u - a.u) * f;
    v.v = a.v + (b.v - a.v) * f;
    // Works in float because the difference may be negative, and rounds to the nearest byte; f
    // must lie in 0 to 1 for the result to fit.
    auto mix = [f](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(p) + (static_cast<float>(q) - p) * f));
    };
    v.color = Color4B{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                      mix(a.color.a, b.color.a)};
    return v;
}

// Clockwise angle from straight up of the direction (dx, dy), in [0, 2 pi).
float clockAngle(float dx, float dy) {
    // The swapped arguments put zero at straight up and count clockwise: (1, 0) gives a quarter
    // turn.
    float a = std::atan2(dx, dy);
    if (a < 0) a += kTwoPi;
    return a;
}
}  // namespace

ProgressNode* ProgressNode::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* n = new ProgressNode();
    n->setSprite(sprite);
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->autorelease();
    return n;
}

// The size is copied now, so a sprite resized later must be set again. Null keeps the present
// sprite.
void ProgressNode::setSprite(Sprite* sprite) {
    if (!sprite) return;
    m_sprite = sprite;
    setContentSize(sprite->contentSize());
}

void ProgressNode::setPercentage(float percent) { m_percentage = std::clamp(percent, 0.0f, 100.0f); }
void ProgressNode::setKind(Kind kind) { m_kind = kind; }
void ProgressNode::setMidpoint(const Point& p) {
    m_midpoint = Point(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
}
void ProgressNode::setBarChangeRate(const Point& rate) {
    m_rate = Point(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

// Blends along the bottom and top edges by a, then between them by b. Position, texture
// coordinates and colour move together, so the cut image is not stretched.
QuadVertex ProgressNode::vertexAt(float a, float b) const {
    const Quad& q = m_sprite->quad();
    return lerp(lerp(q.bl, q.br, a), lerp(q.tl, q.tr, a), b);
}

// The reference is to the node's own list, which the next call or draw overwrites.
const std::vector<Quad>& ProgressNode::shapes() {
    rebuild();
    return m_shapes;
}

void ProgressNode::rebuild() {
    m_shapes.clear();
    if (!m_sprite || m_percentage <= 0) return;
    const float p = m_percentage / 100.0f;
    if (m_kind == Kind::BAR) {
        // The covered fraction of each axis: a rate of 1 follows the percentage and 0 keeps the
        // full extent. At 25 percent, rate (1, 0) and midpoint x 0.5, the bar runs from 0.375 to
        // 0.625.
        const float ax = 1 - m_rate.x + p * m_rate.x, ay = 1 - m_rate.y + p * m_rate.y;
        const float x0 = m_midpoint.x * (1 - ax), y0 = m_midpoint.y * (1 - ay);
        const float x1 = x0 + ax, y1 = y0 + ay;
        m_shapes.push_back(Quad{vertexAt(x0, y1), vertexAt(x0, y0), vertexAt(x1, y1), vertexAt(x1, y0)});
        return;
    }
    // A fan round the midpoint: from twelve o'clock past each corner the
    // sweep reaches, to where the sweep's ray leaves the rectangle.
    const float cx = m_midpoint.x, cy = m_midpoint.y;
    const float sweep = p * kTwoPi;
    const QuadVertex centre = vertexAt(cx, cy);
    auto triangle = [&](const Point& a, const Point& b) {
        const QuadVertex vb = vertexAt(b.x, b.y);
        // Repeating the last vertex flattens the quad's second triangle to nothing, so a triangle
        // can go through drawQuads.
        m_shapes.push_back(Quad{centre, vertexAt(a.x, a.y), vb, vb});
    };
    const Point corners[4] = {Point(1, 1), Point(1, 0), Point(0, 0), Point(0, 1)};
    Point prev(cx, 1);
    for (const Point& c : corners) {
        // Corners are listed clockwise. With a central midpoint, half a turn passes the two
        // right-hand corners and stops before the bottom left.
        if (clockAngle(c.x - cx, c.y - cy) >= sweep) break;
        triangle(prev, c);
        prev = c;
    }
    const float dx = std::sin(sweep), dy = std::cos(sweep);
    // The nearest edge along the ray wins. Directions almost parallel to an edge skip it, which
    // avoids dividing by nearly zero.
    float t = 1e9f;
    if (dx > 1e-6f) t = std::min(t, (1 - cx) / dx);
    if (dx < -1e-6f) t = std::min(t, -cx / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - cy) / dy);
    if (dy < -1e-6f) t = std::min(t, -cy / dy);
    const Point end(std::clamp(cx + dx * t, 0.0f, 1.0f), std::clamp(cy + dy * t, 0.0f, 1.0f));
    // A full turn closes exactly on the starting point, because the float sine of two pi is not
    // quite 0.
    triangle(prev, p >= 1 ? Point(cx, 1) : end);
}

void ProgressNode::draw() {
    Renderer* r = Renderer::current();
    if (!r || !canDraw() || !m_sprite) return;
    Texture* tex = m_sprite->texture();
    if (!tex || tex->name() == 0) return;
    // Rebuilt for each draw, which picks up changes to the sprite's quad or colour without any
    // notice.
    rebuild();
    if (m_shapes.empty()) return;
    GlProgram* prog = m_sprite->shaderProgram() ? m_sprite->shaderProgram()
                                                : r->programs().programForKey(ProgramStore::POSITION_TEXTURE_COLOR);
    if (!prog) return;
    prog->use();
    prog->setUniformsForBuiltins();
    r->blendFunc(m_sprite->blendSrc(), m_sprite->blendDst());
    r->drawQuads(m_shapes.data(), static_cast<int>(m_shapes.size()), tex->name());
}

}  // namespace eng
