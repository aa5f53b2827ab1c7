/*
 * Shows one image as a sprite scaled to the widget, whole or cut down as a progress bar. A name
 * arrives through `SetTextrue`; with deferred updates on it is only recorded, and `updateUI` later
 * replays it together with the progress state, otherwise `_SetTextrue` handles it at once. Both
 * the direct and the asynchronous path end in `showFrame`, which also stores the frame rectangle
 * that the progress cuts are measured from. A generation counter ties each asynchronous delivery
 * to the request that started it.
 */
#include "ui/widgets/ui_texture.h"

#include "core/resources/paths/res_path_manager.h"
#include "engine/data/file_access.h"
#include "engine/render/frame_store.h"
#include "engine/render/gl_program.h"
#include "engine/render/program_store.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/texture_store.h"
#include "ui/widgets/ui_button.h"

namespace {
float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}
eng::Rect rectOf(eng::SpriteFrame* f) {
    const eng::FrameRect& r = f->rect();
    return eng::Rect(r.x, r.y, r.w, r.h);
}
}  // namespace

CUITexture* CUITexture::create() {
    auto* t = new CUITexture();
    t->autorelease();
    return t;
}

CUITexture::~CUITexture() = default;

// Does nothing once the sprite exists, so `updateUI` can call it on each run without replacing the
// content node.
void CUITexture::_CreateNode() {
    if (m_sprite) return;
    m_sprite = eng::Sprite::create();
    SetUINode(m_sprite.get());
}

void CUITexture::CreateNode() {
    if (getDelayUpdateEnabled())
        markPendingUpdate();
    else
        _CreateNode();
}

void CUITexture::InitNode(bool load) {
    // With deferred updates on there may be no sprite yet, but the setters can still record their
    // values for `updateUI`.
    if ((m_sprite || getDelayUpdateEnabled()) && m_layoutData && m_layoutData->GetType() == UI_NODE_TEXTURE) {
        SetTextrue(UIToUtf8(m_layoutData->GetString(UIA_Image)), load, false);
        SetFlipX(m_layoutData->GetBool(UIA_FlipX));
        SetFlipY(m_layoutData->GetBool(UIA_FlipY));
        markPendingUpdate();
    }
    CUINode::InitNode(load);
}

void CUITexture::updateUI() {
    _CreateNode();
    _SetTextrue(m_sourceName.empty() ? m_imageName : m_sourceName, true);
    // Loading shows the full frame again, so the progress cut has to be reapplied after it.
    if (m_progressType != PROGRESS_NONE) {
        SetProgressType(m_progressType);
        SetProgress(m_progress);
    }
    CUINode::updateUI();
}

void CUITexture::SetTextrue(const std::string& name, bool load, bool async) {
    // Stored before the deferred branch, because `updateUI` calls `_SetTextrue` without an async
    // argument and relies on this flag.
    m_asyncLoad = async;
    if (getDelayUpdateEnabled()) {
        m_imageName = name;
        m_sourceName = name;
        markPendingUpdate();
        return;
    }
    _SetTextrue(name, load);
}

bool CUITexture::allowed(const std::string& name) const {
    return (!m_resolvedPath.empty() && name == m_resolvedPath) || eng::FileAccess::isContainedPath(name);
}

// Gives null for an empty name, a name that `allowed` rejects, or when there is no current
// renderer; callers then keep the present picture.
eng::SpriteFrame* CUITexture::lookup(const std::string& name) const {
    if (name.empty() || !allowed(name)) return nullptr;
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->frames().frameByFile(name) : nullptr;
}

void CUITexture::SetTextrueWithPath(const std::string& folder, const std::string& name, bool load, bool async) {
    if (name.empty() || !eng::FileAccess::isContainedPath(name)) return;
    CCResPathManager* paths = CCResPathManager::sharedManager();
    CResManagerTempPath scope;  // the folder holds for this call only
    paths->SetAbsoluteResPath(folder);
    const std::string resolved = paths->GetAbsoluteResPath();
    // A refused folder shows up as a path that differs from the one just set; going on would load
    // the name from the wrong place.
    if (resolved.empty() || resolved != folder) return;  // refused
    std::string full = resolved;
    if (full.back() != '/') full += '/';
    eng::FileAccess& fa = eng::FileAccess::shared();
    full = fa.fullPath(full + name);
    // If the path is still relative, the resource root goes in front: "ui/a.png" under "/res"
    // becomes "/res/ui/a.png".
    if (!eng::FileAccess::isAbsolute(full)) {
        const std::string root = fa.resourceRoot();
        if (!root.empty()) full = root + (root.back() == '/' ? "" : "/") + full;
    }
    // Must be set before `SetTextrue`: `allowed` accepts this path by exact match, also when the
    // load happens in a later update.
    m_resolvedPath = full;
    SetTextrue(full, load, async);
}

