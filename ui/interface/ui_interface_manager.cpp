/*
 * Turns layouts into windows and decides which windows are shared. A file name passes
 * `readLayout`, then the records are walked from the roots down, giving each widget a fresh tag.
 * LoadUIInterface registers its window by name, LoadNewUIInterface hands out an unregistered one,
 * and CreateMenuChildNode reuses pooled windows that nobody else holds. The widget registry is
 * separate from each window's own.
 */
#include "ui/interface/ui_interface_manager.h"

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "ui/interface/ui_interface.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/widgets/ui_node.h"

namespace {

CUIInterfaceManager* g_manager = nullptr;
// Lives outside the manager, so purging and re-creating the manager does not hand out old tags
// again.
int g_nodeTags = 0;

bool stageDelayUpdate() { return eng::Engine::current() && eng::engine().stage().delayUpdateDefault(); }

}  // namespace

CUIInterfaceManager::~CUIInterfaceManager() = default;

CUIInterfaceManager* CUIInterfaceManager::sharedManager() {
    if (!g_manager) g_manager = new CUIInterfaceManager();
    return g_manager;
}
CUIInterfaceManager* CUIInterfaceManager::existing() { return g_manager; }
void CUIInterfaceManager::purgeSharedManager() {
    CUIInterfaceManager* m = g_manager;
    // Cleared before the release, so code that runs during the teardown and asks `existing` gets
    // null and not the dying manager.
    g_manager = nullptr;
    if (m) m->release();
}

void CUIInterfaceManager::RemoveAllUI() { m_interfaces.clear(); }

int CUIInterfaceManager::NextNodeTag() { return ++g_nodeTags; }

CUIInterface* CUIInterfaceManager::CreateUIInterface(const std::string& name) {
    if (CUIInterface* w = m_interfaces.get(name)) return w;
    CUIInterface* w = CUIInterface::create();
    w->SetName(name);
    m_interfaces.set(name, w);
    return w;
}

// Layout names come from data tables and scripts: they must stay inside the
// resource root.
CUIInterfaceData* CUIInterfaceManager::readLayout(const std::string& file) const {
    if (CUIDataCache::BaseName(file).empty()) return nullptr;
    // Checked before the cache, so a refused path is refused even when a layout with the same base
    // name is already loaded.
    if (!eng::FileAccess::isContainedPath(file)) {
        eng::logLine("ui: layout name %s refused: it leaves the resource folder", file.c_str());
        return nullptr;
    }
    // The cache key is the base name alone, so files in different folders with equal base names
    // share the layout cached first.
    if (CUIInterfaceData* cached = CUIDataCache::sharedDataCache()->GetUIInterfaceData(CUIDataCache::BaseName(file)))
        return cached;
    return CUIDataCache::sharedDataCache()->ReadUIInterfaceData(eng::FileAccess::shared().fullPath(file));
}

CUIInterface* CUIInterfaceManager::LoadUIInterface(const std::string& file) {
    const std::string base = CUIDataCache::BaseName(file);
    if (CUIInterface* w = m_interfaces.get(base)) return w;
    CUIInterfaceData* layout = readLayout(file);
    if (!layout) return nullptr;
    // The registry key is the file's base name. InitUIInterfaceWithData later sets the window's
    // own name from the layout, which does not change the key.
    CUIInterface* w = CreateUIInterface(base);
    w->SetDesignSize(layout->size);
    InitUIInterfaceWithData(w, layout);
    return w;
}

CUIInterface* CUIInterfaceManager::LoadNewUIInterface(const std::string& file) {
    CUIInterfaceData* layout = readLayout(file);
    if (!layout || layout->readFailed) return nullptr;
    // The window is autoreleased and registered nowhere, so the caller must retain it or add it to
    // a parent.
    CUIInterface* w = CUIInterface::create();
    w->setDelayUpdateEnabled(stageDelayUpdate());
    w->SetDesignSize(layout->size);
    InitUIInterfaceWithData(w, layout);
    return w;
}

CUINode* CUIInterfaceManager::CreateUINodeWithUIData(int type, int tag) {
    CUINode* node = CreateUINodeOfType(type);
    if (node) node->setTag(tag);
    return node;
}

CUINode* CUIInterfaceManager::CreateUINodeWithUIData(int type) {
    // Tested before NextNodeTag, so an unknown type uses up no tag.
    if (type < 0 || type >= UI_NODE_TYPE_COUNT) return nullptr;
    return CreateUINodeWithUIData(type, NextNodeTag());
}

void CUIInterfaceManager::InitUIInterfaceWithData(CUIInterface* window, CUIInterfaceData* layout) {
    if (!window || !layout) return;
    window->SetName(layout->name);
    for (int tag : layout->rootTags) InitUINodeWithData(window, layout, tag, -1);
    // Rebuilt last, once the widgets exist and their names can be indexed.
    window->InitNodeNameMap();
}

