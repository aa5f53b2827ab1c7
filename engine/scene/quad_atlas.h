// A texture atlas: many quads of one texture drawn with one call.
//
// The atlas keeps `capacity` quad slots, of which the first `totalQuads` are
// in use. Quads are in the space of whoever draws them (the current matrix
// applies). Indices outside the used range are refused with the assertion
// box and change nothing.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

class GlProgram;

class QuadAtlas : public Object {
public:
    // An autoreleased atlas over `texture` with room for `capacity` quads.
    static QuadAtlas* create(Texture* texture, int capacity);
    QuadAtlas(Texture* texture, int capacity);

    int capacity() const { return static_cast<int>(m_quads.size()); }
    int totalQuads() const { return m_total; }
    Texture* texture() const { return m_texture.get(); }
    void setTexture(Texture* t) { m_texture = t; }
    Quad* quads() { return m_quads.data(); }
    const Quad* quads() const { return m_quads.data(); }

    // Grows or shrinks the slots; the count is cut to the new capacity.
    bool resize(int capacity);
    // Writes a quad at index (0..total); index == total appends.
    void updateQuad(const Quad& quad, int index);
    // Inserts before index (0..total), shifting the rest; grows when full.
    void insertQuad(const Quad& quad, int index);
    void removeQuadAtIndex(int index);
    void removeQuadsAtIndex(int index, int amount);
    void removeAllQuads() { m_total = 0; }
    // Only the count changes; the quads in memory stay. Above the capacity:
    // assertion box, nothing changes.
    void setTotalQuads(int n);

    // Draws `n` quads from `start` with the program in use (the caller sets
    // the program and its built-ins); the range is cut to the used quads.
    void drawNumberOfQuads(int n, int start = 0);
    void drawQuads() { drawNumberOfQuads(m_total, 0); }

private:
    Ref<Texture> m_texture;
    std::vector<Quad> m_quads;
    int m_total = 0;
};

}  // namespace eng
