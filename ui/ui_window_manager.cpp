#include "ui/ui_window_manager.h"

#include <cctype>
#include <cstdio>

#include "core/base/game_device_config.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"
#include "engine/scene/action/action.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"

namespace {

CUIWindowManager* g_windows = nullptr;

_TABLE_UI rowOf(const LoadTable& t, const TabEleData* r) {
    _TABLE_UI row;
    row.id = t.GetInt(r, UI_COL_ID);
    row.layout = t.GetText(r, UI_COL_LAYOUT);
    row.layout16x9 = t.GetText(r, UI_COL_LAYOUT16X9);
    row.script = t.GetText(r, UI_COL_SCRIPT);
    row.priority = t.GetInt(r, UI_COL_PRIORITY);
    row.group = t.GetInt(r, UI_COL_GROUP);
    row.exclusiveLevel = t.GetInt(r, UI_COL_EXCLUSIVE_LEVEL);
    row.music = t.GetText(r, UI_COL_MUSIC);
    row.freeHiddenOnShow = t.GetInt(r, UI_COL_FREE_HIDDEN_ON_SHOW);
    row.purgeOnHide = t.GetInt(r, UI_COL_PURGE_ON_HIDE);
    return row;
}

template <class F>
void call(const F& f) {
    if (f) f();
}

}  // namespace

// ---- root layer ---------------------------------------------------------------------

CUIRootLayer* CUIRootLayer::create() {
    auto* l = new CUIRootLayer();
    // The device's back and menu keys reach the root layer, which leaves
    // them to whoever handles them above it.
    l->setKeypadEnabled(true);
    l->autorelease();
    return l;
}

void CUIRootLayer::setThreshold(float value, EnumAccelerateAxis axis) {
    if (axis >= 0 && axis < kAxes) m_thresholds[axis] = value;
}

void CUIRootLayer::setScriptSource(const std::string& source, EnumAccelerateAxis axis) {
    if (axis >= 0 && axis < kAxes) m_sources[axis] = source;
}

// Only the combined entry (XYZ) is consulted.
void CUIRootLayer::onAcceleration(double x, double y, double z) {
    const double t = static_cast<double>(m_thresholds[ACCELERATE_AXIS_XYZ]) / static_cast<double>(m_scaleFactor);
    const std::string& source = m_sources[ACCELERATE_AXIS_XYZ];
    if (x * x + y * y + z * z <= t * t || source.empty()) return;
    if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(source.c_str());
}

// ---- singleton ----------------------------------------------------------------------

CUIWindowManager* CUIWindowManager::SharedManager() {
    if (!g_windows) g_windows = new CUIWindowManager();
    return g_windows;
}

CUIWindowManager* CUIWindowManager::existing() { return g_windows; }

void CUIWindowManager::purgeShared() {
    CUIWindowManager* w = g_windows;
    g_windows = nullptr;
    if (w) w->release();
}

UIWindowHooks& CUIWindowManager::hooks() {
    static UIWindowHooks h;
    return h;
}

void CUIWindowManager::CreateUIRootLayer(eng::Scene* scene) {
    if (m_rootLayer) return;
    if (!scene && eng::Engine::current()) scene = eng::engine().stage().runningScene();
    m_rootLayer = eng::Ref<CUIRootLayer>(CUIRootLayer::create());
    if (scene) scene->addChild(m_rootLayer.get());
    UpdateUIRootLayer();
}

void CUIWindowManager::UpdateUIRootLayer() {
    if (!m_rootLayer) return;
    float x = 0, y = 0, scale = 1;
    CGameDeviceConfig::GetUIWindowRect(x, y, scale);
    m_rootLayer->setScale(scale);
    m_rootLayer->setPosition(x, y);
    m_rootLayer->setAnchorPoint(eng::Point(0, 0));
}

bool CUIWindowManager::IsScriptName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// ---- start-up -----------------------------------------------------------------------

