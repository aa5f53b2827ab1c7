#include "core/app/player_wiring.h"

#include "core/audio/game_audio_manager.h"
#include "core/events/game_event_system.h"
#include "core/states/game_state_flow.h"
#include "core/states/game_state_hooks.h"
#include "core/tab/game_table_data_pool.h"
#include "net/network_manager.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "services/services_hooks.h"
#include "services/user_data.h"

namespace {

void pushToBus(int id, const std::vector<std::string>& args) { CGameEventSystem::SharedManager()->PushCommand(id, args); }

}  // namespace

void AddPlayerNetworkServices(NetworkManagerServices& services) {
    services.serverAddress = [](std::string& host, std::string& port) {
        const CUserData* user = CUserData::existing();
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
    services.audioSwitches = [](bool music, bool effects) {
        CGameAudioManager* audio = CGameAudioManager::SharedManager();
        audio->SetBackgroundMusicEnable(music);
        audio->SetEffectEnable(effects);
    };

    h.userDataInit = [] {
        CUserData::shared()->InitLanguage();
        CGameTableDataPool::SetLanguageProvider([] {
            const CUserData* user = CUserData::existing();
            return user ? user->GetLanguageID() : 0;
        });
    };
    h.userDataPurge = [] { CUserData::purgeShared(); };
    h.playerDataInit = [] {
        InstallPlayerHandlers();
        CPlayerData::SharedData()->Init();
    };
    h.playerDataPurge = [] { CPlayerData::PurgeShared(); };
    h.playerResetData = [] { CPlayerData::SharedData()->ResetData(); };
    h.playerCurTime = [] { return CPlayerData::SharedData()->GetCurTime(); };
    h.playerGetData = [](int attr) { return CPlayerData::SharedData()->GetPlayerData(attr); };
    h.playerSetData = [](int attr, int value) { CPlayerData::SharedData()->SetPlayerData(attr, value); };
}
