/*
 * Runs the game's start-up, state changes and release as sequences of hook calls, driven once a
 * frame by Frame. Static flags make each start-up step run once, and ReleaseGameRes clears them so
 * that the following frames load again. The switch s_bPatchUpdate selects the shorter path in both
 * InitGameRes and ReleaseGameRes, so it must not change between a release and the load that
 * follows it.
 */
#include "core/states/game_state_flow.h"

#include "core/base/game_event_table.h"

bool CGameStateFlow::m_bResModeInited = false;
bool CGameStateFlow::m_bGameInited = false;
bool CGameStateFlow::m_bLogoShowFlag = false;
bool CGameStateFlow::s_bPatchUpdate = false;

CGameStateFlow::CGameStateFlow() {
    m_bGameInited = false;
    m_bResModeInited = false;
    m_bLogoShowFlag = false;
}

CGameStateFlow::~CGameStateFlow() {
    // The states are destroyed without a call to Leave from here. ReleaseGameRes has to come
    // before s_bPatchUpdate is cleared below, because it chooses its path by that flag.
    for (auto& s : m_states) s.reset();
    ReleaseGameRes();
    // The switch belongs to this application's run: an application started
    // later in the same process (a relaunch, the next test) starts afresh,
    // with its own network registry and event table.
    s_bPatchUpdate = false;
}

void CGameStateFlow::Init() {
    RegisterGameState(std::make_unique<CGameStateDownload>(this));
    RegisterGameState(std::make_unique<CGameStateLogin>(this));
    RegisterGameState(std::make_unique<CGameStateRun>(this));
    RegisterGameState(std::make_unique<CGameStateCombat>(this));
}

void CGameStateFlow::RegisterGameState(std::unique_ptr<CGameStateBase> state) {
    if (!state) return;
    const int type = state->GetType();
    // The range tests must precede the slot test, which indexes m_states with `type`. A rejected
    // state is destroyed on return, since this function owns it.
    if (type < 0 || type > 3 || m_states[type]) return;
    m_states[type] = std::move(state);
}

CGameStateBase* CGameStateFlow::GetGameState(int type) const {
    if (type < 0 || type > 3) return nullptr;
    return m_states[type].get();
}

CGameStateBase* CGameStateFlow::GetCurrGameState() const { return GetGameState(m_currentState); }

// Leave and Enter both run while m_currentState still holds the old type; the event is queued
// after the switch. A type outside 0 to 3 still leaves the current state, but enters nothing and
// queues no event: after ChangeGameState(-1, nullptr) no state is current.
void CGameStateFlow::ChangeGameState(int type, const char* text) {
    if (CGameStateBase* current = GetCurrGameState()) {
        if (current->GetType() == type) return;
        current->Leave();
        CGameStateHooks::call(m_hooks.releaseAllUIRes);
        CGameStateHooks::call(m_hooks.resetTimeScale);
    }
    if (CGameStateBase* next = GetGameState(type)) next->Enter();
    m_currentState = type;
    static const int kEvents[4] = {GED_GAME_STATE_DOWNLOAD, GED_GAME_STATE_LOGIN, GED_GAME_STATE_RUN,
                                   GED_GAME_STATE_COMBAT};
    if (type >= 0 && type <= 3 && m_hooks.pushEvent) m_hooks.pushEvent(kEvents[type], {text ? text : ""});
}

void CGameStateFlow::InitGameConfig() {
    if (m_bResModeInited) return;
    // Set before the hook runs, so a nested call returns at once.
    m_bResModeInited = true;
    CGameStateHooks::call(m_hooks.resModeConfig);
}