void CUIWindowManager::Init() {
    CreateUIRootLayer(nullptr);
    const LoadTable* table = hooks().uiTable ? hooks().uiTable() : nullptr;
    if (!table) return;
    std::vector<_TABLE_UI> rows;
    for (int i = 0; i < table->GetRowCount(); ++i) {
        const TabEleData* r = table->GetFieldDataByLine(i);
        if (!r) break;
        rows.push_back(rowOf(*table, r));
    }
    CUIInterfaceManager* interfaces = CUIInterfaceManager::sharedManager();
    for (const _TABLE_UI& row : rows) {
        const std::string& file = CGameDeviceConfig::IsRatio16X9() ? row.layout16x9 : row.layout;
        CUIInterface* window = interfaces->LoadUIInterface(file);
        if (!window) {
            eng::logLine("ui: window %d has no usable layout name \"%s\"", row.id, file.c_str());
            continue;
        }
        window->setTag(row.id);
        window->SetPriority(row.priority);
        window->SetExclusiveLevel(row.exclusiveLevel);
        window->SetPurgeOnHide(row.purgeOnHide != 0);
        RegisterUIWindow(window, row);
    }
    // Every window exists before any script runs, so each _Init finds all.
    for (const _TABLE_UI& row : rows) {
        if (!IsScriptName(row.script)) {
            eng::logLine("ui: window %d: script name \"%s\" is not a Lua name; its hooks are not called", row.id,
                         row.script.c_str());
            continue;
        }
        if (hooks().doFile) hooks().doFile(row.script);
        callHook(row.script, "_Init");
    }
    interfaces->UIInterfaceInited();
}

// A window registered again (after a patch restart) takes every field of
// its new row; only whether it is shown carries over.
void CUIWindowManager::RegisterUIWindow(CUIInterface* window, const _TABLE_UI& row) {
    if (!window) return;
    sUIWindowState s;
    s.tag = window->tag();
    s.id = row.id;
    s.priority = row.priority;
    s.group = row.group;
    s.exclusiveLevel = row.exclusiveLevel;
    s.freeHiddenOnShow = row.freeHiddenOnShow != 0;
    s.purgeOnHide = row.purgeOnHide != 0;
    s.script = IsScriptName(row.script) ? row.script : std::string();
    s.interfaceName = window->GetName();
    s.music = row.music;
    s.baseName = CUIDataCache::BaseName(row.layout);
    s.baseName16x9 = CUIDataCache::BaseName(row.layout16x9);
    auto old = m_windowStates.find(s.tag);
    if (old != m_windowStates.end()) {
        s.shown = old->second.shown;
        for (auto it = m_baseNameIndex.begin(); it != m_baseNameIndex.end();)
            it = it->second == s.tag ? m_baseNameIndex.erase(it) : std::next(it);
    }
    m_windowStates[s.tag] = s;
    m_baseNameIndex[s.baseName] = s.tag;
}

// ---- showing and hiding ------------------------------------------------------------------

void CUIWindowManager::UIShow(CUIInterface* window) {
    if (!window) return;
    const int tag = window->tag();
    auto it = m_windowStates.find(tag);
    if (it == m_windowStates.end() || it->second.shown) return;
    RemoveHideDelay(tag);
    if (IsOnShowDelay(tag)) return;
    const int group = it->second.group;
    if (group != -1) {
        RemoveShowDelayByGroup(group);
        // The others of the group close through their own scripts.
        std::vector<std::string> closing;
        for (const auto& e : m_windowStates)
            if (e.second.group == group && e.second.shown && e.first != tag) closing.push_back(e.second.script);
        for (const std::string& script : closing) DoOnHideScript(script);
    }
    if (IsNeedDelayShow(tag) && AddShowDelay(tag)) return;
    AddUI(window);
}

void CUIWindowManager::UIHide(CUIInterface* window, bool delayed) {
    if (!window) return;
    const int tag = window->tag();
    auto it = m_windowStates.find(tag);
    if (it == m_windowStates.end()) return;
    RemoveShowDelay(tag);
    if (!it->second.shown) return;
    if (IsOnHideDelay(tag)) {
        if (delayed) return;
        RemoveHideDelay(tag);
        RemoveUI(window);
        return;
    }
    if (delayed && AddHideDelay(tag)) return;
    RemoveUI(window);
}

