/*
 * Tells a battle as text by comparing snapshots. Each stage first prints the skill records, then
 * compares every object with what was stored for its id at the stage before, prints the
 * differences and stores the new values. Changes are therefore measured between calls: skipping a
 * stage merges its changes into the next one. The counts gathered on the way feed the closing
 * summary. The stall watch keeps a separate snapshot of its own, taken once per round.
 */
#include "tools/battle/battle_story.h"

#include "combat/combat.h"
#include "combat/skill_agent.h"
#include "combat/skill_manager.h"
#include "combat/templates.h"

namespace battle_tool {

using namespace battle;

const char* camp_name(int camp) { return camp == 0 ? "attacker" : "defender"; }

namespace {

std::string skill_name(int32_t id) {
    const skill_template* t = skill_tpl(id);
    return t && !t->name.empty() ? t->name : "skill " + std::to_string(id);
}

// A card still to deal, in hand or on the field (the commander stands on
// the field too, but alone it deals nothing).
bool holds_cards(const combat& b, int camp) {
    // Cards in the graveyard do not count, so a camp whose cards have all gone there holds none.
    for (int area : {COMBAT_AREA_POOL, COMBAT_AREA_HAND, COMBAT_AREA_FIELD})
        for (const object* o : b.obj_area(camp, area))
            if (o && !o->is_cmd()) return true;
    return false;
}

}  // namespace

// The id in brackets tells two copies of one card apart. `with_camp` is false where the line
// already opens with the camp, as in "attacker plays X [7] at position 1".
std::string battle_story::name(const combat& b, int32_t id, bool with_camp) const {
    const object* o = b.find_object(id);
    if (!o) return "object " + std::to_string(id);
    const std::string camp = with_camp ? std::string(camp_name(o->data(OD_COMBATCAMP))) + "'s " : "";
    if (o->is_cmd()) return camp + "commander";
    const card_template* t = card_tpl(o->get_originalcardid());
    const std::string card = t && !t->name.empty() ? t->name : "card " + std::to_string(o->get_originalcardid());
    return camp + card + " [" + std::to_string(id) + "]";
}

void battle_story::line(const combat& b, const std::string& text) const {
    m_out << "round " << b.round() << ": " << text << "\n";
}

void battle_story::stage(const combat& b) {
    // What the stage's skills did, as their records say.
    if (const skill_agent* agent = b.agent()) {
        for (const auto& [queue, q] : agent->record_queues()) {
            (void)queue;
            for (const record_group& group : q.groups)
                for (const record_batch& batch : group.batches)
                    for (const record_ptr& e : batch.entries) {
                        // The cast below is valid only for skill records, so this check must stay
                        // before it.
                        if (e->record_type() != RECORD_SKILL) continue;
                        const auto& s = static_cast<const record_skill&>(*e);
                        std::string text = name(b, s.user_id) + " uses " + skill_name(s.skill_id);
                        // Names each target once and leaves out the user. The insert happens
                        // before the size is read, so the first target gets " on " and later ones
                        // ", ": user 3 with buffs on 5, 5, 3 and 7 names 5 and 7.
                        std::set<int32_t> targets;
                        for (const auto& buff : s.buffs)
                            if (buff->target_id != s.user_id && targets.insert(buff->target_id).second)
                                text += (targets.size() == 1 ? " on " : ", ") + name(b, buff->target_id);
                        line(b, text);
                    }
        }
    }
    // What changed on the table since the stage before.
    for (const auto& [id, o] : b.objects()) {
        seen now{o->data(OD_COMBATCAMP), o->data(OD_AREA), o->data(OD_POS), o->data(OD_HP)};
        auto it = m_seen.find(id);
        // An object met for the first time is only stored; with nothing to compare, it prints no
        // line and adds to no count.
        if (it != m_seen.end()) {
            const seen& was = it->second;
            if (now.hp != was.hp)
                line(b, name(b, id) + " HP " + std::to_string(was.hp) + " \u2192 " + std::to_string(now.hp));
            if (now.area != was.area) {
                const std::string who = camp_name(now.camp);
                if (was.area == COMBAT_AREA_POOL && now.area == COMBAT_AREA_HAND) {
                    line(b, who + " is dealt " + name(b, id, false));
                } else if (was.area == COMBAT_AREA_HAND && now.area == COMBAT_AREA_FIELD) {
                    ++m_played;
                    line(b, who + " plays " + name(b, id, false) + " at position " + std::to_string(now.pos));
                }
            }
            // Zero HP and the move to the graveyard may come in different stages; `m_dead` lets
            // only the first of them print and count.
            const bool fell =
                (now.area == COMBAT_AREA_GRAVEYARD && was.area != COMBAT_AREA_GRAVEYARD) || (was.hp > 0 && now.hp <= 0);
            if (fell && m_dead.insert(id).second) {
                if (!o->is_cmd()) ++m_killed;
                line(b, name(b, id) + " dies");
            }
        }
        // Must come after the comparisons: `was` refers to this same map entry and would change
        // with it.
        m_seen[id] = now;
    }
}

void battle_story::summary(const combat& b) const {
    std::string head;
    switch (b.result()) {
        case COMBAT_RESULT_ATTACKER_WIN: head = "attacker wins"; break;
        case COMBAT_RESULT_DEFENDER_WIN: head = "defender wins"; break;
        case COMBAT_RESULT_DRAW: head = "draw"; break;
        default: head = "no result"; break;
    }
    // A camp without a commander object shows "-".
    auto hp = [&b](int camp) {
        const object* c = b.cmd(camp);
        return c ? std::to_string(c->data(OD_HP)) : std::string("-");
    };
    m_out << head << " in round " << b.round() << ": commander HP " << hp(0) << " : " << hp(1) << ", " << m_played
          << (m_played == 1 ? " card" : " cards") << " played, " << m_killed << " killed\n";
}

// Flattens each object to its id and all its data values, so a changed value, or an object added
// or removed, makes the lists differ. An unchanged round alone is not a stall: a card still in
// pool, hand or field may act later. The flag is worked out afresh every round.
void stall_watch::round_end(const combat& b) {
    std::vector<int32_t> now;
    for (const auto& [id, o] : b.objects()) {
        now.push_back(id);
        for (int i = 0; i < OD_COUNT; ++i) now.push_back(o->data(i));
    }
    m_stalled = now == m_last && !holds_cards(b, 0) && !holds_cards(b, 1);
    m_last.swap(now);
}

}  // namespace battle_tool
