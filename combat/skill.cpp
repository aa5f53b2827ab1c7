/*
 * Carries one skill use from permission to hits: run checks the user's SP, position and flag
 * condition, fills the friend and enemy target sets, pays the costs, records the use and then
 * creates buffs on the targets that the rolls let through. The target sets are shared state keyed
 * by buff id: searches and narrowing steps write them, hit_target reads them. A buff's place in
 * the template's list also picks its parameter row. The use must be recorded before the hits,
 * because hit records hang on the tag that the recording returns.
 */
#include "combat/skill.h"

#include <algorithm>

#include "combat/buff.h"
#include "combat/computer_searcher.h"
#include "combat/combat.h"
#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

skillTargetSet* find_set(target_set_list& sets, int32_t buff_id) {
    for (skillTargetSet& s : sets)
        if (s.buff_id == buff_id) return &s;
    return nullptr;
}

bool sets_empty(const target_set_list& sets) {
    for (const skillTargetSet& s : sets)
        if (!s.targets.empty()) return false;
    return true;
}

bool sets_hold(const target_set_list& sets, const object* o) {
    for (const skillTargetSet& s : sets)
        for (const object* t : s.targets)
            if (t == o) return true;
    return false;
}

// An absent id gives 0, the same answer as the first entry: in {7, 9}, both 7 and 5 give 0, and 9
// gives 1.
int index_of(const std::vector<int32_t>& list, int32_t v) {
    auto it = std::find(list.begin(), list.end(), v);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

}  // namespace

// The old skill is read in the initializer, before the body replaces it, so nested scopes unwind
// in order. A null user makes both ends of the scope do nothing.
current_skill_scope::current_skill_scope(object* user, skill* s)
    : m_user(user), m_previous(user ? user->current_skill() : nullptr) {
    if (m_user) m_user->set_current_skill(s);
}

current_skill_scope::~current_skill_scope() {
    if (m_user) m_user->set_current_skill(m_previous);
}

// ---- creation ----

skill_ptr skill::create(combat* battle, int32_t skill_id, int32_t user_id, int32_t target_id,
                        const effect_param_rows& friend_rows, const effect_param_rows& enemy_rows) {
    // clear leaves m_group alone, so the group is set by hand below. init comes last because it
    // looks the template up by m_id. The skill is returned even when the user or the template was
    // not found; run then refuses it.
    auto s = std::make_shared<skill>();
    s->clear();
    s->m_id = skill_id;
    s->m_battle = battle;
    s->m_user = battle ? battle->find_object(user_id) : nullptr;
    s->m_user_id = user_id;
    s->m_group = SKILL_GROUP_CMD;
    s->m_main_target = battle && target_id != 0 ? battle->find_object(target_id) : nullptr;
    s->m_friend_rows = friend_rows;
    s->m_enemy_rows = enemy_rows;
    s->m_found = s->init();
    return s;
}

skill_ptr skill::create(combat* battle, int32_t skill_id, int32_t user_id, int32_t target_id) {
    return create(battle, skill_id, user_id, target_id, {}, {});
}

skill_ptr skill::create(combat* battle, const skill_q_entry& e) {
    effect_param_rows f(e.friend_params.begin(), e.friend_params.end());
    effect_param_rows en(e.enemy_params.begin(), e.enemy_params.end());
    skill_ptr s = create(battle, e.skill_id, e.user_id, e.target_id, f, en);
    // These three replace values that the shared create has just set, so they have to follow that
    // call.
    s->m_group = e.group;
    s->m_order = e.order;
    s->m_trigger_flags = e.flags;
    return s;
}

bool skill::init() {
    m_tpl = skill_tpl(m_id);
    return m_tpl != nullptr;
}

void skill::clear() {
    m_id = 0;
    m_tag = 0;
    m_found = false;
    m_run_id = {};
    m_tpl = nullptr;
    m_battle = nullptr;
    m_friend_rows.clear();
    m_enemy_rows.clear();
    m_user = nullptr;
    m_user_id = 0;
    m_main_target = nullptr;
    m_friend_sets.clear();
    m_enemy_sets.clear();
    m_taunted = false;
    m_trigger_flags = 0;
    m_order = 0;
}

