// The server-driven battle glue: the queue and pairing replies, and the
// begin, snapshot, state-change, operation and end messages handed to the
// combat side (combat/combat_server.h).
#include <cstdio>
#include <string>

#include "combat/combat.h"
#include "combat/combat_server.h"
#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "net/network_manager.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace {

CPlayerData& model() { return *CPlayerData::SharedData(); }

std::string num(long long v) { return std::to_string(v); }

// Requests the full battle snapshot. The answer arrives later through the PktSC_Combat_All_Info
// handler, so nothing has been corrected yet when this returns.
void resync() { model().SendMsgCombat(13, -1, -1); }

bool inCombatState() { return CGameStateManager::SharedManager()->GetCurrentStateType() == GAME_STATE_COMBAT; }

void enterCombatState(const char* text) {
    CGameStateManager::SharedManager()->ChangeGameState(GAME_STATE_COMBAT, text);
}

// A refused skill selection or target is undone locally by the combat side.
int operationReply(net::MsgId id, std::int32_t result, std::int32_t targetId = 0) {
    // The message id lets the combat side tell a skill reply from a target reply; a skill reply
    // carries no target and passes 0.
    battle::combat_reply(static_cast<int>(id), result, targetId);
    return 0;
}

}  // namespace

int PktSC_Combat_EnqueueOpHandler::handler(PktSC_Combat_Enqueue* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Combat_Enqueue] result = %d\n", b.result);
    if (b.result == 0) {
        // Kinds 30 and 31 have their own event without arguments. Any other kind travels as text,
        // so kind 5 pushes {"5"}.
        if (b.combat_kind == 30 || b.combat_kind == 31)
            CPlayerData::PushEvent(GED_SHOW_TOUNAMENT_SG8);
        else
            CPlayerData::PushEvent(GED_SHOW_PVP_WAITTING, {num(b.combat_kind)});
    } else if (b.result == 24) {
        // Already in a battle: pick it up where it is.
        resync();
    } else {
        CPlayerData::PushPrompt("EnqueueFail");
        CPlayerData::PushEvent(GED_ENQUEUE_FAIL);
    }
    return 0;
}

int PktSC_Combat_DequeueOpHandler::handler(PktSC_Combat_Dequeue* m, Connector*) {
    std::printf("REC [PktSC_Combat_Dequeue] result = %d\n", m->body.result);
    // A refused dequeue pushes nothing, so listeners are not told that the wait is over.
    if (m->body.result == 0) CPlayerData::PushEvent(GED_CANCEL_PVP_WAITTING);
    return 0;
}

int PktSC_Combat_MakepairOpHandler::handler(PktSC_Combat_Makepair* m, Connector*) {
    const auto& b = m->body;
    if (b.result != 0) {
        CPlayerData::PushEvent(GED_SHOW_MATCH_FAIL);
        return 0;
    }
    // Only the entries the server sent are looked at.
    for (std::uint16_t i = 0; i < b.player_ids.size() && i < 2; ++i) {
        // Skipping our own id leaves the opponent's value. With ids {7, 9}, values {100, 250} and
        // own id 7, the event carries "250"; if only {100} was sent, it carries "0".
        if (b.player_ids.items[i] == model().GetPlayerId()) continue;
        const int value = i < b.player_values.size() ? b.player_values.items[i] : 0;
        CPlayerData::PushEvent(GED_SHOW_MATCH_OK, {num(value)});
    }
    return 0;
}

int PktSC_Combat_BeginOpHandler::handler(PktSC_Combat_Begin* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Combat_Begin] combat_type = %d\n", b.combat_kind);
    // When s_type already marks a server battle, the begin is dropped before anything changes, so
    // a repeated one cannot end the running battle or overwrite its number.
    if (battle::combat::server_combat_type(battle::combat::s_type)) return 0;
    // A begin names both camps; anything less cannot be set up, so ask for
    // the whole picture instead.
    if (b.competitors.size() < 2) {
        resync();
        return 0;
    }
    // A local battle still running gives way to the server's.
    if (battle::combat* local = battle::combat::current()) local->term();
    // The new battle reads its number when it is created.
    model().SetServerBattleId(b.combat_tag);
    // The state change comes last, so the combat state is not entered when the battle could not be
    // created.
    if (!battle::combat_begin(b)) return 0;
    enterCombatState("");
    return 0;
}

