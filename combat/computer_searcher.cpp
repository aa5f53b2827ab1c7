/*
 * Walks a list of data row ids until one row gives a result, either skill targets or a deployment
 * position. In both searchers run calls init once per row: init drops the previous row's
 * conditions, advances m_next and builds the new ones, which search_target then applies. m_next is
 * not rewound, so a searcher makes a single pass over its rows, and an id without a row ends that
 * pass. The outcome is left in the skill's target lists or in m_pos.
 */
#include "combat/computer_searcher.h"

#include <set>

#include "combat/combat.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"
#include "combat/templates.h"

namespace battle {

namespace {

// The instance may be null; both init methods check for that and then report no row.
const skill_manager* store() { return skill_manager::_instance; }

std::set<int32_t> as_set(const std::vector<int32_t>& v) { return {v.begin(), v.end()}; }

// Group lists name signed-byte skill groups.
std::set<int32_t> as_byte_set(const std::vector<int32_t>& v) {
    std::set<int32_t> out;
    // The cast wraps values above 127, so 200 is stored as -56, the form in which the group
    // conditions ask test_skill_group.
    for (int32_t x : v) out.insert(static_cast<int8_t>(x));
    return out;
}

}  // namespace

// ---- computer targets ----

computer_searcher::computer_searcher(combat* battle, skill* s, object* user, int32_t hint)
    : m_battle(battle), m_skill(s), m_user(user) {
    // Without a template the id list stays empty and even a positive hint is dropped, so init
    // fails on its first call.
    const skill_template* t = s ? s->tpl() : nullptr;
    if (!t) return;
    if (hint > 0) m_ids.push_back(hint);
    m_ids.insert(m_ids.end(), t->ai_target_rows.begin(), t->ai_target_rows.end());
}

// Drops only what belongs to the current row. The ids, m_next and the saved target lists stay,
// because init calls this between rows of one search.
void computer_searcher::term() {
    m_rejectors.clear();
    m_selectors.clear();
}

bool computer_searcher::init() {
    term();
    if (!m_skill || !m_skill->tpl() || m_next >= m_ids.size()) return false;
    int32_t id = m_ids[m_next++];
    const aitarget_template* row = store() ? store()->find_aitarget_template(id) : nullptr;
    if (!row) {
        // A missing row stops the iteration, even when later ids would exist.
        m_next = m_ids.size();
        return false;
    }
    init_skill_target(*row);
    return true;
}

// Turns the filled columns of a row into conditions. Despite the member's name, an entry of
// m_rejectors keeps a target when its test returns true, and search_target needs all of them to
// hold. A column left at zero or empty adds nothing and so restricts nothing.
void computer_searcher::init_skill_target(const aitarget_template& row) {
    if (row.not_immune > 0) m_rejectors.push_back(std::make_unique<condition_no_immune>());
    if (row.relation > 0) m_rejectors.push_back(std::make_unique<condition_friend_enemy>(m_user, row.relation));
    if (row.object_type > 0) m_rejectors.push_back(std::make_unique<condition_object_type>(row.object_type));
    if (!row.target_condition.empty())
        if (auto c = condition_expression::create(row.target_condition)) m_rejectors.push_back(std::move(c));
    if (row.front_pos_empty > 0) m_rejectors.push_back(std::make_unique<condition_front_pos_empty>());
    if (row.back_pos_occupied > 0) m_rejectors.push_back(std::make_unique<condition_back_pos_notempty>());
    if (row.peer_pos_empty > 0) m_rejectors.push_back(std::make_unique<condition_peer_pos_empty>());
    if (!row.allowed_groups.empty())
        m_rejectors.push_back(std::make_unique<condition_skill_group_include>(as_byte_set(row.allowed_groups)));
    if (!row.barred_groups.empty())
        m_rejectors.push_back(std::make_unique<condition_skill_group_exclude>(as_byte_set(row.barred_groups)));
    if (!row.allowed_skill_ids.empty())
        m_rejectors.push_back(std::make_unique<condition_skill_id_include>(as_set(row.allowed_skill_ids)));
    if (!row.barred_skill_ids.empty())
        m_rejectors.push_back(std::make_unique<condition_skill_id_exclude>(as_set(row.barred_skill_ids)));
    // run applies selectors in the order they are added, so the expression selector works on what
    // the random one left. Swapping the two would change the result.
    if (row.random_keep > 0) m_selectors.push_back(std::make_unique<selector_random>(0, true, row.random_keep));
    if (!row.pick_highest_by.empty()) {
        std::string text = row.pick_highest_by;
        if (auto e = expression::create(text)) m_selectors.push_back(std::make_unique<selector_expr_max>(std::move(e)));
    }
}

// A stub is judged by the field object at its camp and position, yet the stub itself is what gets
// added. A stub with no field object there is refused.
bool computer_searcher::search_target(object* o, int32_t buff_id) {
    if (!m_battle || !m_skill || !m_skill->tpl() || !o) return false;
    const object* tested = o;
    if (o->is_stub()) {
        tested = m_battle->field_object(o->get_combatcamp(), o->get_pos());
        if (!tested) return false;
    }
    for (const auto& c : m_rejectors)
        if (!c->test(tested)) return false;
    m_skill->add_target(o, buff_id);
    return true;
}

bool computer_searcher::run() {
    if (!m_skill) return false;
    // The lists are saved before the loop clears them, so each row filters the original targets
    // and not the leftovers of an earlier row. Saved lists that hold something are kept on a later
    // run.
    if (m_saved_friend.empty() && m_saved_enemy.empty()) {
        m_saved_friend = m_skill->friend_sets();
        m_saved_enemy = m_skill->enemy_sets();
    }
    current_skill_scope current(m_user, m_skill);
    while (init()) {
        m_skill->set_taunted(false);
        m_skill->clear_target_enemy();
        m_skill->clear_target_friend();
        for (const skillTargetSet& s : m_saved_friend)
            for (object* o : s.targets) search_target(o, s.buff_id);
        for (const skillTargetSet& s : m_saved_enemy)
            for (object* o : s.targets) search_target(o, s.buff_id);
        for (const auto& sel : m_selectors) {
            sel->run(m_skill->enemy_sets(), true);
            sel->run(m_skill->friend_sets(), false);
        }
        if (m_skill->has_target()) return true;
    }
    // When no row could be loaded the loop body never ran and the skill's lists are untouched, so
    // the answer is whether it had targets to begin with.
    return m_skill->has_target();
}

// ---- deployment ----

deploy_searcher::deploy_searcher(combat* battle, object* card, int32_t hint) : m_battle(battle), m_card(card) {
    const card_template* t = card ? card_tpl(card->get_cardid()) : nullptr;
    if (!t) return;
    if (hint > 0) m_ids.push_back(hint);
    m_ids.insert(m_ids.end(), t->ai_deploy_rows.begin(), t->ai_deploy_rows.end());
}

void deploy_searcher::term() {
    m_acceptors.clear();
    m_rejectors.clear();
    m_row = nullptr;
    m_select = nullptr;
}

bool deploy_searcher::init() {
    term();
    if (m_next >= m_ids.size() || !store()) return false;
    int32_t id = m_ids[m_next++];
    m_row = store()->find_aideploy_template(id);
    if (!m_row) {
        m_next = m_ids.size();
        return false;
    }
    // The enemy select id wins when both are set: 12 and 30 load row 12. With neither, the row is
    // ready without any target conditions.
    int32_t select_id = m_row->enemy_select > 0 ? m_row->enemy_select : m_row->friend_select;
    if (select_id <= 0) return true;
    m_select = store()->find_targetselect_template(select_id);
    if (!m_select) {
        m_next = m_ids.size();
        return false;
    }
    const targetselect_template& r = *m_select;
    // This is the only source of acceptors. Without a condition text the list stays empty, and
    // search_target then accepts no card.
    if (!r.condition.empty())
        if (auto c = condition_expression::create(r.condition)) m_acceptors.push_back(std::move(c));
    if (!r.allowed_camps.empty())
        m_rejectors.push_back(std::make_unique<condition_attribute_include>(OD_COMBATCAMP, as_set(r.allowed_camps)));
    if (!r.barred_camps.empty())
        m_rejectors.push_back(std::make_unique<condition_attribute_exclude>(OD_COMBATCAMP, as_set(r.barred_camps)));
    if (!r.allowed_races.empty())
        m_rejectors.push_back(std::make_unique<condition_attribute_include>(OD_RACE, as_set(r.allowed_races)));
    if (!r.barred_races.empty())
        m_rejectors.push_back(std::make_unique<condition_attribute_exclude>(OD_RACE, as_set(r.barred_races)));
    if (r.allowed_skill_id > 0)
        m_rejectors.push_back(std::make_unique<condition_skill_id_include>(std::set<int32_t>{r.allowed_skill_id}));
    if (r.barred_skill_id > 0)
        m_rejectors.push_back(std::make_unique<condition_skill_id_exclude>(std::set<int32_t>{r.barred_skill_id}));
    if (r.allowed_skill_group > 0)
        m_rejectors.push_back(std::make_unique<condition_skill_group_include>(
            std::set<int32_t>{static_cast<int8_t>(r.allowed_skill_group)}));
    if (r.barred_skill_group > 0)
        m_rejectors.push_back(std::make_unique<condition_skill_group_exclude>(
            std::set<int32_t>{static_cast<int8_t>(r.barred_skill_group)}));
    return true;
}

// A card needs one acceptor to hold and then every rejector. A stub skips both lists and depends
// on stubs_match alone; anything else, including null, is refused.
bool deploy_searcher::search_target(const object* o) const {
    if (!o) return false;
    if (o->is_card()) {
        bool accepted = false;
        for (const auto& c : m_acceptors)
            if (c->test(o)) {
                accepted = true;
                break;
            }
        if (!accepted) return false;
        for (const auto& c : m_rejectors)
            if (!c->test(o)) return false;
        return true;
    }
    if (o->is_stub()) return m_select && m_select->stubs_match > 0;
    return false;
}

int deploy_searcher::camp() const { return m_card ? m_card->get_combatcamp() : -1; }

bool deploy_searcher::free(int p) const { return m_battle && m_battle->test_oper_pos_free(camp(), p); }

// Prefers the field object, then the card that the stub there is set to deploy, then the stub
// itself, which may be null. The caller must have checked m_battle.
const object* deploy_searcher::standing_object(int c, int p) const {
    if (object* f = m_battle->field_object(c, p)) return f;
    object* s = m_battle->stub_object(c, p);
    if (s && s->get_deploycard() != 0)
        if (object* d = m_battle->find_object(s->get_deploycard())) return d;
    return s;
}

bool deploy_searcher::deploy_to_list_pos(const std::vector<int>& list, uint8_t& pos) const {
    for (int p : list)
        if (free(p)) {
            pos = static_cast<uint8_t>(p);
            return true;
        }
    return false;
}

// A back position is accepted only when the front one in its column is not free: 5 needs 2 to be
// taken. Numbers outside 1 to 6 fail.
bool deploy_searcher::deploy_to_dest_pos(int dest, uint8_t& pos) const {
    if (!free(dest)) return false;
    if (dest >= 1 && dest <= 3) {
        pos = static_cast<uint8_t>(dest);
        return true;
    }
    if (dest >= 4 && dest <= 6 && !free(dest - 3)) {
        pos = static_cast<uint8_t>(dest);
        return true;
    }
    return false;
}

// Front positions come first in the list, so a back position is reached only when 1, 2 and 3 are
// all taken.
bool deploy_searcher::deploy_to_free_pos(uint8_t& pos) const { return deploy_to_list_pos({1, 2, 3, 4, 5, 6}, pos); }
bool deploy_searcher::front_topmost_free_pos(uint8_t& pos) const { return deploy_to_list_pos({1, 2, 3}, pos); }
bool deploy_searcher::front_bottommost_free_pos(uint8_t& pos) const { return deploy_to_list_pos({3, 2, 1}, pos); }

// Only back positions behind a taken front are listed. With 1 free and 2 and 3 taken the list is
// {5, 6}, so 5 is tried first.
bool deploy_searcher::back_topmost_free_pos(uint8_t& pos) const {
    std::vector<int> list;
    for (int p : {4, 5, 6})
        if (!free(p - 3)) list.push_back(p);
    return !list.empty() && deploy_to_list_pos(list, pos);
}

bool deploy_searcher::back_bottommost_free_pos(uint8_t& pos) const {
    std::vector<int> list;
    for (int p : {6, 5, 4})
        if (!free(p - 3)) list.push_back(p);
    return !list.empty() && deploy_to_list_pos(list, pos);
}

bool deploy_searcher::free_column_placement_front(uint8_t& pos) const {
    std::vector<int> list;
    for (int p : {1, 2, 3})
        if (free(p + 3)) list.push_back(p);
    return !list.empty() && deploy_to_list_pos(list, pos);
}

// Keeps the front positions whose back is taken. If only 4 is taken among the back ones, position
// 1 is the sole candidate.
bool deploy_searcher::front_of_pos_back_occupied(uint8_t& pos) const {
    std::vector<int> list;
    for (int p : {1, 2, 3})
        if (!free(p + 3)) list.push_back(p);
    return !list.empty() && deploy_to_list_pos(list, pos);
}

// Scans only the enemy's front line, and the first match decides, even if placement then fails. A
// match at 2 leads to own position 2, or to 5 with placement 2.
bool deploy_searcher::enemy_object_select(uint8_t& pos) const {
    if (!m_row || !m_battle) return false;
    int enemy = camp() == 0 ? 1 : 0;
    for (int r = 1; r <= 3; ++r) {
        if (!search_target(standing_object(enemy, r))) continue;
        if (m_row->enemy_placement == 1) return deploy_to_dest_pos(r, pos);
        if (m_row->enemy_placement == 2) return deploy_to_dest_pos(r + 3, pos);
        return false;
    }
    return false;
}

// A match off the wanted line is skipped. The first one on it ends the scan, and its own position
// is the destination, which deploy_to_dest_pos still requires to be free.
bool deploy_searcher::friend_object_select(uint8_t& pos) const {
    if (!m_row || !m_battle) return false;
    for (int p = 1; p <= 6; ++p) {
        if (!search_target(standing_object(camp(), p))) continue;
        bool on_line = (m_row->friend_line == 1 && p <= 3) || (m_row->friend_line == 2 && p >= 4);
        if (m_row->friend_line != 1 && m_row->friend_line != 2) return false;
        if (on_line) return deploy_to_dest_pos(p, pos);
    }
    return false;
}

// The row's flags form a priority chain: the first one set picks the only method tried for that
// row, and a failure moves on to the next row.
bool deploy_searcher::run() {
    if (!m_card || !m_battle) return false;
    while (init()) {
        const aideploy_template& r = *m_row;
        bool chosen = false;
        if (r.any_free >= 1)
            chosen = deploy_to_free_pos(m_pos);
        else if (r.front_topmost >= 1)
            chosen = front_topmost_free_pos(m_pos);
        else if (r.front_bottommost >= 1)
            chosen = front_bottommost_free_pos(m_pos);
        else if (r.back_topmost >= 1)
            chosen = back_topmost_free_pos(m_pos);
        else if (r.back_bottommost >= 1)
            chosen = back_bottommost_free_pos(m_pos);
        else if (r.free_column_front >= 1)
            chosen = free_column_placement_front(m_pos);
        else if (r.front_of_occupied_back >= 1)
            chosen = front_of_pos_back_occupied(m_pos);
        else if (r.enemy_select >= 1)
            chosen = enemy_object_select(m_pos);
        else if (r.friend_select >= 1)
            chosen = friend_object_select(m_pos);
        else
            return true;  // a row without a method: success, no position
        if (chosen) return true;
    }
    // A failed method leaves m_pos alone, so this is true only if an earlier run had already
    // chosen a position.
    return m_pos != kNone;
}

}  // namespace battle
