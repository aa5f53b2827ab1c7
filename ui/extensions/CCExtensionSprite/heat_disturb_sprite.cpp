/*
 * Draws an image through the heat-haze program. Creation loads the program and then the image,
 * whose original size becomes the resolution uniform. On stage, update adds frame time to the time
 * uniform, and draw writes every uniform before the base sprite draws.
 */
#include "ui/extensions/CCExtensionSprite/heat_disturb_sprite.h"

const std::string& CCHeatDisturbSprite::TYPE_NAME() {
    static const std::string name = "CCHeatDisturbSprite";
    return name;
}

CCHeatDisturbSprite* CCHeatDisturbSprite::create(const std::string& image, const std::string& unused1,
                                                 const std::string& unused2) {
    auto* s = new CCHeatDisturbSprite();
    if (!s->initWithShader(image, unused1, unused2)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

// Holds addresses of this object's own members, listed in the order draw writes them.
CCHeatDisturbSprite::CCHeatDisturbSprite()
    : m_order{&m_resolution, &m_time,      &m_speed, &m_speedX, &m_speedY,  &m_intensity,
              &m_steps,      &m_frequency, &m_angle, &m_delta,  &m_intence, &m_emboss} {}

bool CCHeatDisturbSprite::initWithShader(const std::string& image, const std::string&, const std::string&) {
    if (!init() || !setShaders()) return false;
    // The result is ignored: a missing image leaves an empty sprite, not a failed creation.
    setImage(image);
    return true;
}

bool CCHeatDisturbSprite::setShaders() {
    eng::GlProgram* p = shader_sprite::loadProgram("PosTexc.vsh", "HeatNew.psh");
    setShaderProgram(p);
    return p != nullptr;
}

bool CCHeatDisturbSprite::setImage(const std::string& file) {
    eng::SpriteFrame* f = shader_sprite::frameByFile(file);
    if (!f) {
        // Without a frame the old picture is cleared, while the resolution keeps its last values.
        setTexture(nullptr);
        setTextureRect(eng::Rect{});
        return false;
    }
    setDisplayFrame(f);
    m_resolution.v[0] = f->originalWidth();
    m_resolution.v[1] = f->originalHeight();
    return true;
}

void CCHeatDisturbSprite::onEnter() {
    eng::Sprite::onEnter();
    scheduleUpdate();
}

void CCHeatDisturbSprite::onExit() {
    unscheduleUpdate();
    eng::Sprite::onExit();
}

// Time stands still off stage, because onExit unschedules the update.
void CCHeatDisturbSprite::update(float dt) { m_time.v[0] += dt; }

void CCHeatDisturbSprite::draw() {
    if (!shader_sprite::beginDraw(this, m_boxShown)) return;
    eng::GlProgram* p = shaderProgram();
    for (eng::CCUniform* u : m_order) u->setToProgram(p);
    eng::Sprite::draw();
}
