/*
 * Builds a tree of part sprites from loaded skeleton data, animates each part through its own
 * action on the shared action runner, and draws the parts itself. The part list m_parts decides
 * what is drawn and in what order, while the parent links decide how transforms combine, so a part
 * normally has to be in both. Loading fills the list, links the tree, sets the skin names and
 * loads the key frame images. PlayAction then creates, resumes, pauses or removes the actions, and
 * m_playing, m_loop, the flips and the skin names are stored here so that actions created later
 * pick them up. The editing methods change the list and the tree together.
 */
#include "ui/skeleton/skeleton_sprite.h"

#include <set>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/loop/frame_renderer.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_context.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "ui/extensions/CCExtensionSprite/heat_disturb_sprite.h"
#include "ui/extensions/CCExtensionSprite/mask_sprite.h"
#include "ui/extensions/CCExtensionSprite/scene_disturb_sprite.h"
#include "ui/extensions/CCExtensionSprite/shader_sprite.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"

namespace {

// Falls back to 1 when there is no engine, so a skeleton can still be built without a stage.
float contentScale() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->stage().contentScale() : 1.0f;
}

// Needs an installed SceneContext. Most callers test installed() first; PlayAction relies on
// isRunning() instead, and CreateSkeletonAtion leaves the matter to its caller.
eng::ActionRunner& runner() { return eng::SceneContext::current().actionRunner(); }

// The result belongs to the autorelease pool, so the caller must put it in a parent or a part list
// before the pool drains.
template <class T>
T* plainSprite() {
    auto* s = new T();
    s->init();
    s->autorelease();
    return s;
}

// A part for a node type, plainly initialised; shader parts get their
// texture unit and their program. Null for an unknown type when `strict`.
eng::Sprite* makePart(int type, const std::string& unit, bool strict) {
    switch (type) {
        case 1: {
            auto* s = plainSprite<CCMaskSprite>();
            s->setMaskImage(unit);
            s->setShaders();
            return s;
        }
        case 2: {
            auto* s = plainSprite<CCSceneDisturbSprite>();
            s->setDisturbTextureName(unit);
            s->setShaders();
            return s;
        }
        case 3: {
            auto* s = plainSprite<CCHeatDisturbSprite>();
            s->setImage(unit);
            s->setShaders();
            return s;
        }
        case 0: return plainSprite<eng::Sprite>();
        // The non-strict fallback keeps a node of unknown type in the tree as a plain sprite, so
        // nodes naming it as parent still find it.
        default: return strict ? nullptr : plainSprite<eng::Sprite>();
    }
}

// Whether following parent tags from `node` comes back to a node already
// passed (a loop, or a node naming itself).
bool parentChainLoops(const CSkeletonKeyFrameData& s, const CSpriteKeyFrameData& node) {
    // Starting with the node's own tag catches a node that names itself. Tags met on the way are
    // added too, so a chain that merely runs into a loop counts as well: with 1 under 2, 2 under 3
    // and 3 under 2, the second visit to 2 returns true for node 1.
    std::set<int> seen{node.tag};
    int parent = node.parentTag;
    while (parent != -1) {
        if (!seen.insert(parent).second) return true;
        const CSpriteKeyFrameData* p = s.GetSpriteKeyFrameDataByTag(parent);
        // A parent tag with no data ends the chain just as -1 does; it is not a loop.
        if (!p) return false;
        parent = p->parentTag;
    }
    return false;
}

}  // namespace

CSkeletonSprite* CSkeletonSprite::create() {
    auto* s = new CSkeletonSprite();
    s->autorelease();
    return s;
}

CSkeletonSprite::~CSkeletonSprite() = default;

// Resets playback and drops the parts but keeps m_skeleton, the flips and the stored scale. After
// a load, PlayAction must therefore be called again to start the animation.
void CSkeletonSprite::Init() {
    m_playing = false;
    m_loop = false;
    m_skinNames.clear();
    m_parts.clear();
    removeAllChildren(true);
}