// Hooks may hide and show other windows: walk a snapshot of the root's
// windows and act only on those still hanging there.
void CUIWindowManager::AllUIHide(bool hideAll) {
    if (!m_rootLayer) return;
    std::vector<eng::Ref<CUIInterface>> windows;
    for (const auto& c : m_rootLayer->children())
        if (auto* w = dynamic_cast<CUIInterface*>(c.get())) windows.emplace_back(w);
    for (const auto& w : windows) {
        if (w->parent() != m_rootLayer.get()) continue;
        if (hideAll) {
            UIHide(w.get(), false);
        } else if (const sUIWindowState* s = GetUIWindowState(w->tag())) {
            DoOnHideScript(s->script);
        }
    }
}

void CUIWindowManager::AddUI(CUIInterface* window) {
    if (!window) return;
    auto it = m_windowStates.find(window->tag());
    if (it == m_windowStates.end()) return;
    if (!it->second.shown) {
        it->second.shown = true;
        const sUIWindowState s = it->second;
        window->InitChildUINode(true);
        if (m_rootLayer && !window->parent()) m_rootLayer->addChild(window, s.priority);
        if (!s.music.empty() && hooks().setBackgroundMusic) hooks().setBackgroundMusic(s.music, 0.8f);
        DoOnShowScript(s.script);
    }
    UpdateUIExclusive();
    const sUIWindowState* s = GetUIWindowState(window->tag());
    if (s && s->freeHiddenOnShow) {
        FreeHidedWindowRes();
        dropUnusedCaches();
    }
    m_timeSinceShow = 0;
}

// No "_OnClose()" runs here: the close functions are what call UIHide.
void CUIWindowManager::RemoveUI(CUIInterface* window) {
    if (!window) return;
    auto it = m_windowStates.find(window->tag());
    if (it == m_windowStates.end()) return;
    if (it->second.shown) {
        it->second.shown = false;
        eng::Ref<CUIInterface> keep(window);
        if (eng::Node* p = window->parent()) p->removeChild(window, true);
    }
    UpdateUIExclusive();
    const sUIWindowState* s = GetUIWindowState(window->tag());
    if (s && s->purgeOnHide) dropUnusedCaches();
    call(hooks().collectMemory);
}

bool CUIWindowManager::IsUIShow(int tag) const {
    const sUIWindowState* s = GetUIWindowState(tag);
    return s && s->shown;
}

bool CUIWindowManager::AddShowDelay(int tag) {
    if (!(m_actionDelayTime > 0)) return false;
    m_showDelays.emplace(tag, m_actionDelayTime);
    return true;
}

bool CUIWindowManager::AddHideDelay(int tag) {
    if (!(m_actionDelayTime > 0)) return false;
    m_hideDelays.emplace(tag, m_actionDelayTime);
    return true;
}

void CUIWindowManager::RemoveShowDelayByGroup(int group) {
    for (auto it = m_showDelays.begin(); it != m_showDelays.end();) {
        const sUIWindowState* s = GetUIWindowState(it->first);
        it = s && s->group == group ? m_showDelays.erase(it) : std::next(it);
    }
}

void CUIWindowManager::RemoveHideDelayByGroup(int group) {
    for (auto it = m_hideDelays.begin(); it != m_hideDelays.end();) {
        const sUIWindowState* s = GetUIWindowState(it->first);
        it = s && s->group == group ? m_hideDelays.erase(it) : std::next(it);
    }
}

bool CUIWindowManager::IsNeedDelayShow(int tag) const {
    const sUIWindowState* me = GetUIWindowState(tag);
    if (!me) return false;
    for (const auto& e : m_hideDelays) {
        const sUIWindowState* s = GetUIWindowState(e.first);
        if (s && s->group == me->group) return true;
    }
    return false;
}

void CUIWindowManager::UpdateUIExclusive() {
    int level = 0;
    if (hooks().isAckWaiting && hooks().isAckWaiting()) {
        level = kBlockAllTouches;
    } else {
        for (const auto& e : m_windowStates)
            if (e.second.shown && e.second.exclusiveLevel > level) level = e.second.exclusiveLevel;
    }
    m_exclusiveLevel = level;
    if (hooks().setExclusiveLevel) hooks().setExclusiveLevel(level);
}

// ---- look-ups ------------------------------------------------------------------------------

const sUIWindowState* CUIWindowManager::GetUIWindowState(int tag) const {
    auto it = m_windowStates.find(tag);
    return it == m_windowStates.end() ? nullptr : &it->second;
}

