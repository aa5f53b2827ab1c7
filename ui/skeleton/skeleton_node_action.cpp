/*
 * Plays one skeleton node's tracks on a scene node. Each step adds time to m_elapsed, GetFrame
 * turns that into a fractional frame (wrapping or clamping m_elapsed as it goes), and a changed
 * frame is drawn by UpdateAll as a picture and a transform. isDone judges the run from the times
 * and counts that GetFrame and step leave behind. In relative mode, start saves the target's state
 * before the first step, the keys are applied on top of it, and stop puts it back.
 */
#include "ui/skeleton/skeleton_node_action.h"

#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "ui/skeleton/skeleton_data_cache.h"

namespace {

float contentScale() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->stage().contentScale() : 1.0f;
}

// Length in seconds: 48 frames at rate 24 give 2. A rate of 0 counts as 1, which avoids dividing
// by zero.
float durationOf(const CSpriteKeyFrameData* node) {
    const int rate = node->frameRate == 0 ? 1 : node->frameRate;
    return static_cast<float>(node->totalFrames) / static_cast<float>(rate);
}

void clearPicture(eng::Sprite* s) {
    s->setTexture(nullptr);
    s->setTextureRect(eng::Rect(), false, eng::Size());
}

}  // namespace

// With a width of 100 and scaleX of 1, moving the anchor from 0 to 0.5 shifts x by +50. The old
// anchor must be read before the new one is set.
void SetAnchorPointKeepPosition(eng::Node* node, const eng::Point& anchor) {
    if (!node) return;
    const eng::Point old = node->anchorPoint();
    const eng::Size size = node->contentSize();
    const eng::Point p = node->position();
    node->setAnchorPoint(anchor);
    node->setPosition(p.x + (anchor.x - old.x) * size.width * node->scaleX(),
                      p.y + (anchor.y - old.y) * size.height * node->scaleY());
}

CSkeletonNodeAction::CSkeletonNodeAction() : eng::TimedAction(0) { setTag(ACTION_TAG); }

CSkeletonNodeAction::~CSkeletonNodeAction() { ResetTargetState(); }

CSkeletonNodeAction* CSkeletonNodeAction::create(float duration, CSpriteKeyFrameData* node, bool loop) {
    auto* a = new CSkeletonNodeAction();
    a->initWithKeyFrameData(duration, node, loop);
    a->autorelease();
    return a;
}

CSkeletonNodeAction* CSkeletonNodeAction::create(const std::string& file, const std::string& nodeName, bool loop) {
    CSkeletonKeyFrameData* s = CSkeletonDataCache::sharedSkeletonDataCache()->LoadSkeletonParts(file);
    float duration = 0;
    CSpriteKeyFrameData* node = nullptr;
    if (s) {
        // This duration covers the whole skeleton. The first GetFrame with a node replaces it with
        // the node's own length.
        const int rate = s->frameRate == 0 ? 1 : s->frameRate;
        duration = static_cast<float>(s->totalFrames) / static_cast<float>(rate);
        node = s->GetSpriteKeyFrameDataByName(nodeName.c_str());
    }
    CSkeletonNodeAction* a = create(duration, node, loop);
    a->m_finishClean = true;
    a->m_relative = true;
    return a;
}

bool CSkeletonNodeAction::initWithKeyFrameData(float duration, CSpriteKeyFrameData* node, bool loop) {
    setDuration(duration);
    m_node = eng::Ref<CSpriteKeyFrameData>(node);
    m_loop = loop;
    return true;
}

// Looks the skin up in m_node, so the node must be set first. Until a track is held here,
// UpdateFrameAnim leaves the picture alone.
void CSkeletonNodeAction::SetPartName(const char* skin) {
    if (!m_node || !skin) return;
    m_skinFrames = eng::Ref<CKeyFrameAnimationArray>(m_node->GetKeyFrameAnimationArray(std::string(skin)));
    m_skinName = skin;
}

// Moves m_elapsed along with the frame so that later steps go on from here. A step that still
// finds m_firstStep set goes back to 0 instead.
void CSkeletonNodeAction::SetCurrFrame(float frame) {
    m_currFrame = frame;
    m_elapsed = m_node ? frame * m_node->GetTicksPerFrame() : 0;
    UpdateAll(m_currFrame);
}