void CUITexture::showFrame(eng::SpriteFrame* frame) {
    m_sprite->initWithFrame(frame);
    m_frameRect = rectOf(frame);
    TransformNodeSize(m_sprite.get());
    m_sprite->setFlipX(m_flipX);
    m_sprite->setFlipY(m_flipY);
    m_sprite->setColor(m_color);
    m_sprite->setOpacity(m_opacity);
}

void CUITexture::_SetTextrue(const std::string& name, bool load) {
    if (!m_sprite) return;
    // On a new widget the first request gets 1 and a second gets 2; when the first delivery
    // arrives it still carries 1 and is dropped. Clearing the image counts as a request too.
    ++m_asyncGeneration;  // a later name wins over a load still on its way
    if (name.empty()) {
        m_sprite->setTexture(nullptr);
        m_sprite->setTextureRect(eng::Rect());
        m_imageName.clear();
        m_sourceName.clear();
        return;
    }
    // Without `load` only the names change; the sprite keeps its picture until a later call loads
    // them.
    if (!load) {
        m_imageName = name;
        m_sourceName = name;
        return;
    }
    if (m_asyncLoad) {
        eng::Renderer* r = eng::Renderer::current();
        if (!r || !allowed(name)) return;
        // The names are set at request time, since `loadImageAsync` finds its frame through
        // `m_sourceName`.
        m_imageName = uiimage::bareName(name);
        m_sourceName = name;
        const int generation = m_asyncGeneration;
        r->textures().loadAsync(name, this, [generation](eng::Object* target, eng::Texture* tex) {
            auto* self = static_cast<CUITexture*>(target);
            if (self->m_asyncGeneration != generation || self->IsResFreed() || !tex) return;
            self->loadImageAsync(tex);
        });
        return;
    }
    if (eng::SpriteFrame* frame = lookup(name)) {
        m_imageName = uiimage::bareName(name);
        m_sourceName = name;
        showFrame(frame);
        UpdateUseShaderProgram();
    }
    UpdateProgressTimerSprite();
}

// The texture argument is unused; the frame is looked up by name, as in a direct load.
void CUITexture::loadImageAsync(eng::Object*) {
    if (!m_sprite) return;
    eng::SpriteFrame* frame = lookup(m_sourceName);
    if (!frame) return;
    showFrame(frame);
    UpdateProgressTimerSprite();
    UpdateUseShaderProgram();
    if (m_progressType != PROGRESS_NONE) SetProgressType(m_progressType);
}

void CUITexture::SetFlipX(bool flip) {
    m_flipX = flip;
    if (m_sprite) m_sprite->setFlipX(flip);
}

void CUITexture::SetFlipY(bool flip) {
    m_flipY = flip;
    if (m_sprite) m_sprite->setFlipY(flip);
}

// Runs after each successful `showFrame` so that the chosen program also applies to the new image.
// An empty key selects the default program.
void CUITexture::UpdateUseShaderProgram() {
    if (!m_sprite) return;
    eng::Renderer* r = eng::Renderer::current();
    if (m_shaderName.empty() || !r) {
        m_sprite->setShaderProgram(nullptr);  // the default textured program
        return;
    }
    m_sprite->setShaderProgram(r->programs().programForKey(m_shaderName));
}

void CUITexture::SetUseShaderProgram(const char* name) {
    if (!name) return;
    m_shaderName = name;
    UpdateUseShaderProgram();
}

void CUITexture::SetProgress(float p) {
    m_progress = p;
    // Setting a progress on a plain image turns it into a two-sided bar.
    if (m_progressType == PROGRESS_NONE) SetProgressType(PROGRESS_TWO_SIDED);
    _SetProgress(m_progress);
}

void CUITexture::SetProgressType(int type) {
    m_progressType = type;
    if (eng::SpriteFrame* frame = m_imageName.empty() ? nullptr : lookup(m_sourceName)) {
        m_frameRect = rectOf(frame);
        if (type == PROGRESS_TWO_SIDED) {
            if (!m_rightSprite) {
                m_rightSprite = eng::Sprite::create();
                addChild(m_rightSprite.get());
            }
            m_rightSprite->initWithFrame(frame);
            TransformNodeSize(m_rightSprite.get());
            m_rightSprite->setFlipX(m_flipX);
            m_rightSprite->setFlipY(m_flipY);
        }
    }
    _SetProgress(m_progress);
}