void CSkeletonSprite::InitWithSkeletonParts(const char* file, const char* prefix) {
    if (!file) return;
    // Only the name is compared. Calling again with the same file and another prefix returns here,
    // with the parts, playback state and frames untouched.
    if (m_skeleton && m_skeleton->name == CSkeletonDataSerializerImpl::GetNameFromPath(file, ".sdp")) return;
    CSkeletonKeyFrameData* s =
        CSkeletonDataCache::sharedSkeletonDataCache()->LoadSkeletonParts(eng::FileAccess::shared().fullPath(file));
    if (s) s->BuildSkeletonCenter();
    // Assigned even when loading gave null, so a failed load leaves an empty skeleton sprite and
    // not the previous one.
    m_skeleton = eng::Ref<CSkeletonKeyFrameData>(s);
    Init();
    if (!m_skeleton) return;
    // All parts are created before any is linked, because a node may be listed ahead of its parent
    // and the second pass looks parents up by tag.
    for (const auto& node : m_skeleton->nodes) {
        eng::Sprite* part = makePart(node->type, node->textureUnit, false);
        part->setTag(node->tag);
        part->setAnchorPoint(node->anchorPoint);
        AddChildNode(part);
    }
    bool loopLogged = false;
    for (const auto& node : m_skeleton->nodes) {
        // Null for a root, and also for a parent tag that matches no part; both end up directly
        // under the skeleton sprite.
        eng::Node* parent = GetChildNodeByTag(node->parentTag);
        if (parent && parentChainLoops(*m_skeleton, *node)) {
            if (!loopLogged)
                eng::logLine("skeleton \"%s\": node %d has a parent chain that loops; hung under the skeleton",
                             m_skeleton->name.c_str(), node->tag);
            loopLogged = true;
            parent = nullptr;
        }
        if (!parent) parent = this;
        if (eng::Node* part = GetChildNodeByTag(node->tag)) parent->addChild(part, 0, node->tag);
    }
    // Every part starts with the skeleton's name as its skin. This must come before
    // UpdateSpriteFrame, which picks each part's key frame track by skin name.
    for (const auto& part : m_parts) m_skinNames[part->tag()] = m_skeleton->name;
    UpdateSpriteFrame(prefix);
    setScale(contentScale());
}

// Gives the key frames of each part's current skin their images. Tracks of other skins are not
// touched until a part wears them and this is called again.
void CSkeletonSprite::UpdateSpriteFrame(const char* prefix) {
    if (!m_skeleton) return;
    for (const auto& part : m_parts) {
        CSpriteKeyFrameData* node = m_skeleton->GetSpriteKeyFrameDataByTag(part->tag());
        if (!node) continue;
        CKeyFrameAnimationArray* track = node->CreateKeyFrameAnimationArray(GetSkinName(part->tag()));
        for (const auto& key : track->keys) {
            // Keys that already have a frame are left alone, so repeated calls load only what is
            // lacking and a new prefix does not replace earlier images.
            if (key->GetSpriteFrame()) continue;
            // The prefix is joined as it stands, with no separator added: "ui/" and "arm.png" give
            // "ui/arm.png", and a null prefix gives "arm.png".
            const std::string file = prefix ? std::string(prefix) + key->imageName : key->imageName;
            if (key->imageName.empty()) continue;
            key->SetSpriteFrame(shader_sprite::frameByFile(file));
        }
    }
}

// Null when the part has no action under ACTION_TAG, or when the one found is of another class.
CSkeletonNodeAction* CSkeletonSprite::actionOf(eng::Node* part) const {
    return dynamic_cast<CSkeletonNodeAction*>(runner().findByTag(CSkeletonNodeAction::ACTION_TAG, part));
}

