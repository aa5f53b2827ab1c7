// The four game states. A state does little of its own: it starts and stops
// the services its phase needs and drives them from its per-frame update.
// The state manager owns them and is the only caller of Enter and Leave.
#pragma once

#include "core/states/game_state_hooks.h"

enum GameStateType {
    GAME_STATE_NONE = -1,
    GAME_STATE_DOWNLOAD = 0,
    GAME_STATE_LOGIN = 1,
    GAME_STATE_RUN = 2,
    GAME_STATE_COMBAT = 3,
};

class CGameStateFlow;

class CGameStateBase {
public:
    explicit CGameStateBase(CGameStateFlow* owner) : m_owner(owner) {}
    virtual ~CGameStateBase() = default;
    virtual int GetType() const = 0;
    // Seconds; returns 1, which nobody reads.
    virtual int Update(float dt) = 0;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual void AppEnterForeground() = 0;
    virtual void AppEnterBackground() = 0;

protected:
    CGameStateHooks& hooks() const;
    CGameStateFlow* m_owner;
};

class CGameStateDownload : public CGameStateBase {
public:
    using CGameStateBase::CGameStateBase;
    int GetType() const override { return GAME_STATE_DOWNLOAD; }
    int Update(float dt) override;
    void Enter() override;
    // Stops the downloader; when it installed a new patch package, asks for
    // the patch restart (which runs at the start of the next frame).
    void Leave() override;
    void AppEnterForeground() override {}
    void AppEnterBackground() override {}
};

class CGameStateLogin : public CGameStateBase {
public:
    using CGameStateBase::CGameStateBase;
    int GetType() const override { return GAME_STATE_LOGIN; }
    int Update(float dt) override;
    void Enter() override;
    void Leave() override;
    void AppEnterForeground() override {}
    void AppEnterBackground() override {}
    // Queues GED_LOGIN_SCHEDULING once `seconds` have passed (nothing arms it
    // in the game today; a countdown of 0 or less never fires).
    void RequestLoginScheduling(float seconds);
    void StopLoginScheduling();

private:
    float m_loginCountdown = 0.0f;
    float m_loginElapsed = 0.0f;
};

class CGameStateRun : public CGameStateBase {
public:
    using CGameStateBase::CGameStateBase;
    int GetType() const override { return GAME_STATE_RUN; }
    int Update(float) override { return 1; }
    void Enter() override;
    void Leave() override {}
    void AppEnterForeground() override {}
    void AppEnterBackground() override {}
    virtual float getSecondSum() const { return m_secondSum; }
    virtual void setSecondSum(float value) { m_secondSum = value; }

    // Queues GED_UPDATE_SECOND once per whole second summed (at most one per call).
    void TickPerSecond(float dt);
    // Stamina regeneration over the player attributes (31 maximum, 4 current,
    // 33 seconds per step, 34 points per step).
    void UpdateStrengh();

private:
    float m_secondSum = 0.0f;
    int m_lastStrengthTime = 0;
    int m_strengthSeconds = 0;
    bool m_strengthRecovering = false;
};

class CGameStateCombat : public CGameStateBase {
public:
    using CGameStateBase::CGameStateBase;
    int GetType() const override { return GAME_STATE_COMBAT; }
    int Update(float dt) override;
    void Enter() override;
    void Leave() override;
    void AppEnterForeground() override {}
    void AppEnterBackground() override {}

private:
    int m_luaErrorCount = 0;
};
