/*
 * Keeps the state of one battle between two camps: its objects, where they stand, the round
 * tables, the freezes and the result. The id map owns the objects, while the area lists and the
 * recalculation list hold plain pointers, so an object has to leave those before the map lets it
 * go. Competitor data is filled in first, and create_all_objects then builds stubs, commanders and
 * cards from it. Every change of place goes through remove and add, which keep an object's camp,
 * area and position in step with the lists. Skills and buffs waiting to act are passed on to the
 * agent, and the local battle adds the objects' own reactions after a successful move or swap.
 */
#include "combat/combat.h"

#include <algorithm>

#include "combat/condition.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "combat/skill_manager.h"

namespace battle {

// Has to be set to a valid kind before instance() or create() can make a battle.
int8_t combat::s_type = COMBAT_INVALID;
std::function<int32_t()> combat::s_battle_number;
std::function<void(int, const std::vector<std::string>&)> combat::s_push_game_event;

namespace {

// Returns a reference, so the same slot can be filled by instance() and emptied when a client
// battle ends.
combat*& instance_slot() {
    static combat* battle = nullptr;
    return battle;
}

// One bit per accepted kind: 0 to 4, 10, 11, 20, 30 and 31. The constants are unsigned because bit
// 31 would not fit a signed int.
constexpr uint32_t kValidKinds = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 10) | (1u << 11) |
                                 (1u << 20) | (1u << 30) | (1u << 31);

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

enum ROUND_TABLE : int { RT_DEAL = 0, RT_DEPLOY = 1, RT_SP = 2, RT_LEADERSHIP = 3 };

}  // namespace

bool combat::valid_combat_type(int kind) {
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so the range is
    // checked first. Kind 10 then passes and kind 5 does not.
    if (kind < 0 || kind > 31) return false;
    return (kValidKinds >> kind) & 1u;
}

bool combat::server_combat_type(int kind) { return kind != COMBAT_PVE && valid_combat_type(kind); }

// Makes the battle on first use. With an invalid type the slot stays null, so callers must expect
// a reference to a null pointer.
combat*& combat::instance() {
    combat*& slot = instance_slot();
    if (!slot && valid_combat_type(s_type)) slot = create();
    return slot;
}

// Looks without creating, for callers that must not start a battle by asking.
combat* combat::current() { return instance_slot(); }

// Does not fill the instance slot; whoever calls it directly owns the result.
combat* combat::create() {
    if (!valid_combat_type(s_type)) return nullptr;
    if (s_type == COMBAT_PVE) return new pve();
    return new pvp(s_battle_number ? s_battle_number() : 0);
}

combat::combat(int kind) : m_kind(static_cast<int8_t>(kind)) {
    // Field and stub slots exist from the start, so every path that places
    // objects (the snapshot rebuild included) finds them.
    for (auto& camp : m_areas) {
        camp[COMBAT_AREA_FIELD].assign(COMBAT_SLOT_NUM, nullptr);
        camp[COMBAT_AREA_STUB].assign(COMBAT_SLOT_NUM, nullptr);
    }
}

// During destruction the derived part is already gone, so only the base version can run here; the
// client's term, which may delete the battle, takes no part.
combat::~combat() { combat::term(); }

bool combat::init() {
    // Idempotent: a rebuilt battle may be initialised twice.
    if (!m_agent) m_agent = std::make_unique<skill_agent>(this);
    return true;
}

void combat::term() {
    clear_competitor();
    delete_all_objects();
    // The agent goes last, so it still exists while the objects run their own term.
    if (m_agent) {
        m_agent->clear_all();
        m_agent.reset();
    }
}

bool combat::end(int result) {
    // The first result stands. Later calls change nothing and return false, so test_end may be
    // asked as often as needed.
    if (m_result != COMBAT_RESULT_UNDECIDED) return false;
    m_result = static_cast<int8_t>(result);
    on_combat_end();
    return true;
}

void combat::on_combat_end() {
    for (int camp = 0; camp < 2; ++camp) {
        int enemy = enemy_camp_of(camp);
        object* c = cmd(enemy);
        // Damage dealt is the enemy commander's starting hp minus what is left: 30 at the start
        // and 12 now give 18. A commander healed above its start, or missing, counts as 0.
        int dealt = c ? static_cast<int>(m_competitors[enemy].hp) - c->get_hp() : 0;
        m_records[camp].on_combat_end(dealt > 0 ? dealt : 0);
    }
}

// A draw and an undecided battle both give -1, so ask for the result itself to tell them apart.
int combat::get_winner_camp() const {
    if (m_result == COMBAT_RESULT_ATTACKER_WIN) return 0;
    if (m_result == COMBAT_RESULT_DEFENDER_WIN) return 1;
    return -1;
}

// The base battle takes no initial cards or skills; the client battle overrides both and stores
// them.
void combat::add_init_card(int, int, int, int32_t) {}
void combat::add_init_skill(int, int32_t, int32_t) {}

int combat::get_camp(int64_t player_id) const {
    if (player_id == m_competitors[0].player_id) return 0;
    if (player_id == m_competitors[1].player_id) return 1;
    return -1;
}

void combat::init_command_hp_and_sp(int camp, int hp, int sp) {
    if (!valid_camp(camp)) return;
    competitor& c = m_competitors[camp];
    // The figures are narrowed to 16 bits. The maximums are the same for both camps and do not
    // depend on the arguments.
    c.hp = static_cast<uint16_t>(hp);
    c.sp = static_cast<uint16_t>(sp);
    c.maxhp = 30;
    c.maxsp = 10;
}