void CGameStateFlow::InitGameRes() {
    if (m_bLogoShowFlag) {
        // The logo gets one frame on screen before the long load.
        m_bLogoShowFlag = false;
        return;
    }
    if (m_bGameInited) return;
    // Also set ahead of the hooks, so that a hook which gets back here cannot start a second load.
    m_bGameInited = true;
    CGameStateHooks& h = m_hooks;
    CGameStateHooks::call(h.resPathInit);
    CGameStateHooks::call(h.userDataInit);
    CGameStateHooks::call(h.tablesInit);
    CGameStateHooks::call(h.skillManagerInit);
    CGameStateHooks::call(h.tablesAsyncInit);
    CGameStateHooks::call(h.dataPoolInit);
    if (!s_bPatchUpdate) {
        CGameStateHooks::call(h.networkInit);
        CGameStateHooks::call(h.eventsInit);
    } else {
        // The registry and the event table survive; the windows register
        // their handlers again.
        CGameStateHooks::call(h.eventsClearHandlers);
    }
    CGameStateHooks::call(h.scriptsInit);
    CGameStateHooks::call(h.windowsInit);
    CGameStateHooks::call(h.tablesWait);
    CGameStateHooks::call(h.dataPoolInitAfter);
    if (!s_bPatchUpdate) CGameStateHooks::call(h.audioInit);
    CGameStateHooks::call(h.playerDataInit);
    RemoveGameLogo();
    // Queued last, when the load hooks have run and the logo removal has been called.
    if (h.pushEvent) h.pushEvent(GED_APPLICATION_INITED, {});
}

void CGameStateFlow::ReleaseGameRes() {
    // Makes a second release, or one before the first load, do nothing.
    if (!m_bGameInited) return;
    CGameStateHooks& h = m_hooks;
    // A battle still running (a restart asked for during a local battle)
    // ends first: it uses the tables and the skill manager freed below.
    if (h.combatExists && h.combatExists()) CGameStateHooks::call(h.combatTerm);
    CGameStateHooks::call(h.resPathPurge);
    CGameStateHooks::call(h.userDataPurge);
    CGameStateHooks::call(h.tablesPurge);
    CGameStateHooks::call(h.skillManagerPurge);
    CGameStateHooks::call(h.dataPoolPurge);
    // What this path keeps (network, events and, below, audio) is what InitGameRes does not
    // initialise again while the flag is set.
    if (!s_bPatchUpdate) {
        CGameStateHooks::call(h.networkPurge);
        CGameStateHooks::call(h.eventsPurge);
    }
    CGameStateHooks::call(h.scriptsPurge);
    if (s_bPatchUpdate) {
        CGameStateHooks::call(h.interfacesPurge);
    } else {
        CGameStateHooks::call(h.windowsPurge);
        CGameStateHooks::call(h.audioPurge);
    }
    CGameStateHooks::call(h.playerDataPurge);
    m_bGameInited = false;
    m_bResModeInited = false;
}

// The flag that costs InitGameRes one frame is raised only when a logo really went up.
bool CGameStateFlow::CreateGameLogo() {
    if (!m_hooks.createLogo || !m_hooks.createLogo()) return false;
    m_bLogoShowFlag = true;
    return true;
}

void CGameStateFlow::RemoveGameLogo() { CGameStateHooks::call(m_hooks.removeLogo); }

// Asked for during frame 10 with a logo, the release runs at the start of frame 11, which also
// uses up the logo's waiting frame, and the load runs in frame 12. If no logo could be made, frame
// 11 both releases and loads.
void CGameStateFlow::RequestPatchRestart() {
    s_bPatchUpdate = true;
    CreateGameLogo();
    m_releasePending = true;
}

void CGameStateFlow::AppEnterBackground() {
    if (CGameStateBase* s = GetCurrGameState()) s->AppEnterBackground();
    CGameStateHooks::call(m_hooks.networkEnterBackground);
}

void CGameStateFlow::AppEnterForeground() {
    if (CGameStateBase* s = GetCurrGameState()) s->AppEnterForeground();
}

void CGameStateFlow::Frame(float dt) {
    if (m_releasePending) {
        // The release comes before the two start-up steps because they act only once it has
        // cleared their flags.
        m_releasePending = false;
        ReleaseGameRes();
    }
    InitGameConfig();
    InitGameRes();
    if (CGameStateBase* s = GetCurrGameState()) s->Update(dt);
}
