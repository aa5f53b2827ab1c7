// The combat state-change tree: wire form, decoding limits, deep copies and
// clearing.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/captures.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/network_debug.h"
#include "net/registry.h"
#include "tests/net/support/bodies.h"

using nettest::hex;
using nettest::toHex;
using XNetProto::StateChangeItem;

namespace {

// One item: state 5 entered in round 3; queue 7 with one run group holding one
// victim entry and the kill list {42}; an update that creates card object 311
// of card 2001 in camp 1; masks {0, 0x20}.
void buildSmallItem(StateChangeItem& it) {
    it.state_id = 5;
    it.phase = 1;
    it.round = 3;
    XNetProto::RecordQueue* q = it.add_queue_record();
    q->queue_id = 7;
    XNetProto::RecordGroup* g = q->add_group_record();
    g->group_index = 0;
    XNetProto::RecordEntry* e = g->add_batch_record()->add_entry();
    e->kind = 3;  // victim
    e->victim_id = 42;
    e->victim_camp = 1;
    e->victim_pos = 4;
    *g->add_victim_list() = 42;
    XNetProto::ObjectUpdate* u = it.add_update_object();
    for (std::uint8_t id : {0, 1, 3}) *u->add_mark() = id;
    for (std::int32_t v : {311, 2001, 1}) *u->add_data() = v;
    it.freeze_masks.push_back(0);
    it.freeze_masks.push_back(0x20);
}

constexpr const char* kSmallBody =
    "01 00"                                                            // items
    " 05 01 03 00 00 00"                                               // state, phase, round
    " 01 00 07 00 00 00"                                               // queues, queue id
    " 01 00 00 01 00"                                                  // groups, group index, batches
    " 01 00 03"                                                        // entries, kind
    " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 00 00"  // skill record at its defaults
    " FF FF FF FF FF FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00"  // buff record at its defaults
    " 2A 00 00 00 01 00 00 00 04 00 00 00"                             // victim
    " 01 00 2A 00 00 00"                                               // kill list
    " 01 00 03 00 00 01 03 03 00 37 01 00 00 D1 07 00 00 01 00 00 00"  // object update
    " 02 00 00 00 00 00 20 00 00 00";                                  // freeze masks

// A skill record whose one buff carries one effect of three values.
void buildSkill(XNetProto::RecordSkill& s) {
    s.skill_id = 0x64;
    s.user_id = 0x0B;
    s.user_pos = 1;
    s.skill_extra = 0;
    s.sp_cost = 3;
    s.hp_cost = 0;
    s.main_target_id = 0x0C;
    s.enemy_target_empty = 0;
    XNetProto::RecordBuff* b = s.add_entrybuff();
    b->buff_id = 0x0A;
    b->user_id = 0x0B;
    b->user_pos = 2;
    b->target_id = 0x0C;
    b->hit = 6;
    b->attached = 1;
    b->activated = 1;
    XNetProto::RecordEffect* e = b->add_effect();
    e->effect_kind = 5;
    for (int v : {1, 2, 3}) e->values.push_back(v);
    e->object_id = 0x0C;
    e->action = 1;
}

constexpr const char* kSkillBytes =
    "64 00 00 00 0B 00 00 00 01 00 03 00 00 00 0C 00 00 00 00 01 00"
    " 0A 00 00 00 0B 00 00 00 02 0C 00 00 00 00 06 01 00 01 00 01 00"
    " 05 00 00 00 03 00 01 00 00 00 02 00 00 00 03 00 00 00 0C 00 00 00 01";

std::string framed(int id, const std::string& body) {
    std::uint8_t head[net::kFrameHeaderSize];
    net::FrameHeader h;
    h.total = static_cast<std::uint32_t>(body.size() + net::kFrameHeaderSize);
    h.id = static_cast<std::uint16_t>(id);
    net::writeHeader(head, h);
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + body;
}

int g_items = -1;
int onStateChanged(PktSC_Combat_State_Changed* m, Connector*) {
    g_items = m->body.items.size();
    return 0;
}

}  // namespace