void combat::init_combat_skins(int camp, int skin1, int skin2) {
    if (!valid_camp(camp)) return;
    m_competitors[camp].skin1 = skin1;
    m_competitors[camp].skin2 = skin2;
}

void combat::clear_competitor() {
    m_competitors[0].clear();
    m_competitors[1].clear();
}

// ---- objects ----

void combat::register_object(object* o) {
    int32_t id = o->get_id();
    auto it = m_objects.find(id);
    // Another object already holding this id is taken out of its area and the recalculation list
    // before the map entry is replaced, or both lists would keep a pointer to a deleted object.
    if (it != m_objects.end() && it->second.get() != o) {
        object* old = it->second.get();
        remove(old);
        m_skillcal.erase(std::remove(m_skillcal.begin(), m_skillcal.end(), old), m_skillcal.end());
        old->term();
    }
    // From here on the map owns the object.
    m_objects[id].reset(o);
}

object_card* combat::new_object_card(int32_t card_id, int camp, int32_t id) {
    if (!valid_camp(camp)) return nullptr;
    object_card* c = object_card::create(card_id);
    if (!c) return nullptr;
    c->set_battle(this);
    c->set_combatcamp(camp);
    c->set_oldcombatcamp(camp);
    // The camp must be known by now because generated ids depend on it, and the id must be final
    // before registering because it is the map key. An id other than 0 is taken as given.
    c->set_id(id != 0 ? id : gen_object_id(camp, OBJECT_TYPE_CARD));
    register_object(c);
    return c;
}

// The new stub is registered but stands nowhere until it is moved to a slot.
object_stub* combat::new_object_stub(int camp, int32_t id) {
    if (!valid_camp(camp)) return nullptr;
    object_stub* s = object_stub::create();
    s->set_battle(this);
    s->set_combatcamp(camp);
    s->set_oldcombatcamp(camp);
    s->set_id(id != 0 ? id : gen_object_id(camp, OBJECT_TYPE_STUB));
    register_object(s);
    return s;
}

object_cmd* combat::new_object_cmd(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count,
                                   int camp) {
    if (!valid_camp(camp)) return nullptr;
    object_cmd* c = object_cmd::create(skills, levels, count);
    if (!c) return nullptr;
    c->set_battle(this);
    c->set_combatcamp(camp);
    c->set_oldcombatcamp(camp);
    // Maximums and current values come from the competitor, so they have to be loaded before the
    // commander is made.
    const competitor& comp = m_competitors[camp];
    c->set_maxhp(comp.maxhp);
    c->set_maxsp(static_cast<short>(comp.maxsp));
    c->set_hp(comp.hp);
    c->set_sp(static_cast<short>(comp.sp));
    c->set_id(gen_object_id(camp, OBJECT_TYPE_CMD));
    // Only the commander of camp 1 is ever marked as played by the computer, whatever camp 0's
    // data says.
    c->set_computer(camp == 1 ? comp.computer : false);
    register_object(c);
    return c;
}

int32_t combat::gen_object_id(int camp, int type) {
    if (!valid_camp(camp)) return 0;
    switch (type) {
        // Commanders have one fixed id per camp, so making a second one for a camp replaces the
        // first in register_object.
        case OBJECT_TYPE_CMD: return camp == 0 ? OBJ_ID_CMD_ATTACKER : OBJ_ID_CMD_DEFENDER;
        case OBJECT_TYPE_CARD: {
            const auto& ids = m_competitors[camp].pool_object_ids;
            // The number of cards now in the pool picks the prepared id. With ids 205 and 207 the
            // first card gets 205 and, once it lies in the pool, the next gets 207; after that ids
            // are generated. Each pool card must therefore be placed before the next is made.
            std::size_t in_pool = m_areas[camp][COMBAT_AREA_POOL].size();
            if (ids.size() > in_pool) return ids[in_pool];
            // Steps of two keep the camps apart: from 99 camp 0 gets 101, 103 and so on, and from
            // 100 camp 1 gets 102, 104. Buffs rely on this when they compare the lowest id bit.
            m_gen_ids[camp] += 2;
            return m_gen_ids[camp];
        }
        case OBJECT_TYPE_STUB: m_gen_ids[camp] += 2; return m_gen_ids[camp];
        default: return 0;
    }
}

// Sets the last ids used, not the next ones.
void combat::set_gen_object_id(int32_t a, int32_t b) {
    m_gen_ids[0] = a;
    m_gen_ids[1] = b;
}

