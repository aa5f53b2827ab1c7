// The server-driven battle: the server's state changes are replayed one per
// presentation cycle, and the local player's operations are applied at once
// and sent as requests.
#include <memory>

#include "combat/combat.h"
#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"
#include "engine/base/diagnostics.h"
#include "net/messages/combat_resync.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"

namespace battle {

// A sender assigned through this reference takes over from the network: send_request tries it
// first and turns to CNetworkManager only while it is empty. The local static is built on first
// use, so the reference is valid even during static initialisation.
request_sender& combat_request_sender() {
    static request_sender sender;
    return sender;
}

namespace {

// Fills the session header, wraps the message in an autoreleased cache and
// hands it on with the waiting indicator shown. Bodies are never logged:
// every one carries the session key.
template <class Msg>
void send_request(std::unique_ptr<Msg> msg) {
    // The header is filled here and not in the senders, so a new sender only has to set its own
    // body fields. The message type must have a body with a session in it, or the template does
    // not compile.
    player_values me = current_player_values();
    msg->body.session.user_id = me.id;
    msg->body.session.session_key = static_cast<int32_t>(me.session_key);
    // release() gives up the unique_ptr's ownership, so the cache is the only holder from here on.
    // After autorelease() this function must not release the cache itself. With neither a sender
    // nor a network manager the request is dropped without an error.
    auto* cache = new CMsgCache(msg.release());
    cache->autorelease();
    request_sender& sender = combat_request_sender();
    if (sender)
        sender(cache, true);
    else if (CNetworkManager* net = CNetworkManager::SharedManager())
        net->SendMessage(cache, true);
}

}  // namespace

// ---- the senders ----

void pvp::send_skill_end() {
    // Tells the server which round, state and phase have been shown. Once the battle has a result
    // there is nothing left to wait for, so the replay running dry after the end sends nothing.
    if (m_result != COMBAT_RESULT_UNDECIDED) return;
    auto m = std::make_unique<PktCS_Combat_Skill_End>();
    m->body.round = m_round;
    m->body.state_id = static_cast<int8_t>(current_state_id());
    m->body.phase = m_sub_phase;
    send_request(std::move(m));
}

void pvp::send_blink_card(int32_t card_id, int pos) {
    auto m = std::make_unique<PktCS_Combat_Blink_Card>();
    m->body.round = m_round;
    m->body.state_id = static_cast<int8_t>(current_state_id());
    m->body.card_id = card_id;
    m->body.pos = static_cast<int8_t>(pos);
    send_request(std::move(m));
}

// The position travels as one signed byte, here and in the other card messages, so it must fit
// -128 to 127. Round and state are read at the time of sending, which ties the request to the
// moment the player acted.
void pvp::send_deploy_card(int32_t card_id, int pos) {
    auto m = std::make_unique<PktCS_Combat_Deploy_Card>();
    m->body.round = m_round;
    m->body.state_id = static_cast<int8_t>(current_state_id());
    m->body.card_id = card_id;
    m->body.pos = static_cast<int8_t>(pos);
    send_request(std::move(m));
}

// The new position comes before the old one in the parameters. Both are plain ints, so swapping
// them at a call compiles without complaint.
void pvp::send_redeploy_card(int32_t card_id, int new_pos, int old_pos) {
    auto m = std::make_unique<PktCS_Combat_Redeploy_Card>();
    m->body.round = m_round;
    m->body.state_id = static_cast<int8_t>(current_state_id());
    m->body.card_id = card_id;
    m->body.pos = static_cast<int8_t>(new_pos);
    m->body.old_pos = static_cast<int8_t>(old_pos);
    send_request(std::move(m));
}

// Only the position names the deployment to take back. The card id is sent as 0, and the caller
// has already checked that a card is deployed there.
void pvp::send_cancel_deploy_card(int pos) {
    auto m = std::make_unique<PktCS_Combat_Cancel_Deploy_Card>();
    m->body.round = m_round;
    m->body.state_id = static_cast<int8_t>(current_state_id());
    m->body.card_id = 0;
    m->body.pos = static_cast<int8_t>(pos);
    send_request(std::move(m));
}

// The skill and target messages carry the round but no state id, unlike the card messages.
void pvp::send_select_skill(int32_t skill_id) {
    auto m = std::make_unique<PktCS_Combat_Select_Skill>();
    m->body.round = m_round;
    m->body.skill_id = skill_id;
    send_request(std::move(m));
}

void pvp::send_clr_select_skill() {
    auto m = std::make_unique<PktCS_Combat_Cancel_Skill>();
    m->body.round = m_round;
    send_request(std::move(m));
}

void pvp::send_add_target(int32_t target_id) {
    auto m = std::make_unique<PktCS_Combat_Add_Skill_Target>();
    m->body.round = m_round;
    m->body.reserved = 0;
    m->body.target_id = target_id;
    send_request(std::move(m));
}

void pvp::send_clr_target() {
    auto m = std::make_unique<PktCS_Combat_Clear_Skill_Target>();
    m->body.round = m_round;
    m->body.reserved = 0;
    send_request(std::move(m));
}

void pvp::send_operation_done() {
    auto m = std::make_unique<PktCS_Combat_Operation_Done>();
    m->body.round = m_round;
    m->body.state_id = static_cast<uint8_t>(current_state_id());
    send_request(std::move(m));
}

// ---- start, frame, record and wait ----

bool pvp::begin() {
    // The objects must exist before the first state change is applied, because its updates and
    // moves act on them. m_begin_status opens the gate in skill_update and is set only after
    // creation succeeds, so a failed start never replays anything. With no item waiting,
    // run_state_event reports to the server at once.
    if (!create_all_objects()) return false;
    m_begin_status = true;
    run_state_event();
    return true;
}

// skill_update comes after schedule_update, so an agent that has reached FINISHED by then starts
// the next item in the same frame instead of one frame later.
void pvp::update(float dt) {
    schedule_update(dt);
    skill_update();
    // Counts down from the state's limit for the display only.
    m_state_timer -= dt;
}

// The exit event is queued only when the base class accepts the result, so a refused call shows no
// ending.
bool pvp::end(int result) {
    if (!combat::end(result)) return false;
    queue_game_event(GED_COMBAT_GAME_EXIT, {"ShowEnd"});
    return true;
}

// The old records and queue are cleared before the new records go in, and RUNNING is set last,
// when the agent is fully loaded. That status also tells run_state_event that the step has
// something to show. Without an agent the call does nothing.
void pvp::skill_run() {
    if (!m_agent) return;
    m_agent->record_clear();
    m_agent->clear_queue();
    m_agent->set_record_queues(m_record_map);
    m_agent->set_status(skill_agent::STATUS_RUNNING);
}

// Only a running agent can finish. If an idle one were marked FINISHED, skill_update would call
// run_state_event again and send another report for an empty queue.
void pvp::skill_end() {
    if (m_agent && m_agent->status() == skill_agent::STATUS_RUNNING) m_agent->set_status(skill_agent::STATUS_FINISHED);
}

// Polled once per update. FINISHED is the one status that pulls the next item, so replay speed
// follows the agent and not the arrival of messages.
void pvp::skill_update() {
    if (m_begin_status && m_agent && m_agent->status() == skill_agent::STATUS_FINISHED) run_state_event();
}

void pvp::enter_state_roundskillselect() {
    // The commanders reset their selection for the new skill-select state.
    for_each_group_handler_state(&object::enter_state_roundskillselect, true);
}

void pvp::run_state_event() {
    // Going idle stops skill_update from coming back here every frame, so the report goes out once
    // when the queue runs dry and not once per frame.
    if (m_pending.empty()) {
        if (m_agent) m_agent->set_status(skill_agent::STATUS_IDLE);
        send_skill_end();
        return;
    }
    // The item is copied because erase destroys the front element, while its state and phase are
    // still needed after parse_state. Removing it first also means that an item parse_state drops
    // is not tried again.
    XNetProto::StateChangeItem item = m_pending.front();
    m_pending.erase(m_pending.begin());
    parse_state(item);
    // A step that ran nothing (no current state to act on, a dropped item)
    // shows nothing: the replay goes on with the next item next frame.
    if (m_agent && m_agent->status() != skill_agent::STATUS_RUNNING) m_agent->set_status(skill_agent::STATUS_FINISHED);
    // In the on phase of the deploy and skill-select states the server waits
    // for the player's operations: it is told at once that all was shown.
    if ((item.state_id == COMBAT_STATE_ROUND_DEPLOY || item.state_id == COMBAT_STATE_ROUND_SKILL_SELECT) &&
        item.phase == 2)
        send_skill_end();
}

// ---- applying a state change ----

namespace {

// Expects a freshly made buff: effect slots without an incoming effect are not reset. At most four
// effects with ten values each are taken, and further effects are ignored. The incoming flags are
// numbers, and anything but 0 counts as true.
void fill_buff(record_buff& b, const XNetProto::RecordBuff& in) {
    b.buff_id = in.buff_id;
    b.user_id = in.user_id;
    b.user_pos = in.user_pos;
    b.target_id = in.target_id;
    b.hit_result = in.hit;
    b.attached = in.attached != 0;
    b.detached = in.detached != 0;
    b.activated = in.activated != 0;
    b.deactivated = in.deactivated != 0;
    for (uint16_t i = 0; i < in.effects.size() && i < 4; ++i) {
        const XNetProto::RecordEffect& e = in.effects[i];
        auto r = std::make_shared<record_effect>();
        r->effect_kind = e.effect_kind;
        for (int v = 0; v < 10; ++v)
            r->values[static_cast<std::size_t>(v)] = e.values.value(static_cast<std::size_t>(v));
        r->object_id = e.object_id;
        r->action = e.action;
        b.effects[i] = r;
    }
}

}  // namespace

// Applies one item in a fixed order: records, round, object updates, moves, freezes, and the phase
// last. The state handlers called at the end therefore see the battle as the server left it for
// this step. The count limits on the loops bound the work one message can cause, and surplus
// elements are ignored.
void pvp::parse_state(const XNetProto::StateChangeItem& item) {
    record_map map;
    for (uint16_t qi = 0; qi < item.queues.size() && qi < 3; ++qi) {
        const XNetProto::RecordQueue& q = item.queues[qi];
        record_queue out;
        out.id = q.queue_id;
        // Groups keep their index from the message, so an empty group still holds its place.
        // Batches and entries are appended in message order.
        for (uint16_t g = 0; g < q.groups.size() && g < SKILL_RUN_GROUP_NUM; ++g) {
            const XNetProto::RecordGroup& group = q.groups[g];
            record_group& og = out.groups[g];
            for (uint16_t bi = 0; bi < group.batches.size() && bi < 16; ++bi) {
                const XNetProto::RecordBatch& batch = group.batches[bi];
                record_batch ob;
                for (uint16_t ei = 0; ei < batch.entries.size() && ei < 64; ++ei) {
                    const XNetProto::RecordEntry& e = batch.entries[ei];
                    // Only the low byte of the kind is compared, so 0x0101 is treated like 1.
                    switch (static_cast<uint8_t>(e.kind)) {
                        case RECORD_SKILL: {
                            const XNetProto::RecordSkill& s = e.skill_record;
                            auto r = std::make_shared<record_skill>();
                            r->skill_id = s.skill_id;
                            r->user_id = s.user_id;
                            r->user_pos = s.user_pos;
                            r->fill = s.skill_extra;
                            r->sp = static_cast<uint16_t>(s.sp_cost);
                            r->hp = static_cast<uint16_t>(s.hp_cost);
                            r->main_target_id = s.main_target_id;
                            // Built from the queue's own id, not its index in the message, plus
                            // the group index. The third group of the queue with id 7 gives {7,
                            // 2}.
                            r->run_id = skill_run_id{q.queue_id, static_cast<int>(g)};
                            r->friend_only = s.enemy_target_empty > 0;
                            for (uint16_t k = 0; k < s.buffs.size() && k < 24; ++k) {
                                auto b = std::make_shared<record_buff>();
                                fill_buff(*b, s.buffs[k]);
                                r->buffs.push_back(b);
                            }
                            ob.entries.push_back(r);
                            break;
                        }
                        case RECORD_BUFF: {
                            auto b = std::make_shared<record_buff>();
                            fill_buff(*b, e.buff_record);
                            ob.entries.push_back(b);
                            break;
                        }
                        case RECORD_VICTIM: {
                            auto v = std::make_shared<record_victim>();
                            v->object_id = e.victim_id;
                            // Masking and then casting to a signed byte brings back small negative
                            // numbers: 0xFF becomes -1, while 3 stays 3. The position below is
                            // read in the same way.
                            v->camp = static_cast<int8_t>(e.victim_camp & 0xFF);
                            v->pos = static_cast<int8_t>(e.victim_pos & 0xFF);
                            ob.entries.push_back(v);
                            break;
                        }
                        default: break;  // unknown kinds are skipped
                    }
                }
                og.batches.push_back(std::move(ob));
            }
            for (uint16_t vi = 0; vi < group.victims.size() && vi < 16; ++vi) og.victims.push_back(group.victims[vi]);
        }
        // Queues are keyed by id, so if two in one item share an id, the later one replaces the
        // earlier.
        map[out.id] = std::move(out);
    }
    set_record_map(map);
    m_round = item.round;

    for (uint16_t u = 0; u < item.object_updates.size() && u < 64; ++u) {
        const XNetProto::ObjectUpdate& in = item.object_updates[u];
        object_update up;
        // The two arrays are read in step, with pair_count() as the bound for both. All pairs are
        // gathered before update() runs, so the object is changed from the complete set.
        for (uint16_t i = 0; i < in.pair_count() && i < 64; ++i) up.put(in.attr_ids[i], in.attr_values[i]);
        up.update(this);
    }
    // Moves wait until every object update is done, since a swap needs both objects' moves known
    // before either leaves its place. The list is then cleared, or the next item would carry out
    // the same moves again.
    exec_move_objects();
    clear_move_objects();

    freeze_map freezes;
    // A camp with mask 0 gets no entry at all. In round 4, masks 0 and 5 give just freezes[1][4] =
    // 5.
    for (int camp = 0; camp < 2; ++camp)
        if (int32_t mask = item.freeze_masks.value(static_cast<std::size_t>(camp))) freezes[camp][item.round] = mask;
    set_freezed_data(freezes);

    // Phase 1 enters the named state, phase 2 runs it and phase 3 leaves it. Phases 2 and 3 act on
    // the current state and do not compare it with the item's state id.
    switch (item.phase) {
        case 1:
            if (item.state_id < COMBAT_STATE_BEGIN || item.state_id > COMBAT_STATE_END) {
                // No such moment of the battle: drop the step and ask for the
                // whole state rather than stepping into nothing.
                eng::logLine("Combat: state change to unknown state %d dropped, resync requested.",
                             static_cast<int>(item.state_id));
                request_resync();
                return;
            }
            // The destination is set first because enter_state takes no argument that names it.
            set_state_switch_to(item.state_id);
            enter_state();
            break;
        case 2:
            // No state is current until one has been entered, for example when the phase 1 item
            // was dropped as unknown. The step is then skipped, and run_state_event moves on to
            // the next item.
            if (m_cur_state) on_state();
            break;
        case 3:
            if (m_cur_state) leave_state();
            break;
        default: break;
    }
}

// Records a move for exec_move_objects and changes nothing yet. It returns true only when a move
// was recorded: an object already in place, an area outside 0 to 5 or an invalid camp gives false.
// The position is not checked here. A second recorded move for the same object replaces the first.
bool pvp::move_sync(object* o, int area, int pos) {
    if (!o) return false;
    if (o->get_area() == area && o->get_pos() == pos) return false;
    if (area < 0 || area > 5 || !valid_camp(o->get_combatcamp())) return false;
    // The present camp is stored because a later change in the same update may alter it, and the
    // removal needs the camp the object was listed under.
    m_moves[o] = move_entry{o->get_combatcamp(), area, pos};
    return true;
}

void pvp::exec_move_objects() {
    // Every object leaves the camp it stood in when its move was recorded,
    // all before any is added again, so two objects can trade places.
    std::vector<std::pair<object*, move_entry>> moves(m_moves.begin(), m_moves.end());
    for (auto& [o, m] : moves) {
        int now = o->get_combatcamp();
        // remove() has to see the old camp, so it is put back for the call and the new one
        // restored afterwards. An object recorded in camp 0 and since switched to camp 1 is taken
        // out of camp 0 and added to camp 1 below. One that stands in no valid area has nothing to
        // be removed from.
        if (valid_area(o->get_area())) {
            o->set_combatcamp(m.camp);
            remove(o);
        }
        o->set_combatcamp(now);
    }
    for (auto& [o, m] : moves) {
        int camp = valid_camp(o->get_combatcamp()) ? o->get_combatcamp() : m.camp;
        add(o, camp, m.area, m.pos);
        // The server's placement is no local change: the object stays clean,
        // as the update that asked for the move left it.
        o->dirty_clear();
    }
}

// ---- the local player's operations ----

void pvp::operation_done(int camp) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    int state = current_state_id();
    // Ending twice is ignored, so the server gets one message for one commander's turn.
    if (!c || c->is_operation_done()) return;
    if (state != COMBAT_STATE_ROUND_DEPLOY && state != COMBAT_STATE_ROUND_SKILL_SELECT) return;
    c->operation_done();
    // Deployments left over are given up along with the turn.
    c->set_deploynum(0);
    send_operation_done();
}

