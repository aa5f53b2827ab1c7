// A node that owns a quad atlas over one texture and draws all its quads in
// one call, addressed by index rather than by child nodes.
//
// The atlas grows by a third when full. Draw ranges, when set, pick which
// quads are drawn and in what order; without ranges every quad is. Misuse
// (no texture, a second init, an index outside the quads) raises the
// assertion box and changes nothing.
#pragma once

#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/quad_atlas.h"
#include "engine/scene/sprite.h"

class CCLightWeightBatchNode : public eng::Node {
public:
    struct DrawRange {
        int first = 0;
        int count = 0;
    };
    static constexpr int DEFAULT_CAPACITY = 30;

    static CCLightWeightBatchNode* create(eng::Texture* texture);
    ~CCLightWeightBatchNode() override;

    virtual const std::vector<DrawRange>& getDrawRanges() const { return m_ranges; }
    virtual void setDrawRanges(const std::vector<DrawRange>& ranges) { m_ranges = ranges; }
    virtual bool init(eng::Texture* texture, int capacity);
    // Recomputes the local bounds: the union of every quad with a size.
    virtual void _updateBoundingBox();

    // The node takes no children.
    void addChild(eng::Node*, int, int) override {}
    using eng::Node::addChild;
    void draw() override;

    // The stored local bounds (of the quads, not of a content size).
    const eng::Rect& quadBounds() const { return m_bounds; }

    // Null (with the assertion box) for an index outside the quads.
    eng::Quad* getQuad(int index);
    int addQuad(const eng::Quad& quad);
    // A quad showing `rect` (points) of the texture, centred on `centre`.
    int addQuad(const eng::Point& centre, const eng::Rect& rect);
    void removeQuad(int index);
    void removeQuadsFrom(int index);
    eng::Point getQuadPosition(int index);
    void setQuadPosition(int index, const eng::Point& centre);
    eng::Size getQuadSize(int index);
    void setQuadColor(int index, const eng::Color3B& color, std::uint8_t opacity);

    eng::QuadAtlas* atlas() const { return m_atlas.get(); }
    int quadCount() const { return m_atlas ? m_atlas->totalQuads() : 0; }
    GLenum blendSrc() const { return m_blendSrc; }
    GLenum blendDst() const { return m_blendDst; }
    eng::GlProgram* shaderProgram() const { return m_program.get(); }
    void setShaderProgram(eng::GlProgram* p) { m_program = p; }

protected:
    // True when the atlas exists and `index` names a used quad; the
    // assertion box otherwise.
    bool checkIndex(int index, const char* func) const;
    bool checkAtlas(const char* func) const;

    eng::Ref<eng::QuadAtlas> m_atlas;

private:
    std::vector<DrawRange> m_ranges;
    eng::Rect m_bounds;
    GLenum m_blendSrc = GL_ONE;
    GLenum m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    eng::Ref<eng::GlProgram> m_program;
};
