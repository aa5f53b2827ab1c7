// Body codec: golden frames computed by hand from the wire rules, the text and
// list edge cases, defaults, and a round trip over every message body.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "net/catalogue.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/registry.h"
#include "tests/net/support/bodies.h"

using nettest::hex;
using nettest::toHex;

namespace {

std::string frameOf(const PacketInterface& m) {
    std::string out;
    EXPECT_TRUE(net::encodeFrame(m, out));
    return out;
}

// Decodes a body (no header) into a fresh message of the same id; returns the
// bytes taken.
int decodeInto(PacketInterface& m, const std::string& body) {
    net::SpanSource src(body.data(), body.size());
    return net::decodeBody(m.body_desc(), m.body_ptr(), src);
}

}  // namespace

// Guards against wrong byte order, widths, header layout or field order: each
// frame below was worked out by hand from the wire rules, not by the encoder.
TEST(CodecGolden, FramesOfEachBodyShape) {
    struct Case {
        const char* what;
        std::unique_ptr<PacketInterface> msg;
        const char* frame;
    };
    std::vector<Case> cases;

    // Fixed body with a session, u8 and u16 fields.
    auto list = std::make_unique<PktCS_Mail_List>();
    list->body.session = {0x0102030405060708LL, 0x0A0B0C0D};
    list->body.mail_type = 2;
    list->body.range_begin = 0;
    list->body.range_size = 50;
    cases.push_back({"mail list request", std::move(list),
                     "00 06 00 01 00 1C 00 00 00 37 00"
                     " 08 07 06 05 04 03 02 01 0D 0C 0B 0A 02 00 00 32 00"});

    // Smallest fixed body: one i32.
    auto err = std::make_unique<PktSC_Error>();
    err->body.error_code = 1;
    cases.push_back({"error push", std::move(err), "00 06 00 01 00 0F 00 00 00 02 00 01 00 00 00"});

    // A fresh message: signed fields -1, so the session is all FF.
    cases.push_back({"fresh logout", std::make_unique<PktCS_Logout>(),
                     "00 06 00 01 00 17 00 00 00 08 00 FF FF FF FF FF FF FF FF FF FF FF FF"});

    // Texts: u16 length and the bytes; an empty text is 00 00.
    auto write = std::make_unique<PktCS_Mail_Write>();
    write->body.session = {1, 2};
    write->body.to_id = -2;
    write->body.text_1.copy_from("hi");
    cases.push_back({"mail write", std::move(write),
                     "00 06 00 01 00 25 00 00 00 39 00"
                     " 01 00 00 00 00 00 00 00 02 00 00 00 FE FF FF FF FF FF FF FF 02 00 68 69 00 00"});

    // A list of records with texts inside.
    auto reply = std::make_unique<PktSC_Mail_List>();
    reply->body.result = 0;
    reply->body.mail_type = 1;
    reply->body.range_begin = 0;
    reply->body.range_size = 50;
    XNetProto::MailItem mail{};
    mail.mail_id = 5;
    mail.ref_id = -1;
    mail.extra = 0;
    mail.text_1.copy_from("a");
    mail.text_2.copy_from("");
    mail.mail_type = 1;
    mail.number_1 = 2;
    mail.number_2 = 3;
    mail.unread = 1;
    reply->body.mails.push_back(mail);
    cases.push_back({"mail list reply", std::move(reply),
                     "00 06 00 01 00 3C 00 00 00 38 00"
                     " 00 00 00 00 01 00 00 32 00 01 00"
                     " 05 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF 00 00 00 00 01 00 61 00 00"
                     " 01 00 00 00 02 00 00 00 03 00 00 00 01"});

    // A list of 4-byte items: 4n + 14.
    auto upd = std::make_unique<PktSC_Update_Player_Data>();
    upd->body.result = 0;
    upd->body.changed_mask = 3;
    upd->body.attributes.push_back(10);
    upd->body.attributes.push_back(-1);
    cases.push_back({"player data update", std::move(upd),
                     "00 06 00 01 00 21 00 00 00 10 00"
                     " 00 00 00 00 03 00 00 00 00 00 00 00 02 00 0A 00 00 00 FF FF FF FF"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string want = hex(c.frame);
        EXPECT_EQ(toHex(frameOf(*c.msg)), toHex(want));
        EXPECT_EQ(c.msg->get_size() + 11, static_cast<int>(want.size()));
        // And back: the body decodes into an equal message.
        auto back = net::newPacket(c.msg->get_id());
        ASSERT_TRUE(back);
        EXPECT_EQ(decodeInto(*back, want.substr(11)), c.msg->get_size());
        EXPECT_TRUE(net::equalBodies(back->body_desc(), back->body_ptr(), c.msg->body_ptr()));
    }
}

// Guards against texts that overrun their 512-byte array or announce more
// bytes than they carry: 511 is the most a text keeps, on every path.
TEST(CodecText, LengthLimits) {
    xstring s;
    const std::string longText(600, 'x');
    EXPECT_EQ(s.copy_from(longText.c_str()), 511);
    EXPECT_EQ(s.length(), 511);
    EXPECT_EQ(s.get_size(), 513);
    // An array without NUL counts as 511 characters.
    std::memset(s.data, 'y', sizeof s.data);
    EXPECT_EQ(s.length(), 511);

    PktSC_Mail_Read m;
    std::string body = hex("00 00 00 00 01 00 00 00 00 00 00 00");
    body += hex("00 02");  // content length 512
    body += std::string(512, 'z');
    const int taken = decodeInto(m, body);
    // 511 characters kept, one byte left unread: the length check will refuse.
    EXPECT_EQ(m.body.content.length(), 511);
    EXPECT_LT(taken, static_cast<int>(body.size()));
}

// Guards the quick paths for short texts: at every length around the 8-byte
// steps and the 32-byte move, with bytes from the whole range (GBK and UTF-8
// text has bytes from 0x80 up), a text goes out as its length and exactly its
// bytes, and comes back the same, however the receive object was used before.
TEST(CodecText, EveryLengthAroundTheQuickPathsRoundTrips) {
    PktCS_Mail_Write before;
    before.body.text_1.copy_from(std::string(500, 'w').c_str());
    before.body.text_2.copy_from(std::string(300, 'v').c_str());
    std::string previous;
    net::StringSink previousSink(previous);
    before.encode_body(previousSink);
    for (std::size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 34, 40, 64, 510, 511}) {
        SCOPED_TRACE(n);
        std::string text;
        for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(0x80 + (i * 37) % 0x7F);
        PktCS_Mail_Write m;
        m.body.session = {5, 6};
        m.body.to_id = 9;
        m.body.text_1.copy_from(text.c_str());
        m.body.text_2.copy_from("tail");
        std::string out;
        net::StringSink sink(out);
        ASSERT_EQ(m.encode_body(sink), static_cast<std::uint32_t>(m.get_size()));
        std::string want = out.substr(0, 20);
        want += static_cast<char>(n & 0xFF);
        want += static_cast<char>(n >> 8);
        want += text;
        want += hex("04 00") + "tail";
        EXPECT_EQ(toHex(out), toHex(want));

        PktCS_Mail_Write back;
        net::SpanSource old(previous.data(), previous.size());
        net::decodeBody(back.body_desc(), back.body_ptr(), old);
        net::SpanSource in(out.data(), out.size());
        EXPECT_EQ(net::redecodeBody(back.body_desc(), back.body_ptr(), in), static_cast<int>(out.size()));
        EXPECT_EQ(back.body.text_1.str(), text);
        EXPECT_EQ(back.body.text_2.str(), "tail");
    }
}