// What a deployment uses up depends on the state: one from the deploy number in the deploy state,
// the urgent flag in skill select. In other states it returns false before anything is changed or
// sent. With a deploy number of 2, one deployment leaves 1, and cancelling it brings back 2.
bool pvp::deploy_card(int camp, int32_t card_id, int pos) {
    object* card = find_object(card_id);
    auto* c = static_cast<object_cmd*>(valid_camp(camp) ? cmd(camp) : nullptr);
    if (!card || card->get_cardid() == -1 || !c) return false;
    int state = current_state_id();
    if (state == COMBAT_STATE_ROUND_DEPLOY)
        c->modify_deploynum(-1);
    else if (state == COMBAT_STATE_ROUND_SKILL_SELECT)
        c->set_skill_urgent_flag(false);
    else
        return false;
    c->deploy_card(card_id, pos);
    send_deploy_card(card_id, pos);
    return true;
}

bool pvp::cancel_deploy_card(int camp, int pos) {
    if (!valid_camp(camp) || !valid_pos(pos)) return false;
    auto* c = static_cast<object_cmd*>(cmd(camp));
    if (!c || !c->test_cancel_deploy_card(pos)) return false;
    object* s = stub_object(camp, pos);
    // The card is found through the stub at that position, where 0 means none deployed. An empty
    // position is refused before the refund below.
    object* card = s && s->get_deploycard() != 0 ? find_object(s->get_deploycard()) : nullptr;
    if (!card || card->get_cardid() == -1) return false;
    int state = current_state_id();
    // Mirrors deploy_card: each branch gives back exactly what the same state took there. A change
    // to one must be made in the other.
    if (state == COMBAT_STATE_ROUND_DEPLOY)
        c->modify_deploynum(1);
    else if (state == COMBAT_STATE_ROUND_SKILL_SELECT)
        c->set_skill_urgent_flag(true);
    else
        return false;
    c->cancel_deploy_card(pos);
    send_cancel_deploy_card(pos);
    return true;
}

