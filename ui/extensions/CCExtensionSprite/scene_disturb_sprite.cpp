/*
 * Builds a sprite that keeps the name of a distortion texture and compiles no shader.
 */
#include "ui/extensions/CCExtensionSprite/scene_disturb_sprite.h"

const std::string& CCSceneDisturbSprite::TYPE_NAME() {
    static const std::string name = "CCSceneDisturbSprite";
    return name;
}

CCSceneDisturbSprite* CCSceneDisturbSprite::create(const std::string& image) {
    auto* s = new CCSceneDisturbSprite();
    if (!s->initWithShader(image)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool CCSceneDisturbSprite::initWithShader(const std::string& image) {
    // The name is stored after both steps succeed; on failure `create` releases the half-built
    // sprite and returns null.
    if (!init() || !setShaders()) return false;
    setDisturbTextureName(image);
    return true;
}
