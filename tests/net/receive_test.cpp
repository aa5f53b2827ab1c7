// The frame loop over a receive ring, without sockets: complete, split and
// coalesced frames, handler results, and every kind of malformed frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <new>
#include <string>
#include <vector>

#include "engine/testing/captures.h"
#include "net/codec.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/network_debug.h"
#include "net/registry.h"
#include "tests/net/support/bodies.h"

using nettest::hex;

namespace {

std::vector<int> g_seen;
int g_result = 0;

int onError(PktSC_Error* m, Connector*) {
    g_seen.push_back(m->body.error_code);
    return g_result;
}
int onLogin(PktSC_Login* m, Connector*) {
    g_seen.push_back(1000 + m->body.result);
    return 0;
}
int onMailRead(PktSC_Mail_Read* m, Connector*) {
    g_seen.push_back(2000 + m->body.affix_items.count);
    return 0;
}

std::string errorFrame(int code) {
    PktSC_Error m;
    m.body.error_code = code;
    std::string out;
    net::encodeFrame(m, out);
    return out;
}

class ReceiveLoop : public ::testing::Test {
protected:
    void SetUp() override {
        GameSerPktFactoryManager::RegisterPkt();
        CNetworkDebug::Shared()->ClearRevcMsgID();
        g_seen.clear();
        g_result = 0;
        PktSC_Error::s_OpHandler = &onError;
        PktSC_Login::s_OpHandler = &onLogin;
        PktSC_Mail_Read::s_OpHandler = &onMailRead;
        hooks.handled = [this](int id) { handled.push_back(id); };
        hooks.closeClean = [this] { ++clean; };
        hooks.closeWithError = [this] { ++errors; };
    }
    void TearDown() override {
        PktSC_Error::s_OpHandler = nullptr;
        PktSC_Login::s_OpHandler = nullptr;
        PktSC_Mail_Read::s_OpHandler = nullptr;
    }
    void feed(const std::string& bytes) {
        ASSERT_EQ(ring.append(bytes.data(), static_cast<std::uint32_t>(bytes.size())), static_cast<int>(bytes.size()));
    }
    void run() { net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks); }

    Connector connector;
    zun_recv_buffer ring;
    net::ReceiveHooks hooks;
    std::vector<int> handled;
    int clean = 0;
    int errors = 0;
    eng::testing::BoxCapture boxes;
};

}  // namespace