int32_t skill::get_main_target_id() const { return m_main_target ? m_main_target->get_id() : 0; }

// ---- targets ----

bool skill::target_friend_empty() const { return sets_empty(m_friend_sets); }
bool skill::target_enemy_empty() const { return sets_empty(m_enemy_sets); }
bool skill::has_target() const { return !target_friend_empty() || !target_enemy_empty(); }
bool skill::has_target(const object* o) const { return sets_hold(m_friend_sets, o) || sets_hold(m_enemy_sets, o); }
skillTargetSet* skill::get_target_friend(int32_t buff_id) { return find_set(m_friend_sets, buff_id); }
skillTargetSet* skill::get_target_enemy(int32_t buff_id) { return find_set(m_enemy_sets, buff_id); }

void skill::get_target(object_set& out) const {
    for (const auto* sets : {&m_friend_sets, &m_enemy_sets})
        for (const skillTargetSet& s : *sets) out.insert(s.targets.begin(), s.targets.end());
}

// The object's camp picks the list; without a user everything counts as friendly. True means that
// the object is in the buff's set, also when it was there before.
bool skill::add_target(object* o, int32_t buff_id) {
    if (!o) return false;
    bool enemy = m_user && m_user->is_enemy(o);
    target_set_list& sets = enemy ? m_enemy_sets : m_friend_sets;
    if (enemy) {
        // A taunt closes the enemy sets to this method and to clear_target_enemy, so the targets
        // they hold stay. search_ai_target writes the sets directly and is not held back by it.
        if (m_taunted) return false;
        // The test looks for buff 1 anywhere in the template's enemy list, not at buff_id: with
        // enemy buffs {1, 8}, a target at 0 HP is refused for buff 8 too.
        if (o->get_hp() <= 0 && m_tpl && contains(m_tpl->enemy_buffs, 1)) return false;
    }
    skillTargetSet* set = find_set(sets, buff_id);
    if (!set) {
        sets.emplace_back();
        sets.back().buff_id = buff_id;
        set = &sets.back();
    }
    set->add_target(o);
    return true;
}

bool skill::clear_target_friend() {
    m_friend_sets.clear();
    return true;
}

bool skill::clear_target_enemy() {
    if (m_taunted) return false;
    m_enemy_sets.clear();
    return true;
}

// ---- parameters ----

int skill::get_buff_friend_index(int32_t buff_id) const { return m_tpl ? index_of(m_tpl->friend_buffs, buff_id) : 0; }
int skill::get_buff_enemy_index(int32_t buff_id) const { return m_tpl ? index_of(m_tpl->enemy_buffs, buff_id) : 0; }

bool skill::get_buff_param(effect_param_pair& pair, const std::string& formula) const {
    if (!formula.empty()) pair = {true, expr_evaluation(m_user, formula)};
    return true;
}

namespace {

bool buff_params(const skill& s, const effect_param_rows& rows, const std::array<std::vector<std::string>, 3>& formulas,
                 int row, effect_param_row& out) {
    // A row is needed even where a formula supplies the value: a probe has no rows, gets false
    // here and leaves `out` untouched.
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    for (int i = 0; i < 5; ++i) {
        out[i] = {};
        const std::string* formula = nullptr;
        // A formula wins over the queued value: with 50 in rows[0][1] and a formula in
        // formulas[0][1], out[1] holds the formula's result. Rows from 3 on have no formulas and
        // use the queued values alone.
        if (row < 3 && i < static_cast<int>(formulas[row].size()) && !formulas[row][i].empty())
            formula = &formulas[row][i];
        if (formula)
            s.get_buff_param(out[i], *formula);
        else if (rows[row][i].set)
            out[i] = rows[row][i];
    }
    return true;
}

}  // namespace

bool skill::get_buff_friend_param(int row, effect_param_row& out) const {
    static const std::array<std::vector<std::string>, 3> none;
    return buff_params(*this, m_friend_rows, m_tpl ? m_tpl->friend_formulas : none, row, out);
}

bool skill::get_buff_enemy_param(int row, effect_param_row& out) const {
    static const std::array<std::vector<std::string>, 3> none;
    return buff_params(*this, m_enemy_rows, m_tpl ? m_tpl->enemy_formulas : none, row, out);
}

