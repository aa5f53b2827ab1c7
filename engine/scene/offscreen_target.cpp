/*
 * Redirects drawing into a texture through a framebuffer of its own, with a stencil buffer
 * attached. create builds the GL objects, begin saves the bound framebuffer and viewport and makes
 * the target current, and end puts them back. Targets nest through g_current, so they must end in
 * the reverse order of their begins. GL names belong to one context, so the stored context id is
 * compared before they are used or deleted.
 */
#include "engine/scene/offscreen_target.h"

#include <cstring>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
// The innermost target begun and not yet ended, or null; Node::canDraw reads it through current().
OffscreenTarget* g_current = nullptr;
}

OffscreenTarget* OffscreenTarget::current() { return g_current; }

OffscreenTarget::~OffscreenTarget() {
    // Otherwise g_current would keep pointing at the destroyed target and its framebuffer would
    // stay bound.
    if (m_begun) end();
    Renderer* r = Renderer::current();
    // Names of a lost context are gone with it.
    if (r && r->contextId() == m_context) {
        if (m_framebuffer) r->gl().deleteFramebuffers(1, &m_framebuffer);
        if (m_stencil) r->gl().deleteRenderbuffers(1, &m_stencil);
    }
}

OffscreenTarget* OffscreenTarget::create(int width, int height) {
    auto* t = new OffscreenTarget();
    if (!t->init(width, height)) {
        // The destructor frees any GL names that init had made before it failed.
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool OffscreenTarget::init(int width, int height) {
    Renderer* r = Renderer::current();
    // Each side may be 1 to 4096; 4097 is refused.
    if (!r || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        logLine("[scene] An offscreen target of %dx%d cannot be made%s.", width, height,
                r ? "" : " without a renderer");
        return false;
    }
    m_width = width;
    m_height = height;
    Ref<Image> blank = Ref<Image>::adopt(new Image());
    if (!blank->createManual(width, height, 8)) return false;
    m_texture = Ref<Texture>::adopt(new Texture());
    if (!m_texture->initWithImage(blank.get())) return false;
    GlApi& gl = r->gl();
    m_context = r->contextId();
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl.genFramebuffers(1, &m_framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->name(), 0);
    gl.genRenderbuffers(1, &m_stencil);
    gl.bindRenderbuffer(GL_RENDERBUFFER, m_stencil);
    // Sized like the texture, since OpenGL ES 2 treats attachments of different sizes as
    // incomplete.
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencil);
    const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    // Restored before the status is tested, so a failed init also leaves the caller's framebuffer
    // bound.
    gl.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previousFramebuffer));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logLine("[scene] The offscreen target's framebuffer is incomplete (0x%04X).", status);
        return false;
    }
    return true;
}

void OffscreenTarget::begin() {
    Renderer* r = Renderer::current();
    // A second begin does nothing, so one end is enough however often begin was called.
    if (m_begun || !r || r->contextId() != m_context) return;
    m_begun = true;
    m_previous = g_current;
    g_current = this;
    GlApi& gl = r->gl();
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &m_previousFramebuffer);
    gl.getIntegerv(GL_VIEWPORT, m_previousViewport);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.viewport(0, 0, m_width, m_height);
    r->enableStencilTest(m_usingDirtyRect);
}

void OffscreenTarget::beginWithClear(const Color4F& color) {
    begin();
    Renderer* r = Renderer::current();
    if (!m_begun || !r) return;
    r->gl().clearColor(color.r, color.g, color.b, color.a);
    r->clear(true, false);
    r->setGlDefaults();  // the stage's clear colour again
    // Set again after setGlDefaults, so that drawing goes to this target whatever the defaults
    // changed.
    r->gl().bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    r->gl().viewport(0, 0, m_width, m_height);
}

void OffscreenTarget::end() {
    if (!m_begun) return;
    m_begun = false;
    // The chain is unwound before the renderer is looked up, so it stays right even without one.
    // If B began inside A, ending B makes A current and binds A's framebuffer again.
    g_current = m_previous;
    m_previous = nullptr;
    Renderer* r = Renderer::current();
    if (!r) return;
    GlApi& gl = r->gl();
    gl.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previousFramebuffer));
    gl.viewport(m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
}

// Works whether or not the target is begun, because it binds its own framebuffer and then restores
// the previous one.
bool OffscreenTarget::readPixels(Image& out) {
    Renderer* r = Renderer::current();
    if (!r || r->contextId() != m_context) return false;
    GlApi& gl = r->gl();
    GLint previous = 0;
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    std::vector<unsigned char> px(rowBytes * static_cast<std::size_t>(m_height));
    // Rows must be packed as `px` is sized: at alignment 8, a row of 3 pixels, 12 bytes, would be
    // padded to 16.
    gl.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.readPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    gl.bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL rows start at the bottom; images start at the top.
    std::vector<unsigned char> rows(px.size());
    // With a height of 3, image rows 0, 1, 2 come from GL rows 2, 1, 0.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&rows[static_cast<std::size_t>(y) * rowBytes],
                    &px[static_cast<std::size_t>(m_height - 1 - y) * rowBytes], rowBytes);
    return out.initWithRawData(rows.data(), m_width, m_height, true);
}

}  // namespace eng
