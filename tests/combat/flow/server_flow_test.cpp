// The server-driven battle: the requests and their fields, the replay of
// scripted state changes one per SkillEnd, moves, freezes, the limits and
// the faults the client must survive, the refusals and the snapshot.
#include <gtest/gtest.h>

#include "combat/combat_server.h"
#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"
#include "engine/base/object.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::event_sink;
using fixture::player_scope;
using fixture::recording_sender;
using fixture::scripted_server;
using fixture::store_scope;
using net::MsgId;

using stage_list = std::vector<std::pair<int, int>>;

// The recording sender and combat_reply() work with plain integer ids.
int id_of(MsgId m) { return static_cast<int>(m); }

// Builds one competitor of a begin or snapshot message. The deck is given as pairs of object id
// and card id, so {501, 1001} is card 1001 under server id 501. Each list's count is zeroed before
// use, because push_back() appends at the count. The skill lists stay empty; snapshot() fills them
// for the first camp.
XNetProto::CombatCampetitorInfo competitor_info(int64_t player, std::vector<std::pair<int32_t, int32_t>> deck) {
    XNetProto::CombatCampetitorInfo c;
    c.player_id = player;
    c.npc_id = 0;
    c.level = 3;
    c.info_value = 4;
    c.skin_a = c.aux_value = c.skin_b = 0;
    c.cmd_hp = c.cmd_max_hp = 30;
    c.cmd_sp = c.cmd_max_sp = 10;
    c.cmd_skill_ids.count = 0;
    c.cmd_skill_levels.count = 0;
    c.deck_cards.count = 0;
    for (const auto& [object_id, card_id] : deck) {
        XNetProto::CombatCardInfo card;
        card.object_id = object_id;
        card.card_id = card_id;
        c.deck_cards.push_back(card);
    }
    return c;
}

// A server battle between the local player (camp 0, id 7001) and another
// player; both decks hold card 1001 under server ids 501/502 and 601.
struct server_bed {
    // Sends a begin message through the same entry as the server's and leaves the battle
    // initialised but not begun, so each test calls begin() when it is ready for the first
    // request.
    server_bed() : store(combat_tables::minimal_local_battle()) {
        // combat_begin() ignores a message while a server kind is set, so the kind is cleared
        // first.
        combat::s_type = COMBAT_INVALID;
        XNetProto::SC_Combat_Begin m;
        m.combat_kind = COMBAT_PVP;
        m.combat_tag = 77;
        m.round_config_id = 1;
        m.competitors.count = 0;
        // The local player is listed first and so takes camp 0; the other player takes camp 1.
        m.competitors.push_back(competitor_info(7001, {{501, 1001}, {502, 1001}}));
        m.competitors.push_back(competitor_info(9009, {{601, 1001}}));
        began = combat_begin(m);
        b = current_pvp();
        // A refused begin leaves no battle; the pointer then stays null and the first test reports
        // it.
        if (b) b->init();
    }
    // Runs before the members are destroyed, so the battle ends while its tables, sink and sender
    // still exist. It ends the current battle rather than b, since a rebuild replaces the one b
    // pointed to. Clearing the kind lets the next bed begin.
    ~server_bed() {
        if (combat* c = combat::current()) c->term();
        combat::s_type = COMBAT_INVALID;
    }
    stage_list frame() {
        if (b) b->update(1.0f / 38.0f);
        return sink.stages();
    }
    // Reports the presentation as finished, then runs one frame and returns the stages queued. It
    // goes through current_pvp(), while frame() uses b, so b has to be renewed after a rebuild.
    stage_list skill_end() {
        current_pvp()->skill_end();
        return frame();
    }
    // Every request goes out in an autoreleased cache; the scope drains them.
    eng::ReleasePoolScope pool;
    // The pool above is the first member and is therefore destroyed last, after the sender and
    // everything else declared here.
    store_scope store;
    player_scope player;
    event_sink sink;
    recording_sender sent;
    bool began = false;
    // Not owned: the destructor ends the battle through combat::current().
    pvp* b = nullptr;
};