// Guards against a wrong field order or width anywhere in the tree, and
// against an entry that does not carry all its parts.
TEST(StateChangeTree, GoldenBodies) {
    PktSC_Combat_State_Changed m;
    buildSmallItem(*m.body.add_items());
    EXPECT_EQ(toHex(nettest::bodyOf(m)), toHex(hex(kSmallBody)));
    // Item: 8 + queue (6 + group (3 + batch (2 + entry 13 + 21 + 21) + 2 + 4)) + 2 + update (4 + 3 + 12) + 2 + 8.
    EXPECT_EQ(m.body.items[0].get_size(), 8 + (6 + (3 + (2 + 55) + 6)) + 2 + 19 + 10);
    EXPECT_EQ(m.get_size(), 2 + 111);

    XNetProto::RecordSkill skill;
    buildSkill(skill);
    EXPECT_EQ(toHex(nettest::encoded(nettest::descOf<XNetProto::RecordSkill>(), &skill)), toHex(hex(kSkillBytes)));
    EXPECT_EQ(skill.buffs[0].get_size(), 21 + 11 + 3 * 4);

    // The smallest bodies: no items; an item with no queues, updates or masks.
    PktSC_Combat_State_Changed empty;
    EXPECT_EQ(toHex(nettest::bodyOf(empty)), "00 00");
    StateChangeItem bare;
    bare.state_id = 2;
    bare.phase = 3;
    bare.round = 1;
    EXPECT_EQ(toHex(nettest::encoded(nettest::descOf<StateChangeItem>(), &bare)),
              "02 03 01 00 00 00 00 00 00 00 00 00");
}

// Guards against a decoder that misreads the tree, leaves effect values it
// was not sent at anything but 0, or tells a mask that was not sent from one
// that was.
TEST(StateChangeTree, DecodesEveryPart) {
    PktSC_Combat_State_Changed m;
    const std::string body = hex(kSmallBody);
    ASSERT_EQ(nettest::decodeInto(m.body_desc(), m.body_ptr(), body), static_cast<int>(body.size()));
    ASSERT_EQ(m.body.items.size(), 1);
    const StateChangeItem& it = m.body.items[0];
    EXPECT_EQ(it.state_id, 5);
    EXPECT_EQ(it.round, 3);
    ASSERT_EQ(it.queues.size(), 1);
    const XNetProto::RecordGroup& g = it.queues[0].groups[0];
    EXPECT_EQ(g.batches[0].entries[0].kind, 3);
    EXPECT_EQ(g.batches[0].entries[0].skill_record.skill_id, -1);
    EXPECT_EQ(g.victims[0], 42);
    ASSERT_EQ(it.object_updates[0].pair_count(), 3);
    EXPECT_EQ(it.object_updates[0].attr_values[2], 1);
    EXPECT_TRUE(it.freeze_masks.present(1));
    EXPECT_EQ(it.freeze_masks.value(1), 0x20);

    StateChangeItem one;
    const std::string oneMask = hex("01 02 00 00 00 00 00 00 00 00 01 00 20 00 00 00");
    ASSERT_EQ(nettest::decodeInto(nettest::descOf<StateChangeItem>(), &one, oneMask), static_cast<int>(oneMask.size()));
    EXPECT_TRUE(one.freeze_masks.present(0));
    EXPECT_FALSE(one.freeze_masks.present(1));
    EXPECT_EQ(one.freeze_masks.value(1), 0);

    XNetProto::RecordSkill skill;
    const std::string sb = hex(kSkillBytes);
    ASSERT_EQ(nettest::decodeInto(nettest::descOf<XNetProto::RecordSkill>(), &skill, sb), static_cast<int>(sb.size()));
    const XNetProto::RecordEffect& e = skill.buffs[0].effects[0];
    EXPECT_EQ(e.values.size(), 3);
    for (int k = 3; k < 10; ++k) EXPECT_EQ(e.values.values[k], 0) << k;
    EXPECT_EQ(skill.buffs[0].effects.size(), 1);
}

// Guards against fixed arrays whose kept count exceeds what they hold: a loop
// over the count would read past the array. A count above the capacity keeps
// the capacity; values beyond it stay unread, so such a frame is refused.
TEST(StateChangeTree, FixedArrayCountsAreClamped) {
    struct Case {
        const char* what;
        const net::RecordDesc& desc;
        std::string bytes;
        int taken;  // bytes the decoder takes
        int kept;   // count it keeps
    };
    const std::string tenValues =
        "0A 00 00 00 0B 00 00 00 0C 00 00 00 0D 00 00 00 0E 00 00 00"
        " 0F 00 00 00 10 00 00 00 11 00 00 00 12 00 00 00 13 00 00 00";
    const Case cases[] = {
        {"masks: count 5, two values", nettest::descOf<StateChangeItem>(),
         hex("01 02 00 00 00 00 00 00 00 00 05 00 01 00 00 00 02 00 00 00"), 20, 2},
        {"masks: count 3, three values", nettest::descOf<StateChangeItem>(),
         hex("01 02 00 00 00 00 00 00 00 00 03 00 01 00 00 00 02 00 00 00 03 00 00 00"), 20, 2},
        {"effect values: count 200, ten values", nettest::descOf<XNetProto::RecordEffect>(),
         hex(("05 00 00 00 C8 00 " + tenValues + " 0C 00 00 00 01").c_str()), 51, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c.desc == &nettest::descOf<StateChangeItem>()) {
            StateChangeItem it;
            EXPECT_EQ(nettest::decodeInto(c.desc, &it, c.bytes), c.taken);
            EXPECT_EQ(it.freeze_masks.count, c.kept);
            EXPECT_EQ(it.get_size(), c.taken);
        } else {
            XNetProto::RecordEffect e;
            EXPECT_EQ(nettest::decodeInto(c.desc, &e, c.bytes), c.taken);
            EXPECT_EQ(e.values.count, c.kept);
            EXPECT_EQ(e.object_id, 0x0C);
        }
    }
    // A builder that pushes past the capacity is refused, and the count stays.
    XNetProto::RecordEffect e;
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(e.values.push_back(k));
    EXPECT_FALSE(e.values.push_back(10));
    EXPECT_EQ(e.values.count, 10);
}

