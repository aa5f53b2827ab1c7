// The waiting indicator and the reply time-out count real seconds, whatever
// the game's time scale. The server never answers; the game clock is the
// manual one, stepped in quarter seconds of real time.
#include <poll.h>

#include "tests/net/manager/manager_fixture.h"

namespace netmgrtest {
namespace {

using Timers = ManagerTest;

// Guards against the timers following game time (a fast game timing out
// early, a paused game never timing out), the indicator showing for a
// request that did not ask for it, or either firing a frame early or late. The time-out ends the wait without
// success and keeps the request waiting.
TEST_F(Timers, IndicatorAfterPointEightAndTimeOutAfterFifteenRealSeconds) {
    const struct {
        float scale;
        bool show;
    } cases[] = {{1.0f, true}, {2.0f, true}, {0.5f, true}, {2.0f, false}, {0.0f, true}};
    auto server = serve("on 55 silence\n");
    pointAt(server->port());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " show " << c.show);
        engine.stage().scheduler().setTimeScale(c.scale);
        forget();
        net->ClearMsgCache();
        ASSERT_EQ(net->SendMessage(mailList(1), c.show), 1);
        advance(3, 0.25);  // 0.75 s
        EXPECT_EQ(count(GED_CONNECT_SHOW), 0);
        advance(1, 0.25);  // 1.0 s
        EXPECT_EQ(count(GED_CONNECT_SHOW, {"Connect"}), c.show ? 1 : 0);
        advance(55, 0.25);  // 14.75 s
        EXPECT_EQ(count(GED_SHOW_PROMPT), 0);
        EXPECT_TRUE(net->IsAckWaitting());
        advance(1, 0.25);  // 15.0 s
        EXPECT_EQ(count(GED_SHOW_PROMPT, {"ConnectTimeOut"}), 1);
        EXPECT_EQ(count(GED_CONNECT_CLOSE, {"Connect"}), 1);
        EXPECT_EQ(count(GED_CONNECT_SHOW), c.show ? 1 : 0);
        EXPECT_FALSE(net->IsAckWaitting());
        EXPECT_EQ(net->WaitTimer(), 0.0f);
        EXPECT_EQ(net->WaitingCount(), 1u);  // kept for a resend
        EXPECT_TRUE(net->IsConnectState());  // the time-out leaves the link alone
        advance(8, 0.25);
        EXPECT_EQ(count(GED_SHOW_PROMPT), 1);
    }
    engine.stage().scheduler().setTimeScale(1.0f);
}

// Guards against a second request failing to restart the wait: each awaited
// send gives the wait its full 15 seconds again.
TEST_F(Timers, EverySendRestartsTheWait) {
    auto server = serve("");
    pointAt(server->port());
    ASSERT_EQ(net->SendMessage(mailList(1), false), 1);
    advance(40, 0.25);  // 10 s
    ASSERT_EQ(net->SendMessage(mailList(2), false), 1);
    advance(56, 0.25);  // 14 s after the second send
    EXPECT_EQ(count(GED_SHOW_PROMPT), 0);
    advance(4, 0.25);
    EXPECT_EQ(count(GED_SHOW_PROMPT, {"ConnectTimeOut"}), 1);
    EXPECT_EQ(count(GED_CONNECT_SHOW), 0);
}

// Guards against the time-out winning over a reply that arrives in the very
// frame the wait would expire: the reply is handled first and the wait ends
// with success.
TEST_F(Timers, ReplyInTheExpiryFrameEndsTheWaitWithSuccess) {
    auto server = serve("fault delay 500\non 55 reply 56 result=0 mail_type=1\n");
    pointAt(server->port());
    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
    // The request goes out without game time passing.
    ASSERT_TRUE(until(
        [&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED && net->Transport().unsend_bytes() == 0; }));
    advance(59, 0.25);  // 14.75 s, long before the delayed reply
    ASSERT_TRUE(g_handled.empty());
    EXPECT_EQ(count(GED_SHOW_PROMPT), 0);
    // Wait (bounded) until the reply is readable, then run the expiry frame.
    pollfd p{net->Transport().socket(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    advance(1, 0.25);
    EXPECT_EQ(g_handled, std::vector<int>{56});
    EXPECT_EQ(count(GED_CONNECT_SUCCEED, {"Connect"}), 1);
    EXPECT_EQ(count(GED_SHOW_PROMPT), 0);
    EXPECT_FALSE(net->IsAckWaitting());
}

}  // namespace
}  // namespace netmgrtest