bool combat::create_all_objects() {
    // The first stubs therefore get ids 3 and, in the other order of parity, an even number for
    // camp 1. A false return from any step leaves what was built so far in place.
    set_gen_object_id(1, 2);
    for (int camp = 0; camp < 2; ++camp) {
        m_areas[camp][COMBAT_AREA_STUB].assign(COMBAT_SLOT_NUM, nullptr);
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
            object_stub* s = new_object_stub(camp, 0);
            if (!s) return false;
            move(s, COMBAT_AREA_STUB, p);
        }
    }
    for (int camp = 0; camp < 2; ++camp) {
        m_areas[camp][COMBAT_AREA_FIELD].assign(COMBAT_SLOT_NUM, nullptr);
        const competitor& comp = m_competitors[camp];
        object_cmd* c = new_object_cmd(comp.cmd_skill_ids, comp.cmd_skill_levels,
                                       static_cast<int>(comp.cmd_skill_ids.size()), camp);
        if (!c) return false;
        // Slot 0 of the field belongs to the commander; cards use 1 to 6.
        move(c, COMBAT_AREA_FIELD, 0);
    }
    // Generated card ids begin at 101 and 102.
    set_gen_object_id(99, 100);
    for (int camp = 0; camp < 2; ++camp) {
        // A copy, so the lists being walked cannot change under the loops while objects are made.
        const competitor comp = m_competitors[camp];
        // The pool is filled before the other areas because its size decides which prepared id
        // comes next.
        for (int32_t id : comp.pool_card_ids) {
            object_card* c = new_object_card(id, camp, 0);
            if (!c) return false;
            move(c, COMBAT_AREA_POOL, -1);
        }
        for (int32_t id : comp.hand_card_ids) {
            object_card* c = new_object_card(id, camp, 0);
            if (!c) return false;
            move(c, COMBAT_AREA_HAND, -1);
        }
        for (int32_t id : comp.grave_card_ids) {
            object_card* c = new_object_card(id, camp, 0);
            if (!c) return false;
            move(c, COMBAT_AREA_GRAVEYARD, -1);
        }
        for (int p = 1; p <= 6; ++p) {
            // An entry of 0 or less marks an empty position.
            if (comp.field_card_ids[p] <= 0) continue;
            object_card* c = new_object_card(comp.field_card_ids[p], camp, 0);
            if (!c) return false;
            // Quiet is on for just this placement, so setting up the board is told apart from a
            // card moving during play.
            c->set_quiet(true);
            move(c, COMBAT_AREA_FIELD, p);
            c->set_quiet(false);
        }
    }
    return true;
}

object* combat::find_object(int32_t id) const {
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second.get();
}

// Takes the object out of both plain lists before the map entry deletes it; the pointer is dead
// afterwards. The map is searched by pointer, so the result does not depend on the id the object
// now reports.
void combat::delete_object(object* o) {
    if (!o) return;
    remove(o);
    m_skillcal.erase(std::remove(m_skillcal.begin(), m_skillcal.end(), o), m_skillcal.end());
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->second.get() == o)
            it = m_objects.erase(it);
        else
            ++it;
    }
}

void combat::delete_all_objects() {
    // All placed objects run their term while every other object still exists; only then are the
    // lists emptied and the objects deleted.
    for (auto& camp : m_areas)
        for (auto& list : camp)
            for (object* o : list)
                if (o) o->term();
    for (auto& camp : m_areas) {
        for (int a = 0; a < COMBAT_AREA_NUM; ++a) {
            // Field and stub lists are refilled with nulls rather than emptied, because they are
            // indexed by position.
            if (a == COMBAT_AREA_FIELD || a == COMBAT_AREA_STUB)
                camp[a].assign(COMBAT_SLOT_NUM, nullptr);
            else
                camp[a].clear();
        }
    }
    m_skillcal.clear();
    // The id map owns every object, placed or not, so nothing is left behind.
    m_objects.clear();
}

object* combat::cmd(int camp) const { return field_object(camp, 0); }

void combat::test_end() {
    object* c0 = cmd(0);
    object* c1 = cmd(1);
    // Without both commanders there is nothing to decide, for instance before the board is built.
    if (!c0 || !c1) return;
    int h0 = c0->get_hp();
    int h1 = c1->get_hp();
    // Both commanders at 0 or below make a draw; otherwise the one still standing wins.
    if (h0 < 1)
        end(h1 < 1 ? COMBAT_RESULT_DRAW : COMBAT_RESULT_DEFENDER_WIN);
    else if (h1 < 1)
        end(COMBAT_RESULT_ATTACKER_WIN);
}

// ---- round tables, freezes, surrender ----

void combat::init_round_config(int camp, int config_id) {
    if (!valid_camp(camp) || !skill_manager::_instance) return;
    const auto* rows = skill_manager::_instance->find_round_config_template(config_id);
    // An unknown configuration leaves the tables as they were.
    if (!rows) return;
    init_round_deploy_leadership_limit(camp, *rows);
    init_round_sp_recover_map(camp, *rows);
    init_round_deploy_map(camp, *rows);
    init_round_deal_map(camp, *rows);
}

void combat::set_round_deal_num(int camp, int32_t round, int value) {
    // Stored in 8 bits, so 256 would become 0. The deploy and sp tables do the same, while the
    // leadership limit keeps its full value.
    if (valid_camp(camp)) m_round_tables[camp][RT_DEAL][round] = static_cast<uint8_t>(value);
}
void combat::set_round_deploy_num(int camp, int32_t round, int value) {
    if (valid_camp(camp)) m_round_tables[camp][RT_DEPLOY][round] = static_cast<uint8_t>(value);
}
void combat::set_round_sp_recover_num(int camp, int32_t round, int value) {
    if (valid_camp(camp)) m_round_tables[camp][RT_SP][round] = static_cast<uint8_t>(value);
}
void combat::set_round_card_leadship_limit(int camp, int32_t round, int32_t value) {
    if (valid_camp(camp)) m_round_tables[camp][RT_LEADERSHIP][round] = value;
}