// The buff list and the row list run side by side, so entry i of one belongs to entry i of the
// other. The first match decides: if that buff has no target row, the answer is 0 even if the id
// comes again later.
int32_t skill::get_affect_stub(int32_t skill_id, int32_t buff_id, bool enemy) {
    const skill_template* t = skill_tpl(skill_id);
    const skill_manager* store = skill_manager::_instance;
    if (!t || !store) return 0;
    const auto& buffs = enemy ? t->enemy_buffs : t->friend_buffs;
    const auto& rows = enemy ? t->enemy_target_rows : t->friend_target_rows;
    for (std::size_t i = 0; i < 3 && i < buffs.size(); ++i) {
        if (buffs[i] != buff_id) continue;
        const skilltarget_template* row = rows[i] > 0 ? store->find_skilltarget_template(rows[i]) : nullptr;
        return row ? row->affects_stubs : 0;
    }
    return 0;
}

int32_t skill::target_row(int index, bool enemy) const {
    if (!m_tpl || index < 0 || index > 2) return 0;
    return enemy ? m_tpl->enemy_target_rows[index] : m_tpl->friend_target_rows[index];
}

// ---- conditions ----

bool skill::test_auto_select_target() const {
    return m_user && m_user->is_cmd() && m_tpl && m_tpl->manual_select_count < 1;
}

bool skill::test_use_condition() const {
    if (!m_tpl || !m_user) return false;
    int cost = m_tpl->sp_cost;
    // The discount lowers the SP the user must hold: cost 5 with discount 2 needs 3. A discount
    // above the cost makes it negative, which an SP of 0 already meets.
    if (m_user->get_spdiscount() > 0) cost -= m_user->get_spdiscount();
    if (m_tpl->sp_cost > 0 && m_user->get_sp() < cost) return false;
    return test_user_pos_condition() && test_user_flag_condition();
}

// A user on the field is judged by its present position, one that has left the field by the
// position it left, and one that was on neither count there passes. An empty position list and the
// two exempt groups pass before the user is looked at.
bool skill::test_user_pos_condition() const {
    if (!m_tpl || m_tpl->use_positions.empty() || m_group == SKILL_GROUP_DIE || m_group == SKILL_GROUP_EFFECT)
        return true;
    if (!m_user) return false;
    int pos;
    if (m_user->get_area() == COMBAT_AREA_FIELD)
        pos = m_user->get_pos();
    else if (m_user->data(OD_OLDAREA) == COMBAT_AREA_FIELD)
        pos = m_user->data(OD_OLDPOS);
    else
        return true;
    return contains(m_tpl->use_positions, pos);
}

bool skill::test_user_flag_condition() const {
    if (!m_tpl || m_tpl->user_condition.empty()) return true;
    auto c = condition_compare::create(m_tpl->user_condition);
    return !c || c->test(m_user);
}

bool skill::run_searcher() {
    skill_searcher s(m_battle, this, m_user);
    return s.run();
}

// Asks whether one more object may join the manual choice. With a limit of 2 a third id is
// refused, as is one already chosen; without a template the limit is 0 and nothing can be chosen.
bool skill::test_select_target(int32_t object_id) {
    if (object_id == 0 || !m_battle || !m_user) return false;
    object* o = m_battle->find_object(object_id);
    const std::vector<int32_t>* list = m_user->get_cmdskilltarget();
    if (!o || !list) return false;
    int limit = m_tpl ? m_tpl->manual_select_count : 0;
    if (static_cast<int>(list->size()) >= limit || contains(*list, object_id)) return false;
    if (list->size() == 1) return true;
    run_searcher();
    return has_target(o);
}

// Writes ones and no zeros, so the caller has to zero both arrays first. The search also changes
// the skill's own target sets.
void skill::get_selectable_target_pos(int friend_pos[7], int enemy_pos[7]) {
    run_searcher();
    for (const skillTargetSet& s : m_friend_sets)
        for (const object* o : s.targets)
            if (valid_pos(o->get_pos())) friend_pos[o->get_pos()] = 1;
    for (const skillTargetSet& s : m_enemy_sets)
        for (const object* o : s.targets)
            if (valid_pos(o->get_pos())) enemy_pos[o->get_pos()] = 1;
}

