// The player model and the services inside the real start-up on the demo
// data: the reply handlers in place, the language from the device feeding
// the table texts, the server address from the settings store, the player's
// hooks, and a patch restart dropping the session values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "combat/combat.h"
#include "core/app/game_application.h"
#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/resources/paths/res_file_access.h"
#include "core/states/game_state_manager.h"
#include "core/states/script_system.h"
#include "core/tab/game_table_data_pool.h"
#include "engine/testing/captures.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "net/network_manager.h"
#include "platform/device/device.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "services/services_hooks.h"
#include "services/user_data.h"

namespace {

TEST(PlayerWiring, StartUpInstallsHandlersLanguageAddressAndHooks) {
    InstallGameWiring();
    char tmpl[] = "/tmp/player_wiring_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string writable = std::string(tmpl) + "/";
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    o.store = std::make_unique<eng::KeyValueStore>(writable + "user_defaults.txt");
    auto engine = std::make_unique<eng::Engine>(std::move(o));
    engine->userDefaults().setString("ServerIP", "127.0.0.1");
    engine->userDefaults().setString("ServerPort", "7111");
    plat::Device::shared().setLanguageCode("zh");
    eng::FileAccess::shared().setResourceRoot(std::string(GAME_SOURCE_DIR) + "/demo");
    eng::FileAccess::shared().setWritableFolder(writable);
    ResFileAccess::install();
    eng::testing::BoxCapture boxes;

    CGameStateManager* states = CGameStateManager::SharedManager();
    CGameEventSystem* events = CGameEventSystem::SharedManager();
    states->update(0.1f);
    events->update(0.1f);
    ASSERT_TRUE(CGameStateFlow::m_bGameInited);

    // Only the logout's reply lacks a handler: its arrival ends the
    // connection.
    const std::set<std::string_view> unhandled = {"Logout"};
    std::vector<int> owned;
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) \
    if (std::string_view(#dir) == "SC" && !unhandled.count(#name)) owned.push_back(id);
#include "net/messages/message_list.def"
#undef NET_MSG
    std::vector<int> installed = InstalledReplyHandlers();
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, owned);

    // Lost orders reach the game server through the order verification.
    ASSERT_TRUE(ServicesHooks::get().sendOrderVerity);
    ::testing::internal::CaptureStdout();
    ServicesHooks::get().sendOrderVerity("ORD-LOST-1");
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("SendMsgOrderVerity()>>> pszOrderID=ORD-LOST-1"),
              std::string::npos);

    // The language from the device; the table texts follow it.
    CUserData* user = CUserData::existing();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetLanguage(), "zh-Hans");
    EXPECT_STREQ(CGameTableDataPool::SharedPool()->GetStrByDic("ConnectTimeOut"),
                 "\xE8\xBF\x9E\xE6\x8E\xA5\xE8\xB6\x85\xE6\x97\xB6");
    user->SetLanguage(2);
    EXPECT_STREQ(CGameTableDataPool::SharedPool()->GetStrByDic("ConnectTimeOut"), "Connection timed out");

    // The server address from the settings store; the scripts' setter wins.
    std::string host, port;
    const NetworkManagerServices& net = CNetworkManager::SharedManager()->Services();
    ASSERT_TRUE(net.serverAddress && net.serverAddress(host, port));
    EXPECT_EQ(host + ":" + port, "127.0.0.1:7111");
    user->SetServerPort("7112");
    net.serverAddress(host, port);
    EXPECT_EQ(port, "7112");
    CPlayerData::SharedData()->SetPlayerId(99);
    ASSERT_TRUE(net.playerSession);
    EXPECT_EQ(net.playerSession().user_id, 99);

    // The states reach the player model through their hooks.
    CGameStateHooks& h = states->Hooks();
    ASSERT_TRUE(h.playerGetData && h.playerSetData && h.playerCurTime && h.playerResetData);
    h.playerSetData(4, 30);
    EXPECT_EQ(h.playerGetData(4), 30);
    EXPECT_EQ(h.playerCurTime(), static_cast<int>(eng::engine().clock().epochSeconds()));
    h.playerResetData();
    EXPECT_EQ(h.playerGetData(4), 0);

    // The battles read the player model: a new server battle's number, the
    // local player's id and session, and the copy id cleared on leaving the
    // combat state.
    CPlayerData::SharedData()->SetServerBattleId(4242);
    ASSERT_TRUE(battle::combat::s_battle_number);
    EXPECT_EQ(battle::combat::s_battle_number(), 4242);
    CPlayerData::SharedData()->SetSessionKey(31);
    EXPECT_EQ(battle::current_player_values().id, 99);
    EXPECT_EQ(battle::current_player_values().session_key, 31u);
    CPlayerData::SharedData()->SetCurrentCopyId(5);
    ASSERT_TRUE(h.clearCombatCopyId);
    h.clearCombatCopyId();
    EXPECT_EQ(CPlayerData::SharedData()->GetCurrentCopyId(), -1);
    EXPECT_EQ(CPlayerData::SharedData()->GetPlayerId(), 99);

    // A patch restart releases both and builds them again; the session's
    // values are gone, the handlers stay.
    user->SetPassWd("typed");
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:GameStateRelease()"));
    states->update(0.1f);
    states->update(0.1f);
    ASSERT_NE(CUserData::existing(), nullptr);
    EXPECT_EQ(CUserData::existing()->GetPassWd(), "");
    EXPECT_EQ(CPlayerData::SharedData()->GetPlayerId(), 0);
    EXPECT_EQ(InstalledReplyHandlers().size(), owned.size());

    // The application's own shutdown order, so nothing this start-up made
    // (the window manager and its shown windows among it) outlives the test.
    for (const CGameApplication::PurgeStep& step : CGameApplication::ShutdownPurges()) step.purge();
    CUserData::purgeShared();
    CPlayerData::PurgeShared();
    eng::FileAccess::install(nullptr);
    eng::FileAccess::shared().setResourceRoot("");
    plat::Device::shared().reset();
    engine.reset();
    std::system(("rm -rf '" + writable + "'").c_str());
}

}  // namespace
