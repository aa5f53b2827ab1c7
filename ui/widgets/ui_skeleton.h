// The skeleton widget: one keyframe skeleton sprite, loaded from the
// layout record's "SkeletonFile". Freeing its resources drops the parts;
// re-creating them loads the file again.
#pragma once

#include <string>

#include "ui/widgets/ui_node.h"

class CSkeletonSprite;

class CUISkeleton : public CUINode {
public:
    static CUISkeleton* create();

    int GetType() const override { return UI_NODE_SKELETON; }
    void CreateNode() override;
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    // Stores the file; with `load` the sprite loads it. A name that leaves
    // the resource folders is refused.
    void SetSkeletonWithFile(const std::string& file, bool load);
    float GetActionMaxTime() const;
    const std::string& GetSkeletonFile() const { return m_skeletonFile; }
    CSkeletonSprite* GetSkeletonSprite() const { return m_sprite; }

    // The operations the scripts reach; each does nothing without a sprite.
    void PlayAction(bool stop);
    void StopAction(bool stop = true);
    void SetActionLoop(bool loop);
    void ResetAction(bool stop = false, bool loop = false);
    void InitWithFile(const std::string& file);
    void SetFlip(bool horizontal, bool vertical);
    void SetCurrActionFrame(float frame);

private:
    CUISkeleton() = default;
    CSkeletonSprite* m_sprite = nullptr;  // a child, held by the tree
    std::string m_skeletonFile;
};
