// Effects that move objects, deal, discard and select cards, decide the
// battle and queue follow-up skills; and the outside flag of cards.
#include <gtest/gtest.h>

#include <string>

#include "combat/effect_kinds.h"
#include "combat/object_cmd.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

combat_tables flow_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    for (int kind : {61, 62, 64, 66, 67, 68, 69, 74, 75, 76, 77, 79, 80, 90, 91, 100, 101})
        t.add(TABLE_BUFF, {{0, std::to_string(1000 + kind)}, {3, std::to_string(kind)}, {13, "1"}});
    t.add(TABLE_SKILL, {{0, "800"}, {24, "100"}});
    t.add(TABLE_CARD, {{0, "2002"}, {7, "7"}, {9, "4"}, {10, "8"}});
    t.add(TABLE_CARD, {{0, "3001"}, {3, "1"}, {9, "2"}, {10, "5"}});  // goes outside
    t.add(TABLE_SELECT, {{0, "5"}, {1, "0"}, {2, "-1"}, {3, "-1"}, {9, "1"}, {10, "-1"}, {11, "-1"}, {14, "15"}});
    return t;
}

struct flow_battle {
    flow_battle() : store(flow_tables()) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        b.agent()->record_add_queue(5);
    }
    object* card(int camp, int area, int pos = -1, int32_t card_id = 1001) {
        return fixture::place_card(b, card_id, camp, area, pos);
    }
    buff_ptr run(int kind, object* owner, V p = {}, int32_t user = 0) {
        buff_ptr x = buff::create(1000 + kind);
        EXPECT_NE(x, nullptr) << kind;
        x->skill_id = 800;
        x->user_id = user ? user : owner->get_id();
        x->battle = &b;
        x->owner_area = owner->get_area();
        for (std::size_t i = 0; i < p.size() && i < 5; ++i) x->set_effect_param(static_cast<int>(i), p[i]);
        owner->attached_buffs().push_back(x);
        EXPECT_TRUE(x->activate(owner)) << kind;
        return x;
    }
    // The values recorded under a kind on an object by the buff; empty when none.
    V recorded(const buff_ptr& x, int kind, std::size_t n) {
        auto r = std::static_pointer_cast<record_buff>(b.agent()->find_record(x->record_tag));
        V out;
        if (!r || !r->effects[0] || r->effects[0]->effect_kind != kind) return out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(r->effects[0]->values[i]);
        return out;
    }
    V place(const object* o) const { return {o->get_area(), o->get_pos()}; }
    store_scope store;
    fixture::recording_battle b;
};

// Guards against the deal: cards from the pool, the full hand, fatigue.
TEST(CombatEffectFlow, Deal) {
    flow_battle fb;
    object* only = fb.card(0, COMBAT_AREA_POOL);
    object* cmd = fb.b.cmd(0);
    buff_ptr x = fb.run(61, cmd, {3});
    EXPECT_EQ(fb.place(only), (V{COMBAT_AREA_HAND, -1}));
    EXPECT_EQ(fb.recorded(x, 61, 3), (V{only->get_id() * 65536 + 1, 1 * 65536 + 3, 2 * 65536 + 3}));
    EXPECT_EQ(cmd->get_hp(), 30 - 3);  // fatigue 1 + 2
    EXPECT_EQ(cmd->get_dealnum(), 0);

    flow_battle full;
    for (int i = 0; i < 9; ++i) full.card(0, COMBAT_AREA_HAND);
    object* drawn = full.card(0, COMBAT_AREA_POOL);
    buff_ptr y = full.run(61, full.b.cmd(0), {1});
    EXPECT_EQ(full.place(drawn), (V{COMBAT_AREA_GRAVEYARD, -1}));
    EXPECT_EQ(full.recorded(y, 61, 1), (V{drawn->get_id() * 65536 + 2}));

    // A fatigue count past the record's high half wraps in the record, and a
    // fatigue sum past an int costs what an int holds: no overflow either way.
    flow_battle tired;
    object* tc = tired.b.cmd(0);
    tc->set(OD_DEALNILDAMAGE, 1500000000);
    buff_ptr z = tired.run(61, tc, {2});
    const auto wrapped = [](uint32_t count) { return static_cast<int32_t>(count * 65536u + 3u); };
    EXPECT_EQ(tired.recorded(z, 61, 2), (V{wrapped(1500000001u), wrapped(1500000002u)}));
    EXPECT_LE(tc->get_hp(), 0);
}

