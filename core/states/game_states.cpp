/*
 * Implements what the four game states do on entering, updating and leaving, mostly by calling
 * hooks of the owning state machine and queuing events without arguments. Timers for the login
 * countdown, the one-second tick and the strength recovery carry their remainders or totals in
 * members between calls. Hooks may be empty, so each is tested before use or goes through
 * CGameStateHooks::call.
 */
#include "core/states/game_states.h"

#include <algorithm>

#include "core/base/game_event_table.h"
#include "core/states/game_state_flow.h"
#include "core/states/lua_error_manager.h"
#include "core/states/script_system.h"

namespace {
void push(CGameStateHooks& h, int id) {
    if (h.pushEvent) h.pushEvent(id, {});
}
}  // namespace

CGameStateHooks& CGameStateBase::hooks() const { return m_owner->Hooks(); }

// Download.

void CGameStateDownload::Enter() { CGameStateHooks::call(hooks().downloaderStart); }

int CGameStateDownload::Update(float) {
    CGameStateHooks::call(hooks().downloaderUpdate);
    return 1;
}

void CGameStateDownload::Leave() {
    CGameStateHooks::call(hooks().downloaderStop);
    // The request only marks the restart; the release waits for the next Frame, after this change
    // of state has finished.
    if (hooks().downloaderInstalledPatch && hooks().downloaderInstalledPatch()) m_owner->RequestPatchRestart();
}

// Login.

void CGameStateLogin::Enter() { CGameStateHooks::call(hooks().playerResetData); }

int CGameStateLogin::Update(float dt) {
    CGameStateHooks::call(hooks().downloaderUpdate);
    if (m_loginCountdown > 0.0f) {
        float t = m_loginElapsed + dt;
        if (t >= m_loginCountdown) {
            m_loginElapsed = 0.0f;
            // A negative countdown fails the test above, so the event is queued once per request.
            m_loginCountdown = -1.0f;
            push(hooks(), GED_LOGIN_SCHEDULING);
        } else {
            m_loginElapsed = t;
        }
    }
    return 1;
}

void CGameStateLogin::Leave() { CGameStateHooks::call(hooks().downloaderStop); }

// A new request restarts the wait: with 3 seconds asked for, the event comes in the first Update
// where the summed `dt` reaches 3. Zero or less disarms it.
void CGameStateLogin::RequestLoginScheduling(float seconds) {
    m_loginCountdown = seconds;
    m_loginElapsed = 0.0f;
}

void CGameStateLogin::StopLoginScheduling() { m_loginCountdown = 0.0f; }

// Run.

void CGameStateRun::Enter() {
    m_strengthSeconds = 0;
    m_strengthRecovering = false;
    m_lastStrengthTime = hooks().playerCurTime ? hooks().playerCurTime() : 0;
}

void CGameStateRun::TickPerSecond(float dt) {
    m_secondSum = std::max(0.0f, m_secondSum + dt);
    // One event at most per call, with the rest carried over: 0.9 + 0.3 gives an event and leaves
    // 0.2, while a jump to 2.5 leaves 1.5 for the next call.
    if (m_secondSum >= 1.0f) {
        m_secondSum -= 1.0f;
        push(hooks(), GED_UPDATE_SECOND);
    }
}

void CGameStateRun::UpdateStrengh() {
    CGameStateHooks& h = hooks();
    if (!h.playerCurTime || !h.playerGetData || !h.playerSetData) return;
    const int now = h.playerCurTime();
    const int elapsed = now - m_lastStrengthTime;
    // Also taken when the clock has gone back; the last time is then kept.
    if (elapsed < 1) return;
    m_lastStrengthTime = now;
    const int maximum = h.playerGetData(31);
    const int current = h.playerGetData(4);
    const int stepSeconds = h.playerGetData(33);
    const int stepPoints = h.playerGetData(34);
    m_strengthRecovering = stepSeconds > 0 && current < maximum;
    if (!m_strengthRecovering) {
        // At the maximum no time is saved up, so recovery starts from zero once points are spent.
        m_strengthSeconds = 0;
        return;
    }
    m_strengthSeconds += elapsed;
    if (m_strengthSeconds < stepSeconds) return;
    // With 650 seconds gathered, a step of 300 and 5 points a step, two steps add 10 points and 50
    // seconds stay for later. The sum is made in long long so that it cannot overflow before the
    // cap at the maximum.
    const int steps = m_strengthSeconds / stepSeconds;
    const long long raised = static_cast<long long>(current) + static_cast<long long>(steps) * stepPoints;
    h.playerSetData(4, static_cast<int>(std::min<long long>(raised, maximum)));
    m_strengthSeconds -= steps * stepSeconds;
    push(h, GED_UPDATE_STRENG);
}

// Combat.

void CGameStateCombat::Enter() {
    CGameStateHooks& h = hooks();
    if (h.combatExists && h.combatExists()) {
        CGameStateHooks::call(h.combatInit);
        if (h.combatIsPvp && h.combatIsPvp() && h.setDisconnectPrompt) h.setDisconnectPrompt(true);
    }
    // Errors counted before the battle are the baseline; Update reports only a rise above it, one
    // event however many were added.
    m_luaErrorCount = CLuaErrorManager::getInstance()->GetNum();
}

int CGameStateCombat::Update(float dt) {
    CGameStateHooks& h = hooks();
    if (h.combatExists && h.combatExists()) {
        if (h.combatUpdate) h.combatUpdate(dt);
        if (CScriptSystem* scripts = CScriptSystem::Existing()) scripts->Update(dt);
    }
    const int errors = CLuaErrorManager::getInstance()->GetNum();
    if (errors > m_luaErrorCount) {
        m_luaErrorCount = errors;
        push(h, GED_LUA_ERROR);
    }
    return 1;
}

void CGameStateCombat::Leave() {
    CGameStateHooks& h = hooks();
    if (h.combatExists && h.combatExists()) {
        CGameStateHooks::call(h.combatTerm);
        CGameStateHooks::call(h.clearCombatCopyId);
    }
    // Outside the test above, so the prompt flag is cleared even when the combat instance has
    // already gone.
    if (h.setDisconnectPrompt) h.setDisconnectPrompt(false);
}
