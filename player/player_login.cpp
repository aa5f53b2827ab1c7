// The login flow: the account and key logins, registration and role
// creation, the player data and the time sync, and their replies.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "engine/base/diagnostics.h"
#include "engine/stage/engine.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "player/handler_util.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "player/player_text.h"
#include "services/user_data.h"

namespace {

CUserData& userData() { return *CUserData::shared(); }
CPlayerData& model() { return *CPlayerData::SharedData(); }
CNetworkManager& network() { return *CNetworkManager::SharedManager(); }

using player::num;

// The longest name the model keeps, in bytes.
constexpr std::size_t kNameBytes = 64;

// The battle kinds the server drives; a login inside one resumes it.
bool serverDriven(int kind) {
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
        case 20:
        case 30:
        case 31: return true;
        default: return false;
    }
}

bool tournament(int kind) { return kind == 10 || kind == 11 || kind == 20 || kind == 30 || kind == 31; }

// Mode slot 2's default deck (low 16 bits) and skill-group type (high 16).
void applyLadderGroups(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    CPlayerCardData::Shared()->SetDefaultCardGroupId(2, static_cast<int>(bits & 0xFFFFu));
    CPlayerCardData::Shared()->SetDefaultSkillGroupType(2, static_cast<int>(bits >> 16));
}

// The requests that fill the model after a login, in the order the server
// expects them; all but the time sync are awaited.
void sendLoginBurst() {
    CPlayerData& p = model();
    CPlayerCardData& cards = *CPlayerCardData::Shared();
    p.SendMsgGetPlayerData();
    CPlayerData::SendMsgSyncTime();
    cards.SendMsgGetCardGroup();
    cards.SendMsgGetSkillGroup();
    p.SendMsgCheckNew();
    p.SendMsgGetTaskList();
    p.SendMsgOrderVerity("");
    p.SendMsgGetBackGround();
    p.SendMsgGetSignInInfo(0);
    p.SendMsgGetSignInInfo(1);
    for (int kind = 0; kind <= 8; ++kind) p.SendMsgGetItemPack(kind);
}

// Secrets of the login are marked before they go anywhere, so that no
// record of the program's activity can show them.
void markSecrets(std::initializer_list<const std::string*> texts) {
    for (const std::string* t : texts) eng::markSecret(*t);
}

}  // namespace

// ------------------------------------------------------------- requests

void CPlayerData::SendMsgLogin(int loginType, const std::string& account, const std::string& session,
                               const std::string& deviceId, bool showWaiting) {
    const std::string& password = userData().GetPassWd();
    markSecrets({&password, &session, &deviceId});
    player::SendRequest<PktCS_Login_Account>(
        [&](auto& b) {
            b.login_type = loginType;
            player::copyUtf8(b.account, player::toUtf8(account));
            b.password.copy_from(password.c_str());
            b.platform_session_key.copy_from(session.c_str());
            b.device_id.copy_from(deviceId.c_str());
            b.channel_id.copy_from(kLoginChannel);
        },
        showWaiting);
    // The device id names the device: it stays out of the log like the
    // password and the session.
    eng::logLine(">>>CPlayerData::SendMsgLogin>>> nLoginType=%d, account=%s, deviceId=***", loginType, account.c_str());
}

void CPlayerData::SendMsgLoginByKey() {
    CUserData& user = userData();
    const int loginType = user.GetServerLoginType();
    const std::string& account = user.GetUin();
    const std::string& password = user.GetPassWd();
    markSecrets({&password});
    player::SendRequest<PktCS_Login>([&](auto& b) {
        b.login_type = loginType;
        b.account.copy_from(account.c_str());
        b.password.copy_from(password.c_str());
        b.channel_id.copy_from(kLoginChannel);
    });
    eng::logLine(">>>CPlayerData::SendMsgLoginByKey>>> nLoginType=%d, account=%s", loginType, account.c_str());
}

int CPlayerData::SendMsgGetPlayerData() {
    return player::SendRequest<PktCS_Get_Player_Data>([](auto&) {});
}

int CPlayerData::SendMsgSyncTime() {
    return player::SendRequest<PktCS_Sync_Time>([](auto&) {}, false);
}