// Guards against list counts that promise more items than are written or
// kept: the writer sends the count of the items it writes, the reader keeps
// at most the capacity and sets the count to what it read.
TEST(CodecList, CountsNeverExceedCapacity) {
    PktSC_Mail_Read m;
    m.body.affix_items.count = 9;  // a builder bug: more than the capacity of 3
    const std::string frame = frameOf(m);
    // 12 + text 2 + 24 + list 2 + 3 items × 8 = 64 body bytes, count written as 3.
    ASSERT_EQ(frame.size(), 11u + 64u);
    EXPECT_EQ(toHex(frame.substr(11 + 38, 2)), "03 00");

    // A received count of 4 with only 3 items is kept as 3.
    PktSC_Mail_Read r;
    std::string body = frame.substr(11);
    body[38] = 4;
    EXPECT_EQ(decodeInto(r, body), 64);
    EXPECT_EQ(r.body.affix_items.count, 3);
}

// Guards against stale values and wrong defaults: clear gives every signed
// field -1, unsigned 0, empty texts, zero counts and default list items, so a
// reused message never shows the previous message's items.
TEST(CodecDefaults, ClearResetsEverything) {
    PktSC_Mail_List m;
    unsigned seed = 7;
    nettest::fillBody(m.body_desc(), m.body_ptr(), seed, false);
    ASSERT_GT(m.body.mails.count, 0);
    m.clear();
    EXPECT_EQ(m.body.result, -1);
    EXPECT_EQ(m.body.mail_type, 0);
    EXPECT_EQ(m.body.range_begin, 0);
    EXPECT_EQ(m.body.mails.count, 0);
    EXPECT_EQ(m.body.mails.items[0].mail_id, -1);
    EXPECT_EQ(m.body.mails.items[0].text_1.length(), 0);
    EXPECT_EQ(m.get_size(), 11);
}