int PktSC_Combat_All_InfoOpHandler::handler(PktSC_Combat_All_Info* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Combat_All_Info] combat_type = %d\n", b.combat_kind);
    // Result 32 ends here without setting the GED_ENTER_GAME finish event, unlike the other
    // non-zero results.
    if (b.result == 32) return 0;
    // A state_id of 0 is handled like a refusal even when the result is 0. Both return before the
    // stored battle number is touched.
    if (b.result != 0 || b.state_id == 0) {
        CNetworkManager::SharedManager()->SetAckFinishEvent(GED_ENTER_GAME, nullptr);
        return 0;
    }
    // Must precede the rebuild, because a battle created there reads this number, as in the begin
    // handler.
    model().SetServerBattleId(b.combat_tag);
    // Sampled before the rebuild, since it is both an input to it and the test for switching state
    // afterwards. A battle rebuilt while already in the combat state does not enter it again.
    const bool current = inCombatState();
    const battle::rebuild_result r = battle::combat_rebuild(b, current);
    if (r == battle::rebuild_result::failed) {
        CNetworkManager::SharedManager()->SetAckFinishEvent(GED_ENTER_GAME, nullptr);
    } else if (r == battle::rebuild_result::rebuilt && !current) {
        enterCombatState("Renew");
    }
    return 0;
}

int PktSC_Combat_State_ChangedOpHandler::handler(PktSC_Combat_State_Changed* m, Connector*) {
    battle::combat_state_changed(m->body);
    return 0;
}

int PktSC_Combat_Select_SkillOpHandler::handler(PktSC_Combat_Select_Skill* m, Connector*) {
    // A reply that arrives after the battle is gone is dropped before any listener hears of it.
    if (!battle::combat::current()) return 0;
    // Goes out for refusals too, with the result as the first argument, and before the combat side
    // handles the reply.
    CPlayerData::PushEvent(GED_SELECT_SKILL, {num(m->body.result), num(m->body.skill_id)});
    return operationReply(net::MsgId::PktSC_Combat_Select_Skill, m->body.result);
}

int PktSC_Combat_Add_Skill_TargetOpHandler::handler(PktSC_Combat_Add_Skill_Target* m, Connector*) {
    if (!battle::combat::current()) return 0;
    CPlayerData::PushEvent(GED_ADD_TARGET, {num(m->body.result), num(m->body.target_id)});
    return operationReply(net::MsgId::PktSC_Combat_Add_Skill_Target, m->body.result, m->body.target_id);
}

int PktSC_Combat_EndOpHandler::handler(PktSC_Combat_End* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Combat_End] combatResult = %d\n", b.combat_result);
    battle::pvp* p = battle::current_pvp();
    if (!p) return 0;
    // The award is stored only for a battle that has begun. Before that the end message does not
    // finish the battle, so the previous award data stays untouched.
    if (p->begin_status()) {
        AwardData& award = model().GetAwardData();
        award.Clear();
        // The message fills slots 0, 1 and 3; slot 2 keeps what Clear() left there.
        award.base[0] = static_cast<std::int32_t>(b.award_0);
        award.base[3] = static_cast<std::int32_t>(b.award_3);
        award.base[1] = static_cast<std::int32_t>(b.award_1);
        if (b.levels_gained > 0) {
            const int level = model().GetPlayerData(PLAYER_DATA_LEVEL);
            // Expects the stored level to be the one before the gain, and does not change it. At
            // level 12 with 2 levels gained, the event carries "12" and "14".
            CPlayerData::PushEvent(GED_SHOW_LEVELUP, {num(level), num(level + b.levels_gained), "1", "hide"});
        }
    }
    // Before its begin the battle asks for the snapshot instead of ending.
    battle::combat_server_end(b);
    return 0;
}

