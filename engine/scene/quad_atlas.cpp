/*
 * Keeps the quads in use packed at the front of a vector whose size is the capacity, with m_total
 * marking where they end. Edits shift elements so that this front run stays free of gaps, and
 * drawing hands one contiguous slice of it to the renderer. Slots past m_total may hold old data,
 * which is never drawn.
 */
#include "engine/scene/quad_atlas.h"

#include <algorithm>

#include "engine/base/diagnostics.h"

namespace eng {

QuadAtlas* QuadAtlas::create(Texture* texture, int capacity) {
    auto* a = new QuadAtlas(texture, capacity);
    a->autorelease();
    return a;
}

QuadAtlas::QuadAtlas(Texture* texture, int capacity) : m_texture(texture) {
    m_quads.resize(static_cast<size_t>(std::max(0, capacity)));
}

bool QuadAtlas::resize(int capacity) {
    if (capacity < 0) return false;
    m_quads.resize(static_cast<size_t>(capacity));
    m_total = std::min(m_total, capacity);
    return true;
}

void QuadAtlas::updateQuad(const Quad& quad, int index) {
    // An index equal to m_total is allowed as an append, but unlike insertQuad this never grows
    // the vector, so a full atlas refuses it.
    if (index < 0 || index > m_total || index >= capacity()) {
        ENG_ASSERT_BOX(index >= 0 && index <= m_total && index < capacity());
        return;
    }
    m_quads[static_cast<size_t>(index)] = quad;
    if (index == m_total) ++m_total;
}

void QuadAtlas::insertQuad(const Quad& quad, int index) {
    if (index < 0 || index > m_total) {
        ENG_ASSERT_BOX(index >= 0 && index <= m_total);
        return;
    }
    // Doubling keeps repeated inserts cheap; the max lets an atlas of capacity 0 grow to 1.
    if (m_total == capacity()) resize(std::max(1, capacity() * 2));
    // Copying from the back keeps the overlapping ranges intact: with 4 quads and index 1, slot 3
    // moves to 4 before slot 2 overwrites it.
    std::copy_backward(m_quads.begin() + index, m_quads.begin() + m_total, m_quads.begin() + m_total + 1);
    m_quads[static_cast<size_t>(index)] = quad;
    ++m_total;
}

void QuadAtlas::removeQuadAtIndex(int index) { removeQuadsAtIndex(index, 1); }

void QuadAtlas::removeQuadsAtIndex(int index, int amount) {
    // Compared without adding, so a huge amount cannot overflow past the check.
    if (index < 0 || amount < 0 || index > m_total || amount > m_total - index) {
        ENG_ASSERT_BOX(index >= 0 && amount >= 0 && index <= m_total && amount <= m_total - index);
        return;
    }
    std::copy(m_quads.begin() + index + amount, m_quads.begin() + m_total, m_quads.begin() + index);
    m_total -= amount;
}

void QuadAtlas::setTotalQuads(int n) {
    if (n < 0 || n > capacity()) {
        ENG_ASSERT_BOX(n >= 0 && n <= capacity());
        return;
    }
    m_total = n;
}

void QuadAtlas::drawNumberOfQuads(int n, int start) {
    Renderer* r = Renderer::current();
    if (!r || n <= 0 || start < 0 || start >= m_total) return;
    n = std::min(n, m_total - start);
    r->drawQuads(m_quads.data() + start, n, m_texture ? m_texture->name() : 0);
}

}  // namespace eng
