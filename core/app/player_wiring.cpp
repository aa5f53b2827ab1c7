/*
 * Ties the player model, the local user data, the resource downloader and the online services to
 * the game state, the network and the battle. InstallPlayerManagers fills the state manager's
 * hooks and also sets callbacks that live outside that table: the player's event sink, the
 * services' hooks and the battle's sources of player values. AddPlayerNetworkServices is called
 * separately, while the network manager is being set up. Values are read when a callback runs, so
 * a login or a change of player shows up without installing anything again.
 */
#include "core/app/player_wiring.h"

#include "combat/combat.h"
#include "core/audio/game_audio_manager.h"
#include "core/events/game_event_system.h"
#include "core/states/game_state_flow.h"
#include "core/states/game_state_hooks.h"
#include "core/tab/game_table_data_pool.h"
#include "net/network_manager.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "engine/stage/engine.h"
#include "services/res_downloader.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/user_data.h"

namespace {

// One sink for two senders, the player model and the online services, so the events of both enter
// the same queue as the rest of the game's.
void pushToBus(int id, const std::vector<std::string>& args) {
    CGameEventSystem::SharedManager()->PushCommand(id, args);
}

// The online services' addresses and keys, when the user-default store has
// them; otherwise the settings keep what they hold.
void loadServiceSettings() {
    // The store belongs to the engine, so a start without one leaves the settings untouched.
    if (!eng::Engine::current()) return;
    eng::KeyValueStore& store = eng::engine().userDefaults();
    ServiceSettings& s = serviceSettings();
    s.serverListUrl = store.getString("ServerListUrl", s.serverListUrl);
    s.billingUrl = store.getString("BillingUrl", s.billingUrl);
    s.gameKey = store.getString("GameKey", s.gameKey);
    s.appKey = store.getString("AppKey", s.appKey);
    s.patchPublicKey = store.getString("PatchPublicKey", s.patchPublicKey);
}

}  // namespace

void AddPlayerNetworkServices(NetworkManagerServices& services) {
    services.serverAddress = [](std::string& host, std::string& port) {
        const CUserData* user = CUserData::existing();
        // Only the IP decides whether there is an address. On false, host and port keep what the
        // caller had in them, so the result must be checked before they are used.
        if (!user || user->GetServerIP().empty()) return false;
        host = user->GetServerIP();
        port = user->GetServerPort();
        return true;
    };
    services.playerSession = [] { return CPlayerData::SharedData()->Session(); };
}

void InstallPlayerManagers(CGameStateHooks& h) {
    CPlayerData::SetEventSink(pushToBus);
    ServicesHooks& services = ServicesHooks::get();
    services.pushEvent = pushToBus;
    services.gameInited = [] { return CGameStateFlow::m_bGameInited; };
    // Both switches act at once and are not just stored: turning music off stops the track,
    // turning it on starts the remembered one, and turning effects off silences those still
    // playing.
    services.audioSwitches = [](bool music, bool effects) {
        CGameAudioManager* audio = CGameAudioManager::SharedManager();
        audio->SetBackgroundMusicEnable(music);
        audio->SetEffectEnable(effects);
    };

    services.clientVersion = [] { return CPlayerData::SharedData()->GetVersion(); };
    services.playerId = [] { return static_cast<long long>(CPlayerData::SharedData()->GetPlayerId()); };
    services.serverTimeOffset = [] { return static_cast<int>(CPlayerData::SharedData()->GetServerTimeOffset()); };
    services.sendOrderVerity = [](const std::string& orderId) {
        CPlayerData::SharedData()->SendMsgOrderVerity(orderId);
    };

    h.downloaderStart = [] { CResDownloader::shared()->Start(); };
    h.downloaderStop = [] { CResDownloader::shared()->Stop(); };
    h.downloaderUpdate = [] { CResDownloader::shared()->Update(); };
    h.downloaderInstalledPatch = [] { return CResDownloader::shared()->IsPatchReplaced(); };

    h.userDataInit = [] {
        // The stored addresses and keys are loaded before the user data sets up its language.
        loadServiceSettings();
        CUserData::shared()->InitLanguage();
        // The table pool asks for the language through this callback instead of keeping a copy, so
        // a later change is seen at the next request. Once the user data has been purged the
        // answer is 0.
        CGameTableDataPool::SetLanguageProvider([] {
            const CUserData* user = CUserData::existing();
            return user ? user->GetLanguageID() : 0;
        });
    };
    h.userDataPurge = [] { CUserData::purgeShared(); };
    h.playerDataInit = [] {
        // The handlers are installed first, so they are in place for whatever Init sets off.
        InstallPlayerHandlers();
        CPlayerData::SharedData()->Init();
    };
    h.playerDataPurge = [] { CPlayerData::PurgeShared(); };
    h.clearCombatCopyId = [] {
        // Uses existing(), so that clearing the id on the way out does not create a player model
        // just to write -1 into it.
        if (CPlayerData* player = CPlayerData::existing()) player->SetCurrentCopyId(-1);
    };
    // A new server-driven battle takes the number of the last begin or
    // snapshot; every battle request carries the player's session.
    battle::combat::s_battle_number = [] { return CPlayerData::SharedData()->GetServerBattleId(); };
    // Builds a new snapshot on each call, so a battle request carries the values of that moment. A
    // request built before a new login keeps the old session key.
    battle::player_values_source() = [] {
        const CPlayerData* player = CPlayerData::SharedData();
        battle::player_values v;
        v.id = player->GetPlayerId();
        // The cast to 32 unsigned bits wraps a negative key instead of rejecting it: -1 would
        // become 4294967295.
        v.session_key = static_cast<std::uint32_t>(player->GetSessionKey());
        v.name = player->GetPlayerName();
        v.level = player->GetPlayerData(PLAYER_DATA_LEVEL);
        v.value3 = player->GetPlayerData(3);
        return v;
    };
    h.playerResetData = [] { CPlayerData::SharedData()->ResetData(); };
    h.playerCurTime = [] { return CPlayerData::SharedData()->GetCurTime(); };
    h.playerGetData = [](int attr) { return CPlayerData::SharedData()->GetPlayerData(attr); };
    h.playerSetData = [](int attr, int value) { CPlayerData::SharedData()->SetPlayerData(attr, value); };
}