// Guards against a preserialised payload being re-encoded or sized wrongly.
TEST(CodecPayload, PreserialisedBytesGoOutUnchanged) {
    PktCS_Logout m;
    m.payload().write("\x01\x02\x03", 3);
    m.set_preserialised(1);
    EXPECT_EQ(m.get_size(), 3);
    EXPECT_EQ(m.get_flags(), 1);
    EXPECT_EQ(toHex(frameOf(m)), "00 06 00 01 01 0E 00 00 00 08 00 01 02 03");
}

// Guards against any body whose encoder, decoder and sizer disagree: every
// message of the list, with sample values and at full capacity, encodes to
// get_size bytes, decodes back to equal fields, and fits its maximum.
TEST(CodecRoundTrip, EveryBodyInTheList) {
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        SCOPED_TRACE(e.name);
        for (bool full : {false, true}) {
            auto m = net::newPacket(e.id);
            ASSERT_TRUE(m);
            unsigned seed = static_cast<unsigned>(e.id) + (full ? 1000u : 0u);
            nettest::fillBody(m->body_desc(), m->body_ptr(), seed, full);
            std::string out;
            net::StringSink sink(out);
            ASSERT_EQ(m->encode_body(sink), static_cast<std::uint32_t>(m->get_size()));
            EXPECT_LE(m->get_size(), net::maxBodySize(m->body_desc()));
            auto back = net::newPacket(e.id);
            EXPECT_EQ(decodeInto(*back, out), m->get_size());
            EXPECT_TRUE(net::equalBodies(m->body_desc(), m->body_ptr(), back->body_ptr()));
        }
    }
}

// Guards the reused receive object: cleared after a full body and after a
// body cut at any point (an item read part way), it equals a fresh object
// over the whole capacity of its lists, and decodes the next body alike.
TEST(CodecDefaults, ClearAfterPartialDecodeEqualsFresh) {
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        SCOPED_TRACE(e.name);
        auto src = net::newPacket(e.id);
        unsigned seed = static_cast<unsigned>(e.id) + 7u;
        nettest::fillBody(src->body_desc(), src->body_ptr(), seed, true);
        std::string full;
        net::StringSink sink(full);
        src->encode_body(sink);
        auto reused = net::newPacket(e.id);
        for (std::size_t cut : {full.size(), full.size() / 2 + 1, full.size() / 3, std::size_t(5)}) {
            if (cut > full.size()) continue;
            decodeInto(*reused, full);
            reused->clear();
            const int taken = decodeInto(*reused, full.substr(0, cut));
            auto fresh = net::newPacket(e.id);
            EXPECT_EQ(decodeInto(*fresh, full.substr(0, cut)), taken) << cut;
            reused->clear();
            fresh = net::newPacket(e.id);
            std::string where;
            EXPECT_TRUE(nettest::equalDeep(fresh->body_desc(), fresh->body_ptr(), reused->body_ptr(), where))
                << cut << " " << where;
        }
    }
}

// Guards against a session key reaching a log line through the body logger.
TEST(CodecDescribe, SessionKeyIsNeverWritten) {
    PktCS_Mail_List m;
    m.body.session = {42, 987654321};
    std::string text;
    net::describeBody(m.body_desc(), m.body_ptr(), text);
    EXPECT_NE(text.find("user_id=42"), std::string::npos);
    EXPECT_EQ(text.find("987654321"), std::string::npos);
}