// ---- searches ----

bool skill::search_ai_target() {
    if (!m_user || !m_battle || !m_user->is_cmd() || !static_cast<object_cmd*>(m_user)->computer()) return false;
    // The cap counts distinct objects over both camps together, not per buff.
    int keep = 7;
    if (m_id == SKILL_ID_EXACT_DIRECT)
        keep = 1;
    else if (m_tpl && m_tpl->manual_select_count > 0)
        keep = m_tpl->manual_select_count;
    int32_t hint = 0;
    if (m_tpl && m_tpl->skill_class == 99) {
        int32_t r = m_battle->round() < 1 ? 1 : m_battle->round();
        const std::vector<int32_t>& fix = m_battle->ai_skill_fix();
        // Rounds count from 1 and the list from 0: with three entries, round 3 reads fix[2] and
        // round 4 gives -1. Raising the round to at least 1 keeps the index from going negative.
        hint = r <= static_cast<int32_t>(fix.size()) ? fix[static_cast<std::size_t>(r - 1)] : -1;
    }
    computer_searcher searcher(m_battle, this, m_user, hint);
    searcher.run();
    // The merged set is cut to the first `keep` objects and both lists are then filtered against
    // it, so an object picked by several buffs uses one place and stays in all their sets. With
    // keep 1 and targets A and B, A stays wherever it was found and B goes everywhere.
    object_set all;
    get_target(all);
    object_set kept;
    for (object* o : all) {
        if (static_cast<int>(kept.size()) >= keep) break;
        kept.insert(o);
    }
    for (auto* sets : {&m_friend_sets, &m_enemy_sets})
        for (skillTargetSet& s : *sets) {
            object_set left;
            for (object* o : s.targets)
                if (kept.count(o)) left.insert(o);
            s.targets = std::move(left);
        }
    return has_target();
}

bool skill::search_target() {
    if (!m_user || !m_battle) return false;
    if (m_user->is_cmd()) {
        auto* c = static_cast<object_cmd*>(m_user);
        if (c->computer()) {
            if (run_searcher()) {
                if (m_tpl && m_tpl->manual_select_count < 1) {
                    // Without manual selection the computer's pick just answers whether there is a
                    // target: if it finds one, the full sets come back; if not, the emptied sets
                    // stay and the search fails.
                    target_set_list f = m_friend_sets, e = m_enemy_sets;
                    if (search_ai_target()) {
                        m_friend_sets = f;
                        m_enemy_sets = e;
                    }
                } else {
                    search_ai_target();
                }
            }
        } else if (!m_tpl || m_tpl->manual_select_count < 1) {
            run_searcher();
        } else {
            skill_searcher s(m_battle, this, m_user);
            current_skill_scope current(m_user, this);
            // An id leads to a place, and what stands there now is offered, stub before field
            // object. The walk ends at the first place with a field object, accepted or not, so
            // later ids go unused.
            for (int32_t id : *c->get_cmdskilltarget()) {
                object* o = m_battle->find_object(id);
                if (!o) continue;
                if (object* stub = m_battle->stub_object(o->get_combatcamp(), o->get_pos())) s.search_target(stub);
                if (object* f = m_battle->field_object(o->get_combatcamp(), o->get_pos())) {
                    s.search_target(f);
                    break;
                }
            }
        }
    } else {
        run_searcher();
    }
    return has_target();
}

// A fallback that does nothing once an enemy set holds a target. It goes through add_target, so a
// taunt or the rule for dead enemies can still refuse the commander.
void skill::search_target_enemy_cmd() {
    if (!m_tpl || m_tpl->enemy_buffs.empty() || !target_enemy_empty() || !m_battle || !m_user) return;
    const skill_manager* store = skill_manager::_instance;
    object* foe = m_battle->cmd(enemy_camp_of(m_user->get_combatcamp()));
    if (!store || !foe) return;
    for (std::size_t i = 0; i < 3 && i < m_tpl->enemy_buffs.size(); ++i) {
        int32_t row_id = target_row(static_cast<int>(i), true);
        if (m_tpl->enemy_buffs[i] <= 0 || row_id <= 0) continue;
        const skilltarget_template* row = store->find_skilltarget_template(row_id);
        if (row && row->enemy_cmd_fallback > 0) add_target(foe, m_tpl->enemy_buffs[i]);
    }
}

