/*
 * Manages the GL side of textures: creates names, uploads RGBA bytes, sets sampling parameters and
 * deletes names. A texture enters a process-wide list in its constructor and leaves it in its
 * destructor, and reloadAll walks that list. Pixels reach GL through upload(), which compares the
 * stored context id with the current renderer's to decide whether the name can be kept. A reload
 * takes its pixels from the retained image if there is one, otherwise from the source file.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {
// Being a function-local static, the list exists by the time the first texture registers. It holds
// plain pointers and keeps no texture alive.
std::vector<Texture*>& registry() {
    static std::vector<Texture*> list;
    return list;
}
}  // namespace

void TextureRegistry::add(Texture* t) {
    auto& l = registry();
    if (std::find(l.begin(), l.end(), t) == l.end()) l.push_back(t);
}

void TextureRegistry::remove(Texture* t) {
    auto& l = registry();
    l.erase(std::remove(l.begin(), l.end(), t), l.end());
}

std::vector<Texture*> TextureRegistry::all() { return registry(); }

// Walks the copy that all() returns, so a change to the registry during a reload does not upset
// the iteration.
int TextureRegistry::reloadAll() {
    int failed = 0;
    for (Texture* t : all())
        if (!t->reload()) ++failed;
    return failed;
}

Texture::Texture() { TextureRegistry::add(this); }

Texture::~Texture() {
    TextureRegistry::remove(this);
    dropName();
}

void Texture::dropName() {
    Renderer* r = Renderer::current();
    // A name is only a number within its own context; in another one it could denote a different
    // texture, so there it is dropped without a GL delete.
    if (m_name && r && r->contextId() == m_context) {
        r->forgetTexture(m_name);
        r->gl().deleteTextures(1, &m_name);
    }
    m_name = 0;
}

// 200 pixels at scale factor 2 give 100 points; with no current renderer the factor is 1.
float Texture::contentWidth() const {
    Renderer* r = Renderer::current();
    return static_cast<float>(m_pixelsWide) / (r ? r->contentScaleFactor() : 1.0f);
}

float Texture::contentHeight() const {
    Renderer* r = Renderer::current();
    return static_cast<float>(m_pixelsHigh) / (r ? r->contentScaleFactor() : 1.0f);
}

bool Texture::upload(Image* image) {
    Renderer* r = Renderer::current();
    if (!r || !image || !image->data() || image->getBitsPerComponent() != 8) return false;
    GlApi& gl = r->gl();
    // A name from another context is abandoned, and a new one generated; in the same context the
    // name is reused.
    if (!m_name || m_context != r->contextId()) {
        m_name = 0;
        gl.genTextures(1, &m_name);
        m_context = r->contextId();
    }
    r->bindTexture2D(0, m_name);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->getWidth(), image->getHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  image->data());
    m_pixelsWide = image->getWidth();
    m_pixelsHigh = image->getHeight();
    m_premultiplied = image->isPremultiplied();
    // A new GL name starts with a minifying filter that expects mipmaps, and only level 0 is
    // uploaded, so the parameters must be set here.
    applyParams();
    return true;
}

void Texture::applyParams() {
    Renderer* r = Renderer::current();
    if (!r || !m_name) return;
    GlApi& gl = r->gl();
    r->bindTexture2D(0, m_name);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_params.minFilter);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_params.magFilter);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m_params.wrapS);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m_params.wrapT);
}

bool Texture::initWithImage(Image* image) {
    if (!image || !image->data()) return false;
    if (!upload(image)) return false;
    // Without a source file this image is the only source for a reload, so it is retained.
    if (m_sourceFile.empty()) m_sourceImage = image;
    return true;
}

bool Texture::updateWithImage(Image* image, GLint filter) {
    Renderer* r = Renderer::current();
    if (!m_name || !r || r->contextId() != m_context) {
        ENG_ASSERT_BOX(m_name != 0 && r && r->contextId() == m_context);
        return false;
    }
    if (!image || !image->data()) return false;
    // Set before upload(), which applies them to the texture.
    m_params.minFilter = filter;
    m_params.magFilter = filter;
    m_params.wrapS = GL_CLAMP_TO_EDGE;
    m_params.wrapT = GL_CLAMP_TO_EDGE;
    if (!upload(image)) return false;
    // The new pixels are what a reload must restore.
    m_sourceFile.clear();
    m_sourceImage = image;
    return true;
}

void Texture::setParams(const TexParams& params) {
    m_params = params;
    applyParams();
}

void Texture::setSourceFile(const std::string& fullPath) {
    m_sourceFile = fullPath;
    if (!fullPath.empty()) m_sourceImage.reset();
}

bool Texture::reload() {
    Ref<Image> image = m_sourceImage;
    if (!image && !m_sourceFile.empty()) {
        image = Ref<Image>::adopt(new Image());
        if (!image->initWithFile(m_sourceFile)) image.reset();
    }
    Renderer* r = Renderer::current();
    if (!r || r->contextId() != m_context) m_name = 0;  // it belonged to the lost context
    // The stale name is already cleared at this point, so a failure cannot leave a name from the
    // lost context behind.
    if (!image) {
        logLine("[render] Failed to reload texture '%s': its pixels are gone.", m_sourceFile.c_str());
        return false;
    }
    return upload(image.get());
}

}  // namespace eng