TEST(CombatServerFlow, BeginFillsTheCampsAndAnEmptyListAsksTheServer) {
    server_bed bed;
    ASSERT_TRUE(bed.began);
    ASSERT_NE(bed.b, nullptr);
    EXPECT_EQ(bed.b->host_camp(), 0);
    EXPECT_EQ(bed.b->get_competitor(1).player_id, 9009);
    // The deck's object ids are kept in message order, because the cards must later carry the
    // server's ids and not local ones.
    EXPECT_EQ(bed.b->get_competitor(0).pool_object_ids, (std::vector<int32_t>{501, 502}));
    // A second begin while a server kind is set is ignored.
    XNetProto::SC_Combat_Begin again;
    again.combat_kind = COMBAT_PVP;
    again.competitors.count = 0;
    EXPECT_FALSE(combat_begin(again));
    EXPECT_EQ(current_pvp(), bed.b);

    ASSERT_TRUE(bed.b->begin());
    // begin() has created the cards of both camps under the server's ids.
    EXPECT_NE(bed.b->find_object(501), nullptr);
    EXPECT_NE(bed.b->find_object(601), nullptr);
    ASSERT_EQ(bed.sent.size(), 1u);
    const auto* end = bed.sent.last<PktCS_Combat_Skill_End>();
    ASSERT_NE(end, nullptr);
    // No state has been entered yet, so round, state and sub-phase are all reported as 0.
    EXPECT_EQ(end->body.round, 0);
    EXPECT_EQ(end->body.state_id, 0);
    EXPECT_EQ(end->body.phase, 0);
    EXPECT_EQ(end->body.session.user_id, 7001);
    EXPECT_EQ(end->body.session.session_key, 0xC0FFEE);
    EXPECT_TRUE(bed.sent.shown(0));
    // The agent idles until the server's first list arrives, where a local battle would already be
    // running state 1.
    EXPECT_EQ(bed.b->agent()->status(), skill_agent::STATUS_IDLE);
}

