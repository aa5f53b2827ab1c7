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
#include "net/catalogue.h"
#include "net/registry.h"
#include "tools/test_server/test_server.h"

#include <cstring>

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
        {"fault close_after 5 last 1", "fault takes only \"first N\" after its value"},
        {"fault close_after 5 first x", "first needs a count"},
        {"fault rcvbuf 4096 first 1", "rcvbuf applies to every connection"},
        {"raw zz", "raw needs hex bytes"},
        {"port 70000", "port must be 0 to 65535"},
    };
    for (const Case& c : cases) {
        testserver::Scenario s;
        std::string error;
        // The comment in front puts the bad line second, so the expected number also shows that
        // comment lines are counted.
        EXPECT_FALSE(testserver::parseScenario(std::string("# first line\n") + c.line + "\n", s, error)) << c.line;
        // rfind with position 0 matches only at the start: the message may go on after `why`, but
        // nothing may stand before the line number.
        EXPECT_EQ(error.rfind(std::string("scenario line 2: ") + c.why, 0), 0u) << error;
    }
    testserver::Scenario ok;
    std::string error;
    EXPECT_TRUE(
        testserver::parseScenario("on 55 reply 56 result=0 mail_type=2 # a comment\n"
                                  "push 0 2 error_code=1\nexpect 55\nfault split 3\n",
                                  ok, error))
        << error;
    ASSERT_EQ(ok.replies.size(), 1u);
    EXPECT_EQ(ok.replies[0].fields.size(), 2u);
    EXPECT_EQ(ok.faults.split, 3);
}

