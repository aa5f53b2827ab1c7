// Requests per second through the network manager on loopback: SendMessage,
// the test game server's reply, the receive loop and the reply handler, with
// one request in flight at a time and with batches of 100.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "tools/test_server/test_server.h"

namespace {

long g_replies = 0;

int onMailList(PktSC_Mail_List*, Connector*) {
    ++g_replies;
    return 0;
}

CMsgCache* mailList() {
    auto* m = new PktCS_Mail_List();
    m->body.session = {77, 1234};
    m->body.mail_type = 1;
    m->body.range_size = 50;
    return new CMsgCache(m);
}

// Runs frames until `target` replies were handled; false when the link broke.
bool drain(CNetworkManager* net, long target) {
    while (g_replies < target) {
        net->update(0.0f);
        if (!net->IsConnectState()) return false;
    }
    return true;
}

// `inFlight` requests in flight; `coalesced` when the server writes each
// batch of replies in one write instead of one write per reply (per-reply
// writes are what a game server does; without TCP_NODELAY they wait for
// delayed acknowledgements).
void requestReply(benchmark::State& state, int inFlight, bool coalesced) {
    eng::Engine engine;
    eng::testing::BoxCapture boxes;
    testserver::Scenario scenario;
    std::string error;
    std::string text = "limit time 600\nlimit requests 3600000\non 55 reply 56 result=0 mail_type=1\n";
    if (coalesced) text += "fault coalesce " + std::to_string(inFlight) + "\n";
    if (!testserver::parseScenario(text, scenario, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    testserver::TestGameServer server(scenario);
    if (!server.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PktSC_Mail_List::s_OpHandler = &onMailList;
    CNetworkManager* net = CNetworkManager::SharedManager();
    net->Init();
    NetworkManagerServices services;
    services.pushEvent = [](int, const std::vector<std::string>&) {};
    net->SetServices(services);
    net->SetServerAddress("127.0.0.1", std::to_string(server.port()));
    g_replies = 0;
    // One round of the batch size opens the connection before the clock runs.
    for (int i = 0; i < inFlight; ++i) {
        CMsgCache* c = mailList();
        net->SendMessage(c, false);
        c->release();
    }
    if (!drain(net, inFlight)) state.SkipWithError("no connection to the test server");

    for (auto _ : state) {
        const long target = g_replies + inFlight;
        for (int i = 0; i < inFlight; ++i) {
            CMsgCache* c = mailList();
            net->SendMessage(c, false);
            c->release();
        }
        if (!drain(net, target)) {
            state.SkipWithError("the connection was lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * inFlight);
    state.SetComplexityN(inFlight);
    CNetworkManager::purgeShared();
    PktSC_Mail_List::s_OpHandler = nullptr;
    server.stop();
}

// One write per reply, over batch sizes a decade apart.
void BM_RequestReply(benchmark::State& state) { requestReply(state, static_cast<int>(state.range(0)), false); }
BENCHMARK(BM_RequestReply)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->UseRealTime();

// The reference: the same batches with the replies written at once.
void BM_RequestReplyCoalesced(benchmark::State& state) { requestReply(state, static_cast<int>(state.range(0)), true); }
BENCHMARK(BM_RequestReplyCoalesced)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->UseRealTime();

}  // namespace