// Guards the replay loop: one item per SkillEnd, the server told after the
// on phase of deploy, moves applied, freezes replaced, records handed over.
TEST(CombatServerFlow, ScriptedListReplaysOneItemPerSkillEnd) {
    server_bed bed;
    bed.b->begin();
    // Drops the skill-end that begin() sent, so the counts below start at zero.
    bed.sent.clear();
    scripted_server server;
    // Each step takes state, sub-phase and round. The freezes, updates and records that follow a
    // step belong to it and take effect when that item is replayed.
    server.step(COMBAT_STATE_ROUND_BEGIN, 1, 1);
    server.step(COMBAT_STATE_ROUND_DEPLOY, 1, 1);
    server.step(COMBAT_STATE_ROUND_DEPLOY, 2, 1);
    // Given 0 here, the freeze shows on camp 1 and not on camp 0 in the checks below.
    server.freeze(0, 1 << COMBAT_STATE_ROUND_DEPLOY);
    server.step(COMBAT_STATE_ROUND_ENTER, 1, 1);
    // An update lists attribute indexes with their values. OD_ID names the object, and the other
    // pairs are written to it; area and position also move it to the matching slot.
    server.update({{OD_ID, 501}, {OD_AREA, COMBAT_AREA_FIELD}, {OD_POS, 1}});
    server.buff_record(67073, 1, 76, 501, 501, 0, 62, {2, 1, 1, -1});
    // Sub-phases 2 and 3 act on the current state, whatever the item names.
    server.step(COMBAT_STATE_ROUND_FIGHT, 2, 1);
    // Zero hit points do not decide a server battle. After this item the client still asks for
    // more, and the result comes with the end message.
    server.update({{OD_ID, OBJ_ID_CMD_DEFENDER}, {OD_HP, 0}});
    // Read back below: 68098 is the key of the record's queue, 7 arrives as hit_result, and the
    // first value, -10, as values[0] of the first effect.
    server.buff_record(68098, 1, 1, 501, 2, 7, 1, {-10, -10, 0});
    server.send();
    // A state-change message restarts a begun battle with no state yet.
    EXPECT_EQ(bed.frame(), (stage_list{{2, 1}}));
    EXPECT_EQ(bed.b->round(), 1);
    EXPECT_TRUE(bed.frame().empty());  // waits for the presentation
    EXPECT_EQ(bed.skill_end(), (stage_list{{5, 1}}));
    EXPECT_EQ(bed.skill_end(), (stage_list{{5, 2}}));
    // Neither {2, 1} nor {5, 1} sent anything; the one message so far reports state 5, sub-phase
    // 2.
    ASSERT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_Skill_End)), 1u);
    const auto* told = bed.sent.last<PktCS_Combat_Skill_End>();
    EXPECT_EQ(told->body.state_id, 5);
    EXPECT_EQ(told->body.phase, 2);
    EXPECT_TRUE(bed.b->test_freezed(1, 1, COMBAT_STATE_ROUND_DEPLOY));
    EXPECT_FALSE(bed.b->test_freezed(0, 1, COMBAT_STATE_ROUND_DEPLOY));
    EXPECT_EQ(bed.skill_end(), (stage_list{{6, 1}}));
    EXPECT_FALSE(bed.b->test_freezed(1, 1, COMBAT_STATE_ROUND_DEPLOY));  // replaced by the next item
    // The update took card 501 from the pool to field position 1 of its camp.
    EXPECT_EQ(bed.b->field_object(0, 1), bed.b->find_object(501));
    ASSERT_EQ(bed.b->agent()->record_queues().count(67073), 1u);
    // The item named the fight state, yet the stage shows 6, the state entered by the item before
    // it.
    EXPECT_EQ(bed.skill_end(), (stage_list{{6, 2}}));
    EXPECT_EQ(bed.b->cmd(1)->get_hp(), 0);
    const auto& q = bed.b->agent()->record_queues().at(68098);
    ASSERT_EQ(q.groups[1].batches.size(), 1u);
    const auto& buff = static_cast<const record_buff&>(*q.groups[1].batches[0].entries[0]);
    EXPECT_EQ(buff.hit_result, 7);
    EXPECT_EQ(buff.effects[0]->values[0], -10);
    // The list runs dry: the server is told, the flow waits.
    EXPECT_TRUE(bed.skill_end().empty());
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_Skill_End)), 2u);
    EXPECT_EQ(bed.b->agent()->status(), skill_agent::STATUS_IDLE);
    // The end decides the battle and tells the presentation.
    XNetProto::SC_Combat_End end;
    end.combat_result = COMBAT_RESULT_ATTACKER_WIN;
    // Accepted because the battle has begun; before that the same message is refused.
    EXPECT_TRUE(combat_server_end(end));
    EXPECT_EQ(bed.b->result(), COMBAT_RESULT_ATTACKER_WIN);
    bool exit_seen = false;
    for (const auto& e : bed.sink.deliver())
        if (e.first == GED_COMBAT_GAME_EXIT && e.second == std::vector<std::string>{"ShowEnd"}) exit_seen = true;
    EXPECT_TRUE(exit_seen);
    // Once decided no skill-end goes out.
    bed.b->send_skill_end();
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_Skill_End)), 2u);
}

// The updates arrive one after the other: 501 is told to go to 2 while 502 still stands there, and
// only then is 502 sent to 1. Neither card may push the other out of the field or clear the slot
// the other has just taken.
TEST(CombatServerFlow, TwoCardsTradeSlotsInOneItem) {
    server_bed bed;
    bed.b->begin();
    object* a = bed.b->find_object(501);
    object* c = bed.b->find_object(502);
    bed.b->add(a, 0, COMBAT_AREA_FIELD, 1);
    bed.b->add(c, 0, COMBAT_AREA_FIELD, 2);
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_ENTER, 1, 1);
    server.update({{OD_ID, 501}, {OD_POS, 2}});
    server.update({{OD_ID, 502}, {OD_POS, 1}});
    server.send();
    bed.frame();
    EXPECT_EQ(bed.b->field_object(0, 2), a);
    EXPECT_EQ(bed.b->field_object(0, 1), c);
    // The slots and the cards' own position attributes have to agree, so both are checked.
    EXPECT_EQ(a->get_pos(), 2);
    EXPECT_EQ(c->get_pos(), 1);
}