// With `play`, existing actions resume and parts without one get a new action. Without it, `stop`
// chooses between removing the actions and pausing them where they are.
void CSkeletonSprite::PlayAction(bool play, bool stop, int times) {
    m_playing = play;
    // Before the node is running only the play flag is recorded. onEnter starts playback from it
    // later with its own arguments, so `stop` and `times` from this call are not kept.
    if (!isRunning()) return;
    // The loop runs over a copy, so changes to m_parts during it cannot upset the iteration.
    eng::RefVec<eng::Node> parts = m_parts;
    for (const auto& ref : parts) {
        eng::Node* part = ref.get();
        eng::Action* existing = runner().findByTag(CSkeletonNodeAction::ACTION_TAG, part);
        if (existing) {
            if (play) {
                runner().resumeTarget(part);
                if (auto* a = dynamic_cast<CSkeletonNodeAction*>(existing)) a->setMaxTimes(times);
            } else if (stop) {
                runner().removeAction(existing);
            } else {
                runner().pauseTarget(part);
            }
            continue;
        }
        if (!play || !m_skeleton) continue;
        CSpriteKeyFrameData* node = m_skeleton->GetSpriteKeyFrameDataByTag(part->tag());
        if (!node) continue;
        CSkeletonNodeAction* a = CreateSkeletonAtion(part, node);
        // The flips are handed over only when an action is created. Changing them later leaves
        // actions that already exist as they are.
        a->setFlipVertical(m_flipV);
        a->setFlipHorizontal(m_flipH);
        const std::string skin = GetSkinName(part->tag());
        a->SetPartName(skin.c_str());
        // For a new action `stop` has a different role from the one above: it is passed on as the
        // finish-clean setting.
        a->SetFinishClean(stop);
        a->setMaxTimes(times);
    }
}

CSkeletonNodeAction* CSkeletonSprite::CreateSkeletonAtion(eng::Node* part, CSpriteKeyFrameData* node) {
    float duration = 0;
    if (m_skeleton) {
        // A frame rate of 0 is taken as 1 to avoid dividing by zero: 30 frames at rate 15 last 2
        // seconds, and at rate 0 they last 30. GetActionMaxTime uses the same rule, and the two
        // must agree.
        const int rate = m_skeleton->frameRate == 0 ? 1 : m_skeleton->frameRate;
        duration = static_cast<float>(m_skeleton->totalFrames) / static_cast<float>(rate);
    }
    CSkeletonNodeAction* a = CSkeletonNodeAction::create(duration, node, m_loop);
    // The last argument follows m_playing, so PlayAction has to set that flag before it creates
    // actions.
    runner().addAction(a, part, !m_playing);
    return a;
}

void CSkeletonSprite::onEnter() {
    eng::Node::onEnter();
    // Applies the recorded flag on entering: true creates or resumes the actions, false pauses
    // those that exist.
    PlayAction(m_playing, false, -1);
}

void CSkeletonSprite::SetActionLoop(bool loop) {
    // Stored first, so actions created later loop the same way even when there is no scene context
    // to update now.
    m_loop = loop;
    if (!eng::SceneContext::installed()) return;
    for (const auto& part : m_parts)
        if (CSkeletonNodeAction* a = actionOf(part.get())) a->setLoop(loop);
}

int CSkeletonSprite::GetCurrActionFrame() const {
    if (m_parts.empty() || !eng::SceneContext::installed()) return 0;
    // The first part in the list speaks for the whole skeleton, so ChangeDrawList can change which
    // part is asked. Without an action on it the answer is 0.
    CSkeletonNodeAction* a = actionOf(m_parts.at(0));
    return a ? static_cast<int>(a->currentFrame()) : 0;
}

// Reaches only parts that already have an action; before the first PlayAction on a running node it
// changes nothing.
void CSkeletonSprite::SetCurrActionFrame(float frame) {
    if (!eng::SceneContext::installed()) return;
    for (const auto& part : m_parts)
        if (CSkeletonNodeAction* a = actionOf(part.get())) a->SetCurrFrame(frame);
}

float CSkeletonSprite::GetActionMaxTime() const {
    if (!m_skeleton) return 0;
    const int rate = m_skeleton->frameRate == 0 ? 1 : m_skeleton->frameRate;
    return static_cast<float>(m_skeleton->totalFrames) / static_cast<float>(rate);
}

std::string CSkeletonSprite::GetSkinName(int tag) const {
    auto it = m_skinNames.find(tag);
    return it == m_skinNames.end() ? std::string() : it->second;
}

