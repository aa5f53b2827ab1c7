/*
 * Wraps one skeleton sprite as a UI node and passes playback calls on to it. CreateNode has to run
 * before a file can load; until then a file name is only remembered. Freeing the resources empties
 * the sprite but keeps that name, and ReCreateRes loads from it again.
 */
#include "ui/widgets/ui_skeleton.h"

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "ui/skeleton/skeleton_sprite.h"

CUISkeleton* CUISkeleton::create() {
    auto* n = new CUISkeleton();
    n->autorelease();
    return n;
}

void CUISkeleton::CreateNode() {
    // A repeated call keeps the first sprite, since a second child would leave the first one in
    // the tree with no pointer to it.
    if (m_sprite) return;
    m_sprite = CSkeletonSprite::create();
    addChild(m_sprite);
}

void CUISkeleton::InitNode(bool createNow) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_SKELETON)
        SetSkeletonWithFile(m_layoutData->GetString(UIA_SkeletonFile), createNow);
    CUINode::InitNode(createNow);
}

void CUISkeleton::SetSkeletonWithFile(const std::string& file, bool load) {
    // Stored before any check, so a name set without a sprite or without `load` can still be
    // loaded by ReCreateRes.
    m_skeletonFile = file;
    if (!load || !m_sprite) return;
    const std::string path = UIToUtf8(file);
    if (!eng::FileAccess::isContainedPath(path)) {
        eng::logLine("skeleton widget: file \"%s\" leaves the resource folders, not loaded", path.c_str());
        return;
    }
    m_sprite->InitWithSkeletonParts(path.c_str(), nullptr);
}

void CUISkeleton::FreeRes() {
    if (m_sprite) m_sprite->InitWithSkeletonParts("", nullptr);
}

void CUISkeleton::ReCreateRes() {
    if (!m_skeletonFile.empty()) SetSkeletonWithFile(m_skeletonFile, true);
}

void CUISkeleton::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (record) record->SetString(UIA_SkeletonFile, m_skeletonFile);
}

float CUISkeleton::GetActionMaxTime() const { return m_sprite ? m_sprite->GetActionMaxTime() : 0; }

void CUISkeleton::PlayAction(bool stop) {
    if (m_sprite) m_sprite->PlayAction(true, stop, -1);
}

void CUISkeleton::StopAction(bool stop) {
    if (m_sprite) m_sprite->PlayAction(false, stop, -1);
}

void CUISkeleton::SetActionLoop(bool loop) {
    if (m_sprite) m_sprite->SetActionLoop(loop);
}

void CUISkeleton::ResetAction(bool stop, bool loop) {
    if (!m_sprite) return;
    m_sprite->SetActionLoop(loop);
    m_sprite->PlayAction(true, stop, -1);
    // The rewind follows the play call, so playback starts from frame 0 wherever the last run
    // stood.
    m_sprite->SetCurrActionFrame(0);
}

void CUISkeleton::InitWithFile(const std::string& file) {
    // m_skeletonFile stays as it was, so ReCreateRes and CopyNodeData keep using the file given to
    // SetSkeletonWithFile.
    if (m_sprite && eng::FileAccess::isContainedPath(file)) m_sprite->InitWithSkeletonParts(file.c_str(), nullptr);
}

void CUISkeleton::SetFlip(bool horizontal, bool vertical) {
    if (!m_sprite) return;
    m_sprite->setFlipHorizontal(horizontal);
    m_sprite->setFlipVertical(vertical);
}

void CUISkeleton::SetCurrActionFrame(float frame) {
    if (m_sprite) m_sprite->SetCurrActionFrame(frame);
}