// Guards against the moves on the field and between areas: what moves,
// what each records, and that a refused move records nothing.
TEST(CombatEffectFlow, Moves) {
    {  // move to a full hand lands in the graveyard, recording the hand
        flow_battle fb;
        for (int i = 0; i < 9; ++i) fb.card(0, COMBAT_AREA_HAND);
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        buff_ptr x = fb.run(62, c, {COMBAT_AREA_HAND, -1});
        EXPECT_EQ(fb.place(c), (V{COMBAT_AREA_GRAVEYARD, -1}));
        EXPECT_EQ(fb.recorded(x, 62, 4), (V{1, -1, 2, 2}));
    }
    {  // a refused move: the slot is taken
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        fb.card(0, COMBAT_AREA_FIELD, 3);
        buff_ptr x = fb.run(62, c, {COMBAT_AREA_FIELD, 3});
        EXPECT_EQ(fb.place(c), (V{COMBAT_AREA_FIELD, 2}));
        EXPECT_EQ(fb.recorded(x, 62, 4), V{});
    }
    {  // go back: blocked behind, then free
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        object* behind = fb.card(0, COMBAT_AREA_FIELD, 5);
        buff_ptr x = fb.run(68, c);
        EXPECT_EQ(fb.place(c), (V{COMBAT_AREA_FIELD, 2}));
        EXPECT_EQ(fb.recorded(x, 62, 4), V{});
        fb.b.remove(behind);
        buff_ptr y = fb.run(68, c);
        EXPECT_EQ(fb.recorded(y, 62, 4), (V{2, 5, 2, 2}));
        buff_ptr z = fb.run(74, c);  // and to the front again
        EXPECT_EQ(fb.recorded(z, 62, 4), (V{2, 2, 2, 5}));
    }
    {  // blink: none pending, its own position, another position
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        buff_ptr none = fb.run(79, c);
        EXPECT_EQ(c->data(OD_BLINKPOS), -1);
        c->set_blinkpos(2);
        buff_ptr own = fb.run(79, c);
        EXPECT_EQ(fb.recorded(own, 62, 4), V{});
        EXPECT_EQ(c->data(OD_BLINKPOS), -1);
        c->set_blinkpos(3);
        buff_ptr moved = fb.run(79, c);
        EXPECT_EQ(fb.recorded(moved, 62, 4), (V{2, 3, 2, 2}));
        EXPECT_EQ(c->data(OD_BLINKPOS), -1);
    }
    {  // random move: the free positions other than its own, by the draw
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        fixture::random_scope draws({2});
        buff_ptr x = fb.run(90, c);
        // Free: 1, 3, 4, 5, 6 (0 holds the commander); draw 2 picks 4.
        EXPECT_EQ(fb.recorded(x, 62, 4), (V{2, 4, 2, 2}));
    }
    {  // swap with the card behind, under the swap kind
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        object* behind = fb.card(0, COMBAT_AREA_FIELD, 5);
        buff_ptr x = fb.run(64, c, {1});
        EXPECT_EQ((V{c->get_pos(), behind->get_pos()}), (V{5, 2}));
        EXPECT_EQ(fb.recorded(x, 64, 3), (V{0, 2, 5}));
    }
    {  // exchange with only position 4 occupied
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 4);
        buff_ptr x = fb.run(75, fb.b.cmd(0));
        EXPECT_EQ(c->get_pos(), 1);
        EXPECT_EQ(fb.recorded(x, 75, 10), (V{1, 2, c->get_id(), 1, 0, 0, 0, 0, 0, 0}));
    }
    {  // hook: an enemy front-line card drawn to the empty opposite slot
        flow_battle fb;
        object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
        buff_ptr nothing = fb.run(67, c);
        EXPECT_EQ(fb.recorded(nothing, 67, 5), V{});  // no enemy front-line card
        fb.card(1, COMBAT_AREA_FIELD, 1);
        object* far = fb.card(1, COMBAT_AREA_FIELD, 3);
        fixture::random_scope draws({1});
        buff_ptr x = fb.run(67, c);
        EXPECT_EQ(fb.place(far), (V{COMBAT_AREA_FIELD, 2}));
        EXPECT_EQ(fb.recorded(x, 67, 5), (V{far->get_id(), 2, 2, 2, 3}));
    }
}

