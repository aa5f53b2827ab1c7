// Every message of the login, settings, task, shop, card, mail and friend
// groups through the real send and receive paths: filled bodies, full lists,
// lists over capacity, reuse of the received object, and texts cut to 511
// bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "net/catalogue.h"
#include "net/messages/messages.h"
#include "net/registry.h"
#include "tests/net/support/bodies.h"

namespace {

const std::set<std::string> kGroups = {"login", "settings", "tasks", "shop", "cards", "mail", "friends"};

std::vector<const net::CatalogueEntry*> groupEntries() {
    std::vector<const net::CatalogueEntry*> out;
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        if (kGroups.count(e.group)) out.push_back(&e);
    }
    return out;
}

std::string encode(const PacketInterface& m) {
    std::string out;
    net::StringSink sink(out);
    m.encode_body(sink);
    return out;
}

// Decodes body bytes from a receive ring bounded to them, as the receive loop
// does; returns the bytes taken.
int receive(PacketInterface& m, const std::string& body) {
    zun_recv_buffer ring;
    ring.append(body.data(), static_cast<std::uint32_t>(body.size()));
    zun_recv_buffer::ReadLimit limit(ring, static_cast<std::uint32_t>(body.size()));
    return m.rcv(ring);
}

}  // namespace

// Guards against a message of these groups left without its fields, and
// against one missing from the groups altogether.
TEST(LobbyMessagesRoundTrip, EveryMessageOfTheGroupsHasItsBody) {
    const auto entries = groupEntries();
    EXPECT_EQ(entries.size(), 132u);  // 22 + 20 + 14 + 17 + 24 + 10 + 25
    for (const net::CatalogueEntry* e : entries) {
        EXPECT_GT(e->body().count, 0u) << e->name;
    }
}

// Guards against an encoder, decoder and sizer that disagree for any message
// of these groups, with one item per list and with every list at capacity and
// every text at 511 bytes: snd commits exactly get_size bytes, rcv takes them
// all back, and every field (list items included) comes back equal.
TEST(LobbyMessagesRoundTrip, FilledAndFullBodiesSurviveSendAndReceive) {
    for (const net::CatalogueEntry* e : groupEntries()) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(e->name) + (full ? " full" : " one item"));
            auto m = net::newPacket(e->id);
            ASSERT_TRUE(m);
            unsigned seed = static_cast<unsigned>(e->id) * 7u;
            nettest::fillBody(m->body_desc(), m->body_ptr(), seed, full, nettest::FillValues::EDGES);

            zun_send_buffer out;
            const int size = m->get_size();
            EXPECT_EQ(m->snd(out), size);
            EXPECT_EQ(out.length(), static_cast<std::uint32_t>(size));

            const std::string body = encode(*m);
            ASSERT_EQ(body.size(), static_cast<std::size_t>(size));
            EXPECT_LE(size, net::maxBodySize(m->body_desc()));

            auto back = net::newPacket(e->id);
            EXPECT_EQ(receive(*back, body), size);
            std::string where;
            EXPECT_TRUE(nettest::equalDeep(m->body_desc(), m->body_ptr(), back->body_ptr(), where)) << where;
        }
    }
}

// Guards against stale list items: the one object a server message decodes
// into is reused, so after a full message, the next (cleared) one must show
// every field and every list item at its default, as a new message does.
TEST(LobbyMessagesRoundTrip, ReusedServerMessageKeepsNothingOfThePreviousOne) {
    GameSerPktFactoryManager::RegisterPkt();
    PktFactoryMgr& reg = GameSerPktFactoryManager::Instance();
    for (const net::CatalogueEntry* e : groupEntries()) {
        if (e->direction != net::Direction::SERVER_TO_CLIENT) continue;
        SCOPED_TRACE(e->name);
        PacketInterface* m = reg.BuildPacket(e->id);
        ASSERT_NE(m, nullptr);
        unsigned seed = 3;
        nettest::fillBody(m->body_desc(), m->body_ptr(), seed, true, nettest::FillValues::EDGES);
        reg.DestroyPkt(m);

        PacketInterface* again = reg.BuildPacket(e->id);
        ASSERT_EQ(again, m);
        const auto fresh = net::newPacket(e->id);
        std::string where;
        EXPECT_TRUE(nettest::equalDeep(m->body_desc(), again->body_ptr(), fresh->body_ptr(), where)) << where;
        reg.DestroyPkt(again);
    }
}

