// The transport and the frame loop against the test game server on
// 127.0.0.1: queued requests, partial writes, split and coalesced replies,
// peer close and reset, refused and unresolvable targets, malformed frames,
// and attempts kept apart. Waits are bounded; nothing asserts on timing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/registry.h"
#include "tools/test_server/test_server.h"

namespace {

std::vector<int> g_events;

int onMailList(PktSC_Mail_List* m, Connector*) {
    g_events.push_back(56000 + m->body.mail_type);
    return 0;
}
int onError(PktSC_Error* m, Connector*) {
    g_events.push_back(m->body.error_code);
    return 0;
}

std::unique_ptr<testserver::TestGameServer> serve(const std::string& text) {
    testserver::Scenario s;
    std::string error;
    EXPECT_TRUE(testserver::parseScenario("limit time 20\n" + text, s, error)) << error;
    auto server = std::make_unique<testserver::TestGameServer>(s);
    EXPECT_TRUE(server->start(error)) << error;
    return server;
}

// A port nobody listens on.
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

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        GameSerPktFactoryManager::RegisterPkt();
        g_events.clear();
        PktSC_Mail_List::s_OpHandler = &onMailList;
        PktSC_Error::s_OpHandler = &onError;
        hooks.closeWithError = [this] { ++errors; };
        hooks.closeClean = [this] { ++clean; };
        conn.set_callback(
            [this](Connector& c, zun_recv_buffer& r) {
                return net::ReceiveFrames(c, r, GameSerPktFactoryManager::Instance(), hooks);
            },
            &net::SendMessageFrame);
    }
    void TearDown() override {
        PktSC_Mail_List::s_OpHandler = nullptr;
        PktSC_Error::s_OpHandler = nullptr;
        eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::THREADS);
    }
    int connectTo(const char* host, int port) {
        char err[256] = {0};
        return conn.connect(err, sizeof err, host, static_cast<std::uint16_t>(port), ConnectTimeout{15, 0});
    }
    // Ticks until pred holds; bounded by an iteration count.
    template <class Pred>
    bool pump(Pred pred, int rounds = 2500) {
        for (int i = 0; i < rounds; ++i) {
            if (pred()) return true;
            lastTick = conn.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    // Polls the attempt until it is decided.
    int settle() {
        int r = 0;
        pump([&] { return (r = conn.chk_connect(nullptr, 0)) != 0; });
        return r;
    }
    static std::unique_ptr<PktCS_Mail_List> mailList(int box) {
        auto m = std::make_unique<PktCS_Mail_List>();
        m->body.session = {77, 1234};
        m->body.mail_type = static_cast<std::uint8_t>(box);
        m->body.range_begin = 0;
        m->body.range_size = 50;
        return m;
    }

    Connector conn;
    net::ReceiveHooks hooks;
    int errors = 0;
    int clean = 0;
    int lastTick = 0;
    eng::testing::BoxCapture boxes;
};

}  // namespace

// Guards against a request queued during the connect being lost, or the tick
// touching a socket that is not connected yet.
TEST_F(Loopback, RequestQueuedWhileConnectingGoesOutOnceConnected) {
    auto server = serve("on 55 reply 56 result=0 mail_type=2\n");
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
    ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
    EXPECT_EQ(conn.tick(), -1);  // still connecting
    auto req = mailList(2);
    EXPECT_EQ(conn.send_msg(req.get(), true), -1);  // requires the connection
    EXPECT_EQ(conn.send_msg(req.get(), false), 1);  // queued
    eng::MainQueue::shared().drain();               // the connect thread's body
    EXPECT_EQ(conn.chk_connect(nullptr, 0), 1);
    // Closing must not wait on the main thread: no lingering close.
    linger l{};
    socklen_t len = sizeof l;
    ASSERT_EQ(::getsockopt(conn.socket(), SOL_SOCKET, SO_LINGER, &l, &len), 0);
    EXPECT_EQ(l.l_onoff, 0);
    ASSERT_TRUE(pump([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events, (std::vector<int>{56002}));
    ASSERT_TRUE(server->waitForRequests(1, 2000));
    const auto reqs = server->requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].id, 55);
    EXPECT_EQ(reqs[0].body.size(), 17u);
    EXPECT_TRUE(server->problems().empty());
}

// Guards against losing or reordering bytes when the socket takes only part
// of the send ring: the rest waits in order for the next writable tick.
TEST_F(Loopback, PartialWritesKeepTheRestInOrder) {
    auto server = serve("fault rcvbuf 4096\nfault stop_reading 300\nlimit requests 400\n");
    ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
    ASSERT_EQ(settle(), 1);
    const int kCount = 200;
    const std::string filler(500, 'q');
    for (int i = 0; i < kCount; ++i) {
        PktCS_Mail_Write w;
        w.body.session = {1, 2};
        w.body.to_id = i;
        w.body.text_1.copy_from((std::to_string(i) + filler).c_str());
        w.body.text_2.copy_from(filler.c_str());
        ASSERT_EQ(conn.send_msg(&w, true), 1);
    }
    bool backlog = false;
    ASSERT_TRUE(pump([&] {
        if (conn.unsend_bytes() > 0 && conn.state() == 2) backlog = true;
        return server->requests().size() >= static_cast<std::size_t>(kCount);
    }));
    EXPECT_TRUE(backlog);
    const auto reqs = server->requests();
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(reqs[i].id, 57);
        EXPECT_NE(reqs[i].fields.find("to_id=" + std::to_string(i) + ","), std::string::npos) << i;
    }
    EXPECT_TRUE(server->problems().empty());
}

