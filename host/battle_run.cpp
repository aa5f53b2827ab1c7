#include "host/battle_run.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "combat/combat.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "player/player_data.h"
#include "tools/battle/battle_driver.h"

namespace {

// The identity a login would have given; the session key must never show
// in the run's output.
constexpr long long kPlayerId = 10001;
constexpr int kSessionKey = 792353564;
// Server battles are asked for as ladder battles.
constexpr int kQueueKind = 1;

bool parseId(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return true;
}

int currentGameState() {
    CGameStateManager* states = CGameStateManager::existing();
    return states ? states->GetCurrentStateType() : -1;
}

// Decided, and everything the battle still had to show was shown.
bool shownToItsEnd(battle::combat& b) {
    if (b.result() == battle::COMBAT_RESULT_UNDECIDED) return false;
    if (!b.current_state()) return true;
    if (!b.is_pvp()) return false;
    const auto& p = static_cast<const battle::pvp&>(b);
    return p.pending_count() == 0 && b.agent() && b.agent()->status() == battle::skill_agent::STATUS_IDLE;
}

}  // namespace

bool BattleRun::parse(const std::string& spec, std::string& error) {
    if (spec == "pvp") {
        m_mode = Mode::Pvp;
        return true;
    }
    if (spec.compare(0, 5, "copy:") == 0 && parseId(spec.substr(5), m_copyId) && m_copyId > 0) {
        m_mode = Mode::Copy;
        return true;
    }
    error = "--battle-driver wants copy:ID (a copy id from 1) or pvp";
    return false;
}

void BattleRun::eventDelivered(const std::string& name, const std::vector<std::string>& args) {
    if (!active() || m_finished) return;
    if (name == "GED_APPLICATION_INITED") {
        m_ready = true;
    } else if (name == "GED_COMBAT_STAGE_CHANGED" && args.size() >= 2) {
        m_stages.push_back({std::atoi(args[0].c_str()), std::atoi(args[1].c_str())});
    } else if (name == "GED_COPY_REFRESH" && m_mode == Mode::Copy && !m_copyAsked && !args.empty() && args[0] == "4") {
        // The dungeon information is in: start the copy with deck slot 0.
        m_copyAsked = true;
        CPlayerData::SharedData()->SendMsgCopyOperate(COPY_CMD_START, m_copyId, 0);
    } else if (name == "GED_COPY_COMBAT_RES" && m_mode == Mode::Copy && m_stopSent) {
        finish();
    } else if (name == "GED_COMBAT_GAME_EXIT" && m_mode == Mode::Pvp) {
        m_exitShown = true;
    } else if (name == "GED_CONNECT_CLOSE" || name == "GED_DISCONNECT" ||
               (!m_begun &&
                (name == "GED_SHOW_PROMPT" || name == "GED_ENQUEUE_FAIL" || name == "GED_SHOW_MATCH_FAIL"))) {
        // The server refused, or the link is gone: no battle will come.
        std::printf("game_host: the battle run stopped at %s%s%s\n", name.c_str(), args.empty() ? "" : " ",
                    args.empty() ? "" : args[0].c_str());
        m_failed = true;
        finish();
    }
}

void BattleRun::frameBoundary() {
    if (!active() || m_finished) return;
    CPlayerData* player = CPlayerData::SharedData();
    if (!m_started && m_ready) {
        m_started = true;
        // A login of the run gave the player its own identity.
        if (player->GetPlayerId() == 0) {
            player->SetPlayerId(kPlayerId);
            player->SetSessionKey(kSessionKey);
        }
        if (m_mode == Mode::Copy)
            player->SendMsgCopyOperate(COPY_CMD_INFO, 0, 0);
        else
            player->SendMsgCombatEnqueue(kQueueKind, 0, 0);
    }
    battle::combat* b = battle::combat::current();
    if (!b || currentGameState() != GAME_STATE_COMBAT) {
        m_stages.clear();
        return;
    }
    // The scripts begin a battle once its game state was entered; a battle
    // rebuilt from a snapshot stands in a state already.
    if (m_begun != b) {
        m_begun = b;
        if (!b->current_state()) b->begin();
    }
    std::vector<Stage> stages;
    stages.swap(m_stages);
    for (const Stage& s : stages) {
        battle_tool::present_stage(*b, s.state, s.phase, m_mode == Mode::Copy, false, std::cout);
        std::cout.flush();
        if (battle::combat::current() != b) return;
    }
    if (!shownToItsEnd(*b)) return;
    if (m_mode == Mode::Copy && !m_stopSent) {
        battle_tool::print_tally(*b, std::cout);
        std::cout.flush();
        // The stop carries the running battle's record; 1 reports a win. It
        // names the copy the server started (the one played), which may not
        // be the one asked for.
        m_stopSent = true;
        const int played = player->GetCurrentCopyId() > 0 ? player->GetCurrentCopyId() : m_copyId;
        if (played != m_copyId)
            std::printf("game_host: asked for copy %d, the server started copy %d: copy %d is played and reported\n",
                        m_copyId, played, played);
        player->SendMsgCopyOperate(COPY_CMD_STOP, played, b->result());
    } else if (m_mode == Mode::Pvp && m_exitShown) {
        battle_tool::print_tally(*b, std::cout);
        std::cout.flush();
        finish();
    }
}

void BattleRun::finish() {
    m_finished = true;
    // Leaving the combat state ends the battle, as the result screen does.
    if (CGameStateManager* states = CGameStateManager::existing()) states->ChangeGameState(GAME_STATE_RUN, "");
    std::printf("game_host: the battle run ended\n");
    std::fflush(stdout);
}
