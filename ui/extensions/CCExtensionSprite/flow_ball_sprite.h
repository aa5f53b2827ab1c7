// A ball gauge: liquid that flows and fills to a percentage, drawn from four
// images (base on unit 0, the fifth image, the flow and the base mask on
// units 1 to 3) by the "Ball.vsh"/"Ball.psh" program.
//
// A fill takes ten frames whatever the frame time: each update moves the
// percent a tenth of the way from where the fill started.
#pragma once

#include <string>

#include "ui/extensions/CCExtensionSprite/shader_sprite.h"

class CCFlowBallSprite : public eng::Sprite {
public:
    static CCFlowBallSprite* create(const std::string& base, const std::string& flow, const std::string& fifth,
                                    const std::string& baseMask);
    static const std::string& TYPE_NAME();
    const std::string& TypeName() const override { return TYPE_NAME(); }

    virtual bool initWithSprite(const std::string& base, const std::string& flow, const std::string& fifth,
                                const std::string& baseMask);
    virtual bool setShaders();
    virtual bool setBaseImage(const std::string& file);
    virtual bool setFlowImage(const std::string& file);
    virtual bool setFifthImage(const std::string& file);
    virtual bool setBaseMaskImage(const std::string& file);
    virtual void setFlowPercent(float percent);
    virtual eng::SpriteFrame* getFlowFrame() const { return m_flowFrame.get(); }
    virtual void setFlowFrame(eng::SpriteFrame* frame) { shader_sprite::setFrame(m_flowFrame, frame, true); }
    virtual eng::SpriteFrame* getFifthFrame() const { return m_fifthFrame.get(); }
    virtual void setFifthFrame(eng::SpriteFrame* frame) { shader_sprite::setFrame(m_fifthFrame, frame, true); }
    virtual eng::SpriteFrame* getBaseMaskFrame() const { return m_baseMaskFrame.get(); }
    virtual void setBaseMaskFrame(eng::SpriteFrame* frame) { shader_sprite::setFrame(m_baseMaskFrame, frame, false); }
    virtual GLint getTextureLocation() const { return m_baseLocation; }
    virtual void setTextureLocation(GLint loc) { m_baseLocation = loc; }
    virtual GLint getFifthLocation() const { return m_fifthLocation; }
    virtual void setFifthLocation(GLint loc) { m_fifthLocation = loc; }
    virtual GLint getFlowLocation() const { return m_flowLocation; }
    virtual void setFlowLocation(GLint loc) { m_flowLocation = loc; }
    virtual GLint getBaseMaskLocation() const { return m_baseMaskLocation; }
    virtual void setBaseMaskLocation(GLint loc) { m_baseMaskLocation = loc; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

    float flowPercent() const { return m_flowPercent.v[0]; }
    float flowTick() const { return m_flowTick.v[0]; }
    bool isAnimating() const { return m_animating; }

private:
    eng::Ref<eng::SpriteFrame> m_flowFrame;
    eng::Ref<eng::SpriteFrame> m_fifthFrame;
    eng::Ref<eng::SpriteFrame> m_baseMaskFrame;
    // Sampler locations are signed: -1 is "not in the program".
    GLint m_baseLocation = -1;
    GLint m_fifthLocation = -1;
    GLint m_flowLocation = -1;
    GLint m_baseMaskLocation = -1;
    eng::CCUniform1f m_flowPercent{"flow_percent", 0.0f};
    eng::CCUniform1f m_flowTick{"flow_tick", 0.1f};
    float m_target = 0;
    float m_step = 0;
    bool m_animating = false;
    bool m_boxShown = false;
};