// Guards against a tree that keeps more than a capacity, or consumes the
// extra elements so that an oversized message would pass the length check.
TEST(StateChangeTree, ListsLongerThanTheirCapacityAreNotConsumed) {
    const std::string bareItem = "05 01 00 00 00 00 00 00 00 00 00 00";
    std::string items = "25 00";  // 37 items
    for (int i = 0; i < 37; ++i) items += " " + bareItem;

    // One item, one queue, one group with 17 empty batches.
    std::string batches = "05 01 00 00 00 00 01 00 07 00 00 00 01 00 00 11 00";
    for (int i = 0; i < 17; ++i) batches += " 00 00";
    batches += " 00 00 00 00 00 00";  // victims, updates, masks

    struct Case {
        const char* what;
        std::string body;
        bool wrapInItems;  // the case body is one item; put it in a list of one
        int keptItems;
        int keptBatches;
    };
    const Case cases[] = {
        {"37 items", items, false, 36, -1},
        {"17 batches", batches, true, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = hex(c.body.c_str());
        if (c.wrapInItems) body = hex("01 00") + body;
        PktSC_Combat_State_Changed m;
        const int taken = nettest::decodeInto(m.body_desc(), m.body_ptr(), body);
        EXPECT_LT(taken, static_cast<int>(body.size()));
        EXPECT_EQ(m.body.items.size(), c.keptItems);
        if (c.keptBatches >= 0) {
            EXPECT_EQ(m.body.items[0].queues[0].groups[0].batches.size(), c.keptBatches);
        }
    }

    // A count that promises more items than the bytes hold keeps only those
    // read, and no empty element for the missing one.
    PktSC_Combat_State_Changed m;
    const std::string shortBody = hex(("02 00 " + bareItem).c_str());
    EXPECT_EQ(nettest::decodeInto(m.body_desc(), m.body_ptr(), shortBody), 14);
    EXPECT_EQ(m.body.items.size(), 1);
}

// Guards against a refused or accepted state change reaching the wrong end of
// the receive loop: a message over a capacity is never handled, a legal one is.
TEST(StateChangeTree, ReceiveLoopRefusesOversizedMessages) {
    GameSerPktFactoryManager::RegisterPkt();
    CNetworkDebug::Shared()->ClearRevcMsgID();
    PktSC_Combat_State_Changed::s_OpHandler = &onStateChanged;
    Connector connector;
    zun_recv_buffer ring;
    net::ReceiveHooks hooks;
    int errors = 0;
    hooks.closeWithError = [&] { ++errors; };
    eng::testing::BoxCapture boxes;

    g_items = -1;
    const std::string good = framed(121, hex(kSmallBody));
    ring.append(good.data(), static_cast<std::uint32_t>(good.size()));
    net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks);
    EXPECT_EQ(g_items, 1);
    EXPECT_EQ(errors, 0);

    g_items = -1;
    std::string items = "25 00";
    for (int i = 0; i < 37; ++i) items += " 05 01 00 00 00 00 00 00 00 00 00 00";
    const std::string bad = framed(121, hex(items.c_str()));
    ring.append(bad.data(), static_cast<std::uint32_t>(bad.size()));
    net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks);
    EXPECT_EQ(g_items, -1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(boxes.count(), 1u);
    PktSC_Combat_State_Changed::s_OpHandler = nullptr;
}

