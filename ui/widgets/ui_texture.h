// The image of a layout (kind 1): one sprite scaled to the widget, which can
// also act as a progress bar (mode 0: both ends of the image shown, the
// middle cut out; mode 1: the left part shown), be drawn through a progress
// timer, take a shader program by its key, and load its image on the
// texture store's loader thread.
//
// Progress rectangles are taken inside the image's frame (offset by the
// frame's origin), so images from a sheet crop correctly. An asynchronous
// load keeps the widget alive until it is delivered; a delivery for a name
// that was replaced meanwhile, or after the window freed its resources, is
// dropped.
#pragma once

#include <string>

#include "engine/scene/progress_node.h"
#include "engine/scene/sprite.h"
#include "ui/widgets/ui_node.h"

class CUITexture : public CUINode {
public:
    enum EnumProgressBarType { PROGRESS_NONE = -1, PROGRESS_TWO_SIDED = 0, PROGRESS_CROPPED = 1 };

    static CUITexture* create();
    ~CUITexture() override;

    void updateUI() override;
    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return UI_NODE_TEXTURE; }
    void UpdateUISize() override;
    void FreeRes() override;
    void ReCreateRes() override;
    void updateOpacity() override;
    void updateColor() override;
    void CopyNodeData(CUIBaseData* record) override;
    virtual void _CreateNode();

    void SetTextrue(const std::string& name, bool load, bool async);
    // The image `name` from `folder`, set as the resource folder for this
    // call only: the full path is resolved now and kept for a deferred or
    // asynchronous load. A folder outside the resource and writable folders,
    // or a name that leaves its folder, changes nothing.
    void SetTextrueWithPath(const std::string& folder, const std::string& name, bool load, bool async);
    const std::string& GetTextrueName() const { return m_imageName; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    void SetProgressType(int type);
    int GetProgressType() const { return m_progressType; }
    void SetProgress(float p);
    float GetProgress() const { return m_progress; }
    eng::ProgressNode* CreateProgressTimer();
    eng::ProgressNode* GetProgressTimer() const { return m_progressTimer.get(); }
    void DeleteProgressTimer();
    void SetUseShaderProgram(const char* name);
    const std::string& GetShaderName() const { return m_shaderName; }
    void SetDrawRect(const eng::Rect& rect);
    void SetGray(bool) {}

    eng::Sprite* GetSprite() const { return m_sprite.get(); }
    eng::Sprite* GetRightSprite() const { return m_rightSprite.get(); }
    // Called on the main thread once the asynchronous load has finished.
    void loadImageAsync(eng::Object* texture);

private:
    void _SetTextrue(const std::string& name, bool load);
    void _SetProgress(float p);
    void UpdateUseShaderProgram();
    void UpdateProgressTimerSprite();
    void showFrame(eng::SpriteFrame* frame);
    // The frame of an image name; a path resolved by SetTextrueWithPath is
    // taken as it is, any other name must stay inside the resources.
    eng::SpriteFrame* lookup(const std::string& name) const;
    bool allowed(const std::string& name) const;

    eng::Ref<eng::Sprite> m_sprite;
    std::string m_imageName;
    std::string m_sourceName;    // as asked for, with its folder: what loads
    std::string m_resolvedPath;  // the last path SetTextrueWithPath resolved
    bool m_flipX = false, m_flipY = false;
    eng::Rect m_frameRect;  // the frame's rectangle in its texture
    float m_progress = 0;
    bool m_asyncLoad = false;
    int m_asyncGeneration = 0;
    int m_progressType = PROGRESS_NONE;
    eng::Ref<eng::Sprite> m_rightSprite;
    eng::Ref<eng::ProgressNode> m_progressTimer;
    std::string m_shaderName;
};
