// A stage on the recording backend (or real EGL) with helpers that build
// windows and widgets by hand or from layout files in a scratch folder.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/data/file_access.h"
#include "engine/render/headless/recording_gl.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_node.h"

namespace uitest {

// Gives a test a running scene whose resource root is a scratch folder, so that layouts a test
// writes can be loaded by their bare names. start has to run before write, because it fills the
// folder path that write puts before each name. The destructor puts the process-wide state back.
// The functions after the class build one widget from a data record, or put together the layout
// text that a test passes to write.
class UIStage {
public:
    bool start(std::unique_ptr<eng::GlApi> gl = std::make_unique<eng::RecordingGl>(256, 128)) {
        m_dir = rtest::scratchDir();
        eng::FileAccess::shared().setResourceRoot(m_dir);
        return m_rig.start(std::move(gl));
    }
    // The scene stops before the interface manager and the data cache are purged. Hooks and shared
    // objects outlive a single stage, so anything left in them would reach the next test.
    ~UIStage() {
        CUIWindowManager::purgeShared();
        CUIWindowManager::hooks() = UIWindowHooks();
        CUINode::touchHooks() = CUINode::TouchHooks();
        m_rig.stop();
        CUIInterfaceManager::purgeSharedManager();
        CUIDataCache::purgeSharedCache();
        CUIDataSerializerImpl::purgeSharedImpl();
        eng::FileAccess::shared().setResourceRoot("");
    }
    rtest::StageRig& rig() { return m_rig; }
    eng::Scene* scene() { return m_rig.scene(); }
    const std::string& dir() const { return m_dir; }
    void write(const std::string& name, const std::string& text) { std::ofstream(m_dir + name) << text; }

private:
    rtest::StageRig m_rig;
    std::string m_dir;
};

// A widget of `type` with its own record, added to `window` under `parent`.
inline CUINode* addWidget(CUIInterface* window, int type, int parent, const eng::Rect& rect,
                          int anchor = UI_ANCHOR_LEFT_BOTTOM, int dock = UI_DOCK_LEFT_BOTTOM,
                          const std::string& name = "") {
    CUIBaseData* rec = CUIDataCache::CreateUIDataByType(type);
    rec->rect = rect;
    rec->anchorType = anchor;
    rec->dockType = dock;
    rec->name = name;
    // The node joins the window first and then gets its record; relative position and size come
    // last, as they depend on the rect, anchor and dock set above.
    CUINode* node = CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(type);
    window->AddUINode(node, parent);
    node->InitData(rec);
    node->CreateNode();
    node->UpdateRelativePos();
    node->UpdateRelativeSize();
    return node;
}

inline std::string layoutXml(const std::string& body, const char* size = "w:200 h:100") {
    return std::string("<?xml version=\"1.0\"?><UIWindow PlatformSize=\"") + size + "\">" + body + "</UIWindow>";
}

inline std::string node(const char* type, const std::string& name, const std::string& inner = "") {
    return std::string("<UINode Type=\"") + type + "\" Name=\"" + name + "\">" + inner + "</UINode>";
}

}  // namespace uitest
