/*
 * Builds particle effects, skeleton animations and map objects from file names and hangs them in
 * the widget tree as children. A name is converted to UTF-8 and checked against the resource
 * folders before a loader gets it. The effect and spine widgets keep the stored names apart from
 * the built child, so the child can be dropped and later built again from them. Their child
 * pointers are plain ones that the tree keeps alive, so removing a child must also clear its
 * pointer.
 */
#include "ui/widgets/ui_effect.h"

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/renderer.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/spine/spine_node.h"
#include "ui/extensions/CCExtensionSprite/shader_sprite.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/skeleton/skeleton_sprite.h"

namespace {

// The UTF-8 form of a stored name, or empty (with a log line) when it would
// leave the resource folders.
bool containedName(const char* what, const std::string& stored, std::string& out) {
    // The converted name is both the one tested and the one handed back, so callers must load from
    // `out`, not from the stored name, and stop on false.
    out = UIToUtf8(stored);
    if (eng::FileAccess::isContainedPath(out)) return true;
    eng::logLine("%s: file \"%s\" leaves the resource folders, not loaded", what, out.c_str());
    out.clear();
    return false;
}

float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

}  // namespace

// ---- effect ---------------------------------------------------------------------------------------

CUIEffect* CUIEffect::create() {
    auto* n = new CUIEffect();
    n->autorelease();
    return n;
}

void CUIEffect::InitNode(bool createNow) {
    // The name is passed on unconverted, so `m_effectName` stays in the form that `CopyNodeData`
    // writes back to a record.
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_EFFECT)
        SetEffectByFile(m_layoutData->GetString(UIA_EffectFile), createNow);
    CUINode::InitNode(createNow);
}

void CUIEffect::dropEffect() {
    if (!m_effect) return;
    // Removal may destroy the effect, since the tree holds it; the pointer is cleared at once so
    // that `StopSystem` and `ResetSystem` find null. The name stays for `ReCreateRes`.
    m_effect->removeFromParent(true);
    m_effect = nullptr;
}

void CUIEffect::SetEffectByFile(const std::string& file, bool load) {
    if (!load) {
        m_effectName = file;
        return;
    }
    // The test is on the name, not the effect: a name kept earlier without `load` counts as
    // current too, and it takes `ReCreateRes` to build it.
    if (file == m_effectName) return;
    dropEffect();
    std::string path;
    if (!containedName("effect widget", file, path)) return;
    eng::ParticleEmitter* effect = eng::ParticleEmitter::create(path);
    if (!effect) return;
    effect->setAnchorPoint(eng::Point(0, 0));
    effect->setPosition(0, 0);
    addChild(effect);
    effect->stopSystem();
    m_effect = effect;
    m_effectName = file;
}

void CUIEffect::StopSystem() {
    if (m_effect) m_effect->stopSystem();
}

void CUIEffect::ResetSystem() {
    if (m_effect) m_effect->resetSystem();
}

void CUIEffect::FreeRes() { dropEffect(); }

void CUIEffect::ReCreateRes() {
    if (m_effectName.empty()) return;
    // The copy is needed because `SetEffectByFile` takes a reference, and the member is emptied
    // before the call. Emptying it gets past the same-name test, which would otherwise return
    // without loading.
    const std::string name = m_effectName;
    m_effectName.clear();
    SetEffectByFile(name, true);
}

void CUIEffect::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (record && record->GetType() == UI_NODE_EFFECT) record->SetString(UIA_EffectFile, m_effectName);
}

// ---- spine ----------------------------------------------------------------------------------------

CUISpine* CUISpine::create() {
    auto* n = new CUISpine();
    n->autorelease();
    return n;
}

void CUISpine::SetSpineWithFile(const char* json, const char* atlas, float scale, bool build) {
    // The scale is stored on each call but reaches a skeleton only through `CreateNode`: with
    // `build` false, a skeleton already shown keeps its old files and scale.
    if (json) m_jsonFile = json;
    if (atlas) m_atlasFile = atlas;
    m_scale = scale;
    if (m_jsonFile.empty())
        FreeRes();
    else if (build)
        CreateNode();
}