CUIInterface* CUIWindowManager::GetUIInterfaceByTag(int tag) const {
    const sUIWindowState* s = GetUIWindowState(tag);
    CUIInterfaceManager* m = CUIInterfaceManager::existing();
    return s && m ? m->GetUIInterface(s->interfaceName) : nullptr;
}

std::string CUIWindowManager::GetUIInterfaceNameByBaseName(const std::string& name) const {
    auto it = m_baseNameIndex.find(name);
    if (it == m_baseNameIndex.end()) return name;
    const sUIWindowState* s = GetUIWindowState(it->second);
    if (!s) return name;
    return CGameDeviceConfig::IsRatio16X9() ? s->baseName16x9 : s->baseName;
}

std::vector<int> CUIWindowManager::GetShownTags() const {
    std::vector<int> out;
    for (const auto& e : m_windowStates)
        if (e.second.shown) out.push_back(e.first);
    return out;
}

// ---- scripts and events ----------------------------------------------------------------------

void CUIWindowManager::callHook(const std::string& script, const char* suffix, const std::vector<std::string>& args) {
    if (!IsScriptName(script) || !hooks().callFunction) return;
    hooks().callFunction(script + suffix, args);
}

void CUIWindowManager::DoOnShowScript(const std::string& script) { callHook(script, "_OnShow"); }
void CUIWindowManager::DoOnHideScript(const std::string& script) { callHook(script, "_OnClose"); }

// The event name reaches the function as one Lua string, whatever it holds.
void CUIWindowManager::OnUIWindowEvent(const std::string& event, int tag) {
    const LoadTable* table = hooks().uiTable ? hooks().uiTable() : nullptr;
    if (!table) return;
    const TabEleData* r = table->GetFieldDataById(tag);
    if (!r) return;
    const std::string script = table->GetText(r, UI_COL_SCRIPT);
    if (!IsScriptName(script)) {
        eng::logLine("ui: window %d: script name \"%s\" is not a Lua name; event %s not delivered", tag, script.c_str(),
                     event.c_str());
        return;
    }
    callHook(script, "_OnEvent", {event});
}

// ---- resources ------------------------------------------------------------------------------

void CUIWindowManager::FreeUIWindowRes(const std::string& name) {
    CUIInterfaceManager* m = CUIInterfaceManager::existing();
    if (CUIInterface* w = m ? m->GetUIInterface(name) : nullptr) w->FreeAllUINodeRes();
}

void CUIWindowManager::FreeAllUIWindowRes() {
    for (const auto& e : m_windowStates)
        if (CUIInterface* w = GetUIInterfaceByTag(e.first)) w->FreeAllUINodeRes();
}

void CUIWindowManager::FreeHidedWindowRes() {
    for (const auto& e : m_windowStates)
        if (!e.second.shown)
            if (CUIInterface* w = GetUIInterfaceByTag(e.first)) w->FreeAllUINodeRes();
}

void CUIWindowManager::dropUnusedCaches() {
    call(hooks().clearUnusedSkeletons);
    if (eng::Renderer* r = eng::Renderer::current()) {
        r->frames().dropUnused();
        r->textures().dropUnused();
    }
}

void CUIWindowManager::FreeUnusedUIRes() {
    FreeHidedWindowRes();
    if (CUIInterfaceManager* m = CUIInterfaceManager::existing()) m->RemoveUnusedMenuChildNode();
    dropUnusedCaches();
    call(hooks().removeUnusedFontConfs);
}

void CUIWindowManager::ReleaseAllUIRes() {
    AllUIHide(true);
    FreeAllUIWindowRes();
    if (CUIInterfaceManager* m = CUIInterfaceManager::existing()) m->RemoveUnusedMenuChildNode();
    dropUnusedCaches();
}

void CUIWindowManager::setFreeUnusedSuspendTime(float seconds) {
    if (seconds > m_freeUnusedSuspendTime) m_freeUnusedSuspendTime = seconds;
}

// ---- accelerometer ---------------------------------------------------------------------------

