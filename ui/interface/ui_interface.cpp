/*
 * Keeps a window's widgets in two views: a flat registry by tag, and the engine tree, with
 * `m_rootTags` naming the widgets that hang directly from the window. Names resolve to a tag first
 * and then go through the registry, so an unregistered widget cannot be found either way. Moving
 * or removing a widget updates the tag lists along with the engine parent. Colour, priority and
 * resource changes are broadcast over a snapshot of the registry, not over the tree.
 */
#include "ui/interface/ui_interface.h"

#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "engine/stage/engine.h"
#include "ui/layout/ui_data.h"

CUIInterface::CUIInterface() { setAnchorPoint(eng::Point(0, 0)); }
CUIInterface::~CUIInterface() = default;

CUIInterface* CUIInterface::create() {
    auto* w = new CUIInterface();
    // Every window defers its widgets' updates when the stage says so.
    if (eng::Engine::current()) w->m_delayUpdateEnabled = eng::engine().stage().delayUpdateDefault();
    w->autorelease();
    return w;
}

// ---- registry ---------------------------------------------------------------------

void CUIInterface::RegisterUINode(CUINode* node) {
    if (node) m_nodes.set(node->tag(), node);
}

void CUIInterface::UnregisterUINode(CUINode* node) {
    // The pointer is compared as well as the tag, so a widget whose tag now belongs to another
    // cannot remove that other one.
    if (node && m_nodes.get(node->tag()) == node) m_nodes.remove(node->tag());
}

int CUIInterface::GetNodeTagByName(const std::string& name) const {
    // GetUINodeByName hands this -1 straight to the tag look-up, so no widget may use -1 as its
    // tag. It also stands for "the root" wherever a parent tag is expected.
    auto it = m_nameIndex.find(name);
    return it == m_nameIndex.end() ? -1 : it->second;
}

void CUIInterface::InitNodeNameMap() {
    m_nameIndex.clear();
    for (const auto& e : m_nodes) addNameTag(e.second->GetName(), e.first);
}

void CUIInterface::addNameTag(const std::string& name, int tag) {
    // `emplace` never overwrites, so the first tag wins: after "ok" is added with tag 5 and then
    // with tag 9, look-ups still give 5 and the second call shows the box.
    if (!m_nameIndex.emplace(name, tag).second)
        eng::messageBox("UI Name = " + m_name + ", Node Name =" + name + ", already exists", "Lua Error");
}

// ---- tree --------------------------------------------------------------------------

void CUIInterface::AddUINode(CUINode* node, int parentTag) {
    if (!node) return;
    // The links to parent and window are set before the attach, so whatever the attach triggers
    // can already use them.
    node->SetParentTag(parentTag);
    node->SetUIInterface(this);
    node->setAnchorPoint(eng::Point(0, 0));
    CUINode* parentNode = parentTag == -1 ? nullptr : GetUINodeByTag(parentTag);
    // An unknown parent tag ends up here too, and the widget goes to the root just as with -1.
    if (!parentNode)
        AddRootUINode(node);
    else
        parentNode->AddUINodeChild(node);
    node->UpdateRelativePos();
    node->UpdateRelativeSize();
}

void CUIInterface::AddRootUINode(CUINode* node) {
    if (!node) return;
    m_rootTags.insert(node->tag());
    addChild(node, node->zOrder());
}

// The moved widget leaves its old parent's tag list (or the window's roots),
// so export and child counts see it only in its new place.
bool CUIInterface::InsertUINode(int tag, int newParentTag) {
    CUINode* node = GetUINodeByTag(tag);
    if (!node) return false;
    // Holds the widget across the move: `removeChild` drops the tree's reference before the new
    // parent takes one.
    eng::Ref<CUINode> keep(node);
    if (eng::Node* p = node->parent()) {
        if (auto* oldParent = dynamic_cast<CUINode*>(p)) {
            auto& tags = oldParent->MutableChildTags();
            for (auto it = tags.begin(); it != tags.end(); ++it)
                if (*it == tag) {
                    tags.erase(it);
                    break;
                }
        } else if (p == this) {
            m_rootTags.erase(tag);
        }
        p->removeChild(node, false);
    }
    CUINode* newParent = newParentTag == -1 ? nullptr : GetUINodeByTag(newParentTag);
    // A widget named as its own parent goes to the root instead, which avoids a cycle of one.
    if (newParent && newParent != node) {
        newParent->AddUINodeChild(node);
        node->SetParentTag(newParentTag);
    } else {
        AddRootUINode(node);
        node->SetParentTag(-1);
    }
    return true;
}

