// The animated picture widgets: a particle effect (`CUIEffect`), a skeleton
// animation of the JSON-and-atlas form (`CUISpine`) and a map layer that
// builds its children from file names (`CUIMapLayer`).
//
// File names from layouts and scripts must stay inside the resource
// folders; any other is refused with a log line and nothing is loaded.
#pragma once

#include <string>

#include "ui/widgets/ui_node.h"

namespace eng {
class ParticleEmitter;
class SpineNode;
}  // namespace eng

class CUIEffect : public CUINode {
public:
    static CUIEffect* create();

    int GetType() const override { return UI_NODE_EFFECT; }
    // The effect comes only from `SetEffectByFile` with the load flag.
    void CreateNode() override {}
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    // Without `load` only the name is kept. With it, the current name does
    // nothing (even when `FreeRes` dropped the effect); another file
    // replaces the effect, stopped until "ResetSystem". A file that does not
    // load leaves no effect and the old name.
    void SetEffectByFile(const std::string& file, bool load);
    const std::string& GetEffectName() const { return m_effectName; }
    eng::ParticleEmitter* GetEffect() const { return m_effect; }
    void StopSystem();
    void ResetSystem();

private:
    CUIEffect() = default;
    void dropEffect();
    eng::ParticleEmitter* m_effect = nullptr;  // a child, held by the tree
    std::string m_effectName;
};

class CUISpine : public CUINode {
public:
    static CUISpine* create();

    int GetType() const override { return UI_NODE_SPINE; }
    // Leaving the scene drops the animation: it shows again only after
    // `SetSpineWithFile` with the flag set, or `ReCreateRes`.
    void onExit() override;
    // Builds the skeleton from both names when there is none; a file that
    // does not load leaves the widget empty (the reader logs why).
    void CreateNode() override;
    // Builds the skeleton at scale 1 whatever the load flag.
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    // A non-null name replaces the stored one; an empty skeleton name frees
    // the widget, otherwise `build` creates the skeleton now.
    void SetSpineWithFile(const char* json, const char* atlas, float scale, bool build);
    // Each forwards to the skeleton and does nothing without one. The two
    // animation calls give the entry's end time (its duration), 0 when the
    // name is unknown or there is no skeleton.
    float SetAnimation(int track, const std::string& name, bool loop);
    float AddAnimation(int track, const std::string& name, bool loop, float delay);
    bool SetSkin(const std::string& name);
    // The scripts' name for `FreeRes`.
    void ClearSkeletonAnimation() { FreeRes(); }

    eng::SpineNode* GetSpineNode() const { return m_spine; }
    const std::string& GetJsonFile() const { return m_jsonFile; }
    const std::string& GetAtlasFile() const { return m_atlasFile; }
    float GetSpineScale() const { return m_scale; }

private:
    CUISpine() = default;
    eng::SpineNode* m_spine = nullptr;  // a child, held by the tree
    std::string m_jsonFile, m_atlasFile;
    float m_scale = 1.0f;
};

class CUIMapLayer : public CUINode {
public:
    static CUIMapLayer* create();
    int GetType() const override { return UI_NODE_MAP_LAYER; }

    // A child built from a file name, by what the name contains, tested in
    // this order: ".png"/".jpg" a sprite, ".sdp" a looping keyframe
    // skeleton, ".plist" a particle effect (relative positions), ".uii" an
    // unregistered window. Null, and nothing added, for any other name or a
    // file that does not load.
    eng::Node* createObj(const std::string& name);

private:
    CUIMapLayer() = default;
};
