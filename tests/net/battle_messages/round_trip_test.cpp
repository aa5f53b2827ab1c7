// Every body of the combat, dungeon and arena groups: round trips with filled
// fields and at full capacity, defaults, and clearing a reused object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/catalogue.h"
#include "net/messages/messages.h"
#include "tests/net/support/bodies.h"

namespace {

bool mine(const net::CatalogueEntry& e) {
    return std::strcmp(e.group, "combat") == 0 || std::strcmp(e.group, "copy") == 0 ||
           std::strcmp(e.group, "arena") == 0;
}

// Fills the body; the state-change tree is built through its add operations.
void fill(PacketInterface& m, unsigned seed, bool full) {
    nettest::fillBody(m.body_desc(), m.body_ptr(), seed, full);
    if (m.get_id() == PktSC_Combat_State_Changed::kId) {
        auto& b = static_cast<PktSC_Combat_State_Changed&>(m).body;
        if (full) {
            nettest::fillFullTree(b);
        } else {
            XNetProto::StateChangeItem* it = b.add_items();
            it->state_id = 7;
            it->round = 2;
            it->phase = 2;
            it->freeze_masks.push_back(4);
        }
    }
}

}  // namespace

// Guards against any body of these groups whose encoder, decoder and sizer
// disagree, or whose decoder drops a field: filled with values that are no
// defaults (and with every list at its capacity, texts at 511 bytes), each
// encodes to get_size bytes and decodes back to equal fields.
TEST(BattleMessagesRoundTrip, EveryBodyFilledAndFull) {
    int seen = 0;
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        if (!mine(e)) continue;
        ++seen;
        SCOPED_TRACE(e.name);
        for (bool full : {false, true}) {
            auto m = net::newPacket(e.id);
            ASSERT_TRUE(m);
            fill(*m, static_cast<unsigned>(e.id) * 31u + (full ? 7u : 0u), full);
            const std::string out = nettest::bodyOf(*m);
            ASSERT_EQ(static_cast<int>(out.size()), m->get_size());
            EXPECT_LE(m->get_size(), net::maxBodySize(m->body_desc()));
            EXPECT_LE(m->get_size(), static_cast<int>(kCodecBufferSize));  // fits the staging buffer
            if (e.stated_size >= 0) {
                EXPECT_EQ(m->get_size(), e.stated_size);
            }
            auto back = net::newPacket(e.id);
            EXPECT_EQ(nettest::decodeInto(back->body_desc(), back->body_ptr(), out), m->get_size());
            EXPECT_TRUE(net::equalBodies(m->body_desc(), m->body_ptr(), back->body_ptr()));
            // A fresh body differs from a filled one: no field was skipped by both sides.
            auto fresh = net::newPacket(e.id);
            if (m->get_size() > 0) {
                EXPECT_FALSE(net::equalBodies(m->body_desc(), m->body_ptr(), fresh->body_ptr()));
            }
        }
    }
    EXPECT_EQ(seen, 16 + 13 + 9 + 34);
}

// Guards against stale data in the one reused object of each server message:
// after clear, no field, list item or tree node of the previous message is
// left, and the body is the fresh one (signed -1, unsigned 0, empty).
TEST(BattleMessagesRoundTrip, ClearLeavesNothingOfThePreviousMessage) {
    for (std::size_t i = 0; i < net::catalogueSize(); ++i) {
        const net::CatalogueEntry& e = net::catalogueBegin()[i];
        if (!mine(e)) continue;
        SCOPED_TRACE(e.name);
        auto m = net::newPacket(e.id);
        const std::string freshBytes = nettest::bodyOf(*m);
        auto fresh = net::newPacket(e.id);
        fill(*m, 99u + static_cast<unsigned>(e.id), true);
        m->clear();
        EXPECT_EQ(nettest::bodyOf(*m), freshBytes);
        // Every field back as new, list items past the count included.
        EXPECT_TRUE(nettest::equalDeep(m->body_desc(), m->body_ptr(), fresh->body_ptr()));
    }
    // The championship reply: star entries past the count are defaults, not
    // the previous reply's values.
    PktSC_Tournament t;
    XNetProto::TournamentStar s;
    s.value_1 = 9;
    for (int k = 0; k < 7; ++k) t.body.stars.push_back(s);
    t.clear();
    EXPECT_EQ(t.body.stars.count, 0);
    EXPECT_EQ(t.body.stars.items[6].value_1, -1);
}

// Guards against wrong defaults of new records: the records the combat engine
// and the player model build directly (not through a message) start as a new
// body does.
TEST(BattleMessagesRoundTrip, NewRecordsHaveTheDefaults) {
    XNetProto::Combat_Record r;
    EXPECT_EQ(r.killed_cards.count, 0);
    EXPECT_EQ(r.cmd_skills.count, 0);
    EXPECT_EQ(r.killed_cards.items[99].id, -1);
    EXPECT_EQ(r.killed_cards.items[99].count, 0);
    EXPECT_EQ(r.cmd_damage, 0);
    EXPECT_EQ(r.owner.user_id, -1);
    EXPECT_EQ(r.owner.session_key, -1);
    EXPECT_EQ(r.extra, -1);

    XNetProto::SgmatchRecords rec;
    EXPECT_EQ(rec.rounds.count, 0);
    EXPECT_EQ(rec.rounds.items[9].round, 0);
    EXPECT_EQ(rec.rounds.items[9].pairs.count, 0);
    EXPECT_EQ(rec.rounds.items[9].pairs.items[15].guid_2, -1);
    EXPECT_EQ(rec.rounds.items[9].pairs.items[15].outcome, -1);

    XNetProto::StateChangeItem it;
    EXPECT_EQ(it.state_id, -1);
    EXPECT_EQ(it.phase, -1);
    EXPECT_EQ(it.round, -1);
    EXPECT_EQ(it.freeze_masks.value(0), 0);
    XNetProto::RecordEntry en;
    EXPECT_EQ(en.kind, -1);
    EXPECT_EQ(en.skill_record.sp_cost, -1);
    EXPECT_EQ(en.buff_record.hit, 0);
    EXPECT_EQ(en.victim_pos, -1);
    XNetProto::ObjectUpdate up;
    EXPECT_EQ(*up.add_mark(), 0);
    EXPECT_EQ(*up.add_data(), -1);
    XNetProto::RecordGroup g;
    EXPECT_EQ(*g.add_victim_list(), -1);
}