// Guards against the call-in modes and the call-off destinations, the
// outside flag included.
TEST(CombatEffectFlow, CallInAndCallOff) {
    flow_battle fb;
    object* hand = fb.card(0, COMBAT_AREA_HAND);
    fb.card(0, COMBAT_AREA_FIELD, 1);
    buff_ptr taken = fb.run(76, hand, {1, 0});
    EXPECT_EQ(fb.place(hand), (V{COMBAT_AREA_HAND, -1}));  // position 1 is held
    EXPECT_EQ(fb.recorded(taken, 62, 4), V{});
    buff_ptr in = fb.run(76, hand, {3, 0});
    EXPECT_EQ(fb.recorded(in, 62, 4), (V{2, 3, 1, -1}));
    buff_ptr up = fb.run(76, hand, {3, 1});  // mode 1: the free position above
    EXPECT_EQ(fb.recorded(up, 62, 4), (V{2, 2, 2, 3}));
    object* front = fb.b.field_object(0, 1);
    buff_ptr behind = fb.run(76, hand, {front->get_id(), 2});  // mode 2: the other line of that row
    EXPECT_EQ(fb.recorded(behind, 62, 4), (V{2, 4, 2, 2}));

    buff_ptr off = fb.run(77, hand);
    EXPECT_EQ(fb.recorded(off, 62, 4), (V{COMBAT_AREA_HAND, -1, 2, 4}));
    object* outsider = fb.card(0, COMBAT_AREA_FIELD, 5, 3001);
    buff_ptr away = fb.run(77, outsider);
    EXPECT_EQ(fb.recorded(away, 62, 4), (V{COMBAT_AREA_OUTSIDE, -1, 2, 5}));
}

// Guards against the outside flag: such a card is dealt from the pool to
// the hand, and goes outside when it dies or is called off.
TEST(CombatEffectFlow, OutsideFlagCards) {
    flow_battle fb;
    object* a = fb.card(0, COMBAT_AREA_POOL, -1, 3001);
    EXPECT_EQ(a->get_area(), COMBAT_AREA_POOL);
    fb.run(61, fb.b.cmd(0), {1});
    EXPECT_EQ(a->get_area(), COMBAT_AREA_HAND);
    fb.run(76, a, {2, 0});
    ASSERT_EQ(fb.place(a), (V{COMBAT_AREA_FIELD, 2}));
    int d = -a->get_hp();
    a->modify_hp(d);
    a->move_to_grave();
    EXPECT_EQ(a->get_area(), COMBAT_AREA_OUTSIDE);
}

