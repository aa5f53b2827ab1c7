// A progress timer: shows part of a sprite's picture by a percentage.
//
// The sprite is held (not a child) and drawn by the node through its own
// quad, so flips, rotated frames, colour and program follow the sprite. The
// node's content size is the sprite's. Percentages are clamped to 0 to 100.
//
// RADIAL (the default) uncovers the picture clockwise from twelve o'clock
// round the midpoint (0.5, 0.5 unless set). BAR uncovers a rectangle growing
// from the midpoint: along each axis whose change rate is 1 the shown part is
// the percentage of the size, starting at the midpoint's share (a midpoint
// x of 0 grows rightwards, 1 leftwards, 0.5 from the centre out); an axis
// with rate 0 stays whole.
#pragma once

#include <vector>

#include "engine/scene/sprite.h"

namespace eng {

class ProgressNode : public Node {
public:
    enum class Kind { RADIAL, BAR };

    // Autoreleased; null without a sprite.
    static ProgressNode* create(Sprite* sprite);

    Sprite* sprite() const { return m_sprite.get(); }
    // Re-points the node at another sprite (null is ignored).
    void setSprite(Sprite* sprite);
    float percentage() const { return m_percentage; }
    void setPercentage(float percent);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    const Point& midpoint() const { return m_midpoint; }
    void setMidpoint(const Point& p);
    const Point& barChangeRate() const { return m_rate; }
    void setBarChangeRate(const Point& rate);

    void draw() override;

    // The triangles drawn (as quads whose last two corners coincide for a
    // triangle), in the node's space; rebuilt on every call, since the sprite may change.
    const std::vector<Quad>& shapes();

private:
    ProgressNode() = default;
    void rebuild();
    // The sprite's quad vertex at normalised point (a, b) of its rectangle.
    QuadVertex vertexAt(float a, float b) const;

    Ref<Sprite> m_sprite;
    float m_percentage = 0;
    Kind m_kind = Kind::RADIAL;
    Point m_midpoint{0.5f, 0.5f};
    Point m_rate{1, 1};
    std::vector<Quad> m_shapes;
};

}  // namespace eng
