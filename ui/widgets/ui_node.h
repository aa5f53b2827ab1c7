// The base of every widget of a window.
//
// A widget is an engine node carrying the layout record it was built from,
// its place in the window's widget tree (by tags: `parentTag`, `childTags`),
// docking and anchoring in design units, a touch priority, enabling and
// forbidding of touch, scissor clipping, freeing and re-creating of its
// resources, and deferred updates (a change made while deferred updates are
// on is shown at the next visit, once however many changes came).
//
// Touch registration is a hook: the base keeps the registered state and
// calls `touchHooks()` to add or remove a widget's handler with whatever
// routes touches; until something fills the hooks, registering only flips
// the state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/rgba_protocol.h"
#include "ui/layout/ui_data.h"

class CUIInterface;
class CUIBaseData;
class CUIInterfaceData;

class CUINode : public eng::Node, public eng::RGBAProtocol {
public:
    static constexpr int kInnerNodeTag = -129;
    static constexpr int kInnerNodeZ = -10000;

    // How widget handlers reach the touch router. `add` registers a
    // targeted handler with the priority that swallows what it claims.
    struct TouchHooks {
        std::function<void(CUINode* node, int priority, bool swallows)> add;
        std::function<void(CUINode* node)> remove;
    };
    static TouchHooks& touchHooks();

    CUINode();
    ~CUINode() override;

    // ---- widget operations
    virtual void updateUI();
    virtual void Tick(float) {}
    virtual void InitData(CUIBaseData* record);
    virtual void CreateNode() {}
    virtual void InitNode(bool createNow);
    virtual void ResetNode() { InitNode(true); }
    virtual int GetType() const { return -1; }
    virtual void UpdateUISize() {}
    virtual void UpdatePriority() {}
    virtual int RectContainsPoint(const eng::Point& world, bool needResponse);
    virtual bool IsRespond() const { return false; }
    virtual void OnSelected() {}
    virtual void OnUnselected() {}
    virtual void OnActivate() {}
    virtual void SetFocus() {}
    virtual void LastFocus() {}
    virtual void SetScriptFunction(const std::string&, const std::string&) {}
    virtual void FreeRes() {}
    virtual void ReCreateRes() {}
    virtual void updateOpacity() {}
    virtual void updateColor() {}
    virtual void UpdateUIExclusiveFlag() {}
    virtual bool IsCanTounch() const;
    // True only when the registered state changed.
    virtual bool RegisterTouch();
    virtual bool UnregisterTouch();
    virtual void Enable();
    virtual void Disable();
    virtual bool IsEnable() const { return m_enabled; }
    virtual void UpdateSideBar(float, float) {}
    virtual void CopyNodeData(CUIBaseData* record);
    virtual bool getDelayUpdateEnabled() const { return m_delayUpdateEnabled; }
    virtual void setDelayUpdateEnabled(bool on) { m_delayUpdateEnabled = on; }

    // ---- colour protocol
    eng::Color3B getColor() const override { return m_color; }
    void setColor(const eng::Color3B& c) override;
    std::uint8_t getOpacity() const override { return m_opacity; }
    void setOpacity(std::uint8_t value) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    // ---- engine node
    void setVisible(bool visible) override;
    eng::Size contentSize() const override { return m_layoutRect.size; }
    void onEnter() override;
    void onExit() override;
    void visit() override;

    // ---- set-up
    // Adds the widget's inner engine node (z -10000, tag -129).
    void SetUINode(eng::Node* node);
    eng::Node* GetInnerNode() const { return childByTag(kInnerNodeTag); }
    void SetUIInterface(CUIInterface* window);
    void RegisterUIInterface(CUIInterface* window);
    void UnregisterUIInterface();
    CUIInterface* GetUIInterface() const { return m_owner; }
    CUIBaseData* GetLayoutData() const { return m_layoutData.get(); }

    // ---- tree (by tags)
    void AddUINodeChild(CUINode* node);
    void RemoveUINodeChild(int tag);
    void DetachAllUINodeChild();
    std::size_t GetUINodeChildCount() const { return m_childTags.size(); }
    CUINode* GetUINodeChildByTag(int tag) const;
    CUINode* GetUINodeChildByIndex(std::size_t index) const;
    const std::vector<int>& ChildTags() const { return m_childTags; }
    std::vector<int>& MutableChildTags() { return m_childTags; }
    int GetParentTag() const { return m_parentTag; }
    void SetParentTag(int tag) { m_parentTag = tag; }

    // ---- geometry
    void SetAbsolutePos(const eng::Point& p);
    void SetDockType(int type);
    void SetAnchorPointByType(int type);
    void SetAnchorType(int type, bool recursive);
    void SetAbsoluteSize(const eng::Size& s);
    eng::Size GetParentUISize() const;
    void TransformNodeSize(eng::Node* node) const;
    void UpdateRelativePos();
    void UpdateRelativeSize();
    const eng::Rect& GetLayoutRect() const { return m_layoutRect; }
    const eng::Point& GetRelativePos() const { return m_relativeRect.origin; }
    const eng::Size& GetRelativeSize() const { return m_relativeRect.size; }
    int GetDockType() const { return m_dockType; }
    int GetAnchorType() const { return m_anchorType; }