// Guards against copies that share storage with the message: the combat
// engine keeps copies of items after the one message object is cleared and
// reused for the next message.
TEST(StateChangeTree, DeepCopySurvivesClearOfTheSource) {
    PktSC_Combat_State_Changed m;
    const std::string body = hex(kSmallBody);
    ASSERT_EQ(nettest::decodeInto(m.body_desc(), m.body_ptr(), body), static_cast<int>(body.size()));
    buildSkill(m.body.items[0].queues[0].groups[0].batches[0].entries[0].skill_record);
    const std::string before = nettest::encoded(nettest::descOf<StateChangeItem>(), &m.body.items[0]);

    StateChangeItem copy(m.body.items[0]);
    StateChangeItem assigned;
    assigned = m.body.items[0];
    m.clear();
    EXPECT_EQ(m.body.items.size(), 0);
    EXPECT_EQ(m.get_size(), 2);
    // The source tree is gone; the copies still hold every level.
    EXPECT_EQ(nettest::encoded(nettest::descOf<StateChangeItem>(), &copy), before);
    EXPECT_EQ(nettest::encoded(nettest::descOf<StateChangeItem>(), &assigned), before);
    EXPECT_EQ(copy.queues[0].groups[0].batches[0].entries[0].skill_record.buffs[0].effects[0].values.value(2), 3);

    // The next message decoded into the same object shows none of the first.
    const std::string bare = hex("01 00 02 03 01 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(nettest::decodeInto(m.body_desc(), m.body_ptr(), bare), static_cast<int>(bare.size()));
    EXPECT_EQ(m.body.items[0].queues.size(), 0);
    EXPECT_EQ(m.body.items[0].freeze_masks.present(0), false);
}

// Guards against lists that accept more than their capacity from a builder,
// and against a full tree whose encoder, decoder and sizer disagree: every list
// at its capacity along one path, 24 buffs of 4 effects of 10 values included.
TEST(StateChangeTree, FullCapacityRoundTrip) {
    PktSC_Combat_State_Changed m;
    nettest::fillFullTree(m.body);
    XNetProto::SC_Combat_State_Changed& b = m.body;
    StateChangeItem& it = b.items[0];
    XNetProto::RecordGroup& g = it.queues[0].groups[0];
    XNetProto::RecordEntry& e = g.batches[0].entries[0];
    XNetProto::RecordBuff& buff = e.skill_record.buffs[0];
    EXPECT_EQ(b.add_items(), nullptr);
    EXPECT_EQ(it.add_queue_record(), nullptr);
    EXPECT_EQ(it.add_update_object(), nullptr);
    EXPECT_FALSE(it.freeze_masks.push_back(1));
    EXPECT_EQ(it.queues[0].add_group_record(), nullptr);
    EXPECT_EQ(g.add_batch_record(), nullptr);
    EXPECT_EQ(g.add_victim_list(), nullptr);
    EXPECT_EQ(g.batches[0].add_entry(), nullptr);
    EXPECT_EQ(e.skill_record.add_entrybuff(), nullptr);
    EXPECT_EQ(buff.add_effect(), nullptr);
    EXPECT_FALSE(buff.effects[0].values.push_back(1));
    EXPECT_EQ(it.object_updates[0].add_mark(), nullptr);
    EXPECT_EQ(it.object_updates[0].add_data(), nullptr);

    // 24 buffs of 4 effects of 10 values: 21 + 24 x (21 + 4 x 51).
    EXPECT_EQ(net::bodySize(nettest::descOf<XNetProto::RecordSkill>(), &e.skill_record), 21 + 24 * 225);

    const std::string out = nettest::bodyOf(m);
    EXPECT_EQ(static_cast<int>(out.size()), m.get_size());
    EXPECT_LE(m.get_size(), net::maxBodySize(m.body_desc()));
    // Through the frame, as the receive loop reads it from the ring.
    PktSC_Combat_State_Changed back;
    zun_recv_buffer ring;
    ASSERT_EQ(ring.append(out.data(), static_cast<std::uint32_t>(out.size())), static_cast<int>(out.size()));
    EXPECT_EQ(back.rcv(ring), m.get_size());
    EXPECT_TRUE(net::equalBodies(m.body_desc(), m.body_ptr(), back.body_ptr()));
    EXPECT_EQ(nettest::bodyOf(back), out);
}

// Guards against an int overflow in the largest body the tree can describe
// (36 items of three queues of seven groups ...): it is reported as the
// largest int, never as a negative or wrapped size.
TEST(StateChangeTree, MaximumSizeDoesNotOverflow) {
    EXPECT_EQ(net::maxBodySize(nettest::descOf<XNetProto::RecordEntry>()), 13 + (21 + 24 * 225) + 225);
    EXPECT_GT(net::maxBodySize(nettest::descOf<StateChangeItem>()), 0);
    EXPECT_EQ(net::maxBodySize(nettest::descOf<XNetProto::SC_Combat_State_Changed>()), INT_MAX);
}
