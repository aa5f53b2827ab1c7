// The action that plays one skeleton node on a node: every frame it turns
// the elapsed time into a fractional frame number, blends the node's two
// surrounding transform keys onto the target and shows the image the skin
// gives for that frame.
//
// In relative mode (made from a file and a node name) the key motion is
// added to the target's own position and scale, and the target is put back
// when the action stops. The action's tag is -101 from construction on; it
// cannot be copied. Main thread only.
#pragma once

#include <string>

#include "engine/scene/action/action.h"
#include "ui/skeleton/key_frame_data.h"

namespace eng {
class Node;
}

class CSkeletonNodeAction : public eng::TimedAction {
public:
    static constexpr int ACTION_TAG = -101;

    // Autoreleased.
    static CSkeletonNodeAction* create(float duration, CSpriteKeyFrameData* node, bool loop);
    // Relative mode over the named node of a skeleton file; an action without
    // a node (no file, no such node) is done at once.
    static CSkeletonNodeAction* create(const std::string& file, const std::string& nodeName, bool loop);

    CSkeletonNodeAction();
    ~CSkeletonNodeAction() override;
    bool initWithKeyFrameData(float duration, CSpriteKeyFrameData* node, bool loop);

    bool isDone() const override;
    void start(eng::Node* target) override;
    void stop() override;
    void step(float dt) override;

    void SetPartName(const char* skin);
    void SetFinishClean(bool on) { m_finishClean = on; }
    bool finishClean() const { return m_finishClean; }
    void SetCurrFrame(float frame);
    float GetActionTime() const;
    void UpdateAll(float frame);
    float GetFrame();
    void UpdateFrameAnim(float frame);
    void UpdateNodeTransform(float frame);
    void SaveTargetInitData(eng::Node* target);
    void ResetTargetData();
    void ResetTargetState();

    CSpriteKeyFrameData* node() const { return m_node.get(); }
    float currentFrame() const { return m_currFrame; }
    int timesDone() const { return m_timesDone; }
    float totalElapsed() const { return m_totalElapsed; }
    const std::string& skinName() const { return m_skinName; }
    bool loop() const { return m_loop; }
    void setLoop(bool on) { m_loop = on; }
    void setMaxDuration(float s) { m_maxDuration = s; }
    void setMaxTimes(int n) { m_maxTimes = n; }
    int maxTimes() const { return m_maxTimes; }
    void setFlipVertical(bool on) { m_flipV = on; }
    void setFlipHorizontal(bool on) { m_flipH = on; }
    void setRelativeMode(bool on) { m_relative = on; }
    bool relativeMode() const { return m_relative; }

private:
    eng::Ref<CSpriteKeyFrameData> m_node;
    eng::Ref<CKeyFrameAnimationArray> m_skinFrames;
    std::string m_skinName;
    float m_currFrame = 0;
    float m_prevFrame = 0;
    float m_totalElapsed = 0;
    float m_maxDuration = 0;
    int m_timesDone = 0;
    int m_maxTimes = 0;
    bool m_flipV = false;
    bool m_flipH = false;
    bool m_loop = false;
    bool m_finishClean = false;
    // The finished test marks done and answers false once more.
    mutable bool m_done = false;
    bool m_relative = false;
    eng::Point m_startPosition;
    eng::Ref<CKeyFrameData> m_saved;
    CKeyFrameData m_scratch;
};

// Changes a node's anchor so that it stays where it is: its position moves
// by the anchor change times its scaled size.
void SetAnchorPointKeepPosition(eng::Node* node, const eng::Point& anchor);