// Spreads a buff to the objects beside its target. Exactly one target is required, since it serves
// as the centre; with none or several the buff is passed over.
void skill::search_target_neighbour() {
    const skill_manager* store = skill_manager::_instance;
    if (!m_tpl || !m_battle || !store) return;
    for (std::size_t i = 0; i < 3 && i < m_tpl->enemy_buffs.size(); ++i) {
        int32_t buff_id = m_tpl->enemy_buffs[i];
        int32_t row_id = target_row(static_cast<int>(i), true);
        const skilltarget_template* row = row_id > 0 ? store->find_skilltarget_template(row_id) : nullptr;
        if (buff_id <= 0 || !row || row->neighbours <= 0) continue;
        skillTargetSet* set = get_target_enemy(buff_id);
        if (!set || set->targets.size() != 1) continue;
        object* centre = *set->targets.begin();
        // add_target refuses enemies while taunted, so the mark has to go before neighbours can
        // join. It is not set again afterwards.
        m_taunted = false;
        int p = centre->get_pos();
        int camp = centre->get_combatcamp();
        if (centre->get_area() != COMBAT_AREA_FIELD || p < 1 || p > 6) continue;
        // Positions 1 to 3 form one line and 4 to 6 the other. From 2 both 1 and 3 are tried, from
        // 4 just 5. Without the edge tests, 3 + 1 would reach 4 in the other line.
        bool top = p == 1 || p == 4;
        bool bottom = p == 3 || p == 6;
        if (!top)
            if (object* o = m_battle->field_object(camp, p - 1)) add_target(o, buff_id);
        if (!bottom)
            if (object* o = m_battle->field_object(camp, p + 1)) add_target(o, buff_id);
    }
}

// ---- the use ----

int skill::consume_sp() {
    if (!m_tpl || !m_user || m_tpl->sp_cost < 1) return 0;
    int cost = m_tpl->sp_cost;
    m_user->consume_sp(cost);
    return cost;
}

int skill::consume_hp() {
    if (!m_tpl || !m_user || m_tpl->hp_cost < 1) return 0;
    int cost = m_tpl->hp_cost;
    m_user->consume_hp(cost);
    return cost;
}

// Has to come after the search, which settles whether the enemy sets are empty, and before the
// hits, which need m_tag. Without an agent the tag keeps its old value, 0 in a new skill.
void skill::record_use(int32_t fill, int sp, int hp, const skill_run_id& run_id) {
    skill_agent* a = m_battle ? m_battle->agent() : nullptr;
    if (!a) return;
    m_tag = a->record_skill_use(m_id, m_user_id, m_user ? m_user->get_field_pos() : -1, get_main_target_id(), fill,
                                static_cast<uint16_t>(sp), static_cast<uint16_t>(hp), run_id, target_enemy_empty());
}

void skill::hit_target() {
    // One set of rolls for the whole use: every target shares them.
    int hit = random_below(100);
    int dodge = random_below(100);
    int heavy = random_below(100);
    // Copies: a buff's attachment must not invalidate the walk.
    target_set_list friends = m_friend_sets, enemies = m_enemy_sets;
    for (const skillTargetSet& s : friends)
        for (object* o : s.targets) hit_target(o, s.buff_id, get_buff_friend_index(s.buff_id), hit, dodge, heavy);
    for (const skillTargetSet& s : enemies)
        for (object* o : s.targets) hit_target(o, s.buff_id, get_buff_enemy_index(s.buff_id), hit, dodge, heavy);
}