TEST(CombatServerFlow, ACampChangeLeavesTheOldCampsSlot) {
    server_bed bed;
    bed.b->begin();
    object* a = bed.b->find_object(501);
    bed.b->add(a, 0, COMBAT_AREA_FIELD, 3);
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_ENTER, 1, 1);
    // Camp, area and position change in one update, so the slot to clear, position 3 of camp 0,
    // has to be found from the values held before it.
    server.update({{OD_ID, 501}, {OD_COMBATCAMP, 1}, {OD_AREA, COMBAT_AREA_FIELD}, {OD_POS, 2}});
    server.send();
    bed.frame();
    EXPECT_EQ(bed.b->field_object(0, 3), nullptr);
    EXPECT_EQ(bed.b->field_object(1, 2), a);
    EXPECT_EQ(a->get_combatcamp(), 1);
}

// Guards the faults a server item must not turn into a crash or a stall.
TEST(CombatServerFlow, BadItemsAreSkippedOrResynchronised) {
    server_bed bed;
    bed.b->begin();
    bed.sent.clear();
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_BEGIN, 2, 1);  // no current state: nothing
    server.step(13, 1, 1);                        // no such state: dropped
    server.step(COMBAT_STATE_ROUND_BEGIN, 1, 1);
    server.update({{OD_ID, 501}, {200, 9}, {OD_ATTACK, 42}});  // index 200 skipped
    // One item is taken per frame here without any skill_end() between them: the first two start
    // no presentation that would have to be waited for.
    server.send();
    EXPECT_TRUE(bed.frame().empty());
    EXPECT_EQ(bed.b->current_state(), nullptr);
    EXPECT_TRUE(bed.frame().empty());
    // After both bad items exactly one snapshot request is out.
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_All_Info)), 1u);
    const auto* resync = bed.sent.last<PktCS_Combat_All_Info>();
    // The request carries -1 for round and state instead of the battle's current values.
    EXPECT_EQ(resync->body.round, -1);
    EXPECT_EQ(resync->body.state_id, -1);
    EXPECT_EQ(bed.frame(), (stage_list{{2, 1}}));
    // The unknown index is passed over by itself; the attack value that follows it in the same
    // update is still applied.
    EXPECT_EQ(bed.b->find_object(501)->get_attack(), 42);
}

TEST(CombatServerFlow, SkillSelectEntersWithItsLimitAndCountsDown) {
    server_bed bed;
    bed.b->begin();
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_SKILL_SELECT, 1, 1);
    server.send();
    // Stage 7 is the skill selection, which starts with a limit of 45.
    EXPECT_EQ(bed.frame(), (stage_list{{7, 1}}));
    // Entered during that frame's update, which already counted one frame.
    EXPECT_NEAR(bed.b->state_timer(), 45.0f - 1.0f / 38.0f, 0.001f);
    for (int i = 0; i < 38; ++i) bed.frame();
    // Thirty-eight more frames of 1/38 take off 1, leaving about 43.97. The tolerance is wider
    // than above because rounding adds up over the many subtractions.
    EXPECT_NEAR(bed.b->state_timer(), 44.0f - 1.0f / 38.0f, 0.01f);
}

// Only a server-driven battle takes state changes.
TEST(CombatServerFlow, StateChangesNeverStepALocalBattle) {
    store_scope store(combat_tables::minimal_local_battle());
    // The kind is set before instance() is called, so that the battle obtained is the local one.
    combat::s_type = COMBAT_PVE;
    combat* local = combat::instance();
    local->init();
    local->begin();
    ASSERT_EQ(local->agent()->status(), skill_agent::STATUS_RUNNING);
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_DEPLOY, 1, 3);
    server.send();
    // The list is refused altogether: the agent keeps running state 1 and the deploy step is not
    // taken over.
    EXPECT_EQ(local->agent()->status(), skill_agent::STATUS_RUNNING);
    EXPECT_EQ(local->current_state_id(), COMBAT_STATE_BEGIN);
    // No bed stands around this battle, so it has to be ended by hand.
    local->term();
}

