// A sprite: a node that draws a rectangle of a texture.
//
// The picture comes from a sprite frame, a texture and a rectangle (points),
// or a whole image file; `setTexture(nullptr)` leaves it without a picture
// and a zero rectangle, and such a sprite draws nothing. Colour and opacity
// tint the quad; with a premultiplied texture the colour is scaled by the
// opacity too. The blend function follows the texture's alpha form unless
// set. The program is nullable: without one the default position-texture-
// colour program draws.
//
// For a batch of many sprites of one texture, `quadIn` gives the sprite's
// quad under a transform (usually its node-to-parent transform), ready for a
// QuadAtlas; the atlas then draws them all with one call.
#pragma once

#include <string>

#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/scene/node.h"

namespace eng {

class GlProgram;

class Sprite : public Node {
public:
    // Autoreleased sprites, or null when initialisation fails.
    static Sprite* create();
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);

    Sprite();
    ~Sprite() override;

    virtual bool init();
    virtual bool initWithFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture* texture, const Rect& rect);

    // A null texture also zeroes the rectangle.
    virtual void setTexture(Texture* texture);
    Texture* texture() const { return m_texture.get(); }
    // The rectangle of the texture in points; the content size follows it.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed);
    const Rect& textureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    virtual void setDisplayFrame(SpriteFrame* frame);
    // The frame last set, or null.
    SpriteFrame* displayFrame() const { return m_frame.get(); }
    // Whether `frame` shows: same texture and same rectangle.
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    virtual const Color3B& getColor() const { return m_color; }
    virtual void setColor(const Color3B& color);
    // Fixed type text of the plain sprite; subclasses return their own.
    virtual const std::string& TypeName() const;
    virtual std::uint8_t getOpacity() const { return m_opacity; }
    virtual void setOpacity(std::uint8_t opacity);

    void setBlendFunc(GLenum src, GLenum dst);
    GLenum blendSrc() const { return m_blendSrc; }
    GLenum blendDst() const { return m_blendDst; }
    void setShaderProgram(GlProgram* program);
    GlProgram* shaderProgram() const { return m_program.get(); }

    void draw() override;

    // The quad in the sprite's own space.
    const Quad& quad() const { return m_quad; }
    // The quad with every corner put through `t`.
    Quad quadIn(const AffineTransform& t) const;

    static const std::string& TYPE_NAME();

private:
    void updateQuadPositions();
    void updateQuadTexCoords();
    void updateQuadColor();
    void updateBlendFromTexture();

    Ref<Texture> m_texture;
    Ref<SpriteFrame> m_frame;
    Ref<GlProgram> m_program;
    Rect m_rect;
    bool m_rectRotated = false;
    Point m_offset;  // of the trimmed rectangle inside the untrimmed size
    bool m_flipX = false, m_flipY = false;
    Color3B m_color;
    std::uint8_t m_opacity = 255;
    GLenum m_blendSrc = GL_ONE, m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    bool m_blendSet = false;
    Quad m_quad;
};

}  // namespace eng