float CSkeletonNodeAction::GetActionTime() const { return m_node ? durationOf(m_node.get()) : 0; }

void CSkeletonNodeAction::UpdateAll(float frame) {
    UpdateFrameAnim(frame);
    UpdateNodeTransform(frame);
}

float CSkeletonNodeAction::GetFrame() {
    if (!m_node) return 0;
    const float duration = durationOf(m_node.get());
    m_duration = duration;
    if (duration <= 0) return 0;
    // Exactly at the end nothing wraps, so the last frame can still show. With a duration of 2, an
    // elapsed time of 4.5 becomes 0.5 and adds 2 to m_timesDone. One call takes off at most 100
    // laps; the clamp below handles what remains.
    if (m_elapsed > duration && m_loop) {
        for (int i = 0; i < 100 && m_elapsed >= duration; ++i) {
            m_elapsed -= duration;
            ++m_timesDone;
        }
    }
    float frame = m_elapsed / m_node->GetTicksPerFrame();
    if (frame > static_cast<float>(m_node->totalFrames)) {
        // Pulling the time back to the end also keeps the `m_elapsed >= duration` test in isDone
        // true for a run that does not loop.
        m_elapsed = duration;
        frame = static_cast<float>(m_node->totalFrames);
    }
    return frame;
}

void CSkeletonNodeAction::step(float dt) {
    if (!m_node) return;
    const bool first = m_firstStep;
    // The first step ignores dt, so frame 0 is drawn however long the preceding tick was.
    if (first) {
        m_firstStep = false;
        m_elapsed = 0;
        m_currFrame = 0;
        m_prevFrame = 0;
        m_totalElapsed = 0;
    } else {
        m_elapsed += dt;
        m_totalElapsed += dt;
    }
    m_currFrame = GetFrame();
    if (first || m_currFrame != m_prevFrame) {
        UpdateAll(m_currFrame);
        m_prevFrame = m_currFrame;
    }
}

bool CSkeletonNodeAction::isDone() const {
    if (!m_node) return true;
    if (m_done) return true;
    // Without m_finishClean, an action that has a node never reports its end, even when not
    // looping.
    if (!m_finishClean) return false;
    const float duration = m_duration;
    // A limit of 0 in m_maxDuration or m_maxTimes means no limit. Setting m_done also lets
    // ResetTargetState clear the sprite's picture.
    if (duration <= 0 || (m_elapsed >= duration && !m_loop) || (m_maxDuration > 0 && m_totalElapsed >= m_maxDuration) ||
        (m_maxTimes > 0 && m_timesDone >= m_maxTimes))
        m_done = true;
    return false;
}

void CSkeletonNodeAction::UpdateFrameAnim(float frame) {
    if (!m_node || !m_target || !m_skinFrames || m_relative) return;
    auto* sprite = dynamic_cast<eng::Sprite*>(m_target);
    if (!sprite) return;
    // The fraction is dropped, so 3.9 looks up frame 3. Negative frames become 0 first, because
    // converting them to unsigned would be undefined.
    CKeyFrameAnimation* key = CSpriteKeyFrameData::GetKeyFrameAnimation(
        m_skinFrames.get(), static_cast<std::uint32_t>(frame < 0 ? 0 : frame));
    if (key && key->GetSpriteFrame()) {
        if (!sprite->isFrameDisplayed(key->GetSpriteFrame())) sprite->setDisplayFrame(key->GetSpriteFrame());
        return;
    }
    // A frame with no image blanks the sprite, except for this one sprite type, which keeps its
    // texture.
    if (sprite->texture() && sprite->TypeName() != "CCSceneDisturbSprite") clearPicture(sprite);
}

