/*
 * Stores textured quads in one atlas and submits them with one program and one blend mode. init
 * must succeed first, since it creates the atlas that the quad methods depend on; they go through
 * checkAtlas or checkIndex before touching it. Callers add quads in points, adjust them by index,
 * and draw sends them to the renderer. The stored bounds are not kept up to date by these edits,
 * so _updateBoundingBox has to be called after them.
 */
#include "ui/sprite_nodes/light_weight_batch_node.h"

#include <algorithm>

#include "engine/base/diagnostics.h"
#include "engine/render/gl_program.h"
#include "engine/render/program_store.h"

CCLightWeightBatchNode* CCLightWeightBatchNode::create(eng::Texture* texture) {
    auto* n = new CCLightWeightBatchNode();
    if (!n->init(texture, DEFAULT_CAPACITY)) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

CCLightWeightBatchNode::~CCLightWeightBatchNode() = default;

bool CCLightWeightBatchNode::init(eng::Texture* texture, int capacity) {
    // Refusing a second init protects the existing atlas and the indices callers hold into it.
    if (!texture || m_atlas) {
        eng::assertBox(__FILE__, "CCLightWeightBatchNode::init", __LINE__);
        return false;
    }
    // adopt takes over the reference that `new` created, so the atlas is not retained twice.
    m_atlas = eng::Ref<eng::QuadAtlas>::adopt(new eng::QuadAtlas(texture, capacity));
    // Premultiplied colours already contain their alpha, so multiplying by source alpha again
    // would darken them.
    m_blendSrc = texture->hasPremultipliedAlpha() ? GL_ONE : GL_SRC_ALPHA;
    m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    // Without a current renderer init still succeeds but leaves the program null; one must be set
    // before draw can show anything.
    if (eng::Renderer* r = eng::Renderer::current())
        m_program = r->programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR);
    return true;
}

bool CCLightWeightBatchNode::checkAtlas(const char* func) const {
    if (m_atlas) return true;
    eng::assertBox(__FILE__, func, __LINE__);
    return false;
}

bool CCLightWeightBatchNode::checkIndex(int index, const char* func) const {
    if (!checkAtlas(func)) return false;
    if (index >= 0 && index < m_atlas->totalQuads()) return true;
    eng::assertBox(__FILE__, func, __LINE__);
    return false;
}

// Do not keep the pointer across addQuad, which may resize the atlas.
eng::Quad* CCLightWeightBatchNode::getQuad(int index) {
    return checkIndex(index, "CCLightWeightBatchNode::getQuad") ? &m_atlas->quads()[index] : nullptr;
}

int CCLightWeightBatchNode::addQuad(const eng::Quad& quad) {
    if (!checkAtlas("CCLightWeightBatchNode::addQuad")) return -1;
    const int total = m_atlas->totalQuads();
    if (total >= m_atlas->capacity()) {
        // The added 1 makes growth work from very small sizes: 30 becomes 31 * 4 / 3 = 41, and 0
        // becomes 1, where a plain 4 / 3 would stay at 0.
        const int grown = (m_atlas->capacity() + 1) * 4 / 3;
        eng::logLine("CCLightWeightBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
                     static_cast<unsigned long>(m_atlas->capacity()), static_cast<unsigned long>(grown));
        m_atlas->resize(grown);
    }
    m_atlas->insertQuad(quad, total);
    // The new quad goes at the end, so the old total is its index and existing indices stay valid.
    return total;
}

int CCLightWeightBatchNode::addQuad(const eng::Point& centre, const eng::Rect& rect) {
    if (!checkAtlas("CCLightWeightBatchNode::addQuad")) return -1;
    const float hw = rect.size.width * 0.5f;
    const float hh = rect.size.height * 0.5f;
    const float left = centre.x - hw, right = centre.x + hw;
    const float bottom = centre.y - hh, top = centre.y + hh;
    eng::Renderer* r = eng::Renderer::current();
    const float k = r ? r->contentScaleFactor() : 1.0f;
    eng::Texture* t = m_atlas->texture();
    // A missing texture or a zero size divides by 1, which avoids a division by zero.
    const float tw = t && t->pixelsWide() > 0 ? static_cast<float>(t->pixelsWide()) : 1.0f;
    const float th = t && t->pixelsHigh() > 0 ? static_cast<float>(t->pixelsHigh()) : 1.0f;
    // The rectangle is in points and the texture size in pixels, hence the scale. At factor 2 on a
    // 256 pixel wide texture, x 10 and width 20 become 20 and 40, so u runs from 20/256 to 60/256.
    const float px = rect.origin.x * k, py = rect.origin.y * k;
    const float pw = rect.size.width * k, ph = rect.size.height * k;
    const float lu = px / tw, ru = (px + pw) / tw, tv = py / th, bv = (py + ph) / th;
    eng::Quad q;
    // Texture v grows downwards while y grows upwards, so the top corners take the smaller v.
    q.tl = {left, top, 0, {}, lu, tv};
    q.bl = {left, bottom, 0, {}, lu, bv};
    q.tr = {right, top, 0, {}, ru, tv};
    q.br = {right, bottom, 0, {}, ru, bv};
    return addQuad(q);
}