void combat::init_round_deal_map(int camp, const skill_manager::round_map& rows) {
    if (!valid_camp(camp)) return;
    // Cleared first, so no rounds of an earlier configuration remain between the new ones.
    m_round_tables[camp][RT_DEAL].clear();
    for (const auto& [round, row] : rows) set_round_deal_num(camp, round, row.deal_number);
}
void combat::init_round_deploy_map(int camp, const skill_manager::round_map& rows) {
    if (!valid_camp(camp)) return;
    m_round_tables[camp][RT_DEPLOY].clear();
    for (const auto& [round, row] : rows) set_round_deploy_num(camp, round, row.deploy_number);
}
void combat::init_round_sp_recover_map(int camp, const skill_manager::round_map& rows) {
    if (!valid_camp(camp)) return;
    m_round_tables[camp][RT_SP].clear();
    for (const auto& [round, row] : rows) set_round_sp_recover_num(camp, round, row.sp_recovery);
}
void combat::init_round_deploy_leadership_limit(int camp, const skill_manager::round_map& rows) {
    if (!valid_camp(camp)) return;
    m_round_tables[camp][RT_LEADERSHIP].clear();
    for (const auto& [round, row] : rows) set_round_card_leadship_limit(camp, round, row.leadership_limit);
}

int combat::round_lookup(const std::map<int32_t, int32_t>& table, int32_t round) const {
    // No configuration taken: nothing is dealt, deployed or recovered.
    if (table.empty()) return 0;
    // Each row holds until the next one begins. With rows for rounds 1 and 5, round 4 finds row 5
    // and steps back to row 1, and round 9 steps back to row 5. A round before the first row uses
    // the first row.
    auto it = table.upper_bound(round);
    if (it == table.begin()) return it->second;
    return std::prev(it)->second;
}

int combat::get_deal_num(int camp, int32_t round) const {
    return valid_camp(camp) ? round_lookup(m_round_tables[camp][RT_DEAL], round) : 0;
}
int combat::get_deploy_num(int camp, int32_t round) const {
    return valid_camp(camp) ? round_lookup(m_round_tables[camp][RT_DEPLOY], round) : 0;
}
int combat::get_sp_recover_num(int camp, int32_t round) const {
    return valid_camp(camp) ? round_lookup(m_round_tables[camp][RT_SP], round) : 0;
}
int32_t combat::get_round_card_leadership_limit(int camp, int32_t round) const {
    return valid_camp(camp) ? round_lookup(m_round_tables[camp][RT_LEADERSHIP], round) : 0;
}

void combat::freeze(int camp, int32_t round, int32_t mask) {
    auto& rounds = m_freeze[camp];
    // The first mask given for a round stays; a later freeze of the same round is ignored.
    if (!rounds.count(round)) rounds[round] = mask;
}

bool combat::test_freezed(int camp, int32_t round, int state) const {
    auto c = m_freeze.find(camp);
    if (c == m_freeze.end()) return false;
    auto r = c->second.find(round);
    if (r == c->second.end() || state < 0 || state > 31) return false;
    // Each bit of the mask stands for one state: mask 6 freezes states 1 and 2. The conversion to
    // unsigned keeps bit 31 usable.
    return (static_cast<uint32_t>(r->second) >> state) & 1u;
}

void combat::clear_freezed_data(int camp, int32_t round, int state) {
    auto c = m_freeze.find(camp);
    if (c == m_freeze.end() || state < 0 || state > 31) return;
    auto r = c->second.find(round);
    if (r == c->second.end()) return;
    r->second = static_cast<int32_t>(static_cast<uint32_t>(r->second) ^ (1u << state));
    // A mask that has become 0 is erased, because freeze leaves any round that still has an entry
    // untouched.
    if (r->second == 0) c->second.erase(r);
    if (c->second.empty()) m_freeze.erase(c);
}

void combat::set_surrender_round_state(int camp, int32_t round, int state) {
    // Round and state are packed into one number, so round 3 and state 5 give 196613.
    // test_auto_surrender builds the same number from the current round and state.
    if (valid_camp(camp)) m_surrender[camp] = round * 65536 + state;
}

bool combat::test_auto_surrender(int camp) const {
    if (!valid_camp(camp)) return false;
    // An exact match, so the answer is true only during that one state of that round and not
    // afterwards.
    return m_round * 65536 + current_state_id() == m_surrender[camp];
}

bool combat::test_computer(int camp) const { return valid_camp(camp) && m_competitors[camp].computer; }

// ---- areas ----

object* combat::stub_object(int camp, int pos) const {
    if (!valid_camp(camp) || !valid_pos(pos)) return nullptr;
    return m_areas[camp][COMBAT_AREA_STUB][pos];
}

object* combat::field_object(int camp, int pos) const {
    if (!valid_camp(camp) || !valid_pos(pos)) return nullptr;
    return m_areas[camp][COMBAT_AREA_FIELD][pos];
}

int combat::get_area_card_num(int camp, int area) const {
    if (!valid_camp(camp) || !valid_area(area)) return 0;
    const object_list& list = m_areas[camp][area];
    // On the field only cards are counted, leaving out the commander at 0. For the stub area the
    // result is the number of slots, filled or not.
    if (area == COMBAT_AREA_FIELD) {
        int n = 0;
        for (int p = 1; p <= 6; ++p)
            if (list[p]) ++n;
        return n;
    }
    return static_cast<int>(list.size());
}

// For the field and the stubs the index is the position, and an empty slot gives 0 just as a bad
// index does.
int32_t combat::get_card_object_id(int camp, int area, int index) const {
    if (!valid_camp(camp) || !valid_area(area)) return 0;
    const object_list& list = m_areas[camp][area];
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) return 0;
    return list[index]->get_id();
}

// Nine cards make a full hand.
bool combat::hand_full(int camp) const { return get_area_card_num(camp, COMBAT_AREA_HAND) > 8; }