void CUIInterfaceManager::InitUINodeWithData(CUIInterface* window, CUIInterfaceData* layout, int recordTag,
                                             int parentTag) {
    // Record tags belong to the layout and widget tags to the process, so one layout can fill many
    // windows at once. With the counter at 100, record 3 with child record 4 becomes widget 101,
    // and its child becomes 102 with parent 101. A missing record or a type that gives no widget
    // returns early and drops its whole subtree.
    CUIBaseData* record = layout->GetUIDataByTag(recordTag);
    if (!record) return;
    CUINode* node = CreateUINodeWithUIData(record->GetType());
    if (!node) return;
    node->setDelayUpdateEnabled(window->getDelayUpdateEnabled());
    // The widget goes in at its final z-order once, not at 0 and then moved.
    node->_setZOrder(record->zOrder);
    window->AddUINode(node, parentTag);
    node->InitData(record);
    node->CreateNode();
    // Children get the widget's new tag as parent, and AddUINode looks it up in the window, so the
    // parent has to be added before them.
    const int tag = node->tag();
    for (int child : record->childTags) InitUINodeWithData(window, layout, child, tag);
}

bool CUIInterfaceManager::RegisterUINode(CUINode* node) {
    // Set even when the node is null or its tag is taken. On a duplicate tag the first widget
    // stays registered.
    m_interfacesInited = true;
    if (!node) return false;
    if (m_nodeRegistry.contains(node->tag())) {
        eng::logLine("%s : %s", "RegisterUINode",
                     ("tag " + std::to_string(node->tag()) + " of CUINode already exist").c_str());
        return false;
    }
    m_nodeRegistry.set(node->tag(), node);
    return true;
}

void CUIInterfaceManager::UnregisterUINode(int tag) { m_nodeRegistry.remove(tag); }

// ---- item pool --------------------------------------------------------------------------------

CUIInterface* CUIInterfaceManager::CreateMenuChildNode(const std::string& file) {
    CUIInterfaceData* layout = readLayout(file);
    if (!layout || layout->readFailed) return nullptr;
    if (CUIInterface* free = GetFreeMenuChildNode(layout->name)) {
        free->setDelayUpdateEnabled(stageDelayUpdate());
        // A reused window still carries its last item's state, so its widgets are reset before it
        // goes out.
        free->ResetChildUINode();
        return free;
    }
    CUIInterface* w = CUIInterface::create();
    w->setDelayUpdateEnabled(stageDelayUpdate());
    w->SetDesignSize(layout->size);
    InitUIInterfaceWithData(w, layout);
    // Comes after the window is filled, because the pool is keyed by the name the layout gave it.
    // If the pool is full the window is still returned, just not kept for reuse.
    AddMenuChildNode(w);
    return w;
}

CUIInterface* CUIInterfaceManager::GetFreeMenuChildNode(const std::string& name) const {
    auto it = m_itemPool.find(name);
    if (it == m_itemPool.end()) return nullptr;
    for (const auto& w : it->second)
        if (w->refCount() == 1) return w.get();
    return nullptr;
}

void CUIInterfaceManager::AddMenuChildNode(CUIInterface* window) {
    if (!window) return;
    eng::RefVec<CUIInterface>& pool = m_itemPool[window->GetName()];
    // Both limits apply: the 16th window of one layout is not kept, nor is the 51st over all
    // layouts.
    if (pool.count() < kPoolPerLayout && m_pooledCount < kPoolTotal) {
        pool.add(window);
        ++m_pooledCount;
    }
}

void CUIInterfaceManager::RemoveUnusedMenuChildNode() {
    for (auto& entry : m_itemPool) {
        eng::RefVec<CUIInterface>& pool = entry.second;
        // Goes backwards, so a removal does not shift the entries still to be tested.
        for (std::size_t i = pool.count(); i-- > 0;)
            if (pool.at(i)->refCount() == 1) {
                pool.removeAt(i);
                --m_pooledCount;
            }
    }
}

void CUIInterfaceManager::RemoveAllMenuChildNode() {
    // Windows in use live on through their other references; they only stop being reusable.
    for (auto& entry : m_itemPool) entry.second.clear();
    m_pooledCount = 0;
}

void CUIInterfaceManager::ReleaseMenuChildNode() {
    std::map<std::string, eng::RefVec<CUIInterface>> keep;
    // The pool is emptied and the count reset first, and the windows are released when `keep` goes
    // out of scope. Code that runs during their destruction therefore sees an empty pool.
    keep.swap(m_itemPool);
    m_pooledCount = 0;
}