// One row per request: send calls the method, fields renders the last message as the expected
// type, and want is the text that must occur in it. The plain function pointers accept both
// lambdas without captures and instances of describe().
struct sender_case {
    const char* name;
    MsgId id;
    void (*send)(pvp&);
    std::string (*fields)(const recording_sender&);
    std::string want;
};

// Renders the body of the last message of type Msg through its record description. Without such a
// message it returns "missing", so the comparison fails with a readable text instead of reading a
// null pointer.
template <class Msg>
std::string describe(const recording_sender& s) {
    const Msg* m = s.last<Msg>();
    if (!m) return "missing";
    std::string out;
    net::describeBody(netRecordDesc(&m->body), &m->body, out);
    return out;
}

// Guards each request's fields, and that no body text carries the key.
TEST(CombatServerFlow, EachSenderFillsItsFields) {
    server_bed bed;
    bed.b->begin();
    bed.b->set_round(3);
    // Round, state and sub-phase are set by hand to 3, 5 and 2, three different values, so swapped
    // fields would show in the text.
    bed.b->set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    // Note the argument order of send_redeploy_card(): the new position comes before the old one,
    // so (501, 3, 2) gives pos=3 and old_pos=2. A cancel names the position alone and sends
    // card_id=0.
    const sender_case cases[] = {
        {"skill end", MsgId::PktCS_Combat_Skill_End, [](pvp& p) { p.send_skill_end(); },
         describe<PktCS_Combat_Skill_End>, "round=3, state_id=5, phase=2"},
        {"blink", MsgId::PktCS_Combat_Blink_Card, [](pvp& p) { p.send_blink_card(501, 4); },
         describe<PktCS_Combat_Blink_Card>, "round=3, state_id=5, card_id=501, pos=4"},
        {"deploy", MsgId::PktCS_Combat_Deploy_Card, [](pvp& p) { p.send_deploy_card(501, 2); },
         describe<PktCS_Combat_Deploy_Card>, "round=3, state_id=5, card_id=501, pos=2"},
        {"redeploy", MsgId::PktCS_Combat_Redeploy_Card, [](pvp& p) { p.send_redeploy_card(501, 3, 2); },
         describe<PktCS_Combat_Redeploy_Card>, "round=3, state_id=5, card_id=501, pos=3, old_pos=2"},
        {"cancel", MsgId::PktCS_Combat_Cancel_Deploy_Card, [](pvp& p) { p.send_cancel_deploy_card(3); },
         describe<PktCS_Combat_Cancel_Deploy_Card>, "round=3, state_id=5, card_id=0, pos=3"},
        {"select", MsgId::PktCS_Combat_Select_Skill, [](pvp& p) { p.send_select_skill(801); },
         describe<PktCS_Combat_Select_Skill>, "round=3, skill_id=801"},
        {"cancel skill", MsgId::PktCS_Combat_Cancel_Skill, [](pvp& p) { p.send_clr_select_skill(); },
         describe<PktCS_Combat_Cancel_Skill>, "round=3"},
        {"add target", MsgId::PktCS_Combat_Add_Skill_Target, [](pvp& p) { p.send_add_target(601); },
         describe<PktCS_Combat_Add_Skill_Target>, "round=3, reserved=0, target_id=601"},
        {"clear targets", MsgId::PktCS_Combat_Clear_Skill_Target, [](pvp& p) { p.send_clr_target(); },
         describe<PktCS_Combat_Clear_Skill_Target>, "round=3, reserved=0"},
        {"done", MsgId::PktCS_Combat_Operation_Done, [](pvp& p) { p.send_operation_done(); },
         describe<PktCS_Combat_Operation_Done>, "round=3, state_id=5"},
    };
    for (const sender_case& c : cases) {
        // Cleared for each row, so that exactly one message must come from each call.
        bed.sent.clear();
        c.send(*bed.b);
        ASSERT_EQ(bed.sent.size(), 1u) << c.name;
        EXPECT_EQ(bed.sent.id(0), id_of(c.id)) << c.name;
        EXPECT_TRUE(bed.sent.shown(0)) << c.name;
        std::string text = c.fields(bed.sent);
        // The wanted text is a part of the body's text, since the body also holds fields that are
        // not compared here.
        EXPECT_NE(text.find(c.want), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find(std::to_string(0xC0FFEE)), std::string::npos) << c.name;
    }
}

