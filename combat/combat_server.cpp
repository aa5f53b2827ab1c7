/*
 * Turns the server's combat messages into calls on the current battle. A begin message sets the
 * combat kind and fills both camps; after it, state changes are queued on the battle and an end
 * message decides it. A snapshot takes the other road: it ends the old battle, makes a new one and
 * puts each card where the server says it lies. The static combat kind is shared by begin and
 * rebuild, and has to be set before the battle is asked for, because the kind decides whether one
 * is created.
 */
#include "combat/combat_server.h"

#include <set>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"
#include "net/messages/combat_resync.h"
#include "net/messages/messages.h"

namespace battle {

namespace {

// Copies one competitor of a message into the battle's record of that camp. The host camp is set
// only when the player id is the local player's, so if neither competitor matches it stays as it
// was.
void fill_competitor(combat& b, int camp, const XNetProto::CombatCampetitorInfo& in, int64_t me) {
    if (in.player_id == me) b.host_camp(camp);
    competitor& c = b.get_competitor(camp);
    c.player_id = in.player_id;
    // A positive npc id is what marks a computer player; 0 or below means a person.
    c.computer = in.npc_id > 0;
    c.npc_id = in.npc_id;
    c.name = in.name.str();
    c.level = in.level;
    c.value2 = in.info_value;
    c.skin1 = in.skin_a;
    c.skin_server = in.aux_value;
    c.skin2 = in.skin_b;
    c.camp = static_cast<int8_t>(camp);
    c.hp = static_cast<uint16_t>(in.cmd_hp);
    c.maxhp = static_cast<uint16_t>(in.cmd_max_hp);
    c.sp = static_cast<uint16_t>(in.cmd_sp);
    c.maxsp = static_cast<uint16_t>(in.cmd_max_sp);
    c.cmd_skill_ids.assign(in.cmd_skill_ids.begin(), in.cmd_skill_ids.end());
    c.cmd_skill_levels.assign(in.cmd_skill_levels.begin(), in.cmd_skill_levels.end());
    // The record may have been filled before, so both lists start empty. They grow in step: index
    // i in each names the same card, and the pool set-up in combat_rebuild relies on that pairing.
    c.pool_object_ids.clear();
    c.pool_card_ids.clear();
    for (const XNetProto::CombatCardInfo& card : in.deck_cards) {
        c.pool_object_ids.push_back(card.object_id);
        c.pool_card_ids.push_back(card.card_id);
    }
}

}  // namespace

// Looks at the existing battle without creating one. The cast rests on is_pvp, so callers get null
// for a local battle as well as for none.
pvp* current_pvp() {
    combat* b = combat::current();
    return b && b->is_pvp() ? static_cast<pvp*>(b) : nullptr;
}

bool combat_begin(const XNetProto::SC_Combat_Begin& msg) {
    if (combat::server_combat_type(combat::s_type)) return false;
    if (!combat::server_combat_type(msg.combat_kind)) return false;
    // The kind must be set before the next call, as instance() creates a battle only for a valid
    // kind.
    combat::s_type = msg.combat_kind;
    combat* b = combat::instance();
    if (!b) return false;
    b->set_kind(msg.combat_kind);
    int64_t me = current_player_values().id;
    // The place in the message is the camp: entry 0 is the attacker, entry 1 the defender. A
    // missing entry leaves that camp's record alone, but its round configuration is still set.
    for (int camp = 0; camp < 2; ++camp) {
        b->init_round_config(camp, msg.round_config_id);
        if (camp < msg.competitors.size()) fill_competitor(*b, camp, msg.competitors[camp], me);
    }
    return true;
}

void combat_state_changed(const XNetProto::SC_Combat_State_Changed& msg) {
    // Only a server-driven battle replays the server's steps; a local battle
    // must never be stepped by a stray message.
    pvp* p = current_pvp();
    if (!p) return;
    // Items are queued before the agent is looked at, so they are kept even when there is no agent
    // to wake.
    for (const XNetProto::StateChangeItem& item : msg.items) p->add_state_list(item);
    skill_agent* a = p->agent();
    if (!a) return;
    // Marking the agent finished is what lets the queued items go on. A battle that has neither a
    // state nor its begin flag is left alone, and its items wait.
    if (p->current_state_id() != 0)
        a->set_status(skill_agent::STATUS_FINISHED);
    else if (p->begin_status() && a->status() == skill_agent::STATUS_IDLE)
        a->set_status(skill_agent::STATUS_FINISHED);  // begun, waiting for its first step
}

// The checks on result, state and kind come before the old battle is ended, so a snapshot they
// turn down leaves it running. After that the order is: new battle, cards of both camps, state and
// timer, then the host player's own pending choices.
rebuild_result combat_rebuild(const XNetProto::SC_Combat_All_Info& msg, bool combat_state_current) {
    if (msg.result == 32) return rebuild_result::ignored;
    if (msg.result != 0) return rebuild_result::failed;
    // A snapshot of no battle, or of a moment the client does not know,
    // leaves nothing to resume.
    if (msg.state_id < COMBAT_STATE_BEGIN || msg.state_id > COMBAT_STATE_END) return rebuild_result::ignored;
    if (!combat::server_combat_type(msg.combat_kind)) return rebuild_result::failed;

    // The old battle ends from out here, never from inside one of its methods.
    if (combat* old = combat::current()) old->term();
    // Set before instance() for the same reason as in combat_begin. The cast to pvp holds because
    // the kind was checked above to be a server-driven one.
    combat::s_type = msg.combat_kind;
    auto* p = static_cast<pvp*>(combat::instance());
    if (!p) return rebuild_result::failed;
    p->init();
    // The begin step is not replayed here, so the flag is set by hand. Without it
    // combat_server_end would ask for another snapshot instead of ending the battle.
    p->set_begin_status(true);
    p->set_kind(msg.combat_kind);
    // The snapshot names the battle it belongs to.
    p->set_battle_number(msg.combat_tag);
    if (combat_state_current) combat::queue_game_event(GED_COMBAT_SCENE_RESET, {"Renew"});

    int64_t me = current_player_values().id;
    for (int camp = 0; camp < 2; ++camp) {
        p->init_round_config(camp, msg.round_config_id);
        if (camp < msg.competitors.size()) fill_competitor(*p, camp, msg.competitors[camp], me);
        // A copy, so nothing done to the battle below can change the lists being walked.
        const competitor comp = p->get_competitor(camp);
        // Object ids already put in the hand, graveyard or field. The pool is the deck without
        // them: with deck ids 101, 102 and 103 and 102 in the hand, 101 and 103 go to the pool.
        // Without camp data the set stays empty and the whole deck becomes the pool.
        std::set<int32_t> placed;
        if (camp < msg.camps.size()) {
            const XNetProto::CombatCampInfo& info = msg.camps[camp];
            // The index in the list is the board position, so entries past position 6 are dropped.
            for (uint16_t pos = 0; pos < info.stub_ids.size() && pos < COMBAT_SLOT_NUM; ++pos) {
                if (object_stub* s = p->new_object_stub(camp, info.stub_ids[pos]))
                    p->add(s, camp, COMBAT_AREA_STUB, pos);
            }
            object_cmd* c = p->new_object_cmd(comp.cmd_skill_ids, comp.cmd_skill_levels,
                                              static_cast<int>(comp.cmd_skill_ids.size()), camp);
            if (c) {
                // The commander takes field position 0, which is why the field cards below are
                // accepted only at 1 to 6.
                p->add(c, camp, COMBAT_AREA_FIELD, 0);
                c->set_deploynum(info.deploy_num);
            }
            for (const XNetProto::CombatCardInfo& h : info.hand_cards)
                if (object_card* o = p->new_object_card(h.card_id, camp, h.object_id)) {
                    p->add(o, camp, COMBAT_AREA_HAND, -1);
                    placed.insert(h.object_id);
                }
            for (const XNetProto::CombatCardInfo& g : info.graveyard_cards)
                if (object_card* o = p->new_object_card(g.card_id, camp, g.object_id)) {
                    p->add(o, camp, COMBAT_AREA_GRAVEYARD, -1);
                    placed.insert(g.object_id);
                }
            for (const XNetProto::CombatFieldCardInfo& f : info.field_cards) {
                if (f.pos < 1 || f.pos > 6) continue;
                if (object_card* o = p->new_object_card(f.card_id, camp, f.object_id)) {
                    p->add(o, camp, COMBAT_AREA_FIELD, f.pos);
                    // The snapshot's values are written after the card has been added, so they
                    // replace whatever the new card started with.
                    o->set_attack(f.attack);
                    o->set_hp(f.hp);
                    o->set_maxhp(f.max_hp);
                    placed.insert(f.object_id);
                }
            }
        }
        // The rest of the deck is the pool.
        for (std::size_t i = 0; i < comp.pool_object_ids.size() && i < comp.pool_card_ids.size(); ++i) {
            if (placed.count(comp.pool_object_ids[i])) continue;
            if (object_card* o = p->new_object_card(comp.pool_card_ids[i], camp, comp.pool_object_ids[i]))
                p->add(o, camp, COMBAT_AREA_POOL, -1);
        }
    }
    p->set_round(msg.round);
    p->set_state_timer(static_cast<float>(msg.state_time_left));
    p->jump_state(msg.state_id, msg.phase);
    // Set a second time so that the server's remaining time stands, whatever the jump did to the
    // timer.
    p->set_state_timer(static_cast<float>(msg.state_time_left));
    int host = p->host_camp();
    // Pending deployments, blinks and the skill choice are restored for the host camp only; with
    // no valid host camp they are skipped.
    if (valid_camp(host)) {
        for (const XNetProto::CombatCardPos& d : msg.deployed)
            if (object* s = p->stub_object(host, d.pos)) s->set_deploycard(d.object_id);
        for (const XNetProto::CombatCardPos& bl : msg.blinks)
            if (object* o = p->find_object(bl.object_id)) o->set_blinkpos(bl.pos);
        if (auto* c = static_cast<object_cmd*>(p->cmd(host))) {
            c->set_cmdskillselected(msg.selected_cmd_skill);
            c->set_skill_urgent_flag(msg.urgent_support != 0);
            // Old targets are cleared first so that the list ends up exactly as the message gives
            // it.
            c->clr_cmdskilltarget();
            for (int32_t t : msg.cmd_skill_targets) c->add_cmdskilltarget(t);
        }
    }
    return rebuild_result::rebuilt;
}

bool combat_server_end(const XNetProto::SC_Combat_End& msg) {
    pvp* p = current_pvp();
    if (!p) return false;
    // An end for a battle that never began means the client has missed steps, so it asks for a
    // snapshot and leaves the battle undecided.
    if (!p->begin_status()) {
        p->request_resync();
        return false;
    }
    p->end(msg.combat_result);
    return true;
}

void combat_request_resync() {
    if (pvp* p = current_pvp()) p->request_resync();
}

bool combat_reply(int message_id, int32_t result, int32_t target_id) {
    combat* b = combat::current();
    if (!b) return false;
    // Tested before the success exit below, because the helper judges by message id and result
    // together. A refused surrender is added here by hand.
    if (net::combatReplyAsksResync(message_id, result) ||
        (message_id == static_cast<int>(net::MsgId::PktSC_Combat_Surrender) && result != 0)) {
        combat_request_resync();
        return true;
    }
    if (result == 0) return false;
    int host = b->host_camp();
    if (message_id == static_cast<int>(net::MsgId::PktSC_Combat_Select_Skill)) {
        // A refused selection drops its targets too, since they belonged to the skill that was not
        // accepted.
        if (object* c = b->cmd(host)) {
            c->set_cmdskillselected(0);
            c->clr_cmdskilltarget();
        }
        return true;
    }
    if (message_id == static_cast<int>(net::MsgId::PktSC_Combat_Add_Skill_Target)) {
        // Takes back only the refused target; the selected skill and its other targets stay.
        b->del_cmd_skill_target(host, target_id);
        return true;
    }
    return false;
}

}  // namespace battle
