// The reply wait list and the request look-up, without traffic: the connect
// attempt is started but its thread body is held on the main queue, so the
// manager stays in the connecting state while the test calls it directly.
#include "engine/base/main_queue.h"
#include "net/network_debug.h"
#include "tests/net/manager/manager_fixture.h"

namespace netmgrtest {
namespace {

class WaitList : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
        pointAt(closedPort());
    }
    void TearDown() override {
        ManagerTest::TearDown();
        eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::THREADS);
    }
};

// Guards against one reply removing only the first of two requests that wait
// for it, or queuing the acknowledge-finish event once per removed request;
// and against a message nobody waits for touching the list.
TEST_F(WaitList, OneReplyRemovesEveryRequestWaitingForIt) {
    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);
    ASSERT_EQ(net->SendMessage(mailWrite(9), true), 1);
    const std::vector<std::string> args = {"mail", "2"};
    net->SetAckFinishEvent(GED_SHOW_MAIL, &args);
    EXPECT_EQ(net->WaitingCount(), 3u);
    EXPECT_EQ(net->WaitingAt(0)->replyId(), 56);
    EXPECT_TRUE(net->WaitingAt(0)->resend());

    EXPECT_EQ(net->RemoveAckMsg(130), 1);  // a reply nobody waits for
    EXPECT_EQ(net->WaitingCount(), 3u);
    EXPECT_EQ(net->RemoveAckMsg(56), 1);
    ASSERT_EQ(net->WaitingCount(), 1u);
    EXPECT_EQ(net->WaitingAt(0)->replyId(), 58);
    bus.ProcessAllCommand();
    EXPECT_EQ(count(GED_SHOW_MAIL), 0);  // one still waits

    EXPECT_EQ(net->RemoveAckMsg(58), 1);
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(net->RemoveAckMsg(58), 0);  // nothing left
    bus.ProcessAllCommand();
    EXPECT_EQ(count(GED_SHOW_MAIL, args), 1);
    // The event stays armed after it fired.
    EXPECT_EQ(net->AckFinishEvent(), GED_SHOW_MAIL);
}

// Guards against arming the acknowledge-finish event while nothing waits (it
// would fire at some later, unrelated reply) and against a clear that keeps it.
TEST_F(WaitList, AckFinishEventArmsOnlyWhileRequestsWait) {
    const std::vector<std::string> args = {"x"};
    net->SetAckFinishEvent(GED_SHOW_MAIL, &args);
    EXPECT_EQ(net->AckFinishEvent(), -1);
    EXPECT_TRUE(net->AckFinishArgs().empty());

    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
    net->SetAckFinishEvent(GED_SHOW_MAIL, &args);
    EXPECT_EQ(net->AckFinishEvent(), GED_SHOW_MAIL);
    EXPECT_EQ(net->AckFinishArgs(), args);
    net->SetAckFinishEvent(GED_SHOW_MAIL, nullptr);  // no list: the old texts go
    EXPECT_TRUE(net->AckFinishArgs().empty());

    net->ClearMsgCache();
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(net->AckFinishEvent(), -1);
}

// Guards against a request without a pair row being sent or kept, and against
// the box text or title drifting from what the testers look for.
TEST_F(WaitList, RequestWithoutPairRowShowsTheBoxAndSendsNothing) {
    auto* m = new PktCS_Combat_Sync_Status();
    const std::uint32_t before = net->Transport().send_ring().length();
    EXPECT_EQ(net->SendMessage(cacheOf(m), true), 0);
    EXPECT_TRUE(boxes.has("AddWaitAckMsg Error", "No AckMsg Is Match, RequestMsg Id = 117"));
    EXPECT_EQ(net->Transport().send_ring().length(), before);
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_FALSE(net->IsAckWaitting());
    // Null input is refused quietly.
    EXPECT_EQ(net->SendMessage(static_cast<CMsgCache*>(nullptr), true), 0);
    EXPECT_EQ(net->SendMessage(static_cast<const PacketInterface*>(nullptr), true, false), 0);
}

// Guards against the pair map missing rows, holding reply ids, or losing the
// two special rows (the debug request is not resent; the keep-alive is not
// awaited).
TEST_F(WaitList, PairMapHoldsEveryRequestOnce) {
    const struct {
        int id;
        bool found;
        int reply;
        bool resend;
        bool noWait;
    } cases[] = {
        {0, true, 1, false, false},    {55, true, 56, true, false},   {129, true, 130, false, true},
        {178, true, 179, true, false}, {191, true, 192, true, false}, {117, false, 0, false, false},
        {5, false, 0, false, false},   {-1, false, 0, false, false},  {207, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const MsgPairData* row = net->GetMsgPairDataById(c.id);
        ASSERT_EQ(row != nullptr, c.found);
        if (!row) continue;
        EXPECT_EQ(row->reply_id, c.reply);
        EXPECT_EQ(row->resend, c.resend);
        EXPECT_EQ(row->no_wait, c.noWait);
    }
    int distinct = 0;
    for (int id = 0; id < 207; ++id) distinct += net->GetMsgPairDataById(id) ? 1 : 0;
    EXPECT_EQ(distinct, 94);
}

// Guards against a request while connecting starting a second attempt or
// emptying the list, and against a resend with nothing waiting connecting.
TEST_F(WaitList, ConnectWhileConnectingKeepsTheListAndEmptyResendDoesNothing) {
    EXPECT_EQ(net->ResendMsgCache(), 0);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CLOSED);

    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTING);
    const std::size_t queued = eng::MainQueue::shared().pending();
    ASSERT_EQ(net->SendMessage(debugCommand(), false), 1);
    EXPECT_TRUE(net->Connect(false));
    EXPECT_EQ(eng::MainQueue::shared().pending(), queued);  // no second attempt
    EXPECT_EQ(net->WaitingCount(), 2u);
    // Only the debug request does not carry the resend mark.
    EXPECT_TRUE(net->IsNeedResendMsg());
    net->RemoveAckMsg(56);
    EXPECT_EQ(net->WaitingCount(), 1u);
    EXPECT_FALSE(net->IsNeedResendMsg());
}