TEST(CombatServerFlow, LocalEchoThenRefusalAsksForTheSnapshot) {
    server_bed bed;
    bed.b->begin();
    object* card = bed.b->find_object(501);
    // The card starts in the pool. It is put into the hand, and one deployment is granted below,
    // so that deploy_card() accepts it.
    bed.b->move(card, COMBAT_AREA_HAND, -1);
    bed.b->set_round(1);
    bed.b->set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    static_cast<object_cmd*>(bed.b->cmd(0))->set_deploynum(1);
    bed.sent.clear();
    EXPECT_TRUE(bed.b->deploy_card(0, 501, 1));
    // Applied at once, sent before any answer.
    EXPECT_EQ(bed.b->get_deployed_pos(501), 1);
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_Deploy_Card)), 1u);
    // Any answer but 0 refuses the deployment. The card was already placed locally, so the client
    // asks for the full state to get back in line with the server.
    EXPECT_TRUE(combat_reply(id_of(MsgId::PktSC_Combat_Deploy_Card), 5));
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_All_Info)), 1u);
    // Replies that ask for nothing, or accept.
    EXPECT_FALSE(combat_reply(id_of(MsgId::PktSC_Combat_Deploy_Card), 0));
    EXPECT_FALSE(combat_reply(id_of(MsgId::PktSC_Combat_Skill_End), 3));
    EXPECT_TRUE(combat_reply(id_of(MsgId::PktSC_Combat_Skill_End), 29));
    EXPECT_TRUE(combat_reply(id_of(MsgId::PktSC_Combat_Surrender), 1));
    // Three requests so far: the refused deployment with 5, the skill-end with 29 and the
    // surrender with 1. The accepted deployment and the skill-end answered with 3 added none.
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_All_Info)), 3u);
    // A refused selection or target is undone locally.
    object* c = bed.b->cmd(0);
    c->set_cmdskillselected(801);
    c->add_cmdskilltarget(601);
    c->add_cmdskilltarget(1);
    // The third argument names the refused target; that one is taken out and target 1 stays.
    EXPECT_TRUE(combat_reply(id_of(MsgId::PktSC_Combat_Add_Skill_Target), 1, 601));
    EXPECT_EQ(*c->get_cmdskilltarget(), (std::vector<int32_t>{1}));
    // Undoing the selection also clears the remaining targets, as they belonged to the refused
    // skill.
    EXPECT_TRUE(combat_reply(id_of(MsgId::PktSC_Combat_Select_Skill), 1));
    EXPECT_EQ(c->get_cmdskillselected(), 0);
    EXPECT_TRUE(c->get_cmdskilltarget()->empty());
    // Done is sent; the phase end is the server's.
    bed.b->operation_done(0);
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_Operation_Done)), 1u);
    // In a local battle a finished operation can finish the agent's step; here the sub-phase stays
    // at 2 until the server sends the next item.
    EXPECT_EQ(bed.b->sub_phase(), 2);
}

// The bed has been initialised but begin() was not called. The end message then decides nothing,
// and the client asks for the full state instead.
TEST(CombatServerFlow, EndBeforeBeginAsksForTheSnapshot) {
    server_bed bed;
    XNetProto::SC_Combat_End end;
    end.combat_result = 1;
    EXPECT_FALSE(combat_server_end(end));
    EXPECT_EQ(bed.b->result(), COMBAT_RESULT_UNDECIDED);
    EXPECT_EQ(bed.sent.count(id_of(MsgId::PktCS_Combat_All_Info)), 1u);
}