void CSkeletonSprite::ChangeSkin(int tag, const std::string& skin) {
    // Recorded even when no part has this tag, so an action created later for that tag by
    // PlayAction still gets the skin.
    m_skinNames[tag] = skin;
    eng::Node* part = GetChildNodeByTag(tag);
    if (!part || !eng::SceneContext::installed()) return;
    if (CSkeletonNodeAction* a = actionOf(part)) a->SetPartName(skin.c_str());
}

// Brings a whole subtree in line with m_playing. The editing methods call it after moving a part,
// so that the part and everything below it run or pause with the rest.
void CSkeletonSprite::UpdateActionPlayState(eng::Node* node) {
    if (!node || !eng::SceneContext::installed()) return;
    if (m_playing)
        runner().resumeTarget(node);
    else
        runner().pauseTarget(node);
    eng::RefVec<eng::Node> children = node->children();
    for (const auto& c : children) UpdateActionPlayState(c.get());
}

eng::Node* CSkeletonSprite::GetChildNodeByTag(int tag) const {
    // The first match in list order wins, so tags should be unique among the parts.
    for (const auto& p : m_parts)
        if (p->tag() == tag) return p.get();
    return nullptr;
}

long CSkeletonSprite::GetChildNodeIndexByTag(int tag) const {
    for (std::size_t i = 0; i < m_parts.count(); ++i)
        if (m_parts.at(i)->tag() == tag) return static_cast<long>(i);
    return -1;
}

// ---------------------------------------------------------------- drawing

eng::AffineTransform CSkeletonSprite::partToSkeletonTransform(eng::Node* part) const {
    eng::AffineTransform t = part->nodeToParentTransform();
    // The tree under the skeleton sprite has no loops (see the build), and a
    // part is never deeper than the part count.
    std::size_t depth = 0;
    // Each ancestor's transform is applied after what has been gathered so far. For A under B
    // under the skeleton sprite, a point goes from A's space to B's and then to the skeleton's,
    // where the walk stops.
    for (eng::Node* p = part->parent(); p && p != this && depth <= m_parts.count(); p = p->parent(), ++depth)
        t = p->nodeToParentTransform().after(t);
    return t;
}

void CSkeletonSprite::drawParts(bool liftedOnly) {
    eng::FrameRenderer* r = eng::SceneContext::current().frameRenderer();
    if (r) r->pushMatrix();
    // The skeleton's own transform goes on the matrix first, so its own drawing and all the parts
    // are placed relative to it.
    transform();
    draw();
    eng::RefVec<eng::Node> parts = m_parts;  // a part's draw may edit the list
    for (const auto& part : parts) {
        if (!part->isVisible() || (liftedOnly && !part->isTopEnabled())) continue;
        // Parts are drawn flat, not nested, so each gets its full transform up to the skeleton
        // inside its own push and pop.
        if (r) {
            r->pushMatrix();
            r->applyTransform(partToSkeletonTransform(part.get()));
        }
        part->draw();
        if (r) r->popMatrix();
    }
    if (r) r->popMatrix();
}

// Replaces the usual walk over children: a node that was only added with addChild, and is not in
// m_parts, is not drawn.
void CSkeletonSprite::visit() {
    if (m_visible) drawParts(false);
}

void CSkeletonSprite::visitTop() {
    if (m_topEnabled && m_visible) drawParts(true);
}

// ---------------------------------------------------------------- editing

bool CSkeletonSprite::InsertSperiteByTag(int tag, int parentTag) {
    eng::Node* part = GetChildNodeByTag(tag);
    if (!part) return false;
    // Keeps the part alive between leaving its old parent and joining the new one.
    eng::Ref<eng::Node> hold(part);
    part->removeFromParent(false);
    eng::Node* parent = GetChildNodeByTag(parentTag);
    // A part cannot go under itself or one of its own descendants.
    for (eng::Node* p = parent; p; p = p->parent())
        if (p == part) {
            // With 2 under 1, a request to put 1 under 2 walks up from 2, meets 1 and hangs it
            // under the skeleton sprite instead. The call still returns true.
            parent = nullptr;
            break;
        }
    (parent ? parent : this)->addChild(part, 0, tag);
    UpdateActionPlayState(part);
    return true;
}