void CUISpine::CreateNode() {
    // The old skeleton goes first, so a missing name or a refused path leaves the widget without a
    // child, not with the previous animation.
    FreeRes();
    if (m_jsonFile.empty() || m_atlasFile.empty() || m_spine) return;
    std::string json, atlas;
    if (!containedName("spine widget", m_jsonFile, json) || !containedName("spine widget", m_atlasFile, atlas)) return;
    m_spine = eng::SpineNode::createWithFile(json, atlas, m_scale);
    if (m_spine) addChild(m_spine);
}

void CUISpine::InitNode(bool createNow) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_SPINE)
        SetSpineWithFile(m_layoutData->GetString(UIA_JosnFile).c_str(), m_layoutData->GetString(UIA_AtlasFile).c_str(),
                         1.0f, true);
    CUINode::InitNode(createNow);
}

void CUISpine::FreeRes() {
    if (!m_spine) return;
    m_spine->removeFromParent(true);
    m_spine = nullptr;
}

void CUISpine::ReCreateRes() {
    if (m_jsonFile.empty() || m_atlasFile.empty()) return;
    FreeRes();
    CreateNode();
}

void CUISpine::onExit() {
    // Only the child is dropped; both names and the scale stay, so `ReCreateRes` can build the
    // same skeleton again.
    CUINode::onExit();
    FreeRes();
}

void CUISpine::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_SPINE) return;
    record->SetString(UIA_JosnFile, m_jsonFile);
    record->SetString(UIA_AtlasFile, m_atlasFile);
}

float CUISpine::SetAnimation(int track, const std::string& name, bool loop) {
    const eng::SpineTrackEntry* e = m_spine ? m_spine->setAnimation(track, name, loop) : nullptr;
    return e ? e->endTime : 0.0f;
}

float CUISpine::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    const eng::SpineTrackEntry* e = m_spine ? m_spine->addAnimation(track, name, loop, delay) : nullptr;
    return e ? e->endTime : 0.0f;
}

bool CUISpine::SetSkin(const std::string& name) { return m_spine && m_spine->setSkin(name); }

// ---- map layer ------------------------------------------------------------------------------------

CUIMapLayer* CUIMapLayer::create() {
    auto* n = new CUIMapLayer();
    n->autorelease();
    return n;
}

eng::Node* CUIMapLayer::createObj(const std::string& name) {
    std::string path;
    if (!containedName("map layer", name, path)) return nullptr;
    // The part may sit anywhere in the path, and case counts: "fire.png.plist" gives a sprite
    // because ".png" is tested first, while "FIRE.PNG" matches nothing and gives null.
    auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
    if (has(".png") || has(".jpg")) {
        eng::SpriteFrame* frame = shader_sprite::frameByFile(path);
        eng::Sprite* sprite = frame ? eng::Sprite::createWithFrame(frame) : nullptr;
        if (!sprite) return nullptr;
        // At a content scale factor of 2 the sprite is set to twice its size. Skeletons get the
        // same scale; the particle and window branches set none.
        sprite->setScale(contentScale());
        addChild(sprite);
        return sprite;
    }
    if (has(".sdp")) {
        CSkeletonSprite* skeleton = CSkeletonSprite::create();
        addChild(skeleton);
        skeleton->InitWithSkeletonParts(path.c_str(), nullptr);
        skeleton->PlayAction(true, false, -1);
        skeleton->SetActionLoop(true);
        skeleton->setScale(contentScale());
        return skeleton;
    }
    if (has(".plist")) {
        eng::ParticleEmitter* effect = eng::ParticleEmitter::create(path);
        if (!effect) return nullptr;
        effect->setPositionType(eng::ParticleEmitter::RELATIVE);
        addChild(effect);
        return effect;
    }
    if (has(".uii")) {
        CUIInterface* window = CUIInterfaceManager::sharedManager()->LoadNewUIInterface(path);
        if (!window) return nullptr;
        addChild(window);
        return window;
    }
    return nullptr;
}
