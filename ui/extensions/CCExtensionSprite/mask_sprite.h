// An image whose texture scrolls under a mask image
// ("PosTexcColor.vsh"/"Mask.psh"; the mask on unit 1).
#pragma once

#include <string>

#include "ui/extensions/CCExtensionSprite/shader_sprite.h"

// The U and V scroll speeds are components 0 and 1 of one "uv_speed" uniform, both starting at
// 1.0. The setters change the stored pair and make no GL call themselves.
class CCMaskSprite : public eng::Sprite {
public:
    // The two trailing texts are accepted and not used.
    static CCMaskSprite* create(const std::string& normal, const std::string& mask, const std::string& unused1 = "",
                                const std::string& unused2 = "");
    static const std::string& TYPE_NAME();
    const std::string& TypeName() const override { return TYPE_NAME(); }

    virtual bool initWithMaskSprite(const std::string& normal, const std::string& mask, const std::string& unused1,
                                    const std::string& unused2);
    virtual bool setShaders();
    virtual bool setNormalImage(const std::string& file);
    virtual bool setMaskImage(const std::string& file);
    virtual void setUSpeed(float v) { m_uvSpeed.v[0] = v; }
    virtual float getUSpeed() const { return m_uvSpeed.v[0]; }
    virtual void setVSpeed(float v) { m_uvSpeed.v[1] = v; }
    virtual float getVSpeed() const { return m_uvSpeed.v[1]; }
    virtual eng::SpriteFrame* getMaskFrame() const { return m_maskFrame.get(); }
    // Passing true for `repeat` gives the mask's texture linear filtering and GL_REPEAT on both
    // axes. Those settings belong to the texture, so another sprite that shares it samples it the
    // same way. A null frame just empties the slot.
    virtual void setMaskFrame(eng::SpriteFrame* frame) { shader_sprite::setFrame(m_maskFrame, frame, true); }

    void onEnter() override;
    void onExit() override;
    void draw() override;

    GLint maskLocation() const { return m_maskLocation; }

private:
    // -1 is GL's own answer for a uniform that does not exist, and glUniform calls ignore it
    // silently.
    GLint m_maskLocation = -1;
    eng::Ref<eng::SpriteFrame> m_maskFrame;
    eng::CCUniform2f m_uvSpeed{"uv_speed", 1.0f, 1.0f};
    bool m_boxShown = false;
};
