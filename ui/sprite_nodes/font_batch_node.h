// One glyph page of a label: glyph quads under their glyph index (tags 0
// and up) and shadow or stroke copies under negative tags. Before drawing,
// every shadow and stroke quad is moved in front of the glyph quads, so the
// one draw call puts glyphs over their shadows.
#pragma once

#include <map>

#include "ui/sprite_nodes/light_weight_batch_node.h"

class CCFontBatchNode : public CCLightWeightBatchNode {
public:
    static CCFontBatchNode* create(eng::Texture* texture, int capacity);

    // A glyph quad showing `rect` of the page, centred on the origin.
    int addFontQuad(int tag, const eng::Rect& rect);
    // A copy of `quad` under the next negative tag.
    int addShadowQuad(const eng::Quad& quad);
    // -1 (with the assertion box) for a tag not in the map.
    int getQuadIndexByTag(int tag) const;
    // Forgets every shadow tag; their quads go at the next move.
    void removeAllShadowQuads();
    void setFontColor(const eng::Color3B& color, std::uint8_t opacity);
    void setShadowColor(const eng::Color3B& color, std::uint8_t opacity);

    void visit() override;
    // Puts the shadow quads first, then the glyph quads, each in index
    // order, and drops quads no tag names.
    void moveQuads();

    const std::map<int, int>& tags() const { return m_tags; }
    bool needsMove() const { return m_dirty; }

private:
    std::map<int, int> m_tags;  // tag -> quad index
    bool m_dirty = false;
};