bool pvp::redeploy_card(int camp, int32_t card_id, int pos) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!c) return false;
    // The old position has to be read before the commander moves the card, because the test, the
    // request and the move all need it. Moving a card touches neither the deploy number nor the
    // urgent flag here.
    int old = get_deployed_pos(card_id);
    if (!c->test_redeploy_card(card_id, pos, old)) return false;
    send_redeploy_card(card_id, pos, old);
    c->redeploy_card(card_id, pos, old);
    return true;
}

bool pvp::blink_card(int camp, int32_t card_id, int pos) {
    object* card = find_object(card_id);
    // The card must belong to the given camp and pass its own blink test for the position. Only
    // the blink position is set afterwards; this method does not place the card.
    if (!card || card->get_combatcamp() != camp || !card->test_blink(static_cast<signed char>(pos))) return false;
    card->set_blinkpos(pos);
    send_blink_card(card_id, pos);
    return true;
}

// The base class decides first, so a refused choice is neither sent nor stored on the commander.
// The three methods below follow the same pattern.
bool pvp::set_cmd_skill_selected(int camp, int32_t skill_id) {
    if (!combat::set_cmd_skill_selected(camp, skill_id)) return false;
    send_select_skill(skill_id);
    if (object* c = cmd(camp)) c->set_cmdskillselected(skill_id);
    return true;
}

