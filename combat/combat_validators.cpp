// The battle server's checks of a player's operation, kept with the rules
// they check.
#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"

namespace battle {

namespace {

// Answers of the operation checks below. Most checks run in the order player, round, state, and
// the first that fails decides the code.
enum CS_RESULT : int {
    CS_OK = 0,
    CS_FAILED = 1,
    CS_BAD_STATE = 3,
    CS_ROUND = 29,
    CS_STATE = 30,
    CS_PHASE = 31,
    CS_DONE = 32,
    CS_NOT_A_PLAYER = 33,
};

// The two states in which cards may be deployed: 5 and 7.
bool deploy_state(int state) { return state == COMBAT_STATE_ROUND_DEPLOY || state == COMBAT_STATE_ROUND_SKILL_SELECT; }

}  // namespace

// A negative camp means the player is not in this battle. The round number catches a request that
// was sent in one round and arrives in another.
int combat::cs_select_skill(int64_t player, int32_t round, int32_t skill_id) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT) return CS_STATE;
    return set_cmd_skill_selected(camp, skill_id) ? CS_OK : CS_FAILED;
}

// Answers CS_OK even when no skill was selected, so cancelling twice does no harm.
int combat::cs_cancel_skill(int64_t player, int32_t round) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT) return CS_STATE;
    clear_cmd_skill_Selected(camp);
    return CS_OK;
}

// The choice of targets is open only during skill select; a target that the battle refuses gives
// CS_FAILED.
int combat::cs_add_skill_target(int64_t player, int32_t round, int32_t ignored, int32_t target_id) {
    (void)ignored;
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT) return CS_STATE;
    return add_cmd_skill_target(camp, target_id) ? CS_OK : CS_FAILED;
}

int combat::cs_clear_skill_target(int64_t player, int32_t round, int32_t ignored) {
    (void)ignored;
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT) return CS_STATE;
    return clr_cmd_skill_target(camp) ? CS_OK : CS_FAILED;
}

// The state is the one the client believes it is in, and it is checked twice. With the battle in
// state 7, a request naming 8 gets CS_BAD_STATE because no card can be deployed there, while one
// naming 5 gets CS_STATE because that state has passed.
int combat::cs_deploy_card(int64_t player, int32_t round, int state, int32_t card_id, int pos) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (!deploy_state(state)) return CS_BAD_STATE;
    if (state != current_state_id()) return CS_STATE;
    object* c = cmd(camp);
    // The commander's test runs first, so a refused card or position changes nothing.
    if (!c || !c->test_deploy_card(card_id, pos)) return CS_FAILED;
    return deploy_card(camp, card_id, pos) ? CS_OK : CS_FAILED;
}

int combat::cs_cancel_deploy_card(int64_t player, int32_t round, int state, int pos) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (!deploy_state(state)) return CS_BAD_STATE;
    if (state != current_state_id()) return CS_STATE;
    object* c = cmd(camp);
    if (!c || !c->test_cancel_deploy_card(pos)) return CS_FAILED;
    return cancel_deploy_card(camp, pos) ? CS_OK : CS_FAILED;
}

// Moves a card already planned for one position to another. The commander's calls take the new
// position before the old one, the reverse of this method's parameters.
int combat::cs_redeploy_card(int64_t player, int32_t round, int state, int32_t card_id, int old_pos, int new_pos) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (!deploy_state(state)) return CS_BAD_STATE;
    if (state != current_state_id()) return CS_STATE;
    object* c = cmd(camp);
    if (!c || !c->test_redeploy_card(card_id, new_pos, old_pos)) return CS_FAILED;
    c->redeploy_card(card_id, new_pos, old_pos);
    return CS_OK;
}

// An unknown card answers CS_BAD_STATE, but a card of the other camp, or a blink the card may not
// make, answers CS_OK and changes nothing.
int combat::cs_blink_card(int64_t player, int32_t round, int state, int32_t card_id, int pos) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    if (state != current_state_id()) return CS_STATE;
    object* card = find_object(card_id);
    if (!card) return CS_BAD_STATE;
    // Only the player's own card, and only a blink the card may make, is
    // changed: a request cannot move another camp's card.
    if (card->get_combatcamp() == camp && card->test_blink(static_cast<signed char>(pos))) {
        // Finds the place the card is about to leave: its earlier blink target if it has one,
        // otherwise its real position. The deployment planned behind that place is dropped. A card
        // at 1 with no blink clears stub 4; if it had already blinked to 2, stub 5 is cleared.
        // This must be read before the new target overwrites it.
        int from = card->data(OD_BLINKPOS);
        if (from < 0) from = card->get_pos();
        if (object* s = stub_object(camp, from + 3))
            if (s->get_deploycard() != 0) s->set_deploycard(0);
        card->set_blinkpos(pos);
    }
    return CS_OK;
}

int combat::cs_skill_end(int64_t player, int32_t round, int state, int phase) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (round != m_round) return CS_ROUND;
    // The pointer is tested too, because a request naming state 0 could otherwise match a battle
    // that has no current state.
    if (state != current_state_id() || !m_cur_state) return CS_STATE;
    // The sub-phase must match as well, so a late report for one sub-phase cannot end the next.
    if (phase != m_sub_phase) return CS_PHASE;
    skill_camp_end(camp);
    return CS_OK;
}

// The state's kind is checked before the round here, so a request wrong in both gets CS_BAD_STATE
// rather than CS_ROUND.
int combat::cs_operation_done(int64_t player, int32_t round, int state) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    if (!deploy_state(state)) return CS_BAD_STATE;
    if (round != m_round) return CS_ROUND;
    if (state != current_state_id()) return CS_STATE;
    object* c = cmd(camp);
    // A repeated report is answered CS_DONE and not passed on a second time.
    if (c && c->is_operation_done()) return CS_DONE;
    operation_done(camp);
    return CS_OK;
}

// Takes no round or state, so a player may give up at any moment. The other camp wins: camp 0
// giving up yields COMBAT_RESULT_DEFENDER_WIN.
int combat::cs_surrender(int64_t player) {
    int camp = get_camp(player);
    if (camp < 0) return CS_NOT_A_PLAYER;
    // The first result stands: a surrender after the battle is decided answers CS_OK and changes
    // nothing.
    if (m_result == COMBAT_RESULT_UNDECIDED) {
        end(camp == 0 ? COMBAT_RESULT_DEFENDER_WIN : COMBAT_RESULT_ATTACKER_WIN);
        on_surrender(camp);
        skill_end();
    }
    return CS_OK;
}

}  // namespace battle
