// The test game server's own behaviour: scenario errors name their line, the
// expected request sequence is checked, and the server stops by itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/base/main_queue.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "tools/test_server/test_server.h"

// Guards against a scenario mistake being ignored or reported without saying
// where.
TEST(TestServerScenario, BadLinesAreRefusedWithTheirLine) {
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"bogus 1", "unknown directive"},
        {"on 56 reply 57", "not a request id"},
        {"on 55 reply 55", "reply needs a server message id"},
        {"push 10 2 nofield=3", "bad field nofield"},
        {"push 10 2 error_code=x", "bad field error_code"},
        {"fault split x", "fault needs a value"},
        {"fault wobble 1", "unknown fault"},
        {"raw zz", "raw needs hex bytes"},
        {"port 70000", "port must be 0 to 65535"},
    };
    for (const Case& c : cases) {
        testserver::Scenario s;
        std::string error;
        EXPECT_FALSE(testserver::parseScenario(std::string("# first line\n") + c.line + "\n", s, error)) << c.line;
        EXPECT_EQ(error.rfind(std::string("scenario line 2: ") + c.why, 0), 0u) << error;
    }
    testserver::Scenario ok;
    std::string error;
    EXPECT_TRUE(testserver::parseScenario("on 55 reply 56 result=0 mail_type=2 # a comment\n"
                                          "push 0 2 error_code=1\nexpect 55\nfault split 3\n",
                                          ok, error))
        << error;
    ASSERT_EQ(ok.replies.size(), 1u);
    EXPECT_EQ(ok.replies[0].fields.size(), 2u);
    EXPECT_EQ(ok.split, 3);
}

// Guards against requests out of the expected order passing unnoticed, and
// against a server that outlives its connection limit.
TEST(TestServerScenario, ExpectedSequenceAndSelfStop) {
    testserver::Scenario s;
    std::string error;
    ASSERT_TRUE(testserver::parseScenario("limit time 10\nlimit connections 1\nexpect 60 55\n", s, error)) << error;
    testserver::TestGameServer server(s);
    ASSERT_TRUE(server.start(error)) << error;

    Connector conn;
    conn.set_callback([](Connector&, zun_recv_buffer&) { return true; }, &net::SendMessageFrame);
    char err[256] = {0};
    ASSERT_EQ(conn.connect(err, sizeof err, "127.0.0.1", static_cast<std::uint16_t>(server.port()), {}), 0);
    for (int i = 0; i < 2500 && conn.chk_connect(nullptr, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(conn.chk_connect(nullptr, 0), 1);
    PktCS_Mail_List list;
    PktCS_Mail_Read read;
    conn.send_msg(&list, true);  // 55 first, where 60 is expected
    conn.send_msg(&read, true);
    for (int i = 0; i < 2500 && server.requests().size() < 2; ++i) {
        conn.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(server.requests().size(), 2u);
    conn.disconnect();
    server.wait();  // the one allowed connection ended: the server stops
    EXPECT_EQ(server.connections(), 1);
    const auto problems = server.problems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "unexpected request 55 at position 0");
}

// Guards against a client that keeps sending on one connection keeping the
// server alive past its request limit.
TEST(TestServerScenario, RequestLimitEndsTheConnectionAndTheServer) {
    testserver::Scenario s;
    std::string error;
    ASSERT_TRUE(testserver::parseScenario("limit time 10\nlimit requests 2\n", s, error)) << error;
    testserver::TestGameServer server(s);
    ASSERT_TRUE(server.start(error)) << error;

    Connector conn;
    conn.set_callback([](Connector&, zun_recv_buffer&) { return true; }, &net::SendMessageFrame);
    char err[256] = {0};
    ASSERT_EQ(conn.connect(err, sizeof err, "127.0.0.1", static_cast<std::uint16_t>(server.port()), {}), 0);
    for (int i = 0; i < 2500 && conn.chk_connect(nullptr, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(conn.chk_connect(nullptr, 0), 1);
    PktCS_Mail_List list;
    for (int k = 0; k < 3; ++k) conn.send_msg(&list, true);
    // The server closes after the second request; the client sees the loss.
    for (int i = 0; i < 2500 && conn.tick() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(conn.tick(), -1);
    server.wait();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.connections(), 1);
}

// Guards against a client that stops reading holding the server's sends, and
// with them the server, past its time limit.
TEST(TestServerScenario, ClientThatNeverReadsCannotHoldTheServer) {
    testserver::Scenario s;
    s.limitSeconds = 1;
    s.rawOnConnect.assign(32u << 20, '\0');  // far more than both socket buffers hold
    testserver::TestGameServer server(s);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const auto start = std::chrono::steady_clock::now();
    // The connection ends by the limit while this client reads nothing.
    for (int i = 0; i < 400 && server.connections() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    const int served = server.connections();
    ::close(fd);  // releases a server stuck in a send, so the test itself ends
    server.wait();
    EXPECT_EQ(served, 1);
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}
