/*
 * Builds and tears down the frame in which the manager scenarios run, and supplies their servers,
 * requests and delivery counts. SetUp connects the shared network manager to the event bus through
 * callbacks and schedules both on the engine's scheduler; until then steps frames while replies
 * reach the handlers here and events reach the delivery observer. Handlers and the manager are
 * process-wide, so TearDown has to undo what SetUp installed before the next test.
 */
#include "tests/net/manager/manager_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/base/game_event_table.h"

namespace netmgrtest {

std::vector<int> g_handled;
std::function<void()> g_onMailList;

namespace {

// The id is recorded before the hook runs, so a hook that sends again already finds its own reply
// in g_handled.
int onMailList(PktSC_Mail_List* m, Connector*) {
    g_handled.push_back(m->get_id());
    if (g_onMailList) g_onMailList();
    return 0;
}
int onMailWrite(PktSC_Mail_Write* m, Connector*) {
    g_handled.push_back(m->get_id());
    return 0;
}
int onDebug(PktSC_Debug* m, Connector*) {
    g_handled.push_back(m->get_id());
    return 0;
}
int onError(PktSC_Error* m, Connector*) {
    g_handled.push_back(m->get_id());
    return 0;
}
int onSyncTime(PktSC_Sync_Time* m, Connector*) {
    g_handled.push_back(m->get_id());
    return 0;
}

// The manager's event ids are the standard table's.
static_assert(int(NETWORK_EVENT_CONNECT_SHOW) == int(GED_CONNECT_SHOW));
// pushEvent hands the manager's ids to the bus as plain ints, so a mismatch would raise a
// different event; these checks turn it into a compile error.
static_assert(int(NETWORK_EVENT_CONNECT_SUCCEED) == int(GED_CONNECT_SUCCEED));
static_assert(int(NETWORK_EVENT_CONNECT_CLOSE) == int(GED_CONNECT_CLOSE));
static_assert(int(NETWORK_EVENT_DISCONNECT) == int(GED_DISCONNECT));
static_assert(int(NETWORK_EVENT_SHOW_PROMPT) == int(GED_SHOW_PROMPT));

}  // namespace

// sin_port stays 0, which lets the kernel pick a free port; getsockname reads the choice back
// before the socket closes.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

std::unique_ptr<testserver::TestGameServer> serve(const std::string& scenario) {
    testserver::Scenario s;
    std::string error;
    // ASSERT needs a void function, so a failure here marks the test failed but still returns the
    // server.
    EXPECT_TRUE(testserver::parseScenario("limit time 20\n" + scenario, s, error)) << error;
    auto server = std::make_unique<testserver::TestGameServer>(s);
    EXPECT_TRUE(server->start(error)) << error;
    return server;
}

void ManagerTest::SetUp() {
    g_handled.clear();
    g_onMailList = nullptr;
    PktSC_Mail_List::s_OpHandler = &onMailList;
    PktSC_Mail_Write::s_OpHandler = &onMailWrite;
    PktSC_Debug::s_OpHandler = &onDebug;
    PktSC_Error::s_OpHandler = &onError;
    PktSC_Sync_Time::s_OpHandler = &onSyncTime;

    bus.Init();
    bus.SetDeliveryObserver([this](const sCommand& c) { delivered.push_back({c.stub->id, c.args}); });

    net = CNetworkManager::SharedManager();
    net->Init();
    NetworkManagerServices services;
    services.pushEvent = [this](int id, const std::vector<std::string>& args) { bus.PushCommand(id, args); };
    services.updateUIExclusive = [this] { ++exclusiveUpdates; };
    // Reads the member at each call, so a test may change session after SetUp.
    services.playerSession = [this] { return session; };
    net->SetServices(services);

    eng::FrameScheduler& scheduler = engine.stage().scheduler();
    scheduler.scheduleUpdate(net, -1024, false, [this](float dt) { net->update(dt); });
    // The bus is not a node; this empty one serves only as the target under which its tick is
    // scheduled and later unscheduled.
    busNode = eng::Ref<eng::Node>::adopt(new eng::Node());
    scheduler.scheduleUpdate(busNode.get(), -1021, false, [this](float dt) { bus.Tick(dt); });
    engine.stage().startLoop();
}

void ManagerTest::TearDown() {
    eng::FrameScheduler& scheduler = engine.stage().scheduler();
    // Must come before purgeShared: the scheduled callback uses net.
    scheduler.unscheduleUpdate(net);
    scheduler.unscheduleUpdate(busNode.get());
    CNetworkManager::purgeShared();
    net = nullptr;
    // A test's hook may capture its locals by reference, and these are gone by now.
    g_onMailList = nullptr;
    PktSC_Mail_List::s_OpHandler = nullptr;
    PktSC_Mail_Write::s_OpHandler = nullptr;
    PktSC_Debug::s_OpHandler = nullptr;
    PktSC_Error::s_OpHandler = nullptr;
    PktSC_Sync_Time::s_OpHandler = nullptr;
}

// The condition is tested before each step and once after the last, so a condition that is never
// true simply runs maxFrames frames.
bool ManagerTest::until(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        pump.step(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

CMsgCache* ManagerTest::mailList(int box) {
    auto* m = new PktCS_Mail_List();
    m->body.session = {77, 1234};
    // Only the low 8 bits are kept: box 258 would be sent as 2.
    m->body.mail_type = static_cast<std::uint8_t>(box);
    m->body.range_begin = 0;
    m->body.range_size = 50;
    return cacheOf(m);
}

CMsgCache* ManagerTest::mailWrite(int to) {
    auto* m = new PktCS_Mail_Write();
    m->body.session = {77, 1234};
    m->body.to_id = to;
    m->body.text_1.copy_from("hello");
    m->body.text_2.copy_from("there");
    return cacheOf(m);
}

CMsgCache* ManagerTest::debugCommand() {
    auto* m = new PktCS_Debug();
    m->body.session = {77, 1234};
    m->body.command.copy_from("level 10");
    return cacheOf(m);
}

int ManagerTest::count(int id) const {
    int n = 0;
    for (const Delivered& d : delivered)
        if (d.id == id) ++n;
    return n;
}

// Arguments must match in number and order; an empty list counts only deliveries without
// arguments.
int ManagerTest::count(int id, const std::vector<std::string>& args) const {
    int n = 0;
    for (const Delivered& d : delivered)
        if (d.id == id && d.args == args) ++n;
    return n;
}

}  // namespace netmgrtest
