/*
 * Connects the managers to one another through tables of callbacks, so that the calling side never
 * includes the side it reaches. InstallGameWiring comes first: it fills the window, script and
 * touch hooks and registers InstallGameManagers, which later fills the hook table of a game state
 * manager. Managers are looked up when a hook runs, not when it is installed, so installing needs
 * none of them to exist yet. The touch part is the one with state of its own: a table of handler
 * objects that stand between the widgets and the engine's touch router.
 */
#include "core/app/game_wiring.h"

#include "combat/combat.h"
#include "combat/combat_hooks.h"
#include "core/app/player_wiring.h"
#include "core/audio/game_audio_manager.h"
#include "core/audio/java_sound_port.h"
#include "core/events/game_event_system.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/states/game_state_manager.h"
#include "core/states/script_system.h"
#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/input/touch_router.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "net/network_debug.h"
#include "net/network_manager.h"
#include "script/script_register.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_node.h"
#include "script/core_access.h"

#include <memory>
#include <unordered_map>

namespace {

// createLogo and the removeLogo hook find the sprite by this tag alone. Another child of the UI
// root with the same tag would be taken for the logo: createLogo would add nothing and removeLogo
// would delete that child.
constexpr int kLogoTag = 199999;

// Null when there is no window manager. It asks existing(), so looking for the root during
// shutdown does not bring the manager back.
eng::Layer* uiRoot() {
    CUIWindowManager* windows = CUIWindowManager::existing();
    return windows ? windows->GetUIRootLayer() : nullptr;
}

// True means a logo is in place, whether added now or by an earlier call. False means there was no
// UI root to hold it or the sprite could not be made, and nothing has been added.
bool createLogo() {
    eng::Layer* root = uiRoot();
    if (!root) return false;
    // One logo at a time: the start-up removes it once, by its tag.
    if (root->childByTag(kLogoTag)) return true;
    eng::Sprite* logo = eng::Sprite::create("logo.png");
    if (!logo) return false;
    logo->setPosition(0, 0);
    logo->setAnchorPoint(eng::Point(0, 0));
    // A run without an engine has no stage to give a content scale, so the sprite then keeps its
    // own scale.
    if (eng::Engine::current()) logo->setScale(eng::engine().stage().contentScale());
    root->addChild(logo, 0, kLogoTag);
    return true;
}

// A touch area's handler with the engine's touch router. The widget keeps
// its registered state; this object only relays the four phases.
class WidgetTouch : public eng::TouchHandler {
public:
    // The exclusive level is read from the widget once, here. A level that the widget changes
    // afterwards reaches this handler only if the widget is removed and added again.
    explicit WidgetTouch(CUITouchTarget* widget) : m_widget(widget) {
        setExclusiveLevel(widget->TouchExclusiveLevel());
    }
    // From here on the four phases do nothing and touchBegan answers false, so a call that still
    // arrives cannot reach a widget that may be gone.
    void detach() { m_widget = nullptr; }
    bool touchBegan(eng::Touch& t) override { return m_widget && m_widget->ccTouchBegan(t.location); }
    void touchMoved(eng::Touch& t) override {
        if (m_widget) m_widget->ccTouchMoved(t.location);
    }
    void touchEnded(eng::Touch& t) override {
        if (m_widget) m_widget->ccTouchEnded(t.location);
    }
    void touchCancelled(eng::Touch& t) override {
        if (m_widget) m_widget->ccTouchCancelled(t.location);
    }

private:
    // Not owned. The widget has to outlive this pointer, so it must leave through the remove hook,
    // which calls detach(), before it is destroyed.
    CUITouchTarget* m_widget;
};

// Handlers by widget. A widget's script may hide its own window while its
// handler is being called, so a removed handler is kept, detached, until no
// touch is being dispatched.
struct WidgetTouches {
    // Owns the handlers, while the router is given plain pointers to them. Each handler is a
    // separate heap object, so its address stays the same when the map grows and rehashes.
    std::unordered_map<const CUINode*, std::unique_ptr<WidgetTouch>> live;
    std::vector<std::unique_ptr<WidgetTouch>> retired;
};

WidgetTouches& widgetTouches() {
    static WidgetTouches t;
    return t;
}

eng::TouchRouter* touchRouter() {
    eng::Engine* e = eng::Engine::current();
    return e ? &e->stage().inputEntry().touches() : nullptr;
}

// Without a router nothing can be in the middle of a dispatch, so the list is freed then too. Only
// the add and remove hooks call this: handlers retired during a touch stay until the first add or
// remove made after that dispatch, not just until the touch ends.
void dropRetiredTouches(eng::TouchRouter* router) {
    if (!router || !router->dispatching()) widgetTouches().retired.clear();
}

void installTouchHooks() {
    CUINode::TouchHooks& t = CUINode::touchHooks();
    t.add = [](CUINode* node, int priority, bool swallows) {
        // Nodes that are not touch targets are passed over silently, as are calls made while no
        // engine exists.
        auto* widget = dynamic_cast<CUITouchTarget*>(node);
        eng::TouchRouter* router = touchRouter();
        if (!widget || !router) return;
        WidgetTouches& all = widgetTouches();
        dropRetiredTouches(router);
        // A second add for the same node keeps the first registration, with its old priority and
        // swallowing. To change either, remove the node first and add it again.
        if (all.live.count(node)) return;
        auto handler = std::make_unique<WidgetTouch>(widget);
        // The router gets the raw pointer before ownership moves into the map. Moving the
        // unique_ptr does not move the handler, so the pointer stays good.
        router->addTargeted(handler.get(), priority, swallows);
        all.live.emplace(node, std::move(handler));
    };
    t.remove = [](CUINode* node) {
        WidgetTouches& all = widgetTouches();
        auto it = all.live.find(node);
        if (it == all.live.end()) return;
        // Ownership is taken out of the map before the entry is erased, since erasing first would
        // destroy a handler that may be running. Suppose a widget's ccTouchEnded hides its own
        // window: this hook runs inside that call, dispatching() is true, and the handler waits in
        // the retired list while the call returns through it. With its live entry gone, the same
        // widget can be added again at once and gets a fresh handler.
        std::unique_ptr<WidgetTouch> handler = std::move(it->second);
        all.live.erase(it);
        eng::TouchRouter* router = touchRouter();
        if (router) router->remove(handler.get());
        handler->detach();
        all.retired.push_back(std::move(handler));
        dropRetiredTouches(router);
    };
}

// What the window manager needs of the scripts, tables, audio and network.
// Exit paths reach managers through existing(), never re-making one that a
// release has purged.
void installWindowHooks() {
    UIWindowHooks& w = CUIWindowManager::hooks();
    w.uiTable = []() -> const LoadTable* { return CGameTableManager::SharedManager()->GetTableData(0); };
    w.doFile = [](const std::string& file) {
        // With no script system the answer is false, the same as for a file that fails, so the
        // caller cannot tell the two apart. callFunction below behaves alike.
        CScriptSystem* s = CScriptSystem::Existing();
        return s && s->DoFile(file.c_str());
    };
    w.callFunction = [](const std::string& fn, const std::vector<std::string>& args) {
        CScriptSystem* s = CScriptSystem::Existing();
        return s && s->CallFunction(fn.c_str(), args);
    };
    w.collectMemory = [] {
        if (CScriptSystem* s = CScriptSystem::Existing()) s->CollectMemory();
    };
    w.setBackgroundMusic = [](const std::string& music, float fade) {
        if (CGameAudioManager* a = CGameAudioManager::existing()) a->SetBackgroundMusic(music.c_str(), fade);
    };
    w.clearUnusedSkeletons = [] {
        if (CSkeletonDataCache* c = CSkeletonDataCache::existingCache()) c->ClearUnusedRes();
    };
    w.isAckWaiting = [] {
        CNetworkManager* n = CNetworkManager::existing();
        // No network manager counts as no acknowledgement pending, so a caller is not left waiting
        // for a reply during shutdown.
        return n && n->IsAckWaitting();
    };
    w.setExclusiveLevel = [](int level) {
        if (eng::Engine* e = eng::Engine::current()) e->stage().inputEntry().touches().setExclusiveLevel(level);
    };
    w.removeUnusedFontConfs = &removeUnusedDynBMFontConfs;
    w.sentBytes = [] { return CNetworkDebug::Shared()->SendBytes(); };
    w.receivedBytes = [] { return CNetworkDebug::Shared()->RecvBytes(); };
    script::WindowHooks& sw = script::windowHooks();
    // The pointer must have started as an eng::Object*. It is cast back to that type first,
    // because a void* carries no type and going straight to CUIInterface* would skip any address
    // adjustment between base and derived class.
    sw.tagOf = [](void* window) { return static_cast<CUIInterface*>(static_cast<eng::Object*>(window))->tag(); };
    sw.onWindowEvent = [](const sCommand& cmd, int tag) {
        // A command without a stub is still delivered, under an empty name, so the tag reaches the
        // window manager.
        if (CUIWindowManager* m = CUIWindowManager::existing()) m->OnUIWindowEvent(cmd.stub ? cmd.stub->name : "", tag);
    };
}

}  // namespace