void CSkeletonSprite::ChangeDrawList(std::size_t from, std::size_t to) {
    if (m_parts.empty() || from == to || from >= m_parts.count() || to >= m_parts.count()) return;
    eng::Ref<eng::Node> part(m_parts.at(from));
    m_parts.removeAt(from);
    // `to` is the position in the finished list: moving 0 to 2 in A, B, C takes out A and inserts
    // it at 2, giving B, C, A. Only the drawing order changes, not the parent links.
    m_parts.insert(to, part.get());
    UpdateActionPlayState(part.get());
}

eng::Sprite* CSkeletonSprite::CreateSpriteNode(int tag, int type, int parentTag) {
    eng::Sprite* part = nullptr;
    switch (type) {
        case 0: part = plainSprite<eng::Sprite>(); break;
        case 1: {
            auto* s = plainSprite<CCMaskSprite>();
            s->setNormalImage("bigcard_0000.png");
            s->setMaskImage("card_mask.png");
            s->setShaders();
            part = s;
            break;
        }
        case 2: {
            auto* s = plainSprite<CCSceneDisturbSprite>();
            s->setShaders();
            s->setDisturbTextureName("card_mask.png");
            part = s;
            break;
        }
        case 3: {
            auto* s = plainSprite<CCHeatDisturbSprite>();
            s->setShaders();
            s->setImage("card_mask.png");
            part = s;
            break;
        }
        // An unknown type returns before the tree or the part list has changed.
        default: return nullptr;
    }
    eng::Node* parent = GetChildNodeByTag(parentTag);
    (parent ? parent : this)->addChild(part, 0, tag);
    AddChildNode(part);
    return part;
}

void CSkeletonSprite::CreateChildNodeBySpriteKeyFrameData(int tag, int type, int parentTag) {
    if (!m_skeleton) return;
    CSpriteKeyFrameData* node = m_skeleton->GetSpriteKeyFrameDataByTag(tag);
    if (!node || GetChildNodeByTag(tag)) return;  // a tag already shown is not built twice (no loops)
    if (eng::Sprite* s = CreateSpriteNode(tag, type, parentTag)) {
        s->init();
        s->setAnchorPoint(node->anchorPoint);
    }
    // Builds the subtree downwards: each child is created under the tag just handled. The same
    // `type` is passed all the way down; the types stored in the skeleton data are not consulted.
    const std::vector<int> children = node->childTags;
    for (int child : children) CreateChildNodeBySpriteKeyFrameData(child, type, tag);
}

void CSkeletonSprite::DeleteSpriteNode(int tag) {
    eng::Node* found = GetChildNodeByTag(tag);
    if (!found) return;
    // Held until its children have moved: they still name it as parent.
    eng::Ref<eng::Node> part(found);
    std::vector<int> childTags;
    // Tags are collected up front because moving the children away changes the list being walked.
    for (const auto& c : part->children()) childTags.push_back(c->tag());
    RemoveChildNode(part.get());
    if (part->parent()) {
        part->stopAllActions();
        part->unscheduleAllSelectors();
        part->removeFromParent(false);
    }
    // With no part tagged -1, each child that is in the part list moves directly under the
    // skeleton sprite. A child outside the list is not found and stays where it is.
    for (int child : childTags) InsertSperiteByTag(child, -1);
}

eng::Node* CSkeletonSprite::CreateParticleSystem() {
    eng::ParticleEmitter* p = eng::ParticleEmitter::create("heal.plist");
    if (!p) return nullptr;
    addChild(p);
    // Both calls are needed: addChild puts the emitter in the tree, and the part list gets it
    // drawn.
    AddChildNode(p);
    return p;
}

// Goes top down, calling nodeToParentTransform on every descendant but not on `node` itself. The
// returned transforms are dropped.
void CSkeletonSprite::UpdateChildTransform(eng::Node* node) {
    if (!node) return;
    for (const auto& c : node->children()) {
        c->nodeToParentTransform();
        UpdateChildTransform(c.get());
    }
}
