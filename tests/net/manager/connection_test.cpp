// Connection states end to end on 127.0.0.1: a refused port, a peer that
// closes, the keep-alive on the wire, and the resend after a reconnect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "tests/net/manager/manager_fixture.h"
#include "tests/net/support/bodies.h"

namespace netmgrtest {
namespace {

using Connection = ManagerTest;

// A peer that accepts one connection and records every byte it receives,
// answering nothing: what the client puts on the wire, exactly.
class RecordingPeer {
public:
    RecordingPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 1);
        socklen_t len = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~RecordingPeer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    std::string bytes() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    void run() {
        int fd = -1;
        // Bounded: 20 s at most, in 5 ms polls.
        for (int i = 0; i < 4000 && !m_stop; ++i) {
            pollfd p{fd < 0 ? m_listen : fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            if (fd < 0) {
                fd = ::accept(m_listen, nullptr, nullptr);
                continue;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bytes.append(buf, static_cast<std::size_t>(n));
        }
        if (fd >= 0) ::close(fd);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::string m_bytes;
};

// Guards against a failed attempt or a lost link going unreported, reported
// with the wrong event, or taking the waiting requests with it: a refused
// port closes with an error and prompts; a peer close prompts when a reply
// is awaited or a server-driven combat runs, and otherwise only raises the
// disconnect event.
TEST_F(Connection, RefusedPortAndPeerCloseRaiseTheirEventsAndPrompt) {
    const struct {
        const char* name;
        bool refused;
        bool awaitReply;
        bool combatPrompt;
        NetworkState state;
        bool prompt;
        bool disconnect;
    } cases[] = {
        {"refused port", true, true, false, NETWORK_STATE_CLOSED_ERROR, true, false},
        {"peer close while awaited", false, true, false, NETWORK_STATE_LOST, true, false},
        {"peer close, nothing awaited", false, false, false, NETWORK_STATE_LOST, false, true},
        {"peer close during combat", false, false, true, NETWORK_STATE_LOST, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        g_handled.clear();
        net->ClearMsgCache();
        // The server pushes one message shortly after the connection opens,
        // then closes.
        std::unique_ptr<testserver::TestGameServer> server;
        if (c.refused) {
            pointAt(closedPort());
        } else {
            server = serve("push 50 2 error_code=7\nfault close_after 1\n");
            pointAt(server->port());
        }
        net->SetDisconnectPromptShow(c.combatPrompt ? 1 : 0);
        if (c.awaitReply) {
            ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
        } else {
            ASSERT_TRUE(net->Connect(false));
        }
        ASSERT_TRUE(until([&] { return !net->IsConnectState(); }));
        EXPECT_EQ(net->GetNetworkState(), c.state);
        EXPECT_EQ(count(GED_SHOW_PROMPT, {"ConnectErrorDisconnect"}), c.prompt ? 1 : 0);
        EXPECT_EQ(count(GED_DISCONNECT, {}), c.disconnect ? 1 : 0);
        EXPECT_EQ(count(GED_CONNECT_CLOSE, {"Connect"}), (c.refused || c.awaitReply) ? 1 : 0);
        EXPECT_EQ(count(GED_CONNECT_SUCCEED), 0);
        EXPECT_FALSE(net->IsAckWaitting());
        EXPECT_EQ(net->WaitTimer(), 0.0f);
        EXPECT_EQ(net->WaitingCount(), c.awaitReply ? 1u : 0u);  // kept for a resend
        if (!c.refused) {
            EXPECT_EQ(g_handled, std::vector<int>{2});  // what came before the close
        }
        EXPECT_EQ(boxes.count(), 0u);
        // Nothing more is raised afterwards.
        const std::size_t seen = delivered.size();
        advance(5, 0.25);
        EXPECT_EQ(delivered.size(), seen);
    }
    net->SetDisconnectPromptShow(0);
}

// Guards against the receive loop's two ways of ending a link leaving the
// manager in the wrong state: a frame that cannot be handled closes with an
// error (one box, the waiting request kept), a handler answering "close"
// closes cleanly (the wait ends with success, the list is cleared).
TEST_F(Connection, ReceiveLoopClosesWithAnErrorOrCleanly) {
    const struct {
        const char* name;
        const char* scenario;
        NetworkState state;
        std::size_t boxes;
        std::size_t waiting;
        int succeed;
        int close;
    } cases[] = {
        // id 300 is outside the registry.
        {"bad frame", "on 57 raw 00 06 00 01 00 0B 00 00 00 2C 01\n", NETWORK_STATE_CLOSED_ERROR, 1, 1, 0, 1},
        {"handler closes", "on 57 reply 58 result=0\n", NETWORK_STATE_CLOSED, 0, 0, 1, 0},
    };
    PktSC_Mail_Write::s_OpHandler = [](PktSC_Mail_Write*, Connector*) { return 2; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        boxes.clear();
        net->ClearMsgCache();
        auto server = serve(c.scenario);
        pointAt(server->port());
        eng::testing::LogCapture log;
        ASSERT_EQ(net->SendMessage(mailWrite(5), true), 1);
        ASSERT_TRUE(until([&] { return !net->IsConnectState(); }));
        pump.step(0.0);  // the events of the closing frame are delivered
        EXPECT_EQ(net->GetNetworkState(), c.state);
        // A link closed on an error names the request left unanswered.
        EXPECT_EQ(log.contains("the link closed; request 57 (PktCS_Mail_Write) had waited "), c.close == 1);
        EXPECT_EQ(boxes.count(), c.boxes);
        EXPECT_EQ(boxes.hasTitle("Network RecvMessage Failed!"), c.boxes == 1);
        EXPECT_EQ(net->WaitingCount(), c.waiting);
        EXPECT_FALSE(net->IsAckWaitting());
        EXPECT_EQ(count(GED_CONNECT_SUCCEED, {"Connect"}), c.succeed);
        EXPECT_EQ(count(GED_CONNECT_CLOSE, {"Connect"}), c.close);
        EXPECT_EQ(count(GED_SHOW_PROMPT), 0);
    }
}

// Guards against keep-alives at the wrong time or with wrong bytes: none
// while 60 whole seconds or fewer passed since the last send, one at 61, with
// the player's session, not awaited; and the next counts from it.
TEST_F(Connection, KeepAliveAfterSixtySecondsWithTheExactBytes) {
    RecordingPeer peer;
    pointAt(peer.port());
    ASSERT_TRUE(net->Connect(false));
    ASSERT_TRUE(until([&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED; }));
    // The count starts again at every message sent: a request at 30 s moves
    // the keep-alive from 61 s to 91 s.
    advance(30, 1.0);
    ASSERT_EQ(net->SendMessage(mailList(1), false), 1);
    ASSERT_TRUE(until([&] { return peer.bytes().size() == 11u + 17u; }));
    advance(60, 1.0);                 // 90 s: 60 whole seconds since the request
    until([] { return false; }, 30);  // time for stray bytes to arrive
    EXPECT_EQ(peer.bytes().size(), 28u);

    advance(1, 1.0);
    ASSERT_TRUE(until([&] { return peer.bytes().size() >= 28u + 23u; }));
    const std::string keepAlive = peer.bytes().substr(28);
    EXPECT_EQ(nettest::toHex(keepAlive),
              "00 06 00 01 00 17 00 00 00 81 00 "      // header: total 23, id 129
              "08 07 06 05 04 03 02 01 0D 0C 0B 0A");  // user id, session key
    EXPECT_EQ(net->WaitingCount(), 1u);                // the request only: the keep-alive is not awaited

    advance(60, 1.0);
    until([] { return false; }, 30);
    EXPECT_EQ(peer.bytes().size(), 51u);
    advance(1, 1.0);
    ASSERT_TRUE(until([&] { return peer.bytes().size() == 74u; }));
}

// Guards against a resend after a reconnect losing requests, reordering them,
// or repeating one that is not marked for it: the reconnect sends the marked
// requests again in their order, drops the unmarked one, and the replies end
// the wait.
TEST_F(Connection, ReconnectResendsOnlyMarkedRequests) {
    auto first = serve("push 300 2 error_code=7\nfault close_after 1\n");
    pointAt(first->port());
    ASSERT_EQ(net->SendMessage(mailList(4), true), 1);
    ASSERT_EQ(net->SendMessage(debugCommand(), true), 1);
    ASSERT_EQ(net->SendMessage(mailWrite(12), true), 1);
    ASSERT_TRUE(until([&] { return first->requests().size() == 3 || !net->IsConnectState(); }));
    ASSERT_TRUE(until([&] { return net->GetNetworkState() == NETWORK_STATE_LOST; }));
    ASSERT_EQ(first->requests().size(), 3u);
    EXPECT_EQ(net->WaitingCount(), 3u);
    EXPECT_TRUE(net->IsNeedResendMsg());

    auto second = serve("on 55 reply 56 result=0 mail_type=4\non 57 reply 58 result=0\non 0 reply 1 result=0\n");
    pointAt(second->port());
    forget();
    g_handled.clear();
    ASSERT_EQ(net->ResendMsgCache(), 1);
    EXPECT_EQ(net->GetResendCount(), 1);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTING);
    EXPECT_TRUE(net->IsAckWaitting());
    EXPECT_EQ(net->WaitingCount(), 2u);
    ASSERT_TRUE(until([&] { return g_handled.size() == 2; }));
    until([] { return false; }, 30);  // nothing else comes
    const auto reqs = second->requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].id, 55);
    EXPECT_EQ(reqs[1].id, 57);
    EXPECT_EQ(reqs[0].body, first->requests()[0].body);
    EXPECT_EQ(reqs[1].body, first->requests()[2].body);
    EXPECT_EQ(g_handled, (std::vector<int>{56, 58}));
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_FALSE(net->IsAckWaitting());
    EXPECT_EQ(count(GED_CONNECT_SUCCEED, {"Connect"}), 1);
    EXPECT_EQ(net->GetResendCount(), 0);  // the successful wait cleared the list
    EXPECT_TRUE(second->problems().empty());
}

// Guards against a resend on a live connection opening a new one or dropping
// requests: it sends every marked request again on the open link.
TEST_F(Connection, ResendWhileConnectedUsesTheOpenLink) {
    auto server = serve("on 57 reply 58 result=0\n");
    pointAt(server->port());
    ASSERT_EQ(net->SendMessage(mailList(4), true), 1);  // never answered
    ASSERT_TRUE(until([&] { return server->requests().size() == 1; }));
    ASSERT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTED);
    ASSERT_EQ(net->ResendMsgCache(), 1);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTED);
    ASSERT_TRUE(until([&] { return server->requests().size() == 2; }));
    EXPECT_EQ(server->requests()[1].id, 55);
    EXPECT_EQ(net->WaitingCount(), 1u);
    EXPECT_EQ(net->GetResendCount(), 1);
}

}  // namespace
}  // namespace netmgrtest
