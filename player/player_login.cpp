// The login flow: the account and key logins, registration and role
// creation, the player data and the time sync, and their replies.
#include <cstdio>
#include <string>

#include "engine/base/diagnostics.h"
#include "net/messages/messages.h"
#include "player/player_data.h"
#include "player/player_text.h"
#include "services/user_data.h"

namespace {

// Builds the requests of the login stage, from account login and registration to role creation,
// player data, time sync and logout. The requests that carry a password read it from the shared
// user data, mark it as secret, fill the packet in a callback given to SendRequest and then log
// the attempt without it. The account login gets its account from the caller, while the key login
// and role creation use the stored Uin. The callbacks capture locals by reference, so they must
// run before SendRequest returns.
CUserData& userData() { return *CUserData::shared(); }

// Secrets of the login are marked before they go anywhere, so that no
// record of the program's activity can show them.
void markSecrets(std::initializer_list<const std::string*> texts) {
    // The list holds pointers, so callers can name several strings without copying secret text
    // into temporaries.
    for (const std::string* t : texts) eng::markSecret(*t);
}

}  // namespace

// ------------------------------------------------------------- requests

void CPlayerData::SendMsgLogin(int loginType, const std::string& account, const std::string& session,
                               const std::string& deviceId, bool showWaiting) {
    // The password is not a parameter: it must already be in the user data when this is called.
    const std::string& password = userData().GetPassWd();
    markSecrets({&password, &session, &deviceId});
    player::SendRequest<PktCS_Login_Account>(
        [&](auto& b) {
            b.login_type = loginType;
            // The account comes from the caller and is converted to UTF-8 first; the fields below
            // are copied byte for byte.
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
    // Login type, account and password all come from the user data, so a key login needs that data
    // filled beforehand.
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
    // The false goes where SendMsgLogin passes showWaiting, so a time sync asks for no waiting
    // display.
    return player::SendRequest<PktCS_Sync_Time>([](auto&) {}, false);
}

int CPlayerData::SendMsgLogout() {
    return player::SendRequest<PktCS_Logout>([](auto&) {});
}

namespace player {

int SendRegUser(int loginType, const std::string& name) {
    const std::string& password = userData().GetPassWd();
    markSecrets({&password});
    // The send result is kept so that the log line can follow the send and the caller still gets
    // the result.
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
        // The role name is converted like a typed account name, while the stored account above
        // goes out unchanged.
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