// Guards against a fault limited to the first connections hitting a later
// one (no reconnect could then succeed) or an unlimited fault sparing one.
TEST(TestServerScenario, FaultsLimitedToTheFirstConnections) {
    testserver::Scenario s;
    std::string error;
    ASSERT_TRUE(
        testserver::parseScenario("fault close_after 5 first 2\nfault delay 30\nfault split 4 first 0\n", s, error))
        << error;
    // Connections count from 0, so "first 2" covers 0 and 1, and from 2 on closeAfter is back at
    // -1, its value without the fault. The delay has no limit and reaches connection 9 as well,
    // while "first 0" covers none, so split stays 0 throughout.
    const struct {
        int connection, closeAfter, delay, split;
    } cases[] = {{0, 5, 30, 0}, {1, 5, 30, 0}, {2, -1, 30, 0}, {9, -1, 30, 0}};
    for (const auto& c : cases) {
        const testserver::Faults f = s.faultsFor(c.connection);
        EXPECT_EQ(f.closeAfter, c.closeAfter) << c.connection;
        EXPECT_EQ(f.delayMs, c.delay) << c.connection;
        EXPECT_EQ(f.split, c.split) << c.connection;
    }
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
    // A 0 from connect() does not yet mean connected, so chk_connect() is polled: 0 is still
    // pending, 1 is connected. 2500 rounds of 2 ms allow at least five seconds, and the assertion
    // after the loop tells a timeout from success.
    for (int i = 0; i < 2500 && conn.chk_connect(nullptr, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(conn.chk_connect(nullptr, 0), 1);
    PktCS_Mail_List list;
    PktCS_Mail_Read read;
    conn.send_msg(&list, true);  // 55 first, where 60 is expected
    conn.send_msg(&read, true);
    // Both requests must be on record before the client disconnects, or the checks below would
    // race the server. The loop keeps ticking the connection while it waits.
    for (int i = 0; i < 2500 && server.requests().size() < 2; ++i) {
        conn.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(server.requests().size(), 2u);
    conn.disconnect();
    server.wait();  // the one allowed connection ended: the server stops
    EXPECT_EQ(server.connections(), 1);
    const auto problems = server.problems();
    // The size is asserted before problems[0] is read, so a server that noticed nothing fails the
    // test instead of causing a read from an empty list.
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
    // The loop ended on a tick that was not 0; a later call must still report the loss, and as -1.
    EXPECT_EQ(conn.tick(), -1);
    // Unlike the test above, there is no disconnect() before this wait: the server has to end the
    // connection itself, with the third request left unrecorded.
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
    // Set before connect(), since TCP settles its window scaling during the handshake. A small
    // buffer fills early, so the server's sends soon find no room.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The loop below waits 400 rounds of 10 ms, about four seconds. That is longer than the bound
    // checked at the end, so a late server shows as a failed check and not as a hang.
    const auto start = std::chrono::steady_clock::now();
    // The connection ends by the limit while this client reads nothing.
    for (int i = 0; i < 400 && server.connections() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    // Read before close(): closing the socket can itself free the server, and a connection ended
    // that way must not pass as ended by the limit.
    const int served = server.connections();
    ::close(fd);  // releases a server stuck in a send, so the test itself ends
    server.wait();
    EXPECT_EQ(served, 1);
    // The limit is one second, which leaves 1.5 seconds of slack for a slow machine.
    EXPECT_LT(took, std::chrono::milliseconds(2500));
}

namespace {

// Fills every field of a body: integers from a running seed, texts, lists to
// their capacity, records inside them.
void fillBody(const net::RecordDesc& d, void* body, int& seed);

// A call takes one step of the seed, containers included, so a record or list uses up a number
// before its contents do. listRow is read for lists alone; items are passed null for it, so an
// item must not itself be a list.
void fillValue(net::FieldType t, net::DescFn sub, const net::FieldRow* listRow, void* f, int& seed) {
    ++seed;
    switch (t) {
        case net::FieldType::TEXT: static_cast<xstring*>(f)->copy_from(("t" + std::to_string(seed)).c_str()); return;
        case net::FieldType::SESSION: *static_cast<XNetProto::session_t*>(f) = {seed * 1000LL, seed}; return;
        case net::FieldType::RECORD: fillBody(sub(), f, seed); return;
        case net::FieldType::LIST: {
            for (std::uint16_t k = 0; k < listRow->capacity; ++k)
                fillValue(listRow->item_type, listRow->sub, nullptr,
                          static_cast<std::uint8_t*>(f) + listRow->items_offset + k * listRow->stride, seed);
            // The count is set to the capacity to match the items just filled, so the encoder sees
            // the list as full.
            std::memcpy(f, &listRow->capacity, 2);
            return;
        }
        case net::FieldType::I8:
        case net::FieldType::U8: *static_cast<std::uint8_t*>(f) = static_cast<std::uint8_t>(seed); return;
        case net::FieldType::I16:
        case net::FieldType::U16: {
            const auto v = static_cast<std::int16_t>(seed * 7);
            std::memcpy(f, &v, 2);
            return;
        }
        case net::FieldType::I32:
        case net::FieldType::U32: {
            // Negative, to cover the sign, and wider than 16 bits from seed 1 on. Seed 56 gives
            // -3673544, which an unsigned field holds as 4291293752. The product is plain int
            // arithmetic and fits for seeds up to 32736.
            const std::int32_t v = -seed * 65599;
            std::memcpy(f, &v, 4);
            return;
        }
        case net::FieldType::I64: {
            // The factor is 2^32 + 15, so even seed 1 needs more than four bytes, and a value cut
            // to 32 bits would not survive the round trip.
            const std::int64_t v = -seed * 4294967311LL;
            std::memcpy(f, &v, 8);
            return;
        }
        default: return;
    }
}

// Custom rows reach the default case of fillValue and stay as they were, which is why the test
// below rules such bodies out with hasCustom().
void fillBody(const net::RecordDesc& d, void* body, int& seed) {
    for (std::size_t i = 0; i < d.count; ++i) {
        const net::FieldRow& r = d.rows[i];
        fillValue(r.type, r.sub, &r, static_cast<std::uint8_t*>(body) + r.offset, seed);
    }
}

// Looks into nested records and lists of records as well, because a custom row deep inside would
// be left unfilled just like one at the top. sub() is called in those two cases alone, where the
// row describes a record.
bool hasCustom(const net::RecordDesc& d) {
    for (std::size_t i = 0; i < d.count; ++i) {
        const net::FieldRow& r = d.rows[i];
        if (r.type == net::FieldType::CUSTOM) return true;
        if ((r.type == net::FieldType::RECORD ||
             (r.type == net::FieldType::LIST && r.item_type == net::FieldType::RECORD)) &&
            hasCustom(r.sub()))
            return true;
    }
    return false;
}

// The top-level "name=value" pieces of a printed body.
std::vector<testserver::Field> topFields(const std::string& text) {
    std::vector<testserver::Field> out;
    // A separator counts only outside brackets and quotes: slot=1, name="a, b", items=[5, 5] gives
    // three pieces, not five.
    int depth = 0;
    bool quoted = false;
    std::string cur;
    // Cuts at the first '=', so later ones stay in the value. With no '=' at all, npos + 1 wraps
    // to 0 and the whole piece serves as both name and value.
    auto flush = [&] {
        const auto eq = cur.find('=');
        out.push_back({cur.substr(0, eq), cur.substr(eq + 1)});
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!quoted && depth == 0 && c == ',' && i + 1 < text.size() && text[i + 1] == ' ') {
            flush();
            ++i;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '[' || c == '{'))
            ++depth;
        else if (!quoted && (c == ']' || c == '}'))
            --depth;
        cur += c;
    }
    // The last piece has no separator after it. An empty text leaves cur empty and yields no
    // fields.
    if (!cur.empty()) flush();
    return out;
}

}  // namespace

// Guards against a value the REQ lines print not reading back as the same
// bytes: every server body, at its defaults and with every list full, is
// printed, set field by field on a fresh message and encoded again.
TEST(TestServerScenario, EveryServerBodyPrintedParsesBackToTheSameBytes) {
    int checked = 0;
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        if (e.direction != net::Direction::SERVER_TO_CLIENT) continue;
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(e.name) + (full ? " full" : " defaults"));
            auto original = net::newPacket(e.id);
            if (hasCustom(original->body_desc())) continue;
            // Starting from the message id varies the values between messages, yet keeps them the
            // same on each run.
            int seed = e.id;
            if (full) fillBody(original->body_desc(), original->body_ptr(), seed);
            std::string printed;
            net::describeBody(original->body_desc(), original->body_ptr(), printed);
            auto copy = net::newPacket(e.id);
            for (testserver::Field f : topFields(printed)) {
                // The printed session hides its key; the scenario writes it
                // as "user_id:session_key".
                const net::RecordDesc& d = original->body_desc();
                for (std::size_t k = 0; k < d.count; ++k) {
                    // The names come from the top-level rows, the same level that topFields()
                    // splits at, so a session nested in a record is not rewritten here.
                    if (f.name != d.rows[k].name || d.rows[k].type != net::FieldType::SESSION) continue;
                    const auto* sess = reinterpret_cast<const XNetProto::session_t*>(
                        static_cast<const std::uint8_t*>(original->body_ptr()) + d.rows[k].offset);
                    f.value = std::to_string(sess->user_id) + ":" + std::to_string(sess->session_key);
                }
                ASSERT_TRUE(testserver::setField(*copy, f.name, f.value)) << f.name << "=" << f.value.substr(0, 200);
            }
            std::string a, b;
            ASSERT_TRUE(net::encodeFrame(*original, a));
            ASSERT_TRUE(net::encodeFrame(*copy, b));
            // Whole frames are compared, so a field that setField() lost or misread shows up as
            // different bytes without a comparison per type.
            EXPECT_EQ(a, b);
            ++checked;
        }
    }
    // A server message counts at most twice, so more than 150 means at least 76 messages were
    // compared. Without this floor, an empty catalogue or too many skipped bodies would go
    // unnoticed.
    EXPECT_GT(checked, 150);
    // Values that do not fit their field are refused.
    PktSC_Get_Card_Group g;
    EXPECT_FALSE(testserver::setField(g, "groups", "[{slot=1, items=[1, 2]}, {slot=x}]"));
    EXPECT_FALSE(testserver::setField(g, "groups", "[{nofield=1}]"));
    EXPECT_FALSE(testserver::setField(g, "groups", "[{slot=1}"));
    // Builds eleven empty groups, a list that is well formed and must be refused for its length
    // alone.
    std::string eleven = "[";
    for (int k = 0; k < 11; ++k) eleven += k ? ", {}" : "{}";
    EXPECT_FALSE(testserver::setField(g, "groups", eleven + "]"));
    // The comma inside the quotes must not split the name, and the repeated 5 must be kept, hence
    // three items.
    EXPECT_TRUE(testserver::setField(g, "groups", "[{slot=1, name=\"a b, c\", items=[5, 5, 7]}]"));
    // g also went through the refused calls, so a size of 1 shows that their groups were not added
    // to this list.
    EXPECT_EQ(g.body.groups.size(), 1u);
    EXPECT_STREQ(g.body.groups.items[0].name.data, "a b, c");
    EXPECT_EQ(g.body.groups.items[0].items.size(), 3u);
}