void CUIInterface::RemoveUINode(int tag, bool keepSubtree) {
    CUINode* node = GetUINodeByTag(tag);
    if (!node) return;
    eng::Ref<CUINode> keep(node);
    if (!keepSubtree) {
        // Without `keepSubtree` the children move up to the removed widget's parent. If 1 holds 2
        // and 2 holds 3 and 4, removing 2 asks for 3 and 4 to go under 1. Their tags are copied
        // and the parent tag is read before the detach, because the loop needs both afterwards. A
        // parent that is not a widget gives -1, the root.
        const std::vector<int> children = node->ChildTags();
        const int parentTag = dynamic_cast<CUINode*>(node->parent()) ? node->GetParentTag() : -1;
        node->DetachAllUINodeChild();
        for (int c : children) InsertUINode(c, parentTag);
    }
    // Done before the parent test, so a widget that has no engine parent loses its link to the
    // window as well.
    node->SetUIInterface(nullptr);
    eng::Node* p = node->parent();
    if (!p) return;
    if (p == this) {
        m_rootTags.erase(tag);
        removeChild(node, true);
    } else if (auto* pw = dynamic_cast<CUINode*>(p)) {
        pw->RemoveUINodeChild(tag);
    } else {
        p->removeChild(node, true);
    }
}

void CUIInterface::RemoveAllUINode() {
    // The registry `m_nodes` is not emptied here; its entries leave through UnregisterUINode.
    removeAllChildren(true);
    m_rootTags.clear();
    m_nameIndex.clear();
}

// ---- life -------------------------------------------------------------------------------

void CUIInterface::InitChildUINode(bool createNow) {
    if (m_childInited) return;
    // Set before the loop, so a call made from within some widget's InitNode returns at once. A
    // widget added later is not initialised by calling this again.
    m_childInited = true;
    // Walking a snapshot lets InitNode register or unregister widgets without disturbing the loop.
    for (const auto& e : m_nodes.snapshot())
        if (!e.second->IsNodeInited()) e.second->InitNode(createNow);
}

void CUIInterface::ResetChildUINode() {
    for (const auto& e : m_nodes.snapshot()) e.second->ResetNode();
}

void CUIInterface::FreeAllUINodeRes() {
    for (const auto& e : m_nodes.snapshot())
        if (!e.second->IsResFreed()) {
            e.second->FreeRes();
            // This flag pairs FreeRes with ReCreateRes: a widget already freed is skipped here,
            // and ReCreateUINodeRes touches only those marked freed.
            e.second->SetResFreed(true);
        }
}

void CUIInterface::FreeSpecialUINodeRes() {
    for (const auto& e : m_nodes.snapshot()) {
        const int t = e.second->GetType();
        if ((t == UI_NODE_SKELETON || t == UI_NODE_EFFECT) && !e.second->IsResFreed()) {
            e.second->FreeRes();
            e.second->SetResFreed(true);
        }
    }
}

void CUIInterface::ReCreateUINodeRes() {
    for (const auto& e : m_nodes.snapshot())
        if (e.second->IsResFreed()) {
            e.second->ReCreateRes();
            e.second->SetResFreed(false);
        }
}

// ---- touch --------------------------------------------------------------------------------

void CUIInterface::SetPriority(int priority) {
    // Each window gets a band of 1000 below its base. Priority 2 gives -2000, and a widget with
    // offset 5 gets -2005; bands of neighbouring priorities stay apart while offsets are below
    // 1000.
    m_priorityBase = priority * -1000;
    for (const auto& e : m_nodes.snapshot()) e.second->SetPriority(m_priorityBase - e.second->GetPriorityOffset());
}

void CUIInterface::SetExclusiveLevel(int level) {
    m_exclusiveLevel = level;
    for (const auto& e : m_nodes.snapshot()) e.second->UpdateUIExclusiveFlag();
}

