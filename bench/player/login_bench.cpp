// Logins per second on loopback: the account login, the key login, the 19
// requests of the burst and their replies through the player model's
// handlers, up to GED_ENTER_GAME, for 10, 100 and 1,000 logins in a row.
// The reference beside it: the same 19 requests sent bare with SendMessage
// and answered, as many times, with no login around them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/game_event_table.h"
#include "engine/base/diagnostics.h"
#include "engine/stage/engine.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "tools/test_server/test_server.h"

namespace {

const char kScenario[] =
    "limit time 600\nlimit requests 3600000\n"
    "on 4 reply 5 result=0\n"
    "on 6 reply 7 result=0 combat_type=0 combat_state=0 session=1001:4242\n"
    "on 14 reply 15 result=0 name=Hero attributes=[4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
    "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]\n"
    "on 129 reply 130 server_time=1700000000\n"
    "on 19 reply 20 result=0 group_type=0\n"
    "on 164 reply 165 result=0 notice_flags=0\n"
    "on 158 reply 159 user_refresh_time=1 sys_refresh_time=2\n"
    "on 178 reply 179 result=0\n"
    "on 199 reply 200 result=0\n"
    "on 53 reply 54 result=0 kind=0\n"
    "on 17 reply 18 result=0 item_kind=0\n";

long g_entered = 0;

struct Rig {
    eng::Engine engine;
    CNetworkManager* net = nullptr;
    eng::LogSink oldLog;
    int savedStdout = -1;

    std::unique_ptr<testserver::TestGameServer> server;

    // The test server on the login scenario, the manager wired to it.
    bool open(benchmark::State& state) {
        testserver::Scenario scenario;
        std::string error;
        if (!testserver::parseScenario(kScenario, scenario, error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        server = std::make_unique<testserver::TestGameServer>(scenario);
        if (!server->start(error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        // The traces and reply lines would measure the terminal.
        oldLog = eng::setLogSink([](const std::string&) {});
        std::fflush(stdout);
        savedStdout = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
        InstallPlayerHandlers();
        net = CNetworkManager::SharedManager();
        net->Init();
        NetworkManagerServices services;
        services.pushEvent = [](int id, const std::vector<std::string>&) { g_entered += id == GED_ENTER_GAME; };
        services.playerSession = [] { return CPlayerData::SharedData()->Session(); };
        net->SetServices(services);
        net->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        return true;
    }
    // Frames until `done`; false when the link broke.
    bool until(const std::function<bool()>& done) {
        while (!done()) {
            net->update(0.0f);
            if (net->GetNetworkState() == NETWORK_STATE_CLOSED_ERROR || net->GetNetworkState() == NETWORK_STATE_LOST)
                return false;
        }
        return true;
    }
    ~Rig() {
        CPlayerData::SetEventSink(nullptr);
        CNetworkManager::purgeShared();
        CPlayerData::PurgeShared();
        CPlayerCardData::PurgeShared();
        if (server) server->stop();
        std::fflush(stdout);
        if (savedStdout >= 0) {
            ::dup2(savedStdout, 1);
            ::close(savedStdout);
        }
        eng::setLogSink(oldLog);
    }
};

void BM_Login(benchmark::State& state) {
    Rig rig;
    if (!rig.open(state)) return;
    // As the login scripts do: the key login once the account login passed.
    CPlayerData::SetEventSink([](int id, const std::vector<std::string>& args) {
        if (id == GED_LOGIN_SCCEED && !args.empty() && args[0] == "0") CPlayerData::SharedData()->SendMsgLoginByKey();
    });
    const long logins = state.range(0);
    g_entered = 0;
    for (auto _ : state) {
        for (long i = 0; i < logins; ++i) {
            const long target = g_entered + 1;
            CPlayerData::SharedData()->SendMsgLogin(0, "acc", "session-bench", "device-bench", true);
            if (!rig.until([&] { return g_entered >= target; })) {
                state.SkipWithError("the connection was lost");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * logins);
    state.SetComplexityN(logins);
}
BENCHMARK(BM_Login)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: the burst's 19 requests sent bare, answered by the same
// handlers, as many times as BM_Login logs in.
void BM_BareBurst(benchmark::State& state) {
    Rig rig;
    if (!rig.open(state)) return;
    long replies = 0;
    auto send = [](PacketInterface* m, bool show) {
        auto* cache = new CMsgCache(m);
        CNetworkManager::SharedManager()->SendMessage(cache, show);
        cache->release();
    };
    const long rounds = state.range(0);
    for (auto _ : state) {
        for (long i = 0; i < rounds; ++i) {
            send(new PktCS_Get_Player_Data(), true);
            send(new PktCS_Sync_Time(), false);
            for (int k = 0; k < 2; ++k) send(new PktCS_Get_Card_Group(), true);
            send(new PktCS_New(), true);
            send(new PktCS_Task_List(), true);
            send(new PktCS_Req_Charge_Order(), false);
            send(new PktCS_QUEST_BACKGROUND(), true);
            for (int k = 0; k < 2; ++k) send(new PktCS_SignIn_Info(), true);
            for (int k = 0; k < 9; ++k) send(new PktCS_Get_Item_Pack(), true);
            if (!rig.until([&] { return rig.net->WaitingCount() == 0; })) {
                state.SkipWithError("the connection was lost");
                return;
            }
            ++replies;
        }
    }
    state.SetItemsProcessed(replies);
    state.SetComplexityN(rounds);
}
BENCHMARK(BM_BareBurst)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
