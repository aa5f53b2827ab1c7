// An image under a moving heat-haze distortion ("PosTexc.vsh"/"HeatNew.psh"),
// tuned by ten values; "time" advances with the frames.
#pragma once

#include <string>

#include "ui/extensions/CCExtensionSprite/shader_sprite.h"

// The tuning values live directly in uniform objects, so a setter only stores a number and the
// next draw uploads it. Resolution and time have no setters: setImage and update maintain them.
class CCHeatDisturbSprite : public eng::Sprite {
public:
    // The two trailing texts are accepted and not used.
    static CCHeatDisturbSprite* create(const std::string& image, const std::string& unused1 = "",
                                       const std::string& unused2 = "");
    CCHeatDisturbSprite();
    static const std::string& TYPE_NAME();
    const std::string& TypeName() const override { return TYPE_NAME(); }

    virtual bool initWithShader(const std::string& image, const std::string& unused1, const std::string& unused2);
    virtual bool setShaders();
    virtual bool setImage(const std::string& file);

    void setSpeed(float v) { m_speed.v[0] = v; }
    void setSpeedX(float v) { m_speedX.v[0] = v; }
    void setSpeedY(float v) { m_speedY.v[0] = v; }
    void setIntensity(float v) { m_intensity.v[0] = v; }
    // An integer uniform, unlike the other tuning values.
    void setSteps(int v) { m_steps.v[0] = v; }
    void setFrequency(float v) { m_frequency.v[0] = v; }
    // Takes whole numbers but stores a float, because the uniform is declared as one.
    void setAngle(int v) { m_angle.v[0] = static_cast<float>(v); }
    void setDelta(float v) { m_delta.v[0] = v; }
    void setIntence(float v) { m_intence.v[0] = v; }
    void setEmboss(float v) { m_emboss.v[0] = v; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

    // The uniforms in the order they are written.
    static constexpr int UNIFORM_COUNT = 12;
    // The index must be from 0 to UNIFORM_COUNT - 1; it is not checked.
    const eng::CCUniform& uniformAt(int i) const { return *m_order[i]; }
    float time() const { return m_time.v[0]; }
    float angle() const { return m_angle.v[0]; }
    const float* resolution() const { return m_resolution.v; }

private:
    // The quoted names are the lookup keys in the shader program, so renaming one here needs the
    // same change in the shader. The resolution stays 0 by 0 until an image has loaded.
    eng::CCUniform2f m_resolution{"resolution", 0.0f, 0.0f};
    eng::CCUniform1f m_time{"time", 0.0f};
    eng::CCUniform1f m_speed{"speed", 0.2f};
    eng::CCUniform1f m_speedX{"speed_x", 0.3f};
    eng::CCUniform1f m_speedY{"speed_y", 0.3f};
    eng::CCUniform1f m_intensity{"intensity", 3.0f};
    eng::CCUniform1i m_steps{"steps", 8};
    eng::CCUniform1f m_frequency{"frequency", 4.0f};
    eng::CCUniform1f m_angle{"angle", 7.0f};
    eng::CCUniform1f m_delta{"delta", 20.0f};
    eng::CCUniform1f m_intence{"intence", 400.0f};
    eng::CCUniform1f m_emboss{"emboss", 0.3f};
    // A new uniform needs its address in the constructor's list and a higher UNIFORM_COUNT. Too
    // many entries do not compile; too few leave null pointers that draw would follow.
    eng::CCUniform* m_order[UNIFORM_COUNT];
    bool m_boxShown = false;
};