// The argument is the id of a card object, and the answer is the slot of its own camp whose stub
// has that card noted for deployment.
int combat::get_deployed_pos(int32_t card_id) const {
    object* o = find_object(card_id);
    if (!o) return -1;
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
        object* s = stub_object(o->get_combatcamp(), p);
        if (s && s->get_deploycard() == card_id) return p;
    }
    return -1;
}

void combat::add(object* o, int camp, int area, int pos) {
    if (!o || !valid_camp(camp) || !valid_area(area)) return;
    object_list& list = m_areas[camp][area];
    if (area == COMBAT_AREA_FIELD) {
        if (!valid_pos(pos)) return;
        if (list[pos] && list[pos] != o) {
            // The object's fields are left alone. After remove they are -1, which is how move
            // notices that nothing took the object.
            if (m_kind == COMBAT_PVE) return;
            // The server is authoritative: the displaced object stands nowhere.
            object* displaced = list[pos];
            list[pos] = nullptr;
            // The place it is leaving is noted before the current one is wiped.
            displaced->set_oldcombatcamp(displaced->get_combatcamp());
            displaced->set_oldarea(displaced->get_area());
            displaced->set_oldpos(displaced->get_pos());
            displaced->set_combatcamp(-1);
            displaced->set_area(-1);
            displaced->set_pos(-1);
        }
        list[pos] = o;
    } else if (area == COMBAT_AREA_STUB) {
        if (!valid_pos(pos) || list[pos]) return;
        list[pos] = o;
    } else {
        // The card's original id is used, so a transformed card is judged by what it was at first.
        const card_template* t = card_tpl(o->get_originalcardid());
        if (!t) return;
        // Transformations do not outlast the field: a card entering any of the list areas turns
        // back into its original.
        if (o->data(OD_TRANSFORMATION) != 0) o->transformation(o->get_originalcardid());
        // A card marked for the outside goes there instead of the graveyard;
        // in the pool and the hand it stays, so it can still be dealt (a
        // call-off sends it outside itself).
        if (t->outside == 1 && area == COMBAT_AREA_GRAVEYARD) area = COMBAT_AREA_OUTSIDE;
        // The area may just have changed, so the list is looked up again instead of using the
        // reference taken above.
        m_areas[camp][area].push_back(o);
        // Cards in these areas have no slot, and their order in the list is the only position they
        // have.
        pos = -1;
    }
    o->set_combatcamp(camp);
    o->set_area(area);
    o->set_pos(pos);
}

void combat::remove(object* o) {
    if (!o) return;
    int camp = o->get_combatcamp();
    int area = o->get_area();
    int pos = o->get_pos();
    // An object that stands nowhere is left as it is, so removing twice does no harm to the old
    // place it remembers.
    if (!valid_area(area) || !valid_camp(camp)) return;
    object_list& list = m_areas[camp][area];
    if (area == COMBAT_AREA_FIELD || area == COMBAT_AREA_STUB) {
        if (!valid_pos(pos)) return;
        // Only the object's own slot is emptied; a slot another object took
        // over keeps that object.
        if (list[pos] == o) {
            list[pos] = nullptr;
        } else if (area == COMBAT_AREA_STUB || m_kind == COMBAT_PVE) {
            // The fields stay unchanged here. In a server battle an object that lost its field
            // slot goes on below and is marked as standing nowhere.
            return;
        }
    } else {
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
    }
    // The place left is kept in the old fields, which on_swap reads later.
    o->set_combatcamp(-1);
    o->set_oldcombatcamp(camp);
    o->set_oldarea(area);
    o->set_oldpos(pos);
    o->set_area(-1);
    o->set_pos(-1);
}

void combat::remove(int32_t id) {
    if (object* o = find_object(id)) remove(o);
}

bool combat::move(object* o, int area, int pos) {
    if (!o) return false;
    // Already being there counts as no move. List areas have position -1, so moving a pool card to
    // the pool at -1 also returns false.
    if (o->get_area() == area && o->get_pos() == pos) return false;
    int camp = o->get_combatcamp();
    if (!valid_area(area) || !valid_camp(camp)) return false;
    int old_area = o->get_area();
    int old_pos = o->get_pos();
    // A target slot already held by another object refuses the move in a
    // local battle: the object stays where it was and the move reports false.
    if (m_kind == COMBAT_PVE && (area == COMBAT_AREA_FIELD || area == COMBAT_AREA_STUB) && valid_pos(pos)) {
        object* held = m_areas[camp][area][pos];
        if (held && held != o) return false;
    }
    // A stub slot in use refuses the move in every kind of battle, unlike a field slot, whose
    // holder is displaced on a server.
    if (area == COMBAT_AREA_STUB && valid_pos(pos) && m_areas[camp][area][pos] && m_areas[camp][area][pos] != o)
        return false;
    // Saved up front because remove overwrites them; a failed move has to leave no trace in the
    // old place.
    int32_t keep_oldcamp = o->data(OD_OLDCOMBATCAMP);
    int32_t keep_oldarea = o->data(OD_OLDAREA);
    int32_t keep_oldpos = o->data(OD_OLDPOS);
    bool placed_before = valid_area(old_area);
    remove(o);
    add(o, camp, area, pos);
    if (o->get_area() < 0) {
        // Nothing took the object (a position out of range, a card without its
        // template): it goes back where it stood.
        if (placed_before) add(o, camp, old_area, old_pos);
        o->set_oldcombatcamp(keep_oldcamp);
        o->set_oldarea(keep_oldarea);
        o->set_oldpos(keep_oldpos);
        return false;
    }
    return true;
}

bool combat::move(int32_t id, int area, int pos) {
    object* o = find_object(id);
    if (!o || !valid_area(area)) return false;
    return move(o, area, pos);
}

