/*
 * Keeps the text and its style in fields and turns them into a texture that the base sprite shows.
 * Creation runs through initWithString(), which fills the fields and then calls rebuild(); the
 * setters store one value and call rebuild() again. rebuild() reads the fields alone, so a setter
 * must store its value before the call. Text that cannot be drawn leaves a label without a
 * texture, not a failed one.
 */
#include "engine/scene/font_label.h"

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

FontLabel* FontLabel::create(const std::string& text, const std::string& font, float size) {
    return create(text, Size(), TextHAlign::CENTER, TextVAlign::TOP, font, size);
}

FontLabel* FontLabel::create(const std::string& text, const Size& dimensions, TextHAlign h, TextVAlign v,
                             const std::string& font, float size) {
    auto* l = new FontLabel();
    // On failure the new object is released here and the caller gets null. On success it is
    // autoreleased, so a caller that wants to keep it must retain it or add it to a parent.
    if (!l->initWithString(text, dimensions, h, v, font, size)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool FontLabel::initWithString(const std::string& text, const std::string& font, float size) {
    return initWithString(text, Size(), TextHAlign::CENTER, TextVAlign::TOP, font, size);
}

bool FontLabel::initWithString(const std::string& text, const Size& dimensions, TextHAlign h, TextVAlign v,
                               const std::string& font, float size) {
    if (!init()) return false;
    // The fields are set directly, not through the setters, so that one texture is built instead
    // of one for each value. The result is true even if rebuild() could not draw the text.
    m_dimensions = dimensions;
    m_hAlign = h;
    m_vAlign = v;
    m_font = font;
    m_size = size;
    m_text = text;
    rebuild();
    return true;
}

void FontLabel::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    rebuild();
}

void FontLabel::setFontName(const std::string& font) {
    if (font == m_font) return;
    m_font = font;
    rebuild();
}

void FontLabel::setFontSize(float size) {
    if (size == m_size) return;
    m_size = size;
    rebuild();
}

void FontLabel::setDimensions(const Size& d) {
    if (d.width == m_dimensions.width && d.height == m_dimensions.height) return;
    m_dimensions = d;
    rebuild();
}

void FontLabel::setHorizontalAlignment(TextHAlign a) {
    if (a == m_hAlign) return;
    m_hAlign = a;
    rebuild();
}

void FontLabel::setVerticalAlignment(TextVAlign a) {
    if (a == m_vAlign) return;
    m_vAlign = a;
    rebuild();
}

void FontLabel::setLineStroke(float width, const Color3B& color) {
    if (width >= 0) m_outlineWidth = width;
    m_outlineColor = color;
    // There is no equality check here, so setting the same stroke again draws again. An empty
    // label only stores the values, and the next text is drawn with them.
    if (!m_text.empty()) rebuild();
}

void FontLabel::setShadow(float, const Color3B&, int, float) {}

void FontLabel::rebuild() {
    Renderer* r = Renderer::current();
    // Without a renderer the scale is 1. At scale 2, size 20 asks for 40-pixel text, and a box
    // 50.6 wide becomes 101.2, cut to 101.
    const float k = r ? r->contentScaleFactor() : 1.0f;
    FontSpec f;
    f.name = m_font;
    f.size = m_size * k;
    f.width = static_cast<int>(m_dimensions.width * k);
    f.height = static_cast<int>(m_dimensions.height * k);
    f.hAlign = m_hAlign;
    f.vAlign = m_vAlign;
    f.strokeWidth = m_outlineWidth * k;
    // Red 255, green 128 and blue 0 pack to 0xFF8000.
    f.strokeColor = (static_cast<std::uint32_t>(m_outlineColor.r) << 16) |
                    (static_cast<std::uint32_t>(m_outlineColor.g) << 8) | m_outlineColor.b;
    // The glyphs are filled white; the text gets its colour from the sprite, which is how
    // FontTextField::draw() tints the placeholder.
    f.fillColor = 0xFFFFFF;
    // Recorded before the drawing, so empty and failed builds also count and also replace the last
    // font.
    m_lastFont = f;
    ++m_builds;
    auto image = Ref<Image>::adopt(new Image());
    auto texture = Ref<Texture>::adopt(new Texture());
    // The order matters: empty text never reaches the image, and the texture is made only from an
    // image that was drawn.
    if (m_text.empty() || !image->initWithString(m_text, f) || !texture->initWithImage(image.get())) {
        if (!m_text.empty()) logLine("[text] the label text cannot be drawn with font '%s'", m_font.c_str());
        // Drops the old picture so that the label does not go on showing its previous text.
        setTexture(nullptr);
        setTextureRect(Rect());
        return;
    }
    setTexture(texture.get());
    setTextureRect(Rect(0, 0, texture->contentWidth(), texture->contentHeight()));
}

}  // namespace eng