// The managers built so far; a hook of a part not built yet stays empty and
// its step is skipped.
void InstallGameManagers(CGameStateHooks& h) {
    // These hooks and the ones set below fill different fields, so neither group overwrites the
    // other.
    InstallPlayerManagers(h);
    h.resModeConfig = [] {
        CCResPathManager* paths = CCResPathManager::sharedManager();
        paths->SetBaseRelative(false);
        paths->SetResMode(false, "ResPath.xml", "data.dat", 0, "patch.dat");
    };
    h.resPathInit = [] { CCResPathManager::sharedManager()->Init(); };
    h.resPathPurge = [] { CCResPathManager::purgeManager(); };
    h.tablesInit = [] { CGameTableManager::SharedManager()->Init(); };
    h.skillManagerInit = battle::skill_manager_create;
    h.skillManagerPurge = battle::skill_manager_purge;
    h.tablesAsyncInit = [] { CGameTableManager::SharedManager()->AsyncInit(); };
    h.tablesWait = [] { CGameTableManager::SharedManager()->WaitTablesLoaded(); };
    h.tablesPurge = [] { CGameTableManager::purgeShared(); };
    h.dataPoolInit = [] { CGameTableDataPool::SharedPool()->Init(); };
    h.dataPoolInitAfter = [] { CGameTableDataPool::SharedPool()->Init_After(); };
    h.dataPoolPurge = [] { CGameTableDataPool::purgeShared(); };
    h.eventsInit = [] { CGameEventSystem::SharedManager()->Init(); };
    h.eventsClearHandlers = [] { CGameEventSystem::SharedManager()->ClearCallBackList(); };
    h.eventsPurge = [] { CGameEventSystem::purgeShared(); };
    h.networkInit = [] {
        NetworkManagerServices services;
        services.updateUIExclusive = [] {
            if (CUIWindowManager* m = CUIWindowManager::existing()) m->UpdateUIExclusive();
        };
        services.pushEvent = [](int id, const std::vector<std::string>& args) {
            CGameEventSystem::SharedManager()->PushCommand(id, args);
        };
        // The services object is moved into the manager two lines further on, so whatever the
        // network needs must be in it by then. Init comes last and finds the services already set.
        AddPlayerNetworkServices(services);
        CNetworkManager* network = CNetworkManager::SharedManager();
        network->SetServices(std::move(services));
        network->Init();
    };
    h.networkPurge = [] { CNetworkManager::purgeShared(); };
    h.setDisconnectPrompt = [](bool on) { CNetworkManager::SharedManager()->SetDisconnectPromptShow(on ? 1 : 0); };
    // Windows are engine nodes: a start-up run without an engine (the
    // sequence tests) builds none.
    h.windowsInit = [] {
        if (eng::Engine::current()) CUIWindowManager::SharedManager()->Init();
    };
    // A patch restart: the shown windows are hidden before the registry goes,
    // and the layouts are read again from the new package.
    h.interfacesPurge = [] {
        if (CUIWindowManager* m = CUIWindowManager::existing()) m->AllUIHide(true);
        CUIInterfaceManager::purgeSharedManager();
        if (CUIDataCache* c = CUIDataCache::existing()) c->RemoveAllData();
    };
    h.releaseAllUIRes = [] {
        if (CUIWindowManager* m = CUIWindowManager::existing()) m->ReleaseAllUIRes();
    };
    h.windowsPurge = [] { CUIWindowManager::purgeShared(); };
    h.scriptsInit = [] { CScriptSystem::SharedManager()->Init(); };
    h.scriptsPurge = [] { CScriptSystem::purgeShared(); };
    h.audioInit = [] {
        CJavaSoundPort::install();
        CGameAudioManager* audio = CGameAudioManager::SharedManager();
        // The resolver turns file names into paths whenever a track or effect is used; without it
        // the player falls back to the engine's own file lookup. Init resolves no paths but does
        // read table 2, so that table must be loaded before this hook runs, or no sound keys are
        // stored.
        audio->SetPathResolver([](const std::string& file) {
            return CCResPathManager::sharedManager()->GetAndroidResFullPathByFileName(file.c_str());
        });
        audio->Init();
    };
    h.audioPurge = [] { CGameAudioManager::PurgeShared(); };
    h.networkEnterBackground = [] { CNetworkManager::SharedManager()->AppEnterBackground(); };
    h.resetTimeScale = [] {
        // The scale belongs to the stage's scheduler, not to a single node, so putting it back to
        // 1 affects whatever that scheduler drives.
        if (eng::Engine::current()) eng::engine().stage().scheduler().setTimeScale(1.0f);
    };
    h.combatExists = battle::combat_exists;
    h.combatIsPvp = battle::combat_is_pvp;
    h.combatInit = battle::combat_init;
    h.combatUpdate = battle::combat_update;
    h.combatTerm = battle::combat_term;
    h.createLogo = createLogo;
    h.removeLogo = [] {
        if (eng::Layer* root = uiRoot()) root->removeChildByTag(kLogoTag, true);
    };
    h.pushEvent = [](int id, const std::vector<std::string>& args) {
        CGameEventSystem::SharedManager()->PushCommand(id, args);
    };
    // The battle reports to the presentation through the event bus.
    battle::combat::s_push_game_event = [](int id, const std::vector<std::string>& args) {
        CGameEventSystem::SharedManager()->PushCommand(id, args);
    };
}

// Each step assigns to a slot instead of appending to a list, which is why a repeated call leaves
// the same wiring in place.
void InstallGameWiring() {
    installWindowHooks();
    installTouchHooks();
    // Only stores the function. It has to be stored before the first game state manager is made,
    // since that manager gets its hooks from it.
    CGameStateManager::SetManagerInstaller(InstallGameManagers);
    CScriptSystem::Interface script;
    // The two wrappers drop whatever the open functions return. The three entries are set on a
    // local object, so they must be complete before SetInterface receives it.
    script.engineExOpen = [](lua_State* L) { tolua_EngineEx_open(L); };
    script.uiOpen = [](lua_State* L) { ToLua_UI_Open(L); };
    script.registerInterface = GameScriptRegister::ScriptRegister;
    CScriptSystem::SetInterface(script);
}
