// Requests and their replies end to end against the test game server on
// 127.0.0.1.
#include "tests/net/manager/manager_fixture.h"

namespace netmgrtest {
namespace {

using Requests = ManagerTest;

const char kMailServer[] = "on 55 reply 56 result=0 mail_type=2\non 57 reply 58 result=0\n";

// Guards against the wait not ending with the reply: the list must empty in
// the frame the reply is handled, the acknowledge-finish event fire once with
// its texts, the wait end with success, and (in connect mode 1) the
// connection close cleanly right then, leaving the next request to open a
// new one.
TEST_F(Requests, ReplyEmptiesTheWaitListAndFiresTheAckFinishEvent) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto server = serve(kMailServer);
        pointAt(server->port());
        forget();
        g_handled.clear();
        net->SetConnectMode(mode);
        ASSERT_EQ(net->SendMessage(mailList(2), true), 1);
        const std::vector<std::string> args = {"mail", "box 2"};
        net->SetAckFinishEvent(GED_SHOW_MAIL, &args);
        ASSERT_TRUE(until([&] { return !g_handled.empty(); }));
        EXPECT_FALSE(net->IsWaitingAckMsg());
        EXPECT_FALSE(net->IsAckWaitting());
        EXPECT_EQ(count(GED_SHOW_MAIL, args), 1);
        EXPECT_EQ(count(GED_CONNECT_SUCCEED, {"Connect"}), 1);
        EXPECT_EQ(count(GED_CONNECT_CLOSE), 0);
        EXPECT_EQ(count(GED_CONNECT_SHOW), 0);  // no game time passed
        EXPECT_EQ(net->AckFinishEvent(), -1);   // disarmed by the success
        EXPECT_EQ(net->WaitTimer(), 0.0f);
        EXPECT_EQ(net->GetNetworkState(), mode == 1 ? NETWORK_STATE_CLOSED : NETWORK_STATE_CONNECTED);
        const auto reqs = server->requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].id, 55);
        EXPECT_TRUE(server->problems().empty());
        EXPECT_EQ(boxes.count(), 0u);
        if (mode == 1) {
            // The next request opens a new connection.
            ASSERT_EQ(net->SendMessage(mailWrite(3), true), 1);
            EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTING);
            ASSERT_TRUE(until([&] { return g_handled.size() == 2; }));
            EXPECT_EQ(g_handled[1], 58);
            EXPECT_TRUE(server->waitForConnections(2, 2000));
        }
        net->Disconnect(true);
        net->SetConnectMode(0);
        bus.ProcessAllCommand();
    }
}

// Guards against touch staying blocked after the reply, or not blocked while
// it is awaited: the waiting flag is set from the send to the frame that
// handles the reply, and never for the keep-alive's kind of request, which
// is not awaited.
TEST_F(Requests, TouchIsBlockedExactlyWhileAReplyIsAwaited) {
    auto server = serve(std::string(kMailServer) + "on 129 reply 130 server_time=5\n");
    pointAt(server->port());
    EXPECT_FALSE(net->IsAckWaitting());
    const int updatesBefore = exclusiveUpdates;
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);
    EXPECT_TRUE(net->IsAckWaitting());
    EXPECT_GT(exclusiveUpdates, updatesBefore);  // the window manager recomputes at once
    // Every frame before the handling one is blocked; the handling one is not.
    bool blockedThroughout = true;
    ASSERT_TRUE(until([&] {
        if (g_handled.empty()) {
            blockedThroughout = blockedThroughout && net->IsAckWaitting();
            return false;
        }
        return true;
    }));
    EXPECT_TRUE(blockedThroughout);
    EXPECT_FALSE(net->IsAckWaitting());

    // A request that is not awaited blocks nothing and is not kept.
    auto* sync = new PktCS_Sync_Time();
    ASSERT_EQ(net->SendMessage(cacheOf(sync), true), 1);
    EXPECT_FALSE(net->IsAckWaitting());
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(net->WaitTimer(), 0.0f);
    ASSERT_TRUE(until([&] { return g_handled.size() == 2; }));
    EXPECT_EQ(g_handled[1], 130);
    EXPECT_FALSE(net->IsAckWaitting());
}

// Guards against the list being cleared from under a handler: a handler that
// sends its own request again keeps the new request waiting (touch stays
// blocked, the acknowledge-finish event waits for the second reply).
TEST_F(Requests, RequestSentByTheHandlerOfItsOwnReplyKeepsWaiting) {
    auto server = serve(kMailServer);
    pointAt(server->port());
    int resent = 0;
    g_onMailList = [&] {
        if (resent++ == 0) {
            EXPECT_EQ(net->SendMessage(mailList(2), true), 1);
        }
    };
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);
    const std::vector<std::string> args = {"done"};
    net->SetAckFinishEvent(GED_SHOW_MAIL, &args);

    ASSERT_TRUE(until([&] { return g_handled.size() == 1; }));
    EXPECT_EQ(net->WaitingCount(), 1u);
    EXPECT_TRUE(net->IsAckWaitting());
    EXPECT_EQ(count(GED_SHOW_MAIL), 0);
    EXPECT_EQ(count(GED_CONNECT_SUCCEED), 0);

    ASSERT_TRUE(until([&] { return g_handled.size() == 2; }));
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_FALSE(net->IsAckWaitting());
    EXPECT_EQ(count(GED_SHOW_MAIL, args), 1);
    EXPECT_EQ(count(GED_CONNECT_SUCCEED, {"Connect"}), 1);
    EXPECT_EQ(server->requests().size(), 2u);
}

// Guards against a late reply reviving a wait that already timed out: the
// reply still takes its request off the list (and fires the armed event), but
// reports no success.
TEST_F(Requests, ReplyAfterTheTimeOutRemovesTheRequestQuietly) {
    auto server = serve(kMailServer);
    pointAt(server->port());
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);
    const std::vector<std::string> args = {"late"};
    net->SetAckFinishEvent(GED_SHOW_MAIL, &args);
    // One frame of 15 s: the attempt is at best just decided, no reply yet.
    pump.step(15.0);
    ASSERT_TRUE(g_handled.empty());
    EXPECT_EQ(count(GED_SHOW_PROMPT, {"ConnectTimeOut"}), 1);
    EXPECT_FALSE(net->IsAckWaitting());
    EXPECT_EQ(net->WaitingCount(), 1u);
    forget();
    ASSERT_TRUE(until([&] { return !g_handled.empty(); }));
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(count(GED_SHOW_MAIL, args), 1);
    EXPECT_EQ(count(GED_CONNECT_SUCCEED), 0);
}

}  // namespace
}  // namespace netmgrtest