// Guards against an item keeping a value of the previous message: an item
// sent with two info values and then with one has no extra value the second
// time (the slot holds the default, and the count says 1).
TEST(LobbyMessagesRoundTrip, ItemWithOneInfoValueDoesNotKeepTheOldExtraValue) {
    GameSerPktFactoryManager::RegisterPkt();
    PktFactoryMgr& reg = GameSerPktFactoryManager::Instance();
    const std::string two =
        nettest::hex("00 00 00 00  00 00 00 00  01 00  05 00 00 00  01 00 00 00  02 00 0A 00 00 00 14 00 00 00");
    const std::string one =
        nettest::hex("00 00 00 00  00 00 00 00  01 00  05 00 00 00  01 00 00 00  01 00 1E 00 00 00");

    auto* m = static_cast<PktSC_Get_Item_Pack*>(reg.BuildPacket(18));
    ASSERT_EQ(receive(*m, two), static_cast<int>(two.size()));
    EXPECT_EQ(m->body.items[0].info_values[1], 20);
    reg.DestroyPkt(m);

    m = static_cast<PktSC_Get_Item_Pack*>(reg.BuildPacket(18));
    ASSERT_EQ(receive(*m, one), static_cast<int>(one.size()));
    EXPECT_EQ(m->body.items[0].info_values.count, 1);
    EXPECT_EQ(m->body.items[0].info_values[0], 30);
    EXPECT_EQ(m->body.items[0].info_values[1], -1);
    reg.DestroyPkt(m);
}

// Guards against lists that take or keep more than their capacity. Each list
// at capacity has the stated size; one more item under a count of capacity +
// 1 is left unread (so the frame fails its length check) and the count stays
// at the capacity; a count above the capacity with only capacity items in
// the frame is accepted with the count limited.
TEST(LobbyMessagesRoundTrip, ListsAtAndOverCapacity) {
    struct Case {
        const char* what;
        int id;
        std::function<void(PacketInterface&)> fill;  // list at capacity
        int full_size;
        int item_size;  // the list is the last field
        std::function<std::uint16_t(const PacketInterface&)> count;
    };
    const Case cases[] = {
        {"skill shows", 152,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Setting_Request_Skillshow_List&>(p).body;
             b.result = 0;
             for (int i = 0; i < 100; ++i) b.items.push_back({});
         },
         606, 6,
         [](const PacketInterface& p) {
             return static_cast<const PktSC_Setting_Request_Skillshow_List&>(p).body.items.count;
         }},
        {"tasks", 159,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Task_List&>(p).body;
             for (int i = 0; i < 50; ++i) b.tasks.push_back({});
         },
         910, 18, [](const PacketInterface& p) { return static_cast<const PktSC_Task_List&>(p).body.tasks.count; }},
        {"shop goods", 126,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Shop_List&>(p).body;
             for (int i = 0; i < 128; ++i) b.goods.push_back({});
         },
         1031, 8, [](const PacketInterface& p) { return static_cast<const PktSC_Shop_List&>(p).body.goods.count; }},
        {"mails with empty texts", 56,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Mail_List&>(p).body;
             for (int i = 0; i < 50; ++i) b.mails.push_back({});
         },
         11 + 50 * 37, 37,
         [](const PacketInterface& p) { return static_cast<const PktSC_Mail_List&>(p).body.mails.count; }},
        {"mail attachments", 61,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Mail_Read&>(p).body;
             for (int i = 0; i < 3; ++i) b.affix_items.push_back({});
         },
         38 + 2 + 24, 8,
         [](const PacketInterface& p) { return static_cast<const PktSC_Mail_Read&>(p).body.affix_items.count; }},
        {"player attributes", 15,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Get_Player_Data&>(p).body;
             for (int i = 0; i < 35; ++i) b.attributes.push_back(i);
         },
         8 + 140, 4,
         [](const PacketInterface& p) { return static_cast<const PktSC_Get_Player_Data&>(p).body.attributes.count; }},
        {"friends with empty names", 83,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Friend_List_Friend&>(p).body;
             for (int i = 0; i < 20; ++i) b.friends.push_back({});
         },
         16 + 20 * 28, 28,
         [](const PacketInterface& p) { return static_cast<const PktSC_Friend_List_Friend&>(p).body.friends.count; }},
        {"invitations with empty names", 81,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Friend_List_Invite&>(p).body;
             for (int i = 0; i < 20; ++i) b.invites.push_back({});
         },
         12 + 20 * 18, 18,
         [](const PacketInterface& p) { return static_cast<const PktSC_Friend_List_Invite&>(p).body.invites.count; }},
        {"item pack", 18,
         [](PacketInterface& p) {
             auto& b = static_cast<PktSC_Get_Item_Pack&>(p).body;
             XNetProto::PackItem it;
             it.info_values.push_back(1);
             it.info_values.push_back(2);
             for (int i = 0; i < 1024; ++i) b.items.push_back(it);
         },
         10 + 1024 * 18, 18,
         [](const PacketInterface& p) { return static_cast<const PktSC_Get_Item_Pack&>(p).body.items.count; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = net::newPacket(c.id);
        c.fill(*m);
        const std::string body = encode(*m);
        ASSERT_EQ(static_cast<int>(body.size()), c.full_size);
        ASSERT_EQ(m->get_size(), c.full_size);
        const std::size_t countAt = body.size() - 2 - static_cast<std::size_t>(c.count(*m)) * c.item_size;

        // One item too many: the extra item stays unread.
        std::string over = body;
        const std::uint16_t cap = c.count(*m);
        const std::uint16_t more = cap + 1;
        over[countAt] = static_cast<char>(more & 0xFF);
        over[countAt + 1] = static_cast<char>(more >> 8);
        over += body.substr(body.size() - c.item_size);
        auto back = net::newPacket(c.id);
        EXPECT_EQ(receive(*back, over), c.full_size);
        EXPECT_EQ(c.count(*back), cap);

        // A larger count over exactly capacity items: accepted, count limited.
        std::string claimed = body;
        claimed[countAt] = static_cast<char>(more & 0xFF);
        claimed[countAt + 1] = static_cast<char>(more >> 8);
        auto limited = net::newPacket(c.id);
        EXPECT_EQ(receive(*limited, claimed), c.full_size);
        EXPECT_EQ(c.count(*limited), cap);
    }
}