void CSkeletonNodeAction::UpdateNodeTransform(float frame) {
    if (!m_node || !m_target) return;
    CKeyFrameData* before = nullptr;
    CKeyFrameData* after = nullptr;
    if (!m_node->GetKeyFrameData(frame, before, after)) return;
    CKeyFrameData& k = m_scratch;
    k.Lerp(*before, *after, frame);
    // Flipping comes before the start offset is added, so only the key motion is mirrored, not the
    // target's own place.
    k.FlipSelf(*m_node, m_flipV, m_flipH);
    const float cs = contentScale();
    k.position.x /= cs;
    k.position.y /= cs;
    if (m_relative && m_saved) {
        k.position.x += m_startPosition.x;
        k.position.y += m_startPosition.y;
        // Scales add around 1: a target at 2 with a key of 1.5 ends at 2.5. Rotation, skew,
        // visibility and colour get no offset and take the key's values.
        k.scaleX += m_saved->scaleX - 1;
        k.scaleY += m_saved->scaleY - 1;
    }
    eng::Node* t = m_target;
    // Setters run only for values that differ, so a still pose does not touch the node.
    if (t->scaleX() != k.scaleX) t->setScaleX(k.scaleX);
    if (t->scaleY() != k.scaleY) t->setScaleY(k.scaleY);
    if (t->position().x != k.position.x) t->setPosition(k.position.x, t->position().y);
    if (t->position().y != k.position.y) t->setPosition(t->position().x, k.position.y);
    if (t->skewX() != k.skewX) t->setSkewX(k.skewX);
    if (t->skewY() != k.skewY) t->setSkewY(k.skewY);
    if (t->rotation() != k.rotation) t->setRotation(k.rotation);
    if (t->isVisible() != k.visible) t->setVisible(k.visible);
    if (auto* s = dynamic_cast<eng::Sprite*>(t)) {
        const eng::Color3B& c = s->getColor();
        if (c.r != k.red || c.g != k.green || c.b != k.blue) s->setColor(eng::Color3B{k.red, k.green, k.blue});
        if (s->getOpacity() != k.opacity) s->setOpacity(k.opacity);
    }
}

void CSkeletonNodeAction::start(eng::Node* target) {
    eng::TimedAction::start(target);
    if (m_relative && m_node && target) {
        // Saving must come before the anchor change, so that the original anchor and position can
        // be restored. m_startPosition is read after it, because the keys are added to the shifted
        // position.
        SaveTargetInitData(target);
        SetAnchorPointKeepPosition(target, m_node->anchorPoint);
        m_startPosition = target->position();
    }
}

void CSkeletonNodeAction::SaveTargetInitData(eng::Node* target) {
    if (!target) return;
    if (!m_saved) m_saved = eng::Ref<CKeyFrameData>::adopt(new CKeyFrameData(0));
    m_saved->position = target->position();
    m_saved->rotation = target->rotation();
    m_saved->scaleX = target->scaleX();
    m_saved->scaleY = target->scaleY();
    m_saved->skewX = target->skewX();
    m_saved->skewY = target->skewY();
    m_saved->visible = target->isVisible();
    m_saved->anchorPoint = target->anchorPoint();
    if (auto* s = dynamic_cast<eng::Sprite*>(target)) {
        m_saved->red = s->getColor().r;
        m_saved->green = s->getColor().g;
        m_saved->blue = s->getColor().b;
        m_saved->opacity = s->getOpacity();
    }
}

void CSkeletonNodeAction::ResetTargetData() {
    if (!m_saved || !m_target) return;
    eng::Node* t = m_target;
    // The anchor goes first because changing it also moves the node; the saved position set below
    // then overrides that shift.
    SetAnchorPointKeepPosition(t, m_saved->anchorPoint);
    t->setRotation(m_saved->rotation);
    t->setPosition(m_saved->position);
    t->setScaleX(m_saved->scaleX);
    t->setScaleY(m_saved->scaleY);
    t->setSkewX(m_saved->skewX);
    t->setSkewY(m_saved->skewY);
    t->setVisible(m_saved->visible);
    if (auto* s = dynamic_cast<eng::Sprite*>(t)) {
        s->setColor(eng::Color3B{m_saved->red, m_saved->green, m_saved->blue});
        s->setOpacity(m_saved->opacity);
    }
}

void CSkeletonNodeAction::ResetTargetState() {
    if (!m_target) return;
    if (m_relative) ResetTargetData();
    // A run stopped before isDone marked it finished keeps its last picture.
    if (m_done)
        if (auto* s = dynamic_cast<eng::Sprite*>(m_target); s && s->texture()) clearPicture(s);
}

void CSkeletonNodeAction::stop() {
    // The reset works through m_target, so it runs before the base class ends the action.
    ResetTargetState();
    eng::TimedAction::stop();
}