void combat::swap(object* a, object* b) {
    if (!a || !b) return;
    int ca = a->get_combatcamp(), aa = a->get_area(), pa = a->get_pos();
    int cb = b->get_combatcamp(), ab = b->get_area(), pb = b->get_pos();
    // Both are taken out before either is put back, since a local battle refuses a slot that is
    // still held. With a at 2 and b at 5 in one camp, a ends at 5 and b at 2.
    remove(a);
    remove(b);
    add(a, cb, ab, pb);
    add(b, ca, aa, pa);
}

void combat::on_swap(object* a, object* b) {
    if (!a || !b) return;
    // The old place is where the swap took each object from, so this must run after the swap and
    // before anything else moves them.
    a->remove_from_stub(stub_object(a->data(OD_OLDCOMBATCAMP), a->data(OD_OLDPOS)));
    b->remove_from_stub(stub_object(b->data(OD_OLDCOMBATCAMP), b->data(OD_OLDPOS)));
    a->on_move();
    b->on_move();
}

// ---- position tests ----

bool combat::test_pos_free(int camp, int pos) const {
    if (!valid_camp(camp) || !valid_pos(pos)) return false;
    object* s = stub_object(camp, pos);
    // A card is already noted for deployment here.
    if (s && s->get_deploycard() != 0) return false;
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
        object* o = field_object(camp, p);
        // Some object on this side is due to blink to this position, so it counts as taken even
        // while it looks empty.
        if (o && o->data(OD_BLINKPOS) == pos) return false;
    }
    object* here = field_object(camp, pos);
    if (!here) return true;
    int blink = here->data(OD_BLINKPOS);
    // A held slot is free if its holder is about to blink elsewhere: a card at 2 with blink
    // position 5 makes 2 free and 5 taken.
    return blink >= 0 && blink != pos;
}

bool combat::test_oper_pos_free(int camp, int pos) const { return test_pos_free(camp, pos); }

namespace {

// Tests the neighbour of a position in one of six directions. The front row is 1 to 3 with 4 to 6
// behind it, so 1 leads forward (5 to 2), 2 backward (2 to 5), and 3 and 4 to the lower and higher
// number in the same row. A step off the board gives false.
template <class Test>
bool test_direction(int camp, int pos, int direction, Test test) {
    if (!valid_camp(camp) || !valid_pos(pos) || direction < 1 || direction > 6) return false;
    switch (direction) {
        case 1: return pos >= 4 && pos <= 6 && test(camp, pos - 3);
        case 2: return pos >= 1 && pos <= 3 && test(camp, pos + 3);
        case 3: return pos != 1 && pos != 4 && pos >= 1 && test(camp, pos - 1);
        case 4: return pos != 3 && pos != 6 && pos <= 5 && test(camp, pos + 1);
        // The last two directions ask for any free front position. They differ in the order of
        // testing, not in the answer.
        case 5: return test(camp, 1) || test(camp, 2) || test(camp, 3);
        default: return test(camp, 3) || test(camp, 2) || test(camp, 1);
    }
}

}  // namespace

bool combat::test_pos_free(int camp, int pos, int direction) const {
    return test_direction(camp, pos, direction, [this](int c, int p) { return test_pos_free(c, p); });
}

bool combat::test_oper_pos_free(int camp, int pos, int direction) const {
    return test_direction(camp, pos, direction, [this](int c, int p) { return test_oper_pos_free(c, p); });
}

// Only the front row is searched, from 1 to 3; the counterpart below goes from 3 to 1. -1 means
// that the front row is full.
int combat::get_topmost_free(int camp) const {
    if (!valid_camp(camp)) return -1;
    for (int p = 1; p <= 3; ++p)
        if (test_pos_free(camp, p)) return p;
    return -1;
}

int combat::get_bottommost_free(int camp) const {
    if (!valid_camp(camp)) return -1;
    for (int p = 3; p >= 1; --p)
        if (test_pos_free(camp, p)) return p;
    return -1;
}

// ---- position buffs and recalculation ----

void combat::add_stub_buff(object* o) {
    if (!o) return;
    // The stub is the one at the object's current place, so the object must already have been
    // placed.
    object* s = stub_object(o->get_combatcamp(), o->get_pos());
    if (s) o->add_to_stub(s);
}

// Goes over the stubs of both camps, since an object's buffs may lie on either side.
void combat::remove_stub_buff(object* o) {
    if (!o) return;
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
        for (int camp = 0; camp < 2; ++camp)
            if (object* s = stub_object(camp, p)) s->remove_buff(o->get_id());
}

void combat::on_transfomation(object* o) {
    if (o && o->object_type() == OBJECT_TYPE_CARD) remove_stub_buff(o);
}

void combat::remove_once_stub_buff() {
    for (int camp = 0; camp < 2; ++camp) {
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
            object* s = stub_object(camp, p);
            if (!s) continue;
            // Stubs keep their circle buffs and lose all others.
            auto& list = s->attached_buffs();
            list.erase(
                std::remove_if(list.begin(), list.end(), [](const buff_ptr& b) { return b->type != BUFF_TYPE_CIRCLE; }),
                list.end());
        }
        // Once-only buffs already handed to objects on the field are not taken away but marked so
        // that they do not return to a stub.
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
            if (object* o = field_object(camp, p))
                for (const buff_ptr& b : o->attached_buffs())
                    if (b->type == BUFF_TYPE_ONCE) b->never_return = true;
    }
}