// `p` is the shown fraction of the frame width. For a frame at x 100, 200 wide, and `p` 0.5, the
// two-sided mode shows 100 to 150 on the left and 250 to 300 on the right, while the cropped mode
// shows 100 to 200. The cuts start from `m_frameRect`, not from the sprite's current rectangle, so
// repeated calls don't add up.
void CUITexture::_SetProgress(float p) {
    if (!m_sprite) return;
    const float fx = m_frameRect.origin.x, fy = m_frameRect.origin.y;
    const float fw = m_frameRect.size.width, fh = m_frameRect.size.height;
    if (m_progressType == PROGRESS_TWO_SIDED) {
        const float half = p * fw / 2;
        m_sprite->setTextureRect(eng::Rect(fx, fy, half, fh));
        if (m_rightSprite) {
            m_rightSprite->setTextureRect(eng::Rect(fx + fw * (1 - p / 2), fy, half, fh));
            // Puts the right piece directly after the left one; `half` is in texture units, so it
            // is scaled to the drawn width.
            m_rightSprite->setPosition(m_sprite->position().x + half * m_sprite->scaleX(), m_sprite->position().y);
        }
    } else if (m_progressType == PROGRESS_CROPPED) {
        m_sprite->setTextureRect(eng::Rect(fx, fy, p * fw, fh));
    }
}

void CUITexture::UpdateUISize() {
    // In a progress mode the sprite holds just a slice of the frame, so the scale set from the
    // whole frame is kept.
    if (m_progressType == PROGRESS_NONE) TransformNodeSize(m_sprite.get());
}

// Can be called again after an image change: an existing timer is simply handed the sprite once
// more. `m_sprite` holds its own reference, so the sprite survives being removed from this node.
eng::ProgressNode* CUITexture::CreateProgressTimer() {
    if (!m_sprite) return nullptr;
    if (m_progressTimer) {
        m_progressTimer->setSprite(m_sprite.get());
    } else {
        m_progressTimer = eng::ProgressNode::create(m_sprite.get());
        addChild(m_progressTimer.get());
        m_progressTimer->setScale(contentScale());
        if (m_anchorType == UI_ANCHOR_CENTER)
            m_progressTimer->setPosition(m_layoutRect.size.width / 2, m_layoutRect.size.height / 2);
    }
    // Only the timer draws the sprite now.
    if (m_sprite->parent() == this) removeChild(m_sprite.get(), false);
    return m_progressTimer.get();
}

void CUITexture::DeleteProgressTimer() {
    if (!m_progressTimer) return;
    removeChild(m_progressTimer.get(), true);
    m_progressTimer.reset();
    // The sprite draws on its own again.
    if (m_sprite && !m_sprite->parent()) SetUINode(m_sprite.get());
}

void CUITexture::UpdateProgressTimerSprite() {
    if (m_progressTimer) CreateProgressTimer();
}

// Draws immediately and stores nothing, so it has to be called while the scene is drawing. Only a
// copy of the quad gets new corners; texture coordinates and colours stay those of the sprite.
void CUITexture::SetDrawRect(const eng::Rect& rect) {
    eng::Renderer* r = eng::Renderer::current();
    if (!r || !m_sprite || !m_sprite->texture()) return;
    eng::GlProgram* p = r->programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR);
    if (!p) return;
    eng::Quad q = m_sprite->quad();
    const float x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    q.bl.x = q.tl.x = x0;
    q.br.x = q.tr.x = x1;
    q.bl.y = q.br.y = y0;
    q.tl.y = q.tr.y = y1;
    p->use();
    p->setUniformsForBuiltins();
    r->blendFunc(m_sprite->blendSrc(), m_sprite->blendDst());
    r->drawQuads(&q, 1, m_sprite->texture()->name());
}

void CUITexture::FreeRes() {
    // Makes a load still under way miss its generation, so it cannot refill the emptied sprites.
    // The names stay for `ReCreateRes`.
    ++m_asyncGeneration;
    for (eng::Sprite* s : {m_sprite.get(), m_rightSprite.get()})
        if (s) {
            s->setTexture(nullptr);
            s->setTextureRect(eng::Rect());
        }
}

void CUITexture::ReCreateRes() {
    if (m_imageName.empty()) return;
    // A copy, because `SetTextrue` assigns to the very members this name comes from.
    const std::string name = m_sourceName.empty() ? m_imageName : m_sourceName;
    SetTextrue(name, true, false);
    SetFlipX(m_flipX);
    SetFlipY(m_flipY);
    // `SetTextrue` refills only the main sprite; this gives the right one its frame back and cuts
    // both again.
    if (m_rightSprite) SetProgressType(m_progressType);
}

void CUITexture::updateColor() {
    for (eng::Sprite* s : {m_sprite.get(), m_rightSprite.get()})
        if (s) s->setColor(m_color);
}

void CUITexture::updateOpacity() {
    for (eng::Sprite* s : {m_sprite.get(), m_rightSprite.get()})
        if (s) s->setOpacity(m_opacity);
}

void CUITexture::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    // A record of another kind receives the base data only.
    if (!record || record->GetType() != UI_NODE_TEXTURE) return;
    record->SetString(UIA_Image, m_imageName);
    record->SetBool(UIA_FlipX, m_flipX);
    record->SetBool(UIA_FlipY, m_flipY);
}