// Describes a battle resumed in round 2, in the deploy state at sub-phase 2 with 30 left on its
// timer. Decks list all cards of a camp, while the hand and field lists tell where some of them
// are: 502 is in the hand and 501 on the field, so 503 and 601, named in neither, belong in the
// pool.
XNetProto::SC_Combat_All_Info snapshot() {
    XNetProto::SC_Combat_All_Info m;
    m.result = 0;
    // Differs from the 77 of the bed's begin message, so the rebuilt battle can be told from the
    // old one.
    m.combat_tag = 88;
    m.round_config_id = 1;
    m.combat_kind = COMBAT_PVP;
    m.state_id = COMBAT_STATE_ROUND_DEPLOY;
    m.phase = 2;
    m.round = 2;
    m.state_time_left = 30;
    m.competitors.count = 0;
    m.competitors.push_back(competitor_info(7001, {{501, 1001}, {502, 1001}, {503, 1001}}));
    // Skill ids and levels are parallel lists: index 0 holds skill 801 and its level 1.
    m.competitors[0].cmd_skill_ids.push_back(801);
    m.competitors[0].cmd_skill_levels.push_back(1);
    m.competitors.push_back(competitor_info(9009, {{601, 1001}}));
    m.camps.count = 0;
    for (int camp = 0; camp < 2; ++camp) {
        XNetProto::CombatCampInfo info;
        info.deploy_num = camp == 0 ? 1 : 0;
        info.stub_ids.count = 0;
        // Seven stubs per camp, for positions 0 to 6, each with its own id: camp 1, position 3
        // gives 1000 + 100 + 3 = 1103.
        for (int p = 0; p < 7; ++p) info.stub_ids.push_back(1000 + camp * 100 + p);
        info.hand_cards.count = 0;
        info.graveyard_cards.count = 0;
        info.field_cards.count = 0;
        if (camp == 0) {
            XNetProto::CombatCardInfo hand;
            hand.object_id = 502;
            hand.card_id = 1001;
            info.hand_cards.push_back(hand);
            XNetProto::CombatFieldCardInfo f;
            f.object_id = 501;
            f.card_id = 1001;
            f.pos = 2;
            f.attack = 7;
            f.hp = 3;
            f.max_hp = 10;
            f.extra_ids.count = 0;
            info.field_cards.push_back(f);
        }
        m.camps.push_back(info);
    }
    m.deployed.count = 0;
    XNetProto::CombatCardPos d;
    d.object_id = 502;
    d.pos = 1;
    // A planned deployment leaves the card in the hand; what marks it is the stub at position 1,
    // which holds the id 502.
    m.deployed.push_back(d);
    m.blinks.count = 0;
    XNetProto::CombatCardPos bl;
    bl.object_id = 501;
    bl.pos = 5;
    // Card 501 still stands at position 2; 5 is kept on it as the position it is to blink to.
    m.blinks.push_back(bl);
    m.selected_cmd_skill = 801;
    m.cmd_skill_targets.count = 0;
    m.cmd_skill_targets.push_back(601);
    m.urgent_support = 1;
    return m;
}