// Guards against a resend during a connect attempt queuing the requests of
// that attempt a second time (the server would carry out a purchase twice).
TEST_F(WaitList, ResendWhileConnectingQueuesNothingTwice) {
    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);
    ASSERT_EQ(net->SendMessage(mailWrite(2), true), 1);
    const std::uint32_t queued = net->Transport().send_ring().length();
    ASSERT_GT(queued, 0u);
    EXPECT_EQ(net->ResendMsgCache(), 1);
    EXPECT_EQ(net->ResendMsgCache(), 1);
    EXPECT_EQ(net->Transport().send_ring().length(), queued);
    EXPECT_EQ(net->GetResendCount(), 2);
    EXPECT_EQ(net->WaitingCount(), 2u);
}

// Guards against a bad server address from the settings connecting somewhere
// else (a port cut to 16 bits, garbage read as 0) or crashing: the connect
// box, nothing sent, nothing kept.
TEST_F(WaitList, UnusableServerAddressShowsTheConnectBox) {
    const struct {
        std::string host;
        std::string port;
    } cases[] = {
        {"127.0.0.1", "70000"}, {"127.0.0.1", "abc"}, {"127.0.0.1", ""},
        {"127.0.0.1", "0"},     {"127.0.0.1", "-5"},  {std::string(300, 'h'), "7000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        boxes.clear();
        net->SetServerAddress(c.host, c.port);
        EXPECT_EQ(net->SendMessage(mailList(1), true), 0);
        EXPECT_TRUE(boxes.hasTitle("Network Connect Error!"));
        EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CLOSED);
        EXPECT_FALSE(net->IsWaitingAckMsg());
        EXPECT_FALSE(net->IsAckWaitting());
    }
}

// Guards against the recorder counting frame headers as sent bytes, losing its
// counts at a reconnect, or keeping the received ids of an earlier attempt in
// the error box of a new one; and against frames queued for an abandoned
// attempt going out on the next.
TEST_F(WaitList, RecorderCountsAcrossAttemptsAndClearsReceivedIdsPerAttempt) {
    CNetworkDebug* debug = CNetworkDebug::Shared();
    debug->AddRevcMsgID(7);
    const std::int64_t sentBefore = debug->SendBytes();
    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);  // starts an attempt
    EXPECT_TRUE(debug->RevcMsgIDs().empty());
    EXPECT_EQ(debug->SendBytes() - sentBefore, 17);  // the body, no header
    EXPECT_EQ(net->Transport().send_ring().length(), 28u);

    debug->AddRevcMsgID(7);
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);  // same attempt
    EXPECT_EQ(debug->RevcMsgIDs(), (std::vector<int>{7}));
    EXPECT_EQ(net->Transport().send_ring().length(), 56u);

    net->Disconnect(false);
    ASSERT_EQ(net->SendMessage(mailList(1), true), 1);  // the next attempt
    EXPECT_TRUE(debug->RevcMsgIDs().empty());
    EXPECT_EQ(debug->SendBytes() - sentBefore, 51);
    EXPECT_EQ(net->Transport().send_ring().length(), 28u);
}

}  // namespace
}  // namespace netmgrtest

namespace netmgrtest {
namespace {

// Guards against a request the full send ring refused being left to its
// time-out: the send fails at once with the box and nothing waits for it;
// once the ring has room, requests wait again.
TEST_F(WaitList, RefusedSendFailsAtOnceAndWaitsForNothing) {
    ASSERT_EQ(net->SendMessage(mailList(2), true), 1);  // starts the attempt
    ASSERT_EQ(net->WaitingCount(), 1u);
    Connector& link = net->Transport();
    const std::uint32_t room = kRingMaximumSize - 1 - link.send_ring().length();
    const std::vector<std::uint8_t> filler(room - 4, 0);
    ASSERT_EQ(link.send_raw(filler.data(), static_cast<std::uint32_t>(filler.size())), static_cast<int>(filler.size()));
    EXPECT_EQ(net->SendMessage(mailList(1), true), 0);
    EXPECT_TRUE(boxes.has("Send Message Error", "Send Message Failed, Msg Id = 55"));
    EXPECT_EQ(net->WaitingCount(), 1u);
    // A resend while the attempt runs queues nothing again, so nothing is refused.
    EXPECT_EQ(net->ResendMsgCache(), 1);
    EXPECT_EQ(net->WaitingCount(), 1u);
    link.send_ring().clear();
    EXPECT_EQ(net->SendMessage(mailList(1), true), 1);
    EXPECT_EQ(net->WaitingCount(), 2u);
}

}  // namespace
}  // namespace netmgrtest
