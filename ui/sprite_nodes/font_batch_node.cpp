/*
 * Keeps a map from tag to quad index on top of the quad atlas, with the sign of the tag telling
 * shadows from glyphs. Quads are appended in whatever order they arrive; adding or removing
 * shadows sets m_dirty, and the next visit regroups the quads before the base class draws them.
 * Indices change in that step, so look them up by tag afterwards.
 */
#include "ui/sprite_nodes/font_batch_node.h"

#include <algorithm>
#include <vector>

#include "engine/base/diagnostics.h"

CCFontBatchNode* CCFontBatchNode::create(eng::Texture* texture, int capacity) {
    auto* n = new CCFontBatchNode();
    if (!n->init(texture, capacity)) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

int CCFontBatchNode::addFontQuad(int tag, const eng::Rect& rect) {
    if (tag < 0) {
        eng::assertBox(__FILE__, "CCFontBatchNode::addFontQuad", __LINE__);
        return -1;
    }
    const int index = addQuad(eng::Point(0, 0), rect);
    // Reusing a tag points it at the new quad; the old one stays in the atlas until a move drops
    // it. No move is requested, since a glyph appended at the end already lies over the shadows.
    if (index >= 0) m_tags[tag] = index;
    return index;
}

int CCFontBatchNode::addShadowQuad(const eng::Quad& quad) {
    const int smallest = m_tags.empty() ? 0 : m_tags.begin()->first;
    // Counts down from the smallest tag: with glyph tags 0 and 1 the first shadow gets -1, the
    // next -2.
    const int tag = smallest < 0 ? smallest - 1 : -1;
    const int index = addQuad(quad);
    if (index < 0) return index;
    m_tags[tag] = index;
    m_dirty = true;
    return index;
}

int CCFontBatchNode::getQuadIndexByTag(int tag) const {
    auto it = m_tags.find(tag);
    if (it != m_tags.end()) return it->second;
    eng::assertBox(__FILE__, "CCFontBatchNode::getQuadIndexByTag", __LINE__);
    return -1;
}

void CCFontBatchNode::removeAllShadowQuads() {
    // The map is ordered by tag, so everything before lower_bound(0) is a shadow.
    m_tags.erase(m_tags.begin(), m_tags.lower_bound(0));
    m_dirty = true;
}

void CCFontBatchNode::setFontColor(const eng::Color3B& color, std::uint8_t opacity) {
    for (auto it = m_tags.lower_bound(0); it != m_tags.end(); ++it) setQuadColor(it->second, color, opacity);
}

void CCFontBatchNode::setShadowColor(const eng::Color3B& color, std::uint8_t opacity) {
    for (auto it = m_tags.begin(); it != m_tags.end() && it->first < 0; ++it) setQuadColor(it->second, color, opacity);
}

void CCFontBatchNode::visit() {
    if (m_dirty) {
        moveQuads();
        m_dirty = false;
    }
    CCLightWeightBatchNode::visit();
}

// One stable gather through a scratch copy, whatever order the quads were
// added in: shadows added after an earlier move still end up underneath.
void CCFontBatchNode::moveQuads() {
    if (!m_atlas) return;
    std::vector<std::pair<int, int>> shadows, glyphs;  // (index, tag)
    for (const auto& [tag, index] : m_tags) {
        // All indices are checked before any quad moves, so a bad one leaves the atlas and the map
        // as they were.
        if (index < 0 || index >= m_atlas->totalQuads()) {
            eng::assertBox(__FILE__, "CCFontBatchNode::moveQuads", __LINE__);
            return;
        }
        (tag < 0 ? shadows : glyphs).emplace_back(index, tag);
    }
    std::sort(shadows.begin(), shadows.end());
    std::sort(glyphs.begin(), glyphs.end());
    // Reads come from a copy because the writes below may overwrite slots that are still to be
    // read.
    const std::vector<eng::Quad> scratch(m_atlas->quads(), m_atlas->quads() + m_atlas->totalQuads());
    int next = 0;
    for (const auto* group : {&shadows, &glyphs})
        for (const auto& [index, tag] : *group) {
            m_atlas->quads()[next] = scratch[static_cast<std::size_t>(index)];
            // With glyphs at 0 and 1 and a shadow at 2, the shadow goes to 0 and the glyphs to 1
            // and 2.
            m_tags[tag] = next++;
        }
    m_atlas->setTotalQuads(next);
}