int CPlayerData::SendMsgLogout() {
    return player::SendRequest<PktCS_Logout>([](auto&) {});
}

namespace player {

int SendRegUser(int loginType, const std::string& name) {
    const std::string& password = userData().GetPassWd();
    markSecrets({&password});
    const int sent = SendRequest<PktCS_Reg_User>([&](auto& b) {
        b.login_type = loginType;
        copyUtf8(b.account, toUtf8(name));
        b.password.copy_from(password.c_str());
        b.channel_id.copy_from(CPlayerData::kLoginChannel);
    });
    eng::logLine(">>>CScriptFunctionPlayerData::SendMsg_Reg>>> loginType=%d, szName=%s", loginType, name.c_str());
    return sent;
}

int SendCreateRole(int loginType, const std::string& roleName, int choice) {
    CUserData& user = userData();
    const std::string& account = user.GetUin();
    const std::string& password = user.GetPassWd();
    markSecrets({&password});
    const int sent = SendRequest<PktCS_Create_Role>([&](auto& b) {
        b.login_type = loginType;
        b.account.copy_from(account.c_str());
        b.password.copy_from(password.c_str());
        b.channel_id.copy_from(CPlayerData::kLoginChannel);
        copyUtf8(b.role_name, toUtf8(roleName));
        b.choice = choice;
    });
    eng::logLine(
        ">>>CScriptFunctionPlayerData::SendMsg_CreateRole>>> nLoginType=%d, account=%s, szRoleName=%s, "
        "nChoice=%d",
        loginType, account.c_str(), roleName.c_str(), choice);
    return sent;
}

}  // namespace player

// ------------------------------------------------------------- replies

int PktSC_Login_AccountOpHandler::handler(PktSC_Login_Account* m, Connector*) {
    const int result = m->body.result;
    eng::logLine("[PktSC_Login_Account] result=%d", result);
    player::printReply<PktSC_Login_Account>(result);
    // The scripts decide: on 0 they go on with the key login.
    CPlayerData::PushEvent(GED_LOGIN_SCCEED, {num(result)});
    return 0;
}

int PktSC_Reg_UserOpHandler::handler(PktSC_Reg_User* m, Connector* c) {
    return player::resultEvent<PktSC_Reg_User, GED_REGISTER_SUCCEED, true>(m, c);
}

int PktSC_Create_RoleOpHandler::handler(PktSC_Create_Role* m, Connector*) {
    const auto& b = m->body;
    CUserData& user = userData();
    if (b.result == 0 || b.result == 4)
        model().SendMsgLogin(user.GetServerLoginType(), user.GetUin(), user.GetSession(), user.GetDeviceId(), true);
    // Kept whatever the result: the next login reply sets it again anyway.
    model().SetPlayerId(b.user_id);
    CPlayerData::PushEvent(GED_CREATE_ROLE, {num(b.result), user.GetUin()});
    eng::logLine(">>>PktSC_Create_Role>>> result=%d", b.result);
    return 0;
}

int PktSC_LoginOpHandler::handler(PktSC_Login* m, Connector*) {
    const auto& b = m->body;
    eng::logLine(">>>PktSC_Login>>> ret=%d, userid=%lld", b.result, static_cast<long long>(b.session.user_id));
    std::printf("result = %d\n", b.result);
    if (b.result != 0) {
        // A refused key login keeps the model and sends nothing, but the
        // login screen must learn of it to let the player try again.
        CPlayerData::PushEvent(GED_LOGIN_BREAK_OFF, {num(b.result)});
        return 0;
    }
    CPlayerData& p = model();
    p.SetPlayerId(b.session.user_id);
    p.SetSessionKey(b.session.session_key);
    // The key proves the session: no record may show it. A key of a few
    // digits cannot be told from the records' ordinary numbers (frame
    // counts), so only longer ones are hidden.
    const std::string key = std::to_string(b.session.session_key);
    if (key.size() >= 6) eng::markSecret(key);
    sendLoginBurst();
    if (!serverDriven(b.combat_type)) {
        network().SetAckFinishEvent(GED_ENTER_GAME, nullptr);
        std::printf("GED_ENTER_GAME\n");
        return 0;
    }
    if (b.combat_state == 2) {
        // The battle-state reply enters the combat state.
        p.SendMsgCombat(13, -1, -1);
        if (b.combat_type == 3) p.SendMsgGetArenaInfo();
    } else if (b.combat_state == 0 && tournament(b.combat_type)) {
        CGameStateManager::SharedManager()->ChangeGameState(GAME_STATE_RUN, "");
        p.SendMsgGetSgmatchInfo(b.combat_type);
        network().SetAckFinishEvent(GED_SHOW_TOUNAMENT, nullptr);
    }
    // Any other state waits for the server's own battle messages.
    return 0;
}