void CUIWindowManager::SetAccelerateEnable(bool on) {
    if (!m_rootLayer) return;
    m_rootLayer->setAccelerometerEnabled(on);
    eng::Renderer* r = eng::Renderer::current();
    m_rootLayer->setScaleFactor(r ? r->contentScaleFactor() : 1.0f);
}

void CUIWindowManager::SetAccelerateThreshold(float value, EnumAccelerateAxis axis) {
    if (m_rootLayer) m_rootLayer->setThreshold(value, axis);
}

void CUIWindowManager::SetAccelerateScriptFunction(const std::string& source, EnumAccelerateAxis axis) {
    if (m_rootLayer) m_rootLayer->setScriptSource(source, axis);
}

// ---- per frame ---------------------------------------------------------------------------------

// The queues are walked over snapshots: a show or hide runs scripts that may
// queue, drop or run other entries, so each entry is checked again before
// it is acted on.
void CUIWindowManager::update(float dt) {
    eng::Ref<CUIWindowManager> keep(this);
    std::vector<int> due;
    for (auto& e : m_showDelays) {
        e.second -= dt;
        if (e.second <= 0) due.push_back(e.first);
    }
    for (int tag : due) {
        auto it = m_showDelays.find(tag);
        if (it == m_showDelays.end() || it->second > 0) continue;
        m_showDelays.erase(it);
        AddUI(GetUIInterfaceByTag(tag));
    }
    due.clear();
    for (auto& e : m_hideDelays) {
        e.second -= dt;
        if (e.second <= 0) due.push_back(e.first);
    }
    for (int tag : due) {
        auto it = m_hideDelays.find(tag);
        if (it == m_hideDelays.end() || it->second > 0) continue;
        m_hideDelays.erase(it);
        RemoveUI(GetUIInterfaceByTag(tag));
    }
    if (m_freeUnusedSuspendTime > 0) m_freeUnusedSuspendTime -= dt;
    // Follows the network's waiting flag every frame.
    UpdateUIExclusive();
    m_freeTimer += dt;
    m_timeSinceShow += dt;
    if (m_freeTimer >= m_freeUnusedInterval && m_timeSinceShow > 1.0f && m_freeUnusedSuspendTime <= 0) {
        m_freeTimer = 0;
        FreeUnusedUIRes();
    }
    updateDebugLabels();
}

// ---- debug labels -------------------------------------------------------------------

void CUIWindowManager::CreateTrafficLabel(eng::Node* scene) {
    if (!scene || !eng::Engine::current()) return;
    const eng::Size screen = eng::engine().stage().windowSize();
    for (int i = 0; i < 2; ++i) {
        eng::Ref<eng::FontLabel>& label = m_trafficLabels[i];
        // Made when missing; a label whose scene was replaced moves to this one.
        if (label && label->parent() == scene) continue;
        if (!label) {
            label = eng::Ref<eng::FontLabel>(eng::FontLabel::create("0", "Arial Rounded MT Bold", 20));
            if (!label) continue;
            label->setColor(eng::Color3B{0, 255, 0});
            label->setAnchorPoint(eng::Point(1, 0));
        }
        if (label->parent()) label->removeFromParent();
        label->setPosition(screen.width, 25.0f * static_cast<float>(i));
        scene->addChild(label.get(), 10000);
    }
    updateDebugLabels();
}

void CUIWindowManager::adjustDebugLabelsPosition() {
    if (!eng::Engine::current()) return;
    const float height = eng::engine().stage().windowSize().height;
    float above = 0;
    for (eng::FontLabel* label : {m_memoryLabel.get(), m_memoryLabel2.get(), m_cpuLabel.get()}) {
        if (!label || !label->isVisible()) continue;
        above += label->fontSize();
        label->runAction(eng::MoveToAction::create(1.0f, eng::Point(label->position().x, height - above + 5)));
    }
}

void CUIWindowManager::updateDebugLabels() {
    const std::function<std::int64_t()>* counters[2] = {&hooks().sentBytes, &hooks().receivedBytes};
    for (int i = 0; i < 2; ++i)
        if (m_trafficLabels[i] && *counters[i]) m_trafficLabels[i]->setString(std::to_string((*counters[i])()));
    if (m_cpuLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "CPU: %.0f%%", static_cast<double>(GetCpuUsage() * 100.0f));
        m_cpuLabel->setString(text);
    }
}
