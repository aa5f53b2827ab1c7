// A label of TrueType text: a sprite whose texture is the text drawn by the
// glyph renderer. Any change to the text, font, size, dimensions, alignment
// or outline draws the texture again.
//
// Sizes go to the glyph renderer in pixels (points times the content scale);
// the outline colour as 0xRRGGBB. The shadow values are kept as given by
// default only: setting a shadow changes nothing, and the shadow angle reads
// back as the stored angle less 180.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/sprite.h"
#include "engine/text/glyph_renderer.h"

namespace eng {

class FontLabel : public Sprite {
public:
    static FontLabel* create(const std::string& text, const std::string& font, float size);
    static FontLabel* create(const std::string& text, const Size& dimensions, TextHAlign h, TextVAlign v,
                             const std::string& font, float size);

    bool initWithString(const std::string& text, const std::string& font, float size);
    bool initWithString(const std::string& text, const Size& dimensions, TextHAlign h, TextVAlign v,
                        const std::string& font, float size);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setFontName(const std::string& font);
    const std::string& fontName() const { return m_font; }
    void setFontSize(float size);
    float fontSize() const { return m_size; }
    void setDimensions(const Size& dimensions);
    const Size& dimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);

    // A width below 0 keeps the old width; the colour is always taken.
    void setLineStroke(float width, const Color3B& color);
    // Kept for the callers that set one: the shadow stays as it is.
    void setShadow(float width, const Color3B& color, int type, float angle);
    float getShadowAngle() const { return m_shadowAngle - 180.0f; }

    // The added values, readable by the text-field adapter.
    float m_shadowWidth = 0;
    float m_shadowAngle = 135.0f;
    Color3B m_shadowColor{255, 255, 255};
    int m_shadowType = -1;
    float m_outlineWidth = 0;
    Color3B m_outlineColor{255, 255, 255};

    // What the last texture was drawn from.
    const FontSpec& lastFont() const { return m_lastFont; }
    int textureBuilds() const { return m_builds; }

private:
    void rebuild();

    std::string m_text;
    std::string m_font;
    float m_size = 0;
    Size m_dimensions;
    TextHAlign m_hAlign = TextHAlign::CENTER;
    TextVAlign m_vAlign = TextVAlign::TOP;
    FontSpec m_lastFont;
    int m_builds = 0;
};

}  // namespace eng