int PktSC_Combat_SurrenderOpHandler::handler(PktSC_Combat_Surrender* m, Connector*) {
    const auto& b = m->body;
    if (!battle::combat::current()) return 0;
    // A refusal asks for the snapshot whoever surrendered. A success prompts only when the other
    // player gave up; our own needs nothing here.
    if (b.result != 0)
        resync();
    else if (b.player_id != model().GetPlayerId())
        CPlayerData::PushPrompt("OppositeGiveUP");
    return 0;
}

int PktSC_Combat_Skill_EndOpHandler::handler(PktSC_Combat_Skill_End* m, Connector*) {
    std::printf("REC [PktSC_Combat_Skill_End] result = %d\n", m->body.result);
    // Only these two results ask for the snapshot, and they do so without checking for a current
    // battle; other failures are just logged.
    if (m->body.result == 29 || m->body.result == 30) resync();
    return 0;
}

int PktSC_Combat_Operation_DoneOpHandler::handler(PktSC_Combat_Operation_Done* m, Connector*) {
    std::printf("REC [PktSC_Combat_Operation_Done] result = %d\n", m->body.result);
    if (m->body.result == 29 || m->body.result == 30) resync();
    return 0;
}

int PktSC_Combat_Deploy_CardOpHandler::handler(PktSC_Combat_Deploy_Card* m, Connector*) {
    // A success needs no action. A refusal means local and server state may differ, which matters
    // only while a battle exists.
    if (battle::combat::current() && m->body.result != 0) resync();
    return 0;
}

int PktSC_Combat_Redeploy_CardOpHandler::handler(PktSC_Combat_Redeploy_Card* m, Connector*) {
    if (battle::combat::current() && m->body.result != 0) resync();
    return 0;
}

int PktSC_Combat_Blink_CardOpHandler::handler(PktSC_Combat_Blink_Card* m, Connector*) {
    if (battle::combat::current() && m->body.result != 0) resync();
    return 0;
}

int PktSC_Combat_Cancel_Deploy_CardOpHandler::handler(PktSC_Combat_Cancel_Deploy_Card* m, Connector*) {
    // Has no battle check, unlike the deploy, redeploy and blink replies: a refused cancel
    // requests the snapshot even when no battle is current.
    if (m->body.result != 0) resync();
    return 0;
}

// This reply and the two after it are accepted and dropped, touching no state.
int PktSC_Combat_Clear_Skill_TargetOpHandler::handler(PktSC_Combat_Clear_Skill_Target*, Connector*) { return 0; }
int PktSC_Combat_Sync_StatusOpHandler::handler(PktSC_Combat_Sync_Status*, Connector*) { return 0; }
int PktSC_Combat_Cancel_SkillOpHandler::handler(PktSC_Combat_Cancel_Skill*, Connector*) { return 0; }

// ------------------------------------------------------------- requests

int CPlayerData::SendMsgCombat(int command, int round, int state) {
    // `round` and `state` are used only by command 13; commands 1 and 11 send bodies with no
    // fields set here, and an unknown command sends nothing and returns 0.
    switch (command) {
        case 1: return player::SendRequest<PktCS_Combat_Dequeue>([](auto&) {});
        case 11: return player::SendRequest<PktCS_Combat_Surrender>([](auto&) {});
        case 13:
            // The lambda captures by reference, so it must run before this function returns.
            return player::SendRequest<PktCS_Combat_All_Info>([&](auto& m) {
                m.round = round;
                // Narrowed to a signed byte: the -1 from resync() survives, but 200 would become
                // -56.
                m.state_id = static_cast<std::int8_t>(state);
            });
        default: return 0;
    }
}

int CPlayerData::SendMsgCombatEnqueue(int kind, int a, int b) {
    return player::SendRequest<PktCS_Combat_Enqueue>([&](auto& m) {
        // These three fields keep only the low 8 bits, so callers must stay within 0 to 255: 256
        // would be sent as 0 and -1 as 255.
        m.combat_kind = static_cast<std::uint8_t>(kind);
        m.option_a = static_cast<std::uint8_t>(a);
        m.option_b = static_cast<std::uint8_t>(b);
    });
}
