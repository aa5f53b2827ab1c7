// The stand-in for a scene distortion: no program of its own, it draws as a
// plain sprite. Its "disturbScale" is kept for whoever reads it and is never
// written to a program.
#pragma once

#include <string>

#include "ui/extensions/CCExtensionSprite/shader_sprite.h"

class CCSceneDisturbSprite : public eng::Sprite {
public:
    static CCSceneDisturbSprite* create(const std::string& image);
    static const std::string& TYPE_NAME();
    const std::string& TypeName() const override { return TYPE_NAME(); }

    virtual bool initWithShader(const std::string& image);
    virtual bool setShaders() { return true; }
    // Keeps the name only: the distortion pass that would use it is not drawn.
    virtual void setDisturbTextureName(const std::string& file) { m_disturbTexture = file; }

    float getDisturbScale() const { return m_disturbScale.v[0]; }
    void setDisturbScale(float v) { m_disturbScale.v[0] = v; }
    const std::string& disturbTextureName() const { return m_disturbTexture; }

private:
    eng::CCUniform1f m_disturbScale{"disturbScale", 0.02f};
    std::string m_disturbTexture;
};