void combat::add_skillcal_object(object* o) {
    // Each object is listed at most once, so a walk over the list visits it once.
    if (o && !has_skillcal_object(o)) m_skillcal.push_back(o);
}

bool combat::has_skillcal_object(const object* o) const {
    return std::find(m_skillcal.begin(), m_skillcal.end(), o) != m_skillcal.end();
}

void combat::dirty_reset() {
    // Walks the owning map, so objects standing nowhere are reset as well.
    for (auto& entry : m_objects) entry.second->dirty_clear();
}

bool combat::skill_calc() {
    auto calc = [](object* o) { o->calc(); };
    for_each_pool_obj(calc);
    for_each_hand_obj(calc);
    for_each_stub_obj(calc);
    // Listed objects are calculated before the rest of the field. The field walk skips them, so
    // the list may be cleared only after it, or they would be calculated twice.
    for_each_skillcal_obj(calc);
    for_each_field_obj(calc, true);
    clear_skillcal_objects();
    return true;
}

// ---- walks ----

void combat::for_each_pool_obj(const object_op& op) {
    for (int camp = 0; camp < 2; ++camp) {
        // The operation may move cards between areas, which would disturb a walk over the live
        // list. The copy holds plain pointers, so the operation must not delete an object still
        // ahead in it.
        object_list copy = m_areas[camp][COMBAT_AREA_POOL];
        for (object* o : copy)
            if (o) op(o);
    }
}

void combat::for_each_hand_obj(const object_op& op) {
    for (int camp = 0; camp < 2; ++camp) {
        object_list copy = m_areas[camp][COMBAT_AREA_HAND];
        for (object* o : copy)
            if (o) op(o);
    }
}

void combat::for_each_stub_obj(const object_op& op) {
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
        for (int camp = 0; camp < 2; ++camp)
            if (object* o = stub_object(camp, p)) op(o);
}

void combat::for_each_skillcal_obj(const object_op& op) {
    object_list copy = m_skillcal;
    for (object* o : copy) op(o);
}

// Goes slot by slot with both camps in turn: the commanders first, then position 1 of camp 0,
// position 1 of camp 1 and so on. The operation's effects follow that order.
void combat::for_each_field_obj(const object_op& op, bool freeze_check) {
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
        for (int camp = 0; camp < 2; ++camp) {
            object* o = field_object(camp, p);
            if (!o) continue;
            // With the check on, a camp frozen in the current round and state is left out
            // entirely.
            if (freeze_check && test_freezed(o->get_combatcamp(), m_round, current_state_id())) continue;
            if (has_skillcal_object(o)) continue;
            op(o);
        }
    }
}

// ---- card selection ----

object* combat::select_card(int camp, const select_template* row) {
    if (!row) return nullptr;
    switch (row->source_area) {
        case COMBAT_AREA_POOL: return select_pool_card(camp, row);
        case COMBAT_AREA_HAND: return select_hand_card(camp, row);
        case COMBAT_AREA_GRAVEYARD: return select_grave_card(camp, row);
        case COMBAT_AREA_OUTSIDE: return select_outside_card(camp, row);
        default: return nullptr;
    }
}

object* combat::select_pool_card(int camp, const select_template* row) {
    if (!valid_camp(camp) || m_areas[camp][COMBAT_AREA_POOL].empty()) return nullptr;
    // Pool and hand draw at random among matching cards, while the graveyard passes false and
    // yields the last one added that matches.
    return select_card(m_areas[camp][COMBAT_AREA_POOL], row, true);
}

object* combat::select_hand_card(int camp, const select_template* row) {
    if (!valid_camp(camp) || m_areas[camp][COMBAT_AREA_HAND].empty()) return nullptr;
    return select_card(m_areas[camp][COMBAT_AREA_HAND], row, true);
}

object* combat::select_grave_card(int camp, const select_template* row) {
    if (!valid_camp(camp) || m_areas[camp][COMBAT_AREA_GRAVEYARD].empty()) return nullptr;
    return select_card(m_areas[camp][COMBAT_AREA_GRAVEYARD], row, false);
}

object* combat::select_outside_card(int camp, const select_template* row) {
    if (!row || row->cardids.empty()) return nullptr;
    int idx = row->current_index;
    int32_t card_id =
        (idx >= 0 && idx < static_cast<int>(row->cardids.size())) ? row->cardids[idx] : row->cardids.front();
    // Makes a new card instead of picking an existing one. It belongs to the battle but stands
    // nowhere until the caller moves it. An index outside the list falls back to the first id.
    return new_object_card(card_id, camp, 0);
}

