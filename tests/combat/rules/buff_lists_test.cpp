// The buff lists of objects and stubs: the order of buffs waiting to be
// added, position buffs taken from a stub, buffs handed back to their stub,
// once-only stub buffs and silence.
#include <gtest/gtest.h>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

// A buff that counts its attachments and can refuse a target.
struct probe_buff : buff {
    void on_attach(object* o) override {
        ++attaches;
        buff::on_attach(o);
    }
    void on_detach(object* o) override {
        ++detaches;
        buff::on_detach(o);
    }
    bool test_target(object*, bool) override { return admits; }
    void mark_activated() {
        m_activations = 1;
        m_active = true;
    }
    int attaches = 0;
    int detaches = 0;
    bool admits = true;
};

struct buff_battle : ::testing::Test {
    buff_battle() : store(tables()) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        user = b.new_object_card(1001, 0, 0);
        user->set_quiet(true);
        b.move(user, COMBAT_AREA_FIELD, 2);
    }
    static combat_tables tables() {
        combat_tables t = combat_tables::minimal_local_battle();
        t.add(TABLE_SKILL, {{0, "900"}, {25, "1|2|3"}});
        t.add(TABLE_BUFF, {{0, "50"}, {9, "1"}});
        t.add(TABLE_BUFF, {{0, "51"}, {9, "2"}});
        return t;
    }
    std::shared_ptr<probe_buff> make(int serial, int type = BUFF_TYPE_ORDINARY) {
        auto p = std::make_shared<probe_buff>();
        p->serial = serial;
        p->type = type;
        p->user_id = user->get_id();
        p->skill_id = 900;
        return p;
    }
    static V serials(const std::vector<buff_ptr>& list) {
        V out;
        for (const auto& p : list) out.push_back(p->serial);
        return out;
    }
    store_scope store;
    fixture::recording_battle b;
    object_card* user = nullptr;
};

// Guards against the order of buffs being added: order number first, then
// friendly before hostile, then the template's priority; and against the
// owner's area, id and hostility being recorded when a buff is added.
TEST_F(buff_battle, BuffsToAddAreOrdered) {
    object_card* target = b.new_object_card(1001, 1, 0);
    target->set_quiet(true);
    b.move(target, COMBAT_AREA_FIELD, 2);
    auto late = make(1);
    late->order = 2;
    auto hostile = make(2);  // the user is camp 0, the target camp 1
    auto friendly_low = make(3);
    friendly_low->user_id = target->get_id();
    friendly_low->tpl = buff_tpl(51);
    auto friendly_high = make(4);
    friendly_high->user_id = target->get_id();
    friendly_high->tpl = buff_tpl(50);
    for (const auto& p : {late, hostile, friendly_low, friendly_high}) target->add_buff(p);
    EXPECT_TRUE(hostile->hostile);
    EXPECT_FALSE(friendly_low->hostile);
    EXPECT_EQ(hostile->owner_id, target->get_id());
    EXPECT_EQ(hostile->owner_area, COMBAT_AREA_FIELD);
    target->calc();
    EXPECT_EQ(serials(target->attached_buffs()), (V{4, 3, 2, 1}));
    EXPECT_TRUE(target->buffs_to_add().empty());
}

// Guards against position buffs: a card recalculated on a stub's position
// takes the buffs that admit it and are not taken, and attaches them.
TEST_F(buff_battle, CalcTakesPositionBuffs) {
    object* stub = b.stub_object(0, 2);
    auto admitted = make(1, BUFF_TYPE_CIRCLE);
    auto refused = make(2, BUFF_TYPE_CIRCLE);
    refused->admits = false;
    auto taken = make(3, BUFF_TYPE_CIRCLE);
    for (const auto& p : {admitted, refused, taken}) stub->add_buff(p);
    stub->calc();
    EXPECT_EQ(serials(stub->attached_buffs()), (V{1, 2, 3}));
    EXPECT_EQ(admitted->stub_id, stub->get_id());
    taken->taken = true;
    user->calc();
    EXPECT_EQ(serials(user->attached_buffs()), (V{1}));
    EXPECT_EQ(admitted->attaches, 1);
    EXPECT_EQ(serials(stub->attached_buffs()), (V{2, 3}));
}