// Guards the rebuild over a running battle: a new battle whose every object
// stands in the one list its attributes name, with the server's ids.
TEST(CombatServerFlow, SnapshotRebuildsARunningBattleConsistently) {
    // The old battle is brought into state 2 first, so the rebuild has to replace a battle in
    // progress.
    server_bed bed;
    bed.b->begin();
    scripted_server server;
    server.step(COMBAT_STATE_ROUND_BEGIN, 1, 1);
    server.send();
    bed.frame();
    // Throws away the old battle's events, so the "Renew" event looked for below can only come
    // from the rebuild.
    bed.sink.deliver();
    EXPECT_EQ(combat_rebuild(snapshot(), true), rebuild_result::rebuilt);
    pvp* p = current_pvp();
    ASSERT_NE(p, nullptr);
    bed.b = p;  // the old battle is gone
    EXPECT_EQ(p->battle_number(), 88);
    EXPECT_TRUE(p->begin_status());
    EXPECT_NE(p->agent(), nullptr);
    p->init();  // once more keeps the one agent
    EXPECT_EQ(p->current_state_id(), COMBAT_STATE_ROUND_DEPLOY);
    EXPECT_EQ(p->sub_phase(), 2);
    EXPECT_EQ(p->round(), 2);
    EXPECT_NEAR(p->state_timer(), 30.0f, 0.001f);
    for (int camp = 0; camp < 2; ++camp)
        for (int pos = 0; pos < 7; ++pos) EXPECT_EQ(p->stub_object(camp, pos)->get_id(), 1000 + camp * 100 + pos);
    EXPECT_EQ(p->field_object(0, 2)->get_id(), 501);
    EXPECT_EQ(p->field_object(0, 2)->get_attack(), 7);
    EXPECT_EQ(p->field_object(0, 2)->get_hp(), 3);
    EXPECT_EQ(p->find_object(502)->get_area(), COMBAT_AREA_HAND);
    EXPECT_EQ(p->find_object(503)->get_area(), COMBAT_AREA_POOL);
    EXPECT_EQ(p->find_object(601)->get_area(), COMBAT_AREA_POOL);
    EXPECT_EQ(p->stub_object(0, 1)->get_deploycard(), 502);
    EXPECT_EQ(p->find_object(501)->data(OD_BLINKPOS), 5);
    auto* c = static_cast<object_cmd*>(p->cmd(0));
    EXPECT_EQ(c->get_cmdskillselected(), 801);
    EXPECT_TRUE(c->get_skill_urgent_flag());
    EXPECT_EQ(*c->get_cmdskilltarget(), (std::vector<int32_t>{601}));
    EXPECT_EQ(c->get_deploynum(), 1);
    // Each object stands in exactly the list its attributes name.
    for (const auto& [id, o] : p->objects()) {
        // Looks for the object in every area list of both camps. No hit would mean it was lost,
        // and two that it was entered in a second list without leaving the first.
        int hits = 0;
        for (int camp = 0; camp < 2; ++camp)
            for (int area = 0; area < COMBAT_AREA_NUM; ++area)
                for (object* x : p->obj_area(camp, area))
                    if (x == o.get()) {
                        ++hits;
                        EXPECT_EQ(camp, o->get_combatcamp()) << id;
                        EXPECT_EQ(area, o->get_area()) << id;
                    }
        EXPECT_EQ(hits, 1) << id;
    }
    bool renew = false;
    for (const auto& e : bed.sink.deliver())
        if (e.first == GED_COMBAT_SCENE_RESET && e.second == std::vector<std::string>{"Renew"}) renew = true;
    EXPECT_TRUE(renew);
    // The replay goes on with the next server step.
    scripted_server next;
    // Sub-phase 3 acts on the current state, so this works only if the rebuild has really entered
    // the deploy state.
    next.step(COMBAT_STATE_ROUND_DEPLOY, 3, 2);
    next.send();
    EXPECT_EQ(bed.frame(), (stage_list{{5, 3}}));
}

// Result 32 is ignored while 4 counts as a failure. With a good result the state decides: 0 and 40
// name no state to resume, so these snapshots are ignored as well.
TEST(CombatServerFlow, SnapshotsThatResumeNothing) {
    server_bed bed;
    XNetProto::SC_Combat_All_Info m = snapshot();
    m.result = 32;
    EXPECT_EQ(combat_rebuild(m, false), rebuild_result::ignored);
    m = snapshot();
    m.result = 4;
    EXPECT_EQ(combat_rebuild(m, false), rebuild_result::failed);
    m = snapshot();
    m.state_id = 0;
    EXPECT_EQ(combat_rebuild(m, false), rebuild_result::ignored);
    m.state_id = 40;
    EXPECT_EQ(combat_rebuild(m, false), rebuild_result::ignored);
    EXPECT_EQ(current_pvp(), bed.b);  // the running battle stays
}

}  // namespace
}  // namespace battle