// Guards against a text cut to 511 bytes in the middle of a character, which
// would make the whole text invalid for the server: the cut falls on the last
// whole UTF-8 (or, for texts that are not UTF-8, GBK) character that fits.
TEST(LobbyMessagesText, LongTextsAreCutOnACharacterBoundary) {
    auto repeat = [](const std::string& piece, std::size_t times, const std::string& prefix = "") {
        std::string s = prefix;
        for (std::size_t i = 0; i < times; ++i) s += piece;
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
    };
    const Case cases[] = {
        {"ASCII", std::string(600, 'x'), 511},
        {"three-byte UTF-8 after one letter ends exactly at 511", repeat("\xE4\xB8\xAD", 200, "a"), 511},
        {"three-byte UTF-8 after two letters", repeat("\xE4\xB8\xAD", 200, "ab"), 509},
        {"three-byte UTF-8", repeat("\xE4\xB8\xAD", 200), 510},
        {"two-byte UTF-8", repeat("\xC3\xA9", 300), 510},
        {"two-byte UTF-8 after one letter", repeat("\xC3\xA9", 300, "a"), 511},
        {"four-byte UTF-8", repeat("\xF0\x9F\x98\x80", 150), 508},
        {"GBK", repeat("\xD6\xD0", 300), 510},
        {"GBK after one letter", repeat("\xD6\xD0", 300, "a"), 511},
        {"short text", "\xE4\xB8\xAD", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xstring s;
        EXPECT_EQ(s.copy_from(c.text.c_str()), c.kept);
        EXPECT_EQ(s.length(), c.kept);
        EXPECT_EQ(std::string(s.data, s.length()), c.text.substr(0, c.kept));
    }

    // The cut text goes out as it is kept: a deck name of 600 bytes of
    // three-byte characters travels as 510 bytes.
    PktCS_Save_Card_Group m;
    m.body.name.copy_from(repeat("\xE4\xB8\xAD", 200).c_str());
    const std::string body = encode(m);
    EXPECT_EQ(body.size(), 22u + 510u);
    EXPECT_EQ(static_cast<unsigned char>(body[18]) | static_cast<unsigned char>(body[19]) << 8, 510);
}
