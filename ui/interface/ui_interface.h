// A window: an engine node whose descendants are the widgets built from one
// layout, with the window's name, design size, touch priorities, exclusive
// (modal) level and colour. Leaving the scene frees the widgets' special
// resources (all of them with `purgeOnHide`); entering re-creates them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/ref_map.h"
#include "engine/scene/node.h"
#include "engine/scene/rgba_protocol.h"
#include "ui/widgets/ui_node.h"

class CUIInterfaceData;

class CUIInterface : public eng::Node, public eng::RGBAProtocol {
public:
    // A new autoreleased window; it takes the stage's delayed-update switch.
    static CUIInterface* create();
    ~CUIInterface() override;

    // ---- widget registry
    void RegisterUINode(CUINode* node);
    void UnregisterUINode(CUINode* node);
    CUINode* GetUINodeByTag(int tag) const { return m_nodes.get(tag); }
    std::size_t GetUINodeNum() const { return m_nodes.count(); }
    int GetNodeTagByName(const std::string& name) const;
    CUINode* GetUINodeByName(const std::string& name) const { return GetUINodeByTag(GetNodeTagByName(name)); }
    const eng::RefMap<int, CUINode>& Nodes() const { return m_nodes; }

    // ---- names
    void InitNodeNameMap();
    void addNameTag(const std::string& name, int tag);
    void destroyAllNodeNameToTagElements() { m_nameIndex.clear(); }

    // ---- tree
    void AddUINode(CUINode* node, int parentTag);
    void AddRootUINode(CUINode* node);
    // Moves a widget under another (or to the root); false for an unknown tag.
    bool InsertUINode(int tag, int newParentTag);
    void RemoveUINode(int tag, bool keepSubtree);
    void RemoveAllUINode();
    const std::set<int>& RootTags() const { return m_rootTags; }

    // ---- life
    void InitChildUINode(bool createNow);
    void ResetChildUINode();
    void FreeAllUINodeRes();
    void FreeSpecialUINodeRes();
    void ReCreateUINodeRes();

    // ---- touch
    void SetPriority(int priority);
    int GetPriorityBase() const { return m_priorityBase; }
    void SetExclusiveLevel(int level);
    int GetExclusiveLevel() const { return m_exclusiveLevel; }
    void SetForbidTouch(bool forbid);
    int RectContainsPoint(const eng::Point& world);
    void SetDragLock(bool on) { m_dragLock = on; }
    bool IsDragLocked() const { return m_dragLock; }

    // ---- colour protocol
    eng::Color3B getColor() const override { return m_color; }
    void setColor(const eng::Color3B& c) override;
    std::uint8_t getOpacity() const override { return m_opacity; }
    void setOpacity(std::uint8_t value) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    bool getDelayUpdateEnabled() const { return m_delayUpdateEnabled; }
    void setDelayUpdateEnabled(bool on) { m_delayUpdateEnabled = on; }

    // ---- engine node
    eng::Size contentSize() const override;
    void onEnter() override;
    void onExit() override;

    // ---- drawing on top
    void SetTopDrawNode(eng::Node* node) { m_topDrawNode = node; }
    eng::Node* GetTopDrawNode() const { return m_topDrawNode; }
    void DrawTopNode();

    // A new autoreleased layout of what the widgets currently hold.
    CUIInterfaceData* ExportUIInterfaceData();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const eng::Size& GetDesignSize() const { return m_size; }
    void SetDesignSize(const eng::Size& s) { m_size = s; }
    bool IsPurgeOnHide() const { return m_purgeOnHide; }
    void SetPurgeOnHide(bool on) { m_purgeOnHide = on; }
    bool IsChildInited() const { return m_childInited; }

private:
    CUIInterface();

    int m_exclusiveLevel = 0;
    eng::RefMap<int, CUINode> m_nodes;
    std::set<int> m_rootTags;
    // Looked up by name only, never walked in order: hashed, so a window of
    // many widgets indexes its names in linear time.
    std::unordered_map<std::string, int> m_nameIndex;
    eng::Node* m_topDrawNode = nullptr;
    bool m_childInited = false;
    bool m_purgeOnHide = false;
    bool m_dragLock = false;
    int m_priorityBase = 0;
    std::string m_name;
    eng::Size m_size;
    eng::Color3B m_color;
    std::uint8_t m_opacity = 255;
    bool m_delayUpdateEnabled = false;
};

// Depth-first searches of the engine children (each child is tested, then
// searched, before the next); null when not found.
eng::Node* GetChildWithTag(int tag, eng::Node* node);
eng::Node* GetChildWithPtr(const eng::Node* target, eng::Node* node);