// Guards against a terminated buff staying on its owner, and against a buff
// going back to a stub when its user no longer stands on a stub position of
// the skill.
TEST_F(buff_battle, TerminatedBuffsGoBackToTheirStub) {
    object* stub = b.stub_object(0, 2);
    auto circle = make(1, BUFF_TYPE_CIRCLE);
    circle->stub_id = stub->get_id();
    auto never = make(2, BUFF_TYPE_CIRCLE);
    never->stub_id = stub->get_id();
    never->never_return = true;
    user->attached_buffs() = {circle, never};
    circle->term(user, -1, -1);
    never->term(user, -1, -1);
    user->remove_the_marked();
    EXPECT_TRUE(user->attached_buffs().empty());
    EXPECT_EQ(circle->detaches, 1);
    EXPECT_EQ(serials(stub->attached_buffs()), (V{1}));  // reset and back on the stub
    EXPECT_FALSE(circle->is_terminated());

    struct Case {
        const char* what;
        int type;
        bool activated;
        bool allow;
        int user_pos;
        bool returned;
    };
    const Case cases[] = {
        {"circle", BUFF_TYPE_CIRCLE, true, false, 2, true},
        {"fresh ordinary, allowed", BUFF_TYPE_ORDINARY, false, true, 2, true},
        {"fresh ordinary, not allowed", BUFF_TYPE_ORDINARY, false, false, 2, false},
        {"activated ordinary", BUFF_TYPE_ORDINARY, true, true, 2, false},
        {"user off the skill's positions", BUFF_TYPE_CIRCLE, true, true, 5, false},
    };
    for (const Case& c : cases) {
        b.move(user, COMBAT_AREA_FIELD, c.user_pos);
        auto p = make(9, c.type);
        p->stub_id = stub->get_id();
        if (c.activated) p->mark_activated();
        EXPECT_EQ(user->return_buff_to_stub(p, c.allow), c.returned) << c.what;
        b.move(user, COMBAT_AREA_FIELD, 2);
    }
    auto orphan = make(10, BUFF_TYPE_CIRCLE);
    EXPECT_FALSE(user->return_buff_to_stub(orphan, true));  // no stub of origin
}

// Guards against once-only stub buffs outliving their batch, and against a
// stub's removal of a user's circle buffs missing the one its card holds.
TEST_F(buff_battle, StubBuffCleanUp) {
    object* stub = b.stub_object(0, 2);
    auto circle = make(1, BUFF_TYPE_CIRCLE);
    auto once = make(2, BUFF_TYPE_ONCE);
    auto ordinary = make(3);
    stub->attached_buffs() = {circle, once, ordinary};
    auto held_once = make(4, BUFF_TYPE_ONCE);
    user->attached_buffs() = {held_once};
    b.remove_once_stub_buff();
    EXPECT_EQ(serials(stub->attached_buffs()), (V{1}));
    EXPECT_TRUE(held_once->never_return);

    auto aura = make(5, BUFF_TYPE_CIRCLE);
    aura->stub_id = stub->get_id();
    user->attached_buffs() = {aura};
    stub->attached_buffs() = {circle};
    stub->remove_buff(user->get_id());
    EXPECT_TRUE(aura->is_terminated());
    EXPECT_TRUE(aura->removed_by_stub);
    EXPECT_EQ(aura->stub_id, 0);
    EXPECT_TRUE(stub->attached_buffs().empty());
}

// Guards against silence: the counter, the card back at its template
// values, and its non-circle buffs handed back.
TEST_F(buff_battle, Silence) {
    user->set_attack(30);
    user->set_taunt(1);
    user->attached_buffs() = {make(1)};
    user->silent(true);
    EXPECT_EQ(user->data(OD_SILENT), 1);
    EXPECT_EQ(user->get_attack(), 10);
    EXPECT_EQ(user->data(OD_TAUNT), 0);
    EXPECT_TRUE(user->attached_buffs().empty());
    user->silent(false);
    user->silent(false);
    EXPECT_EQ(user->data(OD_SILENT), 0);
}

}  // namespace
}  // namespace battle