int PktSC_Get_Player_DataOpHandler::handler(PktSC_Get_Player_Data* m, Connector*) {
    const auto& b = m->body;
    player::printReply<PktSC_Get_Player_Data>(b.result);
    // A refusal says nothing about the player; a short list leaves the
    // values beyond it (the message object holds an earlier reply's there).
    if (b.result != 0) return 0;
    CPlayerData& p = model();
    const int n = std::min<int>(b.attributes.size(), PLAYER_DATA_COUNT);
    for (int i = 0; i < n; ++i) p.SetPlayerData(i, b.attributes.items[i]);
    p.SetPlayerName(player::cutUtf8(b.name.str(), kNameBytes).c_str());
    applyLadderGroups(p.GetPlayerData(PLAYER_DATA_LADDER_GROUPS));
    p.setBeginnerGuidFinish(std::max(0, p.GetPlayerData(PLAYER_DATA_GUIDE)), false);
    CPlayerData::PushEvent(GED_SHOW_BEGINNER_GUID, {num(p.getBeginnerGuidFinish())});
    return 0;
}

int PktSC_Update_Player_DataOpHandler::handler(PktSC_Update_Player_Data* m, Connector*) {
    const auto& b = m->body;
    player::printReply<PktSC_Update_Player_Data>(b.result);
    CPlayerData& p = model();
    const auto mask = static_cast<std::uint64_t>(b.changed_mask);
    // Only the values received: positions beyond the count hold stale ones.
    const int n = std::min<int>(b.attributes.size(), PLAYER_DATA_COUNT);
    for (int i = 0; i < n; ++i) {
        if (!(mask >> i & 1u)) continue;
        const std::int32_t v = b.attributes.items[i];
        switch (i) {
            case 1:
            case 2:
            case 6:
            case 7:
            case 8:
            case 17: CPlayerData::PushEvent(GED_USER_DATA_CHANGED_PROPERTY, {num(i)}); break;
            case PLAYER_DATA_LADDER_GROUPS: applyLadderGroups(v); break;
            case PLAYER_DATA_LEVEL: {
                const int old = p.GetPlayerData(PLAYER_DATA_LEVEL);
                if (v > 1 && v > old) CPlayerData::PushEvent(GED_SHOW_LEVELUP, {num(old), num(v)});
                break;
            }
            default: break;
        }
        p.SetPlayerData(i, v);
    }
    return 0;
}

int PktSC_Sync_TimeOpHandler::handler(PktSC_Sync_Time* m, Connector*) {
    const std::int32_t serverTime = m->body.server_time;
    const std::int64_t now = eng::engine().clock().epochSeconds();
    model().SetServerTimeOffset(static_cast<std::int32_t>(serverTime - now));
    CPlayerData::PushEvent(GET_SYNC_TIME);
    player::printReply<PktSC_Sync_Time>(serverTime);
    eng::logLine("REC [%s] result = %d", PktSC_Sync_Time::kClassName, serverTime);
    return 0;
}

int PktSC_ErrorOpHandler::handler(PktSC_Error* m, Connector*) {
    const int code = m->body.error_code;
    player::printReply<PktSC_Error>(code);
    CPlayerData::PushEvent(GED_ERROR_CODE, {num(code)});
    // Codes 1 and 2 end the session: close the wait and the connection.
    return code == 1 || code == 2 ? 2 : 0;
}

int PktSC_DebugOpHandler::handler(PktSC_Debug* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Debug] result = %d\n", b.result);
    if (b.result == 0) CPlayerData::PushEvent(GED_DEBUG_RET, {num(b.result), b.text.str()});
    return 0;
}