object* combat::select_card(const object_list& list, const select_template* row, bool random) {
    if (list.empty() || !row) return nullptr;
    auto pick_random = [](const std::vector<object*>& c) -> object* {
        // Every candidate has the same weight, and an empty set gives null before a random number
        // is drawn.
        return c.empty() ? nullptr : c[random_below(static_cast<int>(c.size()))];
    };
    // The first criterion the row sets decides the selection, whether or not
    // it finds a card.
    if (row->source_pos >= 0 && row->source_pos <= 6)
        return row->source_pos < static_cast<int>(list.size()) ? list[row->source_pos] : nullptr;
    if (row->source_relpos >= 1 && row->source_relpos <= 6) {
        // 5 takes the last card of the list and 6 the first; 1 to 4 select nothing.
        if (row->source_relpos == 5) return list.back();
        if (row->source_relpos == 6) return list.front();
        return nullptr;
    }
    // Draws at random among the matches even when the caller asked for no randomness; that flag
    // matters only to the later criteria.
    auto by_attr = [&](const std::vector<int32_t>& wanted, int32_t (object::*get)() const) -> object* {
        std::vector<object*> c;
        for (object* o : list)
            if (o && contains(wanted, (o->*get)())) c.push_back(o);
        return pick_random(c);
    };
    if (!row->corenames.empty()) return by_attr(row->corenames, &object::get_corename);
    if (!row->races.empty()) return by_attr(row->races, &object::get_race);
    if (!row->cardcamps.empty()) return by_attr(row->cardcamps, &object::get_cardcamp);
    auto scan_back = [&](auto match) -> object* {
        std::vector<object*> c;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (!*it || !match(*it)) continue;
            // Walking from the back makes the first match the most recently added card, which is
            // returned at once when no draw is wanted.
            if (!random) return *it;
            c.push_back(*it);
        }
        return pick_random(c);
    };
    if (!row->cardids.empty()) return scan_back([&](object* x) { return contains(row->cardids, x->get_cardid()); });
    if (row->filter) return scan_back([&](object* x) { return row->filter->test(x); });
    // With only a count given any card will do, but a single one is returned whatever the count
    // says.
    if (row->count > 0) return random ? pick_random(list) : list.back();
    return nullptr;
}

// ---- forwarders ----

skill_entry_ptr combat::skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count, int32_t user_id,
                                      int32_t target_id) {
    const skill_template* t = skill_tpl(skill_id);
    // The side code is 0 for the user's own camp, 1 for the enemy, 2 for both and 3 for unknown.
    // Real user and target objects decide it; the template's buff lists are used only when one of
    // them is missing.
    int side = 3;
    object* user = find_object(user_id);
    object* target = find_object(target_id);
    if (user && target) {
        side = user->get_combatcamp() != target->get_combatcamp() ? 1 : 0;
    } else if (t) {
        // Both kinds of buffs give 2 outright: unlike the commander's enqueue
        // there is no trial target search here, and the queue order servers
        // and replays expect depends on that.
        bool f = !t->friend_buffs.empty();
        bool e = !t->enemy_buffs.empty();
        side = f && e ? 2 : f ? 0 : e ? 1 : 3;
    }
    // Without a template the order is the side code alone.
    int32_t order = t ? side * 65536 + t->group : side;
    if (!m_agent) {
        // Callers get an empty entry rather than null when there is no agent to queue it.
        auto e = std::make_shared<skill_q_entry>();
        return e;
    }
    return m_agent->skill_enqueue(queue_id, run_group, skill_id, group, count, user_id, target_id, order);
}

void combat::buff_enqueue(int queue_id, int run_group, const buff* b, const object* owner, int action) {
    // Without an agent the request is dropped silently.
    if (m_agent) m_agent->buff_enqueue(queue_id, run_group, b, owner, action);
}

int combat::back_queue_id() const { return m_agent ? m_agent->back_record_queue_id() : 0; }

int combat::current_run_group_id() const { return m_agent ? m_agent->current_run_group() : 0; }

// ---- client, local and server battles ----

void combat_client::term() {
    combat::term();
    // Keeps instance() from making a new battle until a type is chosen again.
    s_type = COMBAT_INVALID;
    combat*& slot = instance_slot();
    // The battle is deleted by whoever ends it through the instance; a
    // battle that is not the instance only clears itself.
    if (slot == this) {
        // Emptied before the deletion so that nobody can fetch the dying battle. The destructor
        // runs the base term again and finds everything already cleared. After term the caller
        // must not touch the instance.
        slot = nullptr;
        delete this;
    }
}

void combat_client::add_init_card(int camp, int area, int pos, int32_t card_id) {
    if (!valid_camp(camp)) return;
    competitor& c = m_competitors[camp];
    switch (area) {
        case COMBAT_AREA_POOL: c.pool_card_ids.push_back(card_id); break;
        case COMBAT_AREA_HAND: c.hand_card_ids.push_back(card_id); break;
        case COMBAT_AREA_GRAVEYARD: c.grave_card_ids.push_back(card_id); break;
        case COMBAT_AREA_FIELD:
            // Field cards are kept by position, so a second card for the same position replaces
            // the first, while the other areas keep adding in call order.
            if (valid_pos(pos)) c.field_card_ids[pos] = card_id;
            break;
        default: break;
    }
}

void combat_client::add_init_skill(int camp, int32_t skill_id, int32_t level) {
    if (!valid_camp(camp)) return;
    // Both lists grow together, so equal indices belong to the same skill.
    m_competitors[camp].cmd_skill_ids.push_back(skill_id);
    m_competitors[camp].cmd_skill_levels.push_back(level);
}

bool pve::move(object* o, int area, int pos) {
    // A refused move returns before on_move, so the object reacts only to a change that took
    // place.
    if (!combat::move(o, area, pos)) return false;
    o->on_move();
    return true;
}

void pve::swap(object* a, object* b) {
    combat::swap(a, b);
    // Runs after the base swap, which fills in the old places it depends on.
    on_swap(a, b);
}

int pve::get_object_buff_size(int32_t id) const {
    object* o = find_object(id);
    return o ? static_cast<int>(o->attached_buffs().size()) : 0;
}

// Gives 0 for an unknown object or an index past the end, so a caller can walk from 0 up to
// get_object_buff_size.
int32_t pve::get_object_buff_id(int32_t id, int index) const {
    object* o = find_object(id);
    if (!o || index < 0 || index >= static_cast<int>(o->attached_buffs().size())) return 0;
    return o->attached_buffs()[index]->buff_id;
}

}  // namespace battle
