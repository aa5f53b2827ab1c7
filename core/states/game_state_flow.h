// The game state machine and the start-up sequence, as the game state
// manager runs them once a frame.
//
// Start-up: the first frame after the logo went up only lets it be drawn;
// the next one loads everything, in a fixed order (tables, combat templates,
// dictionaries, network registry, event table, scripts, windows, the late
// tables, audio, player data), removes the logo and queues
// GED_APPLICATION_INITED. No state is current afterwards: the scripts choose
// the first one.
//
// Patch restart (a new resource patch, or the scripts' GameStateRelease):
// the logo goes up at once, but the release of the game resources waits for
// the start of the next frame, so that it never pulls windows, tables or
// scripts from under the handler that asked for it. The following frames run
// the start-up again; the network manager, the event table, the interpreter,
// the window manager, the audio manager and the states survive.
//
// Main thread only.
#pragma once

#include <memory>

#include "core/states/game_state_hooks.h"
#include "core/states/game_states.h"

class CGameStateFlow {
public:
    static bool m_bResModeInited;
    static bool m_bGameInited;
    static bool m_bLogoShowFlag;
    // Set by the first patch restart of an application; cleared only when
    // its state machine goes at the application's end.
    static bool s_bPatchUpdate;

    // Clears the resource, game and logo flags (not s_bPatchUpdate).
    CGameStateFlow();
    // Deletes the states, releases the game resources (along the patch path
    // after a patch restart), then clears s_bPatchUpdate.
    virtual ~CGameStateFlow();
    CGameStateFlow(const CGameStateFlow&) = delete;
    CGameStateFlow& operator=(const CGameStateFlow&) = delete;

    // Creates and registers the four states.
    void Init();
    // Keeps a state of type 0 to 3 whose slot is empty; any other is dropped.
    void RegisterGameState(std::unique_ptr<CGameStateBase> state);
    CGameStateBase* GetGameState(int type) const;
    CGameStateBase* GetCurrGameState() const;
    int GetCurrentStateType() const { return m_currentState; }

    // Nothing when `type` is current already. Otherwise leaves the current
    // state (releasing the windows' resources and resetting the time scale),
    // enters the new one and queues its GED_GAME_STATE_* event with `text`.
    void ChangeGameState(int type, const char* text);

    void InitGameConfig();
    void InitGameRes();
    void ReleaseGameRes();

    bool CreateGameLogo();
    void RemoveGameLogo();

    // Sets s_bPatchUpdate, puts the logo up and releases the game resources
    // at the start of the next frame.
    void RequestPatchRestart();
    bool IsReleasePending() const { return m_releasePending; }

    void AppEnterBackground();
    void AppEnterForeground();

    // One frame: a pending release, the two start-up steps, the current state.
    void Frame(float dt);

    CGameStateHooks& Hooks() { return m_hooks; }

private:
    std::unique_ptr<CGameStateBase> m_states[4];
    int m_currentState = -1;
    bool m_releasePending = false;
    CGameStateHooks m_hooks;
};