bool pvp::clear_cmd_skill_Selected(int camp) {
    if (!combat::clear_cmd_skill_Selected(camp)) return false;
    send_clr_select_skill();
    // Targets belong to the selected skill, so they are dropped with it. No separate clear-target
    // request is sent for them.
    if (object* c = cmd(camp)) {
        c->set_cmdskillselected(0);
        c->clr_cmdskilltarget();
    }
    return true;
}

bool pvp::add_cmd_skill_target(int camp, int32_t id) {
    if (!combat::add_cmd_skill_target(camp, id)) return false;
    send_add_target(id);
    if (object* c = cmd(camp)) c->add_cmdskilltarget(id);
    return true;
}

bool pvp::clr_cmd_skill_target(int camp) {
    if (!combat::clr_cmd_skill_target(camp)) return false;
    send_clr_target();
    if (object* c = cmd(camp)) c->clr_cmdskilltarget();
    return true;
}

// The factory wants a session, so one is built here, and send_request then writes the same two
// values again. The request takes the common path and so also reaches an assigned sender.
void pvp::request_resync() {
    XNetProto::session_t session;
    player_values me = current_player_values();
    session.user_id = me.id;
    session.session_key = static_cast<int32_t>(me.session_key);
    send_request(net::newCombatResyncRequest(session));
}

}  // namespace battle