// Guards against a reply that arrives in pieces being handled early, twice,
// or not at all.
TEST_F(Loopback, ReplySplitOverSeveralReadsIsHandledOnce) {
    auto server = serve("fault split 6\non 55 reply 56 result=0 mail_type=4\n");
    ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
    ASSERT_EQ(settle(), 1);
    auto req = mailList(4);
    ASSERT_EQ(conn.send_msg(req.get(), true), 1);
    ASSERT_TRUE(pump([] { return !g_events.empty(); }));
    pump([] { return false; }, 30);  // a few more ticks change nothing
    EXPECT_EQ(g_events, (std::vector<int>{56004}));
    EXPECT_EQ(boxes.count(), 0u);
}

// Guards against frames behind the first one of a read being dropped or left
// for later: all three arrive in one write and are handled in one tick.
TEST_F(Loopback, SeveralFramesInOneReadAreAllHandled) {
    auto server = serve("fault coalesce 3\npush 0 2 error_code=11\npush 0 2 error_code=12\npush 0 2 error_code=13\n");
    ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
    ASSERT_EQ(settle(), 1);
    // The number handled as seen after each tick: the first non-zero is 3.
    std::size_t firstSeen = 0;
    ASSERT_TRUE(pump([&] {
        if (firstSeen == 0) firstSeen = g_events.size();
        return g_events.size() >= 3;
    }));
    EXPECT_EQ(firstSeen, 3u);
    EXPECT_EQ(g_events, (std::vector<int>{11, 12, 13}));
}

// Guards against a closed or reset peer going unnoticed, or its connection
// leaving bytes behind: the reply before the close is handled, then the link
// drops, both rings are empty and the next tick says -1.
TEST_F(Loopback, PeerCloseAndResetDropTheConnection) {
    const char* scenarios[] = {
        "fault close_after 1\non 55 reply 56 result=0 mail_type=1\n",
        "fault reset_after 0\non 55 reply 56 result=0 mail_type=1\n",
    };
    for (const char* text : scenarios) {
        SCOPED_TRACE(text);
        g_events.clear();
        auto server = serve(text);
        ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
        ASSERT_EQ(settle(), 1);
        auto req = mailList(1);
        ASSERT_EQ(conn.send_msg(req.get(), true), 1);
        lastTick = 0;
        ASSERT_TRUE(pump([&] { return lastTick == -1; }));
        EXPECT_EQ(conn.state(), 0);
        EXPECT_EQ(conn.recv_ring().length(), 0u);
        EXPECT_EQ(conn.send_ring().length(), 0u);
        EXPECT_EQ(conn.tick(), -1);
        const bool closedCleanly = std::string(text).find("close_after") != std::string::npos;
        if (closedCleanly) {
            EXPECT_EQ(g_events, (std::vector<int>{56001}));
        }
    }
}

// Guards against a failed attempt reported as pending or connected, or a
// different text on later polls.
TEST_F(Loopback, RefusedPortAndUnresolvableHostFail) {
    struct Case {
        std::string host;
        int port;
        const char* text;
    } cases[] = {
        {"127.0.0.1", closedPort(), "Connection refused"},
        // A label longer than 63 characters cannot be looked up: this fails
        // inside the resolver without any traffic.
        {std::string(70, 'a') + ".invalid", 80, "can't resolve: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ASSERT_EQ(connectTo(c.host.c_str(), c.port), 0);
        ASSERT_EQ(settle(), -1);
        char first[256] = {0}, second[256] = {0};
        EXPECT_EQ(conn.chk_connect(first, sizeof first), -1);
        EXPECT_EQ(conn.chk_connect(second, sizeof second), -1);
        EXPECT_EQ(std::string(first).rfind(c.text, 0), 0u) << first;
        EXPECT_STREQ(first, second);
        EXPECT_EQ(conn.tick(), -1);
    }
}

// Guards against a malformed frame from the server jamming the link with a
// box every frame: one box, the link closed with an error, nothing behind the
// bad frame handled.
TEST_F(Loopback, MalformedFrameClosesTheLinkWithOneBox) {
    auto server = serve("raw 00 06 00 01 00 0B 00 00 00 2C 01\npush 0 2 error_code=5\n");
    ASSERT_EQ(connectTo("127.0.0.1", server->port()), 0);
    ASSERT_EQ(settle(), 1);
    ASSERT_TRUE(pump([&] { return errors > 0; }));
    pump([] { return false; }, 30);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.hasTitle("Network RecvMessage Failed!"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(conn.tick(), -1);
}

// Guards against a late result of an abandoned attempt reaching the new one:
// the connection in use is the second server's, and the first attempt's
// socket is closed by its own thread.
TEST_F(Loopback, AbandonedAttemptNeverReachesTheNewOne) {
    auto first = serve("");
    auto second = serve("on 55 reply 56 result=0 mail_type=3\n");
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
    ASSERT_EQ(connectTo("127.0.0.1", first->port()), 0);
    ASSERT_EQ(connectTo("127.0.0.1", second->port()), 0);
    eng::MainQueue::shared().drain();  // both attempts finish now, the first one last-but-abandoned
    ASSERT_EQ(conn.chk_connect(nullptr, 0), 1);
    auto req = mailList(3);
    ASSERT_EQ(conn.send_msg(req.get(), true), 1);
    ASSERT_TRUE(pump([] { return !g_events.empty(); }));
    EXPECT_EQ(g_events, (std::vector<int>{56003}));
    // The first server saw a connection that ended without a request.
    EXPECT_TRUE(first->waitForConnections(1, 2000));
    EXPECT_TRUE(first->requests().empty());
}
