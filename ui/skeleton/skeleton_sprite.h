// A keyframe skeleton on screen: one part sprite per skeleton node (plain or
// one of the shader sprites, by the node's type), hung under one another by
// the node hierarchy, each animated by its own node action, and drawn by the
// skeleton sprite itself in the order of its part list (a part's children
// are not visited through it).
//
// A node whose parent chain loops, or that names itself as parent, hangs
// directly under the skeleton sprite (logged once per load). Main thread
// only.
#pragma once

#include <map>
#include <string>

#include "engine/base/ref_vec.h"
#include "engine/scene/node.h"
#include "ui/skeleton/key_frame_data.h"

namespace eng {
class Sprite;
}
class CSkeletonNodeAction;

class CSkeletonSprite : public eng::Node {
public:
    // Autoreleased.
    static CSkeletonSprite* create();
    CSkeletonSprite() = default;
    explicit CSkeletonSprite(CSkeletonKeyFrameData* skeleton) : m_skeleton(skeleton) {}
    ~CSkeletonSprite() override;

    // Loads and builds; null does nothing, the file already held does
    // nothing, an empty name drops the skeleton and its parts.
    void InitWithSkeletonParts(const char* file, const char* prefix);
    void Init();
    void PlayAction(bool play, bool stop, int times);
    void SetActionLoop(bool loop);
    int GetCurrActionFrame() const;
    void SetCurrActionFrame(float frame);
    float GetActionMaxTime() const;
    std::string GetSkinName(int tag) const;
    void ChangeSkin(int tag, const std::string& skin);
    void UpdateSpriteFrame(const char* prefix);
    void UpdateActionPlayState(eng::Node* node);
    CSkeletonNodeAction* CreateSkeletonAtion(eng::Node* part, CSpriteKeyFrameData* node);

    // --- the part list (the drawing order)
    void AddChildNode(eng::Node* node) { m_parts.add(node); }
    void RemoveChildNode(eng::Node* node) { m_parts.remove(node); }
    eng::Node* GetChildNodeByTag(int tag) const;
    long GetChildNodeIndexByTag(int tag) const;
    std::size_t GetChildNodeNum() const { return m_parts.count(); }
    eng::Node* GetChildNodeByIndex(std::size_t index) const { return m_parts.at(index); }

    // --- editing operations of the authoring tool
    bool InsertSperiteByTag(int tag, int parentTag);
    void ChangeDrawList(std::size_t from, std::size_t to);
    eng::Sprite* CreateSpriteNode(int tag, int type, int parentTag);
    void CreateChildNodeBySpriteKeyFrameData(int tag, int type, int parentTag);
    void DeleteSpriteNode(int tag);
    eng::Node* CreateParticleSystem();
    void UpdateChildTransform(eng::Node* node);
    int LoadTextureList(const std::string& /*name*/, int /*count*/) { return 0; }

    void update(float /*dt*/) override {}
    void onEnter() override;
    void visit() override;
    // The lifted pass draws the lifted parts in part-list order too, so a
    // lifted skeleton looks the same above the scene as within it.
    void visitTop() override;

    CSkeletonKeyFrameData* skeleton() const { return m_skeleton.get(); }
    bool playing() const { return m_playing; }
    void setFlipVertical(bool on) { m_flipV = on; }
    void setFlipHorizontal(bool on) { m_flipH = on; }
    bool flipVertical() const { return m_flipV; }
    bool flipHorizontal() const { return m_flipH; }
    // The transform from a part's space to the skeleton sprite's.
    eng::AffineTransform partToSkeletonTransform(eng::Node* part) const;

private:
    CSkeletonNodeAction* actionOf(eng::Node* part) const;
    // Own draw, then each visible part alone in part-list order; in the
    // lifted pass only the lifted parts.
    void drawParts(bool liftedOnly);

    bool m_flipV = false;
    bool m_flipH = false;
    bool m_playing = false;
    bool m_loop = false;
    eng::RefVec<eng::Node> m_parts;
    eng::Ref<CSkeletonKeyFrameData> m_skeleton;
    std::map<int, std::string> m_skinNames;
};