// Guards against rules of one id all firing at once, `then` frames being
// lost or reordered, and `after` not holding a rule back.
TEST(TestServerScenario, RulesOfOneIdTakeTurnsThenAddsFramesAfterDelays) {
    testserver::Scenario s;
    std::string error;
    ASSERT_FALSE(testserver::parseScenario("on 55 reply 56 then\n", s, error));
    ASSERT_FALSE(testserver::parseScenario("on 55 after x reply 56\n", s, error));
    ASSERT_TRUE(
        testserver::parseScenario("limit time 10\n"
                                  "on 55 reply 56 result=0 mail_type=1\n"
                                  "on 55 reply 56 result=0 mail_type=2 then 56 result=0 mail_type=3\n"
                                  "on 55 reply 56 result=0 mail_type=4 after 300\n",
                                  s, error))
        << error;
    // s has been through two failed parses, so exactly three replies also means that those left
    // none behind.
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_EQ(s.replies[1].more.size(), 1u);
    EXPECT_EQ(s.replies[2].afterMs, 300);
    testserver::TestGameServer server(s);
    ASSERT_TRUE(server.start(error)) << error;

    // Static because the handler below captures nothing and could not reach a local; clear() then
    // matters when the test runs more than once in a process.
    static std::vector<std::pair<int, std::chrono::steady_clock::time_point>> got;
    got.clear();
    PktSC_Mail_List::s_OpHandler = [](PktSC_Mail_List* m, Connector*) {
        got.push_back({m->body.mail_type, std::chrono::steady_clock::now()});
        return 0;
    };
    Connector conn;
    // The replies matter in this test, so the callback decodes the frames and the messages reach
    // s_OpHandler. The factory must know the packets by then, hence RegisterPkt() before
    // connect().
    conn.set_callback(
        [](Connector& c, zun_recv_buffer& r) {
            net::ReceiveHooks hooks;
            return net::ReceiveFrames(c, r, GameSerPktFactoryManager::Instance(), hooks);
        },
        &net::SendMessageFrame);
    GameSerPktFactoryManager::RegisterPkt();
    char err[256] = {0};
    ASSERT_EQ(conn.connect(err, sizeof err, "127.0.0.1", static_cast<std::uint16_t>(server.port()), {}), 0);
    for (int i = 0; i < 2500 && conn.chk_connect(nullptr, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(conn.chk_connect(nullptr, 0), 1);
    PktCS_Mail_List list;
    auto pumpUntil = [&](std::size_t n) {
        // n is the total since the start, not the number of new messages. 3000 rounds of 2 ms
        // allow at least six seconds, well over the 300 ms delay of the last rule.
        for (int i = 0; i < 3000 && got.size() < n; ++i) {
            conn.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got.size() >= n;
    };
    // One request at a time keeps the turns certain: the first brings 1, the second 2 and 3, the
    // third 4 after its delay, and the fourth 4 again.
    conn.send_msg(&list, true);
    ASSERT_TRUE(pumpUntil(1));
    conn.send_msg(&list, true);
    ASSERT_TRUE(pumpUntil(3));
    // Taken before the send, so the measured time covers the whole delay; got[3] is the delayed
    // reply.
    const auto sent = std::chrono::steady_clock::now();
    conn.send_msg(&list, true);
    ASSERT_TRUE(pumpUntil(4));
    conn.send_msg(&list, true);  // the last rule repeats
    ASSERT_TRUE(pumpUntil(5));
    std::vector<int> types;
    for (const auto& g : got) types.push_back(g.first);
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(got[3].second - sent).count(), 300);
    // The handler is static and outlives this test; left set, it would also run for mail lists
    // received by later tests.
    PktSC_Mail_List::s_OpHandler = nullptr;
    conn.disconnect();
}
