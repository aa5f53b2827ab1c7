/*
 * Shows one textured rectangle and keeps its four vertices ready to draw. Setters store their
 * value and recompute just the part of m_quad that depends on it: positions, texture coordinates
 * or colours. Initialisation runs through initWithTexture(), which resets the state and ends in
 * setTextureRect(), where all three parts are rebuilt. Blend factors and vertex colours both
 * depend on whether the texture has premultiplied alpha, so a change of texture has to refresh
 * both.
 */
#include "engine/scene/sprite.h"

#include <utility>

#include "engine/render/gl_program.h"
#include "engine/render/program_store.h"

namespace eng {

namespace {
// Shared ending of the create functions: an object whose init failed is released and the caller
// gets null, otherwise it is handed over autoreleased.
template <class T>
T* autoreleased(T* p, bool ok) {
    if (!ok) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}
}  // namespace

const std::string& Sprite::TYPE_NAME() {
    static const std::string name = "Sprite";
    return name;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return autoreleased(s, s->init());
}

Sprite* Sprite::create(const std::string& imageFile) {
    Renderer* r = Renderer::current();
    // Without a current renderer there is no frame store to ask, so the result is null.
    SpriteFrame* frame = r ? r->frames().frameByFile(imageFile) : nullptr;
    if (!frame) return nullptr;
    return createWithFrame(frame);
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return autoreleased(s, s->initWithFrame(frame));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, texture->contentWidth(), texture->contentHeight()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* s = new Sprite();
    return autoreleased(s, s->initWithTexture(texture, rect));
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

// Succeeds with no texture and an empty rectangle; draw() returns early until a texture is set.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // The empty rectangle is a placeholder; setDisplayFrame() then fills in the frame's rectangle,
    // rotation, offset and untrimmed size.
    if (!initWithTexture(frame->texture(), Rect())) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    setAnchorPoint(Point(0.5f, 0.5f));
    m_flipX = m_flipY = false;
    m_color = Color3B();
    m_opacity = 255;
    // Has to be cleared before updateBlendFromTexture(), which leaves the factors alone while this
    // is set.
    m_blendSet = false;
    m_texture = texture;
    // Reset before setTextureRect(), since the vertex positions include the offset.
    m_offset = Point();
    updateBlendFromTexture();
    setTextureRect(rect, false, rect.size);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    m_texture = texture;
    if (!texture) {
        m_frame.reset();
        setTextureRect(Rect());
    }
    updateBlendFromTexture();
    // The rectangle stays as it was, but its coordinates are fractions of the texture's size and
    // must be worked out again for the new one.
    updateQuadTexCoords();
    updateQuadColor();
    needTravel();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed) {
    m_rect = rect;
    m_rectRotated = rotated;
    // Comes before updateQuadPositions(), which reads the untrimmed size back through
    // contentSize().
    setContentSize(untrimmed);
    updateQuadPositions();
    updateQuadTexCoords();
    updateQuadColor();
    needTravel();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    m_frame = frame;
    if (frame->texture() != m_texture.get()) {
        m_texture = frame->texture();
        updateBlendFromTexture();
    }
    const FrameRect& fr = frame->rect();
    // Set ahead of setTextureRect(), which places the vertices using it.
    m_offset = Point(frame->offsetX(), frame->offsetY());
    setTextureRect(Rect(fr.x, fr.y, fr.w, fr.h), frame->rotated(),
                   Size(frame->originalWidth(), frame->originalHeight()));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const FrameRect& fr = frame->rect();
    // Compares texture and rectangle, not the frame pointer, so a different frame object with the
    // same values also counts as displayed.
    return frame->texture() == m_texture.get() && Rect(fr.x, fr.y, fr.w, fr.h) == m_rect;
}

void Sprite::setFlipX(bool flip) {
    if (m_flipX == flip) return;
    m_flipX = flip;
    updateQuadTexCoords();
}

void Sprite::setFlipY(bool flip) {
    if (m_flipY == flip) return;
    m_flipY = flip;
    updateQuadTexCoords();
}

void Sprite::setColor(const Color3B& color) {
    m_color = color;
    updateQuadColor();
}

const std::string& Sprite::TypeName() const { return TYPE_NAME(); }

void Sprite::setOpacity(std::uint8_t opacity) {
    m_opacity = opacity;
    updateQuadColor();
}

void Sprite::setBlendFunc(GLenum src, GLenum dst) {
    m_blendSrc = src;
    m_blendDst = dst;
    // Pins the caller's factors: later texture changes no longer choose them, until
    // initWithTexture() clears the flag.
    m_blendSet = true;
}

void Sprite::setShaderProgram(GlProgram* program) { m_program = program; }

void Sprite::updateBlendFromTexture() {
    if (m_blendSet) return;
    // No texture counts as premultiplied; updateQuadColor() uses the same rule, and the two must
    // stay in step.
    bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    m_blendSrc = premultiplied ? GL_ONE : GL_SRC_ALPHA;
    m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
}

void Sprite::updateQuadPositions() {
    Size untrimmed = contentSize();
    // Centres the trimmed rectangle in the untrimmed box, then shifts it by the offset: widths of
    // 100 and 60 with an offset of 5 give x from 25 to 85.
    float x1 = m_offset.x + (untrimmed.width - m_rect.size.width) / 2;
    float y1 = m_offset.y + (untrimmed.height - m_rect.size.height) / 2;
    float x2 = x1 + m_rect.size.width;
    float y2 = y1 + m_rect.size.height;
    m_quad.bl.x = x1;
    m_quad.bl.y = y1;
    m_quad.br.x = x2;
    m_quad.br.y = y1;
    m_quad.tl.x = x1;
    m_quad.tl.y = y2;
    m_quad.tr.x = x2;
    m_quad.tr.y = y2;
    m_quad.bl.z = m_quad.br.z = m_quad.tl.z = m_quad.tr.z = 0;
}

void Sprite::updateQuadTexCoords() {
    // The pixel sizes are divisors below, so without usable ones the coordinates are zeroed.
    if (!m_texture || m_texture->pixelsWide() <= 0 || m_texture->pixelsHigh() <= 0) {
        m_quad.bl.u = m_quad.bl.v = m_quad.br.u = m_quad.br.v = 0;
        m_quad.tl.u = m_quad.tl.v = m_quad.tr.u = m_quad.tr.v = 0;
        return;
    }
    Renderer* r = Renderer::current();
    float k = r ? r->contentScaleFactor() : 1.0f;
    float w = static_cast<float>(m_texture->pixelsWide());
    float h = static_cast<float>(m_texture->pixelsHigh());
    // Converts the rectangle to pixels, the unit of w and h. With k = 2, x = 10 and width 20 on a
    // texture 100 pixels wide, u runs from 0.2 to 0.6.
    float rx = m_rect.origin.x * k, ry = m_rect.origin.y * k;
    float rw = m_rect.size.width * k, rh = m_rect.size.height * k;
    // Texture rows start at the image's top row, so v grows downwards.
    if (m_rectRotated) {
        float left = rx / w, right = (rx + rh) / w, top = ry / h, bottom = (ry + rw) / h;
        // In a turned frame the sprite's horizontal direction runs along v, so flipping x swaps
        // top and bottom here, and flipping y swaps left and right.
        if (m_flipX) std::swap(top, bottom);
        if (m_flipY) std::swap(left, right);
        m_quad.bl.u = left;
        m_quad.bl.v = top;
        m_quad.br.u = left;
        m_quad.br.v = bottom;
        m_quad.tl.u = right;
        m_quad.tl.v = top;
        m_quad.tr.u = right;
        m_quad.tr.v = bottom;
    } else {
        float left = rx / w, right = (rx + rw) / w, top = ry / h, bottom = (ry + rh) / h;
        if (m_flipX) std::swap(left, right);
        if (m_flipY) std::swap(top, bottom);
        m_quad.bl.u = left;
        m_quad.bl.v = bottom;
        m_quad.br.u = right;
        m_quad.br.v = bottom;
        m_quad.tl.u = left;
        m_quad.tl.v = top;
        m_quad.tr.u = right;
        m_quad.tr.v = top;
    }
}

void Sprite::updateQuadColor() {
    Color4B c;
    c.a = m_opacity;
    bool premultiplied = !m_texture || m_texture->hasPremultipliedAlpha();
    auto scale = [&](std::uint8_t v) {
        // Adding 127 rounds to nearest: 100 at opacity 101 gives 40, where plain division would
        // give 39. The result never exceeds 255.
        return premultiplied ? static_cast<std::uint8_t>((v * m_opacity + 127) / 255) : v;
    };
    c.r = scale(m_color.r);
    c.g = scale(m_color.g);
    c.b = scale(m_color.b);
    m_quad.bl.color = m_quad.br.color = m_quad.tl.color = m_quad.tr.color = c;
    // A colour change redraws the node's place even when it did not move.
    m_dirtyForced = true;
    needTravel();
}

Quad Sprite::quadIn(const AffineTransform& t) const {
    // Works on a copy, so m_quad stays in the sprite's own space; only x and y are transformed.
    Quad q = m_quad;
    for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        Point p = t.apply(Point(v->x, v->y));
        v->x = p.x;
        v->y = p.y;
    }
    return q;
}

void Sprite::draw() {
    Renderer* r = Renderer::current();
    if (!r || !canDraw() || !m_texture || m_texture->name() == 0) return;
    // A program set by setShaderProgram() wins; with none, the built-in textured and coloured one
    // is used.
    GlProgram* p = m_program ? m_program.get() : r->programs().programForKey(ProgramStore::POSITION_TEXTURE_COLOR);
    if (!p) return;
    r->drawLog().add(DrawLog::Kind::DRAW, std::to_string(tag()));
    p->use();
    p->setUniformsForBuiltins();
    r->blendFunc(m_blendSrc, m_blendDst);
    r->drawQuads(&m_quad, 1, m_texture->name());
}

}  // namespace eng