    // ---- hit tests (world points; a touch's GL location is a world point)
    bool CheckContainsTouchPoint(const eng::Point& glLocation) const;
    bool CheckContainsByWorldPos(const eng::Point& world) const;

    // ---- touch
    void UpdateTouch();
    void SetForbidTouch(bool forbid);
    bool IsTouchRegistered() const { return m_touchRegistered; }
    void SetPriority(int priority);
    int GetPriority() const { return m_touchPriority; }
    int GetPriorityOffset() const { return m_priorityOffset; }
    int GetUIExclusiveLevel() const;

    // ---- clipping
    void SetViewCut(bool on);
    void SetViewCutRect(int x, int y, int w, int h);
    bool IsViewCut() const { return m_viewCut; }
    void beforeDraw();
    void afterDraw();

    // ---- script coordinates
    float ConvertToWorldScale() const;
    eng::Point GetDeviceConvertPos(float x, float y) const;

    // ---- misc
    const char* GetTypeName() const;
    const std::string& GetName() const { return m_name; }
    bool IsNodeInited() const { return m_nodeInited; }
    bool IsResFreed() const { return m_resFreed; }
    void SetResFreed(bool on) { m_resFreed = on; }
    // Applies a change now, or marks it for the next visit while deferred
    // updates are on.
    void RequestUpdate();
    bool IsUpdatePending() const { return m_delayUpdatePending; }
    // Marks the widget for an update at its next visit, whatever the mode.
    void markPendingUpdate() { m_delayUpdatePending = true; }

    // ---- layout export
    void ExportUINodeData(CUIInterfaceData* layout);

protected:
    eng::Ref<CUIBaseData> m_layoutData;
    CUIInterface* m_owner = nullptr;
    int m_parentTag = -1;
    std::vector<int> m_childTags;
    bool m_touchRegistered = false;
    bool m_forbidTouch = false;
    bool m_enabled = true;
    bool m_nodeInited = false;
    bool m_resFreed = false;
    std::string m_name;
    int m_dockType = UI_DOCK_LEFT_BOTTOM;
    int m_anchorType = UI_ANCHOR_LEFT_BOTTOM;
    eng::Rect m_layoutRect;
    eng::Rect m_relativeRect;
    int m_touchPriority = -128;
    int m_priorityOffset = 0;
    eng::Color3B m_color;
    std::uint8_t m_opacity = 255;
    eng::Rect m_viewCutRect;
    bool m_viewCut = false;
    bool m_scissorPushed = false;
    bool m_delayUpdateEnabled = false;
    bool m_delayUpdatePending = false;
};

// A widget that takes touches itself: what the touch hooks relay to. A
// touch's location is in GL (world) coordinates.
class CUITouchTarget {
public:
    virtual ~CUITouchTarget() = default;
    virtual bool ccTouchBegan(const eng::Point& glLocation) = 0;
    virtual void ccTouchMoved(const eng::Point& /*glLocation*/) {}
    virtual void ccTouchEnded(const eng::Point& /*glLocation*/) {}
    virtual void ccTouchCancelled(const eng::Point& /*glLocation*/) {}
    // The exclusive level of its handler when it registers.
    virtual int TouchExclusiveLevel() const = 0;
};

// A touch area with three Lua handlers ("TouchBegin", "TonchMove",
// "TouchEnd"). Its handler's exclusive level is 0 and never raised, so it
// takes no touches while a modal level above 0 is in force.
class CUICustom : public CUINode, public CUITouchTarget {
public:
    static CUICustom* create();
    ~CUICustom() override;

    int GetType() const override { return UI_NODE_CUSTOM; }
    void SetScriptFunction(const std::string& name, const std::string& source) override;
    bool RegisterTouch() override;
    bool UnregisterTouch() override;
    // A registered handler moves to the new priority at once.
    void UpdatePriority() override;
    void onEnter() override;
    void onExit() override;
    // The exclusive level of its touch handler.
    int TouchExclusiveLevel() const override { return 0; }

    // The touch handler: a touch's location in GL (world) coordinates.
    bool ccTouchBegan(const eng::Point& glLocation) override;
    void ccTouchMoved(const eng::Point& glLocation) override;
    void ccTouchEnded(const eng::Point& glLocation) override;
    void ccTouchCancelled(const eng::Point& glLocation) override;

    const std::string& Handler(int i) const { return m_handlers[i]; }
    const eng::Point& LastTouch() const { return m_lastTouch; }

private:
    void run(const std::string& source);
    std::string m_handlers[3];
    eng::Point m_lastTouch;
};

// The widget of a kind (0 to 17) with a tag, autoreleased; null otherwise.
CUINode* CreateUINodeOfType(int type);