// Guards against discard, select and judge.
TEST(CombatEffectFlow, DiscardSelectJudge) {
    {
        flow_battle fb;
        V ids;
        for (int i = 0; i < 3; ++i) ids.push_back(fb.card(0, COMBAT_AREA_HAND)->get_id());
        fixture::random_scope draws({2, 0});
        buff_ptr x = fb.run(80, fb.b.cmd(0), {5});
        EXPECT_EQ(fb.b.obj_hand(0).size(), 0u);  // all three, though five were asked
        EXPECT_EQ(fb.recorded(x, 80, 3), (V{ids[2], ids[0], ids[1]}));
    }
    {  // select from the pool into the hand until the hand is full
        flow_battle fb;
        for (int i = 0; i < 12; ++i) fb.card(0, COMBAT_AREA_POOL);
        fixture::random_scope draws({0});
        object* first = fb.b.obj_pool(0).front();
        buff_ptr x = fb.run(66, fb.b.cmd(0), {5});
        EXPECT_EQ(fb.b.obj_hand(0).size(), 9u);
        EXPECT_EQ(fb.b.obj_pool(0).size(), 3u);
        V v = fb.recorded(x, 66, 1);
        ASSERT_EQ(v.size(), 1u);
        uint32_t u = static_cast<uint32_t>(v[0]);
        EXPECT_EQ((V{static_cast<int32_t>(u & 0xFFFF), static_cast<int32_t>((u >> 16) & 0xFF),
                     static_cast<int32_t>((u >> 24) & 0xF), static_cast<int32_t>(u >> 28)}),
                  (V{first->get_id(), 0xFF, COMBAT_AREA_HAND, COMBAT_AREA_POOL}));
        buff_ptr unknown = fb.run(66, fb.b.cmd(0), {99});
        EXPECT_EQ(fb.recorded(unknown, 66, 1), V{});
    }
    struct Case {
        const char* what;
        V params;
        int result;
    };
    const Case cases[] = {
        {"core name 7 on the field", {7, 0}, COMBAT_RESULT_ATTACKER_WIN},
        {"a second core name missing", {7, 8}, COMBAT_RESULT_UNDECIDED},
        {"no core name asked", {0, 0, -3}, COMBAT_RESULT_UNDECIDED},
    };
    for (const Case& c : cases) {
        flow_battle fb;
        fb.card(0, COMBAT_AREA_FIELD, 3, 2002);
        fb.run(91, fb.b.cmd(0), c.params);
        EXPECT_EQ(fb.b.result(), c.result) << c.what;
    }
}

// Guards against the follow-up skills: what each queues, where, with which
// parameters and flags.
TEST(CombatEffectFlow, FollowUpEntries) {
    flow_battle fb;
    object* c = fb.card(0, COMBAT_AREA_FIELD, 2);
    object* foe = fb.card(1, COMBAT_AREA_FIELD, 3);
    fb.b.agent()->set_current_run_group(2);
    buff_ptr trigger = buff::create(1100);
    ASSERT_NE(trigger, nullptr);
    trigger->skill_id = 800;
    trigger->user_id = c->get_id();
    trigger->battle = &fb.b;
    trigger->owner_area = c->get_area();
    trigger->trigger_flags = 1 << 9;
    trigger->set_effect_param(0, 610);
    trigger->set_effect_param(1, 4);
    trigger->set_effect_param(4, -2);
    c->attached_buffs().push_back(trigger);
    ASSERT_TRUE(trigger->activate(c));
    auto entries = fixture::queued_entries(fb.b);
    ASSERT_EQ(entries.size(), 1u);
    const skill_q_entry& t = *entries[0];
    EXPECT_EQ((V{t.skill_id, t.user_id, t.target_id, t.group, t.run_group, t.flags}),
              (V{610, c->get_id(), 0, SKILL_GROUP_EFFECT, 2, 1 << 9}));
    EXPECT_EQ((V{t.friend_params[0][0].set, t.friend_params[0][0].value, t.friend_params[0][1].set}), (V{1, 4, 0}));
    EXPECT_EQ((V{t.enemy_params[0][0].set, t.enemy_params[0][1].set, t.enemy_params[0][1].value}), (V{0, 1, -2}));

    fb.b.agent()->clear_queue();
    c->set_attacker(foe->get_id());
    fb.run(101, c, {611, 5, 6});
    entries = fixture::queued_entries(fb.b);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ((V{entries[0]->skill_id, entries[0]->target_id, entries[0]->run_group,
                 entries[0]->enemy_params[0][0].value, entries[0]->enemy_params[0][1].value}),
              (V{611, foe->get_id(), 3, 5, 6}));
    fb.b.agent()->clear_queue();
    c->set_attacker(4242);
    fb.run(101, c, {611});
    EXPECT_TRUE(fixture::queued_entries(fb.b).empty());  // the attacker is gone

    fb.run(69, c, {612, 0, 0, -6, 4});
    entries = fixture::queued_entries(fb.b);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ((V{entries[0]->skill_id, entries[0]->run_group, entries[0]->enemy_params[0][0].value,
                 entries[0]->friend_params[0][0].value}),
              (V{612, 4, -6, -6}));
    fb.b.agent()->clear_queue();
    fb.run(100, c, {0});
    EXPECT_TRUE(fixture::queued_entries(fb.b).empty());  // no skill named
}

}  // namespace
}  // namespace battle