// Guards against frames handled before they are complete, handled twice when
// they arrive in pieces, or left behind when several arrive in one read.
TEST_F(ReceiveLoop, SplitAndCoalescedFramesAreEachHandledOnce) {
    const std::string a = errorFrame(7), b = errorFrame(8), c = errorFrame(9);
    const std::int64_t bytesBefore = CNetworkDebug::Shared()->RecvBytes();
    feed(a.substr(0, 10));
    run();  // 10 bytes: left alone
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(ring.length(), 10u);
    feed(a.substr(10) + b + c.substr(0, 13));
    run();
    EXPECT_EQ(g_seen, (std::vector<int>{7, 8}));
    run();  // the third is still incomplete: no box, no handling
    EXPECT_EQ(g_seen.size(), 2u);
    feed(c.substr(13));
    run();
    EXPECT_EQ(g_seen, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(handled, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(ring.length(), 0u);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(CNetworkDebug::Shared()->RevcMsgIDs(), (std::vector<int>{2, 2, 2}));
    // Whole frames, headers included, are counted.
    EXPECT_EQ(CNetworkDebug::Shared()->RecvBytes() - bytesBefore, 45);
}

// Guards against the handler results being ignored: 1 stops until the next
// tick, 2 closes cleanly and leaves the rest unhandled.
TEST_F(ReceiveLoop, HandlerResultsSteerTheLoop) {
    feed(errorFrame(1) + errorFrame(2));
    g_result = 1;
    run();
    EXPECT_EQ(g_seen, (std::vector<int>{1}));
    run();
    EXPECT_EQ(g_seen, (std::vector<int>{1, 2}));

    feed(errorFrame(3) + errorFrame(4));
    g_result = 2;
    run();
    EXPECT_EQ(g_seen.back(), 3);
    EXPECT_EQ(clean, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(handled.size(), 3u);  // the reply still leaves the wait list
}

// Guards against a message without a handler being silently dropped: it
// warns and closes the connection cleanly.
TEST_F(ReceiveLoop, MessageWithoutHandlerClosesCleanly) {
    PktSC_Logout m;
    m.body.result = 0;
    std::string f;
    net::encodeFrame(m, f);
    feed(f);
    testing::internal::CaptureStderr();
    run();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NETWORK WARNING handler: PktSC_Logout message no process!"), std::string::npos);
    EXPECT_EQ(clean, 1);
}

// Guards against a bad frame jamming the stream or raising a box every frame:
// each is refused with its reason, shown once, and the link is closed with an
// error and the ring emptied.
TEST_F(ReceiveLoop, MalformedFramesShowOneBoxAndClose) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;
    };
    const std::string bigLen = hex("00 06 00 01 00 FF FF FF FF 02 00");
    const Case cases[] = {
        {"id above the range", hex("00 06 00 01 00 0B 00 00 00 2C 01"),
         "Msg NoRegister!, RecvMsgID = 300, Size = 0, MaxSize = 0,  Last MsgID = -1, -1, -1, -1, -1"},
        {"id without a message", hex("00 06 00 01 00 0B 00 00 00 03 00"),
         "Msg MaxSize Error!, RecvMsgID = 3, Size = 0, MaxSize = -1,  Last MsgID = -1, -1, -1, -1, -1"},
        // The box shows the length as the header gives it, never a clamped
        // stand-in; a length beyond any signed body is a lost boundary.
        {"absurd total length", bigLen,
         "Msg Size Error!, RecvMsgID = 2, Size = -12, MaxSize = 65536,  Last MsgID = 2, -1,"},
        {"largest signed body", hex("00 06 00 01 00 0A 00 00 80 02 00"),
         "Msg MaxSize Error!, RecvMsgID = 2, Size = 2147483647, MaxSize = 65536,"},
        {"one beyond the signed range", hex("00 06 00 01 00 0B 00 00 80 02 00"),
         "Msg Size Error!, RecvMsgID = 2, Size = -2147483648, MaxSize = 65536,"},
        // The combat state change may carry very large bodies, but never more
        // than the receive ring can hold: such a frame would wait for ever.
        {"total beyond the receive ring", hex("00 06 00 01 00 00 00 10 00 79 00"),
         "Msg MaxSize Error!, RecvMsgID = 121, Size = 1048565, MaxSize = 262132,"},
        {"total below the header", hex("00 06 00 01 00 05 00 00 00 02 00") + errorFrame(5),
         "Msg Size Error!, RecvMsgID = 2, Size = -6, MaxSize = 65536,  Last MsgID = 2, -1,"},
        {"body longer than its fields", hex("00 06 00 01 00 10 00 00 00 02 00 01 00 00 00 00") + errorFrame(5),
         "Msg Size Error!, RecvMsgID = 2, Size = 5, MaxSize = 65536,  Last MsgID = 2,"},
        {"body shorter than its fields", hex("00 06 00 01 00 0D 00 00 00 02 00 01 00") + errorFrame(5),
         "Msg Size Error!, RecvMsgID = 2, Size = 2, MaxSize = 65536,  Last MsgID = 2,"},
        {"text longer than its frame",
         hex("00 06 00 01 00 25 00 00 00 3D 00 00 00 00 00 01 00 00 00 00 00 00 00 FF 00"
             " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
         "Msg Size Error!, RecvMsgID = 61,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        errors = 0;
        g_seen.clear();
        CNetworkDebug::Shared()->ClearRevcMsgID();
        ring.clear();
        feed(c.bytes);
        run();
        run();  // a second tick must not show the box again
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "Network RecvMessage Failed!");
        EXPECT_EQ(boxes.boxes()[0].text.rfind(c.text, 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(g_seen.empty());  // nothing behind the bad frame is handled
        EXPECT_EQ(ring.length(), 0u);
    }
}

// Guards against the last-ids list of the error box: newest first, -1 for
// ids not received.
TEST_F(ReceiveLoop, ErrorBoxListsTheLastReceivedIds) {
    PktSC_Login login;
    login.body.result = 0;
    std::string f;
    net::encodeFrame(login, f);
    feed(f + errorFrame(1) + hex("00 06 00 01 00 0B 00 00 00 2C 01"));
    run();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Msg NoRegister!, RecvMsgID = 300, Size = 0, MaxSize = 0,  Last MsgID = 2, 7, -1, -1, -1");
}

// Guards against list counts above capacity: exactly the capacity of items
// under a larger count is accepted with the count clamped; extra items are
// refused.
TEST_F(ReceiveLoop, ListCountAboveCapacity) {
    PktSC_Mail_Read m;
    m.body.result = 0;
    m.body.content.copy_from("x");
    for (int i = 0; i < 3; ++i) m.body.affix_items.push_back({i, i});
    std::string f;
    net::encodeFrame(m, f);
    const std::size_t countAt = 11 + 4 + 8 + 3 + 24;
    f[countAt] = 4;  // count 4, three items
    feed(f);
    run();
    EXPECT_EQ(g_seen, (std::vector<int>{2003}));
    EXPECT_EQ(boxes.count(), 0u);

    // Count 4 with a fourth item present: the item stays unread, so refused.
    std::string g = f + hex("09 00 00 00 09 00 00 00");
    g[5] = static_cast<char>(g.size());
    feed(g);
    run();
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(g_seen.size(), 1u);
}

// Guards against a failing handler taking the game down: the loop ends the
// link with an error instead.
TEST_F(ReceiveLoop, FailingHandlerClosesWithAnError) {
    PktSC_Error::s_OpHandler = [](PktSC_Error*, Connector*) -> int { throw std::bad_alloc(); };
    feed(errorFrame(1) + errorFrame(2));
    run();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(clean, 0);
}

namespace {

// Messages without a handler warn on standard error; thousands of them
// would bury the test's own output.
struct QuietStderr {
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    int saved;
};

// Hands out a fresh message per frame and counts what comes back.
class CountingErrorFactory final : public PacketFactoryInterface {
public:
    CountingErrorFactory(int& built, int& returned) : m_built(built), m_returned(returned) {}
    PacketInterface* build_packet() override {
        ++m_built;
        return new PktSC_Error();
    }
    void destroy_packet(PacketInterface* p) override {
        ++m_returned;
        delete p;
    }
    int get_max_size() const override { return 64; }
    int get_id() const override { return PktSC_Error::kId; }

private:
    int& m_built;
    int& m_returned;
};

}  // namespace

// Guards against a message lost to its factory when its handler throws.
TEST_F(ReceiveLoop, ThrowingHandlerReturnsItsMessage) {
    int built = 0;
    int returned = 0;
    PktFactoryMgr registry;
    registry.init(0, 207);
    registry.RegPktFactory(new CountingErrorFactory(built, returned), __LINE__);
    PktSC_Error::s_OpHandler = [](PktSC_Error*, Connector*) -> int { throw std::bad_alloc(); };
    feed(errorFrame(1));
    net::ReceiveFrames(connector, ring, registry, hooks);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(returned, 1);
}

// Guards against a list whose count promises more items than its frame
// holds being taken for a shorter list.
TEST_F(ReceiveLoop, ListCutShortInsideAnHonestFrame) {
    PktSC_Mail_Read m;
    m.body.result = 0;
    m.body.content.copy_from("x");
    m.body.affix_items.push_back({7, 1});
    std::string f;
    net::encodeFrame(m, f);
    const std::size_t countAt = 11 + 4 + 8 + 3 + 24;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string twoForOne = f;
    twoForOne[countAt] = 2;
    std::string manyForNone = f.substr(0, countAt) + hex("FF FF");
    manyForNone[5] = static_cast<char>(manyForNone.size());
    const Case cases[] = {{"count 2, one mail", twoForOne}, {"count 65535, none", manyForNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        errors = 0;
        g_seen.clear();
        ring.clear();
        feed(c.bytes + errorFrame(3));
        run();
        EXPECT_TRUE(g_seen.empty());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text.rfind("Msg Size Error!, RecvMsgID = 61,", 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(errors, 1);
    }
}

// Guards every message with a list, nested or not: a count raised by one
// over the items present must be refused, while a raised integer field is an
// honest message. A body decoded faithfully re-encodes to its own bytes; the
// loop accepts exactly those bodies.
TEST_F(ReceiveLoop, EveryListCountedOneTooHighIsRefused) {
    PktFactoryMgr& registry = GameSerPktFactoryManager::Instance();
    int refusedLists = 0;
    for (int id = 0; id < 207; ++id) {
        if (!registry.HasFactory(id)) continue;
        std::string frame;
        {
            PacketInterface* p = registry.BuildPacket(id);
            ASSERT_TRUE(p && net::encodeFrame(*p, frame));
            registry.DestroyPkt(p);
        }
        for (std::size_t at = net::kFrameHeaderSize; at + 1 < frame.size(); ++at) {
            if (frame[at] != 0 || frame[at + 1] != 0) continue;
            std::string bytes = frame;
            bytes[at] = 1;
            // The same decode the loop makes, then encoded again.
            bool faithful = false;
            {
                zun_recv_buffer r;
                r.append(bytes.data() + net::kFrameHeaderSize,
                         static_cast<std::uint32_t>(bytes.size() - net::kFrameHeaderSize));
                PacketInterface* p = registry.BuildPacket(id);
                {
                    zun_recv_buffer::ReadLimit limit(r,
                                                     static_cast<std::uint32_t>(bytes.size() - net::kFrameHeaderSize));
                    p->rcv(r);
                }
                std::string again;
                faithful = net::encodeFrame(*p, again) && again == bytes;
                registry.DestroyPkt(p);
            }
            boxes.clear();
            ring.clear();
            feed(bytes);
            {
                QuietStderr quiet;
                run();
            }
            SCOPED_TRACE("id " + std::to_string(id) + " offset " + std::to_string(at));
            EXPECT_EQ(boxes.count(), faithful ? 0u : 1u);
            if (!faithful) ++refusedLists;
        }
    }
    EXPECT_GT(refusedLists, 40);
}