void CCLightWeightBatchNode::removeQuad(int index) {
    if (!checkIndex(index, "CCLightWeightBatchNode::removeQuad")) return;
    m_atlas->removeQuadAtIndex(index);
}

void CCLightWeightBatchNode::removeQuadsFrom(int index) {
    if (!checkAtlas("CCLightWeightBatchNode::removeQuadsFrom")) return;
    // Removing from the end is allowed (nothing to remove); past it is not.
    if (index < 0 || index > m_atlas->totalQuads()) {
        eng::assertBox(__FILE__, "CCLightWeightBatchNode::removeQuadsFrom", __LINE__);
        return;
    }
    // The index becomes the new count: from 3 with 5 quads, quads 0 to 2 remain.
    m_atlas->setTotalQuads(index);
}

eng::Point CCLightWeightBatchNode::getQuadPosition(int index) {
    if (!checkIndex(index, "CCLightWeightBatchNode::getQuadPosition")) return {};
    const eng::Quad& q = m_atlas->quads()[index];
    return eng::Point((q.bl.x + q.br.x) / 2, (q.tl.y + q.bl.y) / 2);
}

void CCLightWeightBatchNode::setQuadPosition(int index, const eng::Point& c) {
    if (!checkIndex(index, "CCLightWeightBatchNode::setQuadPosition")) return;
    eng::Quad& q = m_atlas->quads()[index];
    // The size is read from the old corners before they are overwritten. A quad from x 10 to 30
    // has half width 10, so centre 50 puts it at 40 to 60. The result is an upright rectangle with
    // z at 0.
    const float hw = (q.br.x - q.bl.x) / 2, hh = (q.tl.y - q.bl.y) / 2;
    q.tl.x = q.bl.x = c.x - hw;
    q.tr.x = q.br.x = c.x + hw;
    q.tl.y = q.tr.y = c.y + hh;
    q.bl.y = q.br.y = c.y - hh;
    q.tl.z = q.bl.z = q.tr.z = q.br.z = 0;
}

eng::Size CCLightWeightBatchNode::getQuadSize(int index) {
    if (!checkIndex(index, "CCLightWeightBatchNode::getQuadSize")) return {};
    const eng::Quad& q = m_atlas->quads()[index];
    return eng::Size(q.br.x - q.bl.x, q.tl.y - q.bl.y);
}

void CCLightWeightBatchNode::setQuadColor(int index, const eng::Color3B& color, std::uint8_t opacity) {
    if (!checkIndex(index, "CCLightWeightBatchNode::setQuadColor")) return;
    eng::Color4B c{color.r, color.g, color.b, opacity};
    // Premultiplied textures need vertex colours scaled in the same way: red 200 at opacity 128
    // becomes 100, with the fraction cut off. Alpha itself stays 128.
    if (m_atlas->texture() && m_atlas->texture()->hasPremultipliedAlpha()) {
        const float f = opacity / 255.0f;
        c.r = static_cast<std::uint8_t>(color.r * f);
        c.g = static_cast<std::uint8_t>(color.g * f);
        c.b = static_cast<std::uint8_t>(color.b * f);
    }
    eng::Quad& q = m_atlas->quads()[index];
    q.tl.color = q.bl.color = q.tr.color = q.br.color = c;
}

void CCLightWeightBatchNode::_updateBoundingBox() {
    m_bounds = eng::Rect();
    // The first quad with a size replaces the empty rectangle; a union with that would wrongly
    // pull the origin into the bounds.
    bool first = true;
    if (!m_atlas) return;
    for (int i = 0; i < m_atlas->totalQuads(); ++i) {
        const eng::Quad& q = m_atlas->quads()[i];
        const float w = q.tr.x - q.bl.x, h = q.tr.y - q.bl.y;
        // Empty quads are skipped, and so are mirrored ones, whose width or height comes out
        // negative.
        if (w <= 0 || h <= 0) continue;
        const eng::Rect r(q.bl.x, q.bl.y, w, h);
        if (first) {
            m_bounds = r;
            first = false;
            continue;
        }
        const float x0 = std::min(m_bounds.origin.x, r.origin.x), y0 = std::min(m_bounds.origin.y, r.origin.y);
        const float x1 = std::max(m_bounds.origin.x + m_bounds.size.width, r.origin.x + r.size.width);
        const float y1 = std::max(m_bounds.origin.y + m_bounds.size.height, r.origin.y + r.size.height);
        m_bounds = eng::Rect(x0, y0, x1 - x0, y1 - y0);
    }
}

void CCLightWeightBatchNode::draw() {
    if (!m_atlas || m_atlas->totalQuads() == 0 || !canDraw()) return;
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return;
    if (!m_program) {
        eng::assertBox(__FILE__, "CCLightWeightBatchNode::draw", __LINE__);
        return;
    }
    m_program->use();
    m_program->setUniformsForBuiltins();
    r->blendFunc(m_blendSrc, m_blendDst);
    if (m_ranges.empty()) {
        m_atlas->drawQuads();
        return;
    }
    // One draw call per range, in list order, so later ranges land over earlier ones.
    for (const DrawRange& range : m_ranges) m_atlas->drawNumberOfQuads(range.count, range.first);
}