// False for a miss or a dodge, true once the hit stands, even if no buff could be created for it.
bool skill::hit_target(object* target, int32_t buff_id, int buff_index, int hit_roll, int dodge_roll, int heavy_roll) {
    if (!target || !m_tpl) return false;
    skill_agent* a = m_battle ? m_battle->agent() : nullptr;
    auto record_hit = [&](int code) {
        return a ? a->record_buff_hit(m_tag, buff_id, m_user_id, target->get_id(), code) : 0u;
    };
    bool normal = is_normal_attack_skill(m_id);
    // The roll must be below the rate: at rate 70, a roll of 69 hits and 70 misses.
    if (hit_roll >= m_tpl->hit_rate) {
        record_hit(HIT_MISS);
        return false;
    }
    if (target->get_dodge() != 0 && normal && dodge_roll < target->get_dodge()) {
        record_hit(HIT_DODGE);
        return false;
    }
    bool heavy = normal && m_user && heavy_roll < m_user->data(OD_HEAVYATTACKRATE);
    bool cmd_target = normal && target->is_cmd();
    // The record has room for one code, so a heavy hit on a commander is recorded as heavy; the
    // buff gets both marks below.
    uint32_t tag = record_hit(heavy ? HIT_HEAVY_ATTACK : cmd_target ? HIT_PLUS_ATTACK : HIT_OK);
    bool friendly = m_user && m_user->is_friend(target);
    effect_param_row params{};
    if (friendly)
        get_buff_friend_param(buff_index, params);
    else
        get_buff_enemy_param(buff_index, params);
    int32_t affect = get_affect_stub(m_id, buff_id, !friendly);
    buff_ptr b = buff::create(buff_id);
    if (!b) return true;
    b->heavy = heavy;
    b->cmd_target = cmd_target;
    b->type = affect;
    b->battle = m_battle;
    b->record_tag = tag;
    b->order = m_order;
    b->user_id = m_user_id;
    b->skill_id = m_id;
    b->run_id = m_run_id;
    b->set_effect_param_array(params);
    if (m_user) b->set_effect_param_by_user(*m_user);
    b->trigger_flags |= m_trigger_flags;
    target->add_buff(b);
    if (m_battle) m_battle->add_skillcal_object(target);
    return true;
}

// The refusals come before the costs, so a false result means that no SP or HP was paid here and
// no use was recorded.
bool skill::run(const skill_run_id& run_id) {
    m_run_id = run_id;
    if (!m_tpl || !m_user || !test_use_condition()) return false;
    // The commander object carries this skill out itself and the search is skipped. The target
    // sets stay as they were, empty in a newly created skill, so hit_target then walks nothing.
    if (m_id == SKILL_ID_URGENT_SUPPORT) {
        if (!m_user->is_cmd() || !static_cast<object_cmd*>(m_user)->use_urgent_support_skill()) return false;
    } else if (!search_target()) {
        return false;
    }
    if (m_id == SKILL_ID_EXACT_DIRECT) {
        // Exactly one friend set may have targets, and it must have exactly one. A second filled
        // set raises `held` to 2, and a set with two objects leaves `only` null; both end the use.
        int held = 0;
        object* only = nullptr;
        for (const skillTargetSet& s : m_friend_sets)
            if (!s.targets.empty()) {
                ++held;
                only = s.targets.size() == 1 ? *s.targets.begin() : nullptr;
            }
        if (held != 1 || !only || !m_user->is_cmd()) return false;
        auto* c = static_cast<object_cmd*>(m_user);
        if (c->computer() && !c->computer_use_exact_direct_skill(only)) return false;
    }
    // HP from before the costs shows whether the user died in this use: 3 before and 0 after
    // records a death, while a user already at 0 is not recorded again.
    int hp_before = m_user->get_hp();
    int sp = consume_sp();
    int hp = consume_hp();
    record_use(0, sp, hp, run_id);
    hit_target();
    if (m_user->is_card() && m_battle) {
        skill_event e;
        e.kind = SKILL_EVENT_CARD_SKILL;
        e.source_id = m_user_id;
        e.value = m_id;
        e.run_id = run_id;
        m_battle->push_event(e);
    }
    if (hp_before > 0 && m_user->get_hp() < 1)
        if (skill_agent* a = m_battle ? m_battle->agent() : nullptr)
            a->record_dead(m_user_id, m_user->get_combatcamp(), m_user->get_field_pos());
    return true;
}

}  // namespace battle
