// The registry and factory of windows: loads a layout into a window once and
// keeps it under the layout's name, builds one widget per layout record,
// keeps a process-wide registry of the widgets in the running scene (by
// tag), and pools reusable windows for list items (15 per layout, 50 in all).
#pragma once

#include <map>
#include <string>

#include "engine/base/object.h"
#include "engine/base/ref_map.h"
#include "engine/base/ref_vec.h"

class CUIInterface;
class CUIInterfaceData;
class CUINode;

class CUIInterfaceManager : public eng::Object {
public:
    static constexpr std::size_t kPoolPerLayout = 15;
    static constexpr int kPoolTotal = 50;

    ~CUIInterfaceManager() override;
    static CUIInterfaceManager* sharedManager();
    // The manager if it exists; never creates it (exit paths).
    static CUIInterfaceManager* existing();
    static void purgeSharedManager();

    CUIInterface* GetUIInterface(const std::string& name) const { return m_interfaces.get(name); }
    CUIInterface* CreateUIInterface(const std::string& name);
    // The registered window of the file's base name, or one built from the
    // layout. A layout file that could not be read gives the empty window.
    // Null for an empty base name or a name that leaves the resource root.
    CUIInterface* LoadUIInterface(const std::string& file);
    // A new unregistered window from the layout; null when the layout cannot
    // be read (or the name is not usable).
    CUIInterface* LoadNewUIInterface(const std::string& file);

    CUINode* CreateUINodeWithUIData(int type, int tag);
    CUINode* CreateUINodeWithUIData(int type);
    void InitUIInterfaceWithData(CUIInterface* window, CUIInterfaceData* layout);
    void InitUINodeWithData(CUIInterface* window, CUIInterfaceData* layout, int recordTag, int parentTag);

    bool RegisterUINode(CUINode* node);
    void UnregisterUINode(int tag);
    CUINode* GetRegisterUINodeByTag(int tag) const { return m_nodeRegistry.get(tag); }
    std::size_t GetRegisteredNodeNum() const { return m_nodeRegistry.count(); }

    void UIInterfaceInited() { m_interfacesInited = true; }
    bool IsUIInterfaceInited() const { return m_interfacesInited; }
    void RemoveAllUI();
    std::size_t GetUIInterfaceNum() const { return m_interfaces.count(); }

    // ---- item pool
    // A pooled free window of the file's layout, or a new one offered to the
    // pool; null when the layout cannot be read.
    CUIInterface* CreateMenuChildNode(const std::string& file);
    CUIInterface* GetFreeMenuChildNode(const std::string& name) const;
    void AddMenuChildNode(CUIInterface* window);
    void RemoveUnusedMenuChildNode();
    void RemoveAllMenuChildNode();
    void ReleaseMenuChildNode();
    int GetPooledCount() const { return m_pooledCount; }

    // The next widget tag (from 1, never reset).
    static int NextNodeTag();

private:
    CUIInterfaceManager() = default;
    CUIInterfaceData* readLayout(const std::string& file) const;

    eng::RefMap<std::string, CUIInterface> m_interfaces;
    eng::RefMap<int, CUINode> m_nodeRegistry;
    std::map<std::string, eng::RefVec<CUIInterface>> m_itemPool;
    bool m_interfacesInited = false;
    int m_pooledCount = 0;
};
