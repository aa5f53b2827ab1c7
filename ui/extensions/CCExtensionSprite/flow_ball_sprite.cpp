/*
 * Draws a ball gauge whose liquid level glides to a new percentage while its flow keeps moving.
 * Creation loads the program first and then the four images. While the node is on stage, update
 * advances the two animated values, and draw binds the extra images, uploads those values and lets
 * the base sprite draw. setFlowPercent only sets up the fill; update carries it out.
 */
#include "ui/extensions/CCExtensionSprite/flow_ball_sprite.h"

#include <cmath>

const std::string& CCFlowBallSprite::TYPE_NAME() {
    static const std::string name = "CCFlowBallSprite";
    return name;
}

CCFlowBallSprite* CCFlowBallSprite::create(const std::string& base, const std::string& flow, const std::string& fifth,
                                           const std::string& baseMask) {
    auto* s = new CCFlowBallSprite();
    if (!s->initWithSprite(base, flow, fifth, baseMask)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool CCFlowBallSprite::initWithSprite(const std::string& base, const std::string& flow, const std::string& fifth,
                                      const std::string& baseMask) {
    // Only a failed base init or a missing program fails creation. The results of the image
    // setters are ignored, so a missing image still gives a sprite.
    if (!init() || !setShaders()) return false;
    setBaseImage(base);
    setFlowImage(flow);
    setFifthImage(fifth);
    setBaseMaskImage(baseMask);
    return true;
}

bool CCFlowBallSprite::setShaders() {
    eng::GlProgram* p = shader_sprite::loadProgram("Ball.vsh", "Ball.psh");
    setShaderProgram(p);
    if (p) {
        m_baseLocation = p->uniformLocation("u_texture_base");
        m_fifthLocation = p->uniformLocation("u_texture_firth");
        m_flowLocation = p->uniformLocation("u_texture_flow");
        m_baseMaskLocation = p->uniformLocation("u_texture_basemask");
    } else {
        m_baseLocation = m_fifthLocation = m_flowLocation = m_baseMaskLocation = -1;
    }
    shader_sprite::checkGl("setShaders", __LINE__);
    return p != nullptr;
}

bool CCFlowBallSprite::setBaseImage(const std::string& file) {
    shader_sprite::showImage(this, file);
    return true;
}

bool CCFlowBallSprite::setFlowImage(const std::string& file) {
    eng::SpriteFrame* f = shader_sprite::frameByFile(file);
    setFlowFrame(f);
    return f != nullptr;
}

bool CCFlowBallSprite::setFifthImage(const std::string& file) {
    eng::SpriteFrame* f = shader_sprite::frameByFile(file);
    setFifthFrame(f);
    return f != nullptr;
}

bool CCFlowBallSprite::setBaseMaskImage(const std::string& file) {
    eng::SpriteFrame* f = shader_sprite::frameByFile(file);
    setBaseMaskFrame(f);
    return f != nullptr;
}

void CCFlowBallSprite::setFlowPercent(float percent) {
    m_target = percent;
    // Measured from the level shown now, so a call during a fill starts a new ten-step fill from
    // there. From 0.2 to 0.8 the step is 0.6 and each update adds 0.06.
    m_step = percent - m_flowPercent.v[0];
    m_animating = true;
}

void CCFlowBallSprite::onEnter() {
    eng::Sprite::onEnter();
    // Updates run only between onEnter and onExit, so flow and fill pause off stage.
    scheduleUpdate();
}

void CCFlowBallSprite::onExit() {
    unscheduleUpdate();
    eng::Sprite::onExit();
}

void CCFlowBallSprite::update(float dt) {
    float& tick = m_flowTick.v[0];
    tick += dt * 0.1f;
    // Subtracting 2 instead of resetting keeps the overshoot. At 0.1 per second a full cycle takes
    // 20 seconds.
    if (tick > 2.0f) tick -= 2.0f;
    if (m_animating) {
        m_flowPercent.v[0] += m_step * 0.1f;
        // Ten float additions may not hit the target exactly, hence the tolerance. The level is
        // left where it landed, not set to the target.
        if (std::fabs(m_flowPercent.v[0] - m_target) <= 0.001f) m_animating = false;
    }
}

void CCFlowBallSprite::draw() {
    if (!shader_sprite::beginDraw(this, m_boxShown)) return;
    eng::GlProgram* p = shaderProgram();
    // Units and uniforms must be set before the base draw, which issues the geometry that uses
    // them.
    shader_sprite::bindUnit(p, 1, m_fifthFrame.get(), m_fifthLocation);
    shader_sprite::bindUnit(p, 2, m_flowFrame.get(), m_flowLocation);
    shader_sprite::bindUnit(p, 3, m_baseMaskFrame.get(), m_baseMaskLocation);
    m_flowPercent.setToProgram(p);
    m_flowTick.setToProgram(p);
    eng::Sprite::draw();
}