void CUIInterface::SetForbidTouch(bool forbid) {
    for (const auto& e : m_nodes.snapshot()) e.second->SetForbidTouch(forbid);
}

int CUIInterface::RectContainsPoint(const eng::Point& world) {
    // Goes from the last child to the first, so where roots overlap the later sibling answers.
    // Children that are not root widgets are passed over.
    for (std::size_t i = childCount(); i-- > 0;) {
        auto* node = dynamic_cast<CUINode*>(childAt(i));
        if (!node || !m_rootTags.count(node->tag())) continue;
        const int hit = node->RectContainsPoint(world, true);
        if (hit != -1) return hit;
    }
    return -1;
}

// ---- colour --------------------------------------------------------------------------------

void CUIInterface::setColor(const eng::Color3B& c) {
    // The value is kept for `getColor`, then overwrites whatever colour each registered widget
    // had. A widget registered later does not receive it from here.
    m_color = c;
    for (const auto& e : m_nodes.snapshot()) e.second->setColor(c);
}

void CUIInterface::setOpacity(std::uint8_t value) {
    m_opacity = value;
    for (const auto& e : m_nodes.snapshot()) e.second->setOpacity(value);
}

// ---- engine node ----------------------------------------------------------------------------

eng::Size CUIInterface::contentSize() const {
    if (m_rootTags.empty()) return eng::Size();
    // The set is ordered, so this is the root with the lowest tag. The window reports that one
    // widget's size, not the design size or the union of its roots.
    CUINode* first = GetUINodeByTag(*m_rootTags.begin());
    return first ? first->contentSize() : eng::Size();
}

void CUIInterface::onEnter() {
    // The pointer is not owned, so it is dropped on both enter and exit; a caller must set it
    // again after each entry.
    m_topDrawNode = nullptr;
    eng::Node::onEnter();
    // Initialising comes first. On the first entry this sets the widgets up; on later ones it does
    // nothing, and the next call restores what `onExit` freed.
    InitChildUINode(false);
    ReCreateUINodeRes();
}

void CUIInterface::onExit() {
    m_topDrawNode = nullptr;
    eng::Node::onExit();
    if (m_purgeOnHide)
        FreeAllUINodeRes();
    else
        FreeSpecialUINodeRes();
}

void CUIInterface::DrawTopNode() {
    // The search compares addresses and never follows the stored pointer, so a node that has since
    // left the tree is simply not found and not drawn.
    if (!m_topDrawNode || !GetChildWithPtr(m_topDrawNode, this)) return;
    eng::FrameRenderer* r = eng::SceneContext::current().frameRenderer();
    if (!r) return;
    // The window's world transform, then the node's parents up to the window.
    eng::AffineTransform t = nodeToWorldTransform();
    // Collected from the node upwards and applied in reverse: for window > A > B > node the chain
    // is B, A and the transforms go on as A, then B. The node's own transform is not included;
    // that is left to `visit`.
    std::vector<eng::Node*> chain;
    for (eng::Node* p = m_topDrawNode->parent(); p && p != this; p = p->parent()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) t = t.after((*it)->nodeToParentTransform());
    r->pushMatrix();
    r->applyTransform(t);
    m_topDrawNode->visit();
    r->popMatrix();
}

CUIInterfaceData* CUIInterface::ExportUIInterfaceData() {
    auto* layout = new CUIInterfaceData();
    layout->autorelease();
    layout->name = m_name;
    layout->size = m_size;
    for (int tag : m_rootTags)
        if (CUINode* n = GetUINodeByTag(tag)) n->ExportUINodeData(layout);
    return layout;
}

// ---- searches ----------------------------------------------------------------------------------

eng::Node* GetChildWithTag(int tag, eng::Node* node) {
    if (!node) return nullptr;
    for (const auto& c : node->children()) {
        if (c->tag() == tag) return c.get();
        if (eng::Node* found = GetChildWithTag(tag, c.get())) return found;
    }
    return nullptr;
}

eng::Node* GetChildWithPtr(const eng::Node* target, eng::Node* node) {
    if (!node || !target) return nullptr;
    for (const auto& c : node->children()) {
        if (c.get() == target) return c.get();
        if (eng::Node* found = GetChildWithPtr(target, c.get())) return found;
    }
    return nullptr;
}
