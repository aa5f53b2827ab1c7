/*
 * Draws a normal image combined with a mask image by a shader program. Creation loads the program,
 * looks up the mask sampler and then sets both images. Each draw binds the mask, uploads the uv
 * speed and leaves the drawing to the base sprite.
 */
#include "ui/extensions/CCExtensionSprite/mask_sprite.h"

#include "engine/base/diagnostics.h"

const std::string& CCMaskSprite::TYPE_NAME() {
    static const std::string name = "CCMaskSprite";
    return name;
}

CCMaskSprite* CCMaskSprite::create(const std::string& normal, const std::string& mask, const std::string& unused1,
                                   const std::string& unused2) {
    auto* s = new CCMaskSprite();
    if (!s->initWithMaskSprite(normal, mask, unused1, unused2)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool CCMaskSprite::initWithMaskSprite(const std::string& normal, const std::string& mask, const std::string&,
                                      const std::string&) {
    // The program is required, the images are not: their setters' results are ignored here.
    if (!init() || !setShaders()) return false;
    setNormalImage(normal);
    setMaskImage(mask);
    return true;
}

bool CCMaskSprite::setShaders() {
    eng::GlProgram* p = shader_sprite::loadProgram("PosTexcColor.vsh", "Mask.psh");
    setShaderProgram(p);
    if (p) {
        m_maskLocation = p->uniformLocation("u_mask");
        // A program without the mask sampler shows the assertion box, yet creation goes on and
        // succeeds.
        if (m_maskLocation == -1) eng::assertBox(__FILE__, __func__, __LINE__);
    } else {
        m_maskLocation = -1;
    }
    shader_sprite::checkGl("setShaders", __LINE__);
    return p != nullptr;
}

bool CCMaskSprite::setNormalImage(const std::string& file) {
    shader_sprite::showImage(this, file);
    return true;
}

bool CCMaskSprite::setMaskImage(const std::string& file) {
    eng::SpriteFrame* f = shader_sprite::frameByFile(file);
    setMaskFrame(f);
    // False means no frame was found; the mask frame has then been set to null.
    return f != nullptr;
}

void CCMaskSprite::onEnter() {
    eng::Sprite::onEnter();
    scheduleUpdate();
}

void CCMaskSprite::onExit() {
    // Undoes the scheduling of onEnter, so the node gets updates only while on stage.
    unscheduleUpdate();
    eng::Sprite::onExit();
}

void CCMaskSprite::draw() {
    if (!shader_sprite::beginDraw(this, m_boxShown)) return;
    eng::GlProgram* p = shaderProgram();
    // The mask goes to unit 1, and must be bound before the base draw below.
    shader_sprite::bindUnit(p, 1, m_maskFrame.get(), m_maskLocation);
    m_uvSpeed.setToProgram(p);
    eng::Sprite::draw();
}