// Guards against a password or platform key reaching a log line: the login
// requests carry them in the clear on the wire, so only the logger can hide
// them.
TEST(CodecDescribe, SecretFieldsAreNeverWritten) {
    PktCS_Login_Account m;
    m.body.account.copy_from("player1");
    m.body.password.copy_from("hunter2pw");
    m.body.platform_session_key.copy_from("sdk-key-777");
    m.body.device_id.copy_from("device-abc");
    std::string text;
    net::describeBody(m.body_desc(), m.body_ptr(), text);
    EXPECT_NE(text.find("player1"), std::string::npos);
    for (const char* secret : {"hunter2pw", "sdk-key-777", "device-abc"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("password=***"), std::string::npos);

    // The wire still carries every field.
    std::string wire;
    net::StringSink sink(wire);
    m.encode_body(sink);
    EXPECT_NE(wire.find("hunter2pw"), std::string::npos);
}

// Guards the receive object decoded over its previous message in one pass:
// whatever it held before (a body at full capacity, with long texts and every
// list full), decoding the next body over it gives what clearing it and then
// decoding gives, over the whole capacity of its lists, with the same bytes
// taken and the same short-list verdict. The next body is whole, cut at many
// points (inside items, texts and counts) and with bytes changed (counts and
// text lengths that promise more than follows).
TEST(CodecRedecode, EqualsClearThenDecodeOverAnyPreviousBody) {
    unsigned noise = 99;
    auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        SCOPED_TRACE(e.name);
        auto before = net::newPacket(e.id);
        unsigned seed = static_cast<unsigned>(e.id) + 31u;
        nettest::fillBody(before->body_desc(), before->body_ptr(), seed, true);
        std::string previous;
        net::StringSink previousSink(previous);
        before->encode_body(previousSink);
        auto after = net::newPacket(e.id);
        nettest::fillBody(after->body_desc(), after->body_ptr(), seed, false);
        std::string body;
        net::StringSink bodySink(body);
        after->encode_body(bodySink);

        std::vector<std::string> inputs = {body, std::string()};
        const std::size_t step = body.size() < 160 ? 1 : body.size() / 80;
        for (std::size_t cut = 1; cut < body.size(); cut += step) inputs.push_back(body.substr(0, cut));
        for (int k = 0; k < 24 && !body.empty(); ++k) {
            std::string changed = body;
            changed[next() % changed.size()] = static_cast<char>(next() % 2 ? 0xFF : next() % 64);
            inputs.push_back(changed.substr(0, changed.size() - next() % (changed.size() / 4 + 1)));
        }
        for (const std::string& in : inputs) {
            auto over = net::newPacket(e.id);
            auto cleared = net::newPacket(e.id);
            for (PacketInterface* m : {over.get(), cleared.get()}) {
                net::SpanSource src(previous.data(), previous.size());
                ASSERT_EQ(net::decodeBody(m->body_desc(), m->body_ptr(), src), before->get_size());
            }
            net::SpanSource a(in.data(), in.size());
            const int takenOver = net::redecodeBody(over->body_desc(), over->body_ptr(), a);
            cleared->clear();
            net::SpanSource b(in.data(), in.size());
            const int takenCleared = net::decodeBody(cleared->body_desc(), cleared->body_ptr(), b);
            EXPECT_EQ(takenOver, takenCleared) << in.size();
            EXPECT_EQ(a.consumed(), b.consumed()) << in.size();
            EXPECT_EQ(a.isShort(), b.isShort()) << in.size();
            std::string where;
            EXPECT_TRUE(nettest::equalDeep(over->body_desc(), over->body_ptr(), cleared->body_ptr(), where))
                << in.size() << " " << where;
        }
    }
}

// Guards the receive path that relies on it: the factory hands the reused
// object over without clearing it, and its rcv still leaves nothing of the
// previous, larger message behind.
TEST(CodecRedecode, ReceivedObjectKeepsNothingOfThePreviousMessage) {
    PktFactoryMgr reg;
    reg.init(0, 300);
    reg.RegPktFactory(new net::PacketFactory<PktSC_Mail_List>(), 0);
    PktSC_Mail_List big;
    unsigned seed = 3;
    nettest::fillBody(big.body_desc(), big.body_ptr(), seed, true);
    PktSC_Mail_List small;
    small.body.result = 0;
    XNetProto::MailItem one{};
    one.mail_id = 5;
    one.text_1.copy_from("x");
    small.body.mails.push_back(one);
    for (const PktSC_Mail_List* m : {&big, &small}) {
        std::string body;
        net::StringSink sink(body);
        m->encode_body(sink);
        zun_recv_buffer ring;
        ring.append(body.data(), static_cast<std::uint32_t>(body.size()));
        zun_recv_buffer::ReadLimit limit(ring, static_cast<std::uint32_t>(body.size()));
        PacketInterface* got = reg.BuildPacketToReceive(56);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->rcv(ring), m->get_size());
        reg.DestroyPkt(got);
    }
    auto* got = static_cast<PktSC_Mail_List*>(reg.BuildPacketToReceive(56));
    PktSC_Mail_List fresh;
    fresh.body = small.body;
    std::string where;
    EXPECT_TRUE(nettest::equalDeep(got->body_desc(), got->body_ptr(), fresh.body_ptr(), where)) << where;
}
