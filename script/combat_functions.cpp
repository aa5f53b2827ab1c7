/*
 * Opens the running battle to scripts as the "Combat" table. Small helpers turn a camp or object
 * number into a battle, commander, object or template pointer, or null; the functions then call
 * the battle and push a fixed fallback when the pointer is null. Moves such as deploying,
 * redeploying and blinking are tested first and carried out only if the test passes. A second
 * group reads the skill agent's replay records, addressed by queue, group, batch and entry. The
 * battle is looked up again on each use, so no pointer to it outlives a call.
 */
#include "script/combat_functions.h"

#include <vector>

#include "combat/combat.h"
#include "combat/object.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/skill.h"
#include "combat/skill_agent.h"
#include "combat/skill_manager.h"
#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/script/lua_api.h"
#include "script/script_tables.h"
#include "player/player_data.h"

// The combat window's view of the one running battle. Every function reads
// the battle through combat::instance() and returns its listed missing value
// when there is none or the camp is not 0 or 1; the table keeps no state.
// Camps, areas, positions, states and results pass to the battle as signed
// 8-bit values, after the camp was tested on its 32-bit value.

namespace script {

namespace {

using battle::combat;
using battle::object;
using eng::ScriptCall;
using eng::ScriptFn;

const char* const kCombat = "CScriptFunctionCombat";
// Table 10 holds the skill rows read by skillRow; table 21 is searched by GetCmdSkillItemID.
constexpr int kSkillTable = 10;
constexpr int kItemSkillTable = 21;

combat* battleNow() { return combat::instance(); }

// The battle when the camp argument at `pos` is 0 or 1, else null.
combat* battleForCamp(ScriptCall& c, int pos) {
    // The test must come before the narrowing to 8 bits. A camp of 256 would narrow to 0 and pass
    // as a real camp, whereas here it is refused.
    const int camp = c.i32(pos);
    return battle::valid_camp(camp) ? battleNow() : nullptr;
}

// A null result covers a bad camp, no battle and no commander alike, so callers need a single
// test. The camp is read again as 8 bits only after battleForCamp has accepted it.
object* commander(ScriptCall& c, int pos) {
    combat* b = battleForCamp(c, pos);
    return b ? b->cmd(c.i8(pos)) : nullptr;
}

// For the calls that exist on object_cmd and not on the general object. The cast also passes null
// through.
battle::object_cmd* commanderCmd(ScriptCall& c, int pos) {
    return dynamic_cast<battle::object_cmd*>(commander(c, pos));
}

// Looks up by object id, with no camp involved. A non-null result proves that a battle exists,
// which CardBlink and GetObjectDeployFlag rely on.
object* objectOf(ScriptCall& c, int pos) {
    combat* b = battleNow();
    return b ? b->find_object(c.i32(pos)) : nullptr;
}

// Null for an unknown object and for one that is not a card. The functions using this return no
// value in that case, so a script sees nil and not a number.
const battle::card_template* cardTemplateOf(const object* o) {
    const auto* card = o ? dynamic_cast<const battle::object_card*>(o) : nullptr;
    return card ? card->tpl() : nullptr;
}

const battle::skill_template* skillTemplate(int id) {
    // The manager may not exist yet, so its pointer is tested first. This gives the battle's own
    // template; skillRow below reads the raw table row for the same kind of id.
    return battle::skill_manager::_instance ? battle::skill_manager::_instance->find_skill_template(id) : nullptr;
}

const TabEleData* skillRow(int id, const LoadTable** table) {
    const LoadTable* t = CGameTableManager::SharedManager()->GetTableData(kSkillTable);
    // The table is handed out even when the row is not found. A non-null row implies a non-null
    // table, so callers need to test only the row.
    if (table) *table = t;
    return t ? t->GetFieldDataById(id) : nullptr;
}

// Pushes the number 1 or 0, not a boolean. In Lua the number 0 counts as true, so a script has to
// compare the result with 1 or 0. Switching a function between this and pushBool changes what its
// scripts see.
void pushFlag(ScriptCall& c, bool v) { c.pushInt(v ? 1 : 0); }

// A refused move changes nothing and says where it was refused.
void refused(const char* what, int pos) { eng::logLine("Combat:%s refused at position %d", what, pos); }

// ---- flow and camps ----

int Begin(ScriptCall&) {
    if (combat* b = battleNow()) b->begin();
    return 0;
}

int End(ScriptCall& c) {
    if (combat* b = battleNow()) b->end(c.i8(2));
    return 0;
}

int SetStateChangeTimer(ScriptCall& c) {
    if (combat* b = battleNow()) b->set_state_timer(c.f32(2));
    return 0;
}

int GetStateTimer(ScriptCall& c) {
    combat* b = battleNow();
    c.pushNumber(b ? b->state_timer() : 0.0f);
    return 1;
}

int GetRound(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->round() : 0);
    return 1;
}

int GetCmdHP(ScriptCall& c) {
    object* o = commander(c, 2);
    // Current value first, then the maximum; both are 0 without a commander. GetCmdSP has the same
    // layout.
    c.pushInt(o ? o->get_hp() : 0);
    c.pushInt(o ? o->get_maxhp() : 0);
    return 2;
}

int GetCmdSP(ScriptCall& c) {
    object* o = commander(c, 2);
    c.pushInt(o ? o->get_sp() : 0);
    c.pushInt(o ? o->get_maxsp() : 0);
    return 2;
}

int GetHostCamp(ScriptCall& c) {
    combat* b = battleNow();
    // Missing is -1 and not 0, because 0 is a valid camp.
    c.pushInt(b ? b->host_camp() : -1);
    return 1;
}

int GetEnemyCamp(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->enemy_camp() : -1);
    return 1;
}

int GetStateID(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->current_state_id() : 0);
    c.pushInt(b ? b->sub_phase() : 0);
    return 2;
}

int GetNPCID(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->get_competitor(b->enemy_camp()).npc_id : -1);
    return 1;
}

// ---- command skills and targets ----

int GetCmdSkill(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    // Read as unsigned, so the one comparison with the list size bounds the index, which counts
    // from 0.
    const unsigned index = c.u32(3);
    int id = 0;
    int selectable = 0;
    if (b) {
        const std::vector<int32_t>& ids = b->get_competitor(c.i8(2)).cmd_skill_ids;
        if (index < ids.size())
            if (const battle::skill_template* t = skillTemplate(ids[index])) {
                // Both values are set together, and only if the skill has a template. An id that
                // is listed but has no template gives 0 and 0, the same as an index past the end.
                id = ids[index];
                selectable = t->active;
            }
    }
    c.pushUnsigned(static_cast<unsigned>(id));
    c.pushInt(selectable);
    return 2;
}

int GetCmdSkillNum(ScriptCall& c) {
    object* o = commander(c, 2);
    c.pushInt(o ? o->get_cmdskillnum() : 0);
    return 1;
}

int GetCmdSkillSelected(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    c.pushInt(b ? b->get_cmd_skill_selected(c.i8(2)) : 0);
    return 1;
}

int AddCmdSkillTarget(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 4)) b->add_cmd_skill_target(c.i8(4), c.i32(3));
    return 0;
}

int AddCmdSkillTargetPos(ScriptCall& c) {
    combat* b = battleForCamp(c, 4);
    // The choosing camp is argument 4, as in AddCmdSkillTarget, while arguments 2 and 3 are the
    // target's camp and position. Both camps are tested, since each is narrowed to 8 bits below.
    if (!b || !battle::valid_camp(c.i32(2))) return 0;
    b->add_cmd_skill_target(c.i8(4), b->get_card_object_id(c.i8(2), battle::COMBAT_AREA_STUB, c.i8(3)));
    return 0;
}

int ClrCmdSkillTarget(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->clr_cmd_skill_target(c.i8(2));
    return 0;
}

int SetCmdSkillSelected(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->set_cmd_skill_selected(c.i8(2), c.i32(3));
    return 0;
}

int ClearCmdSkillSelect(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->clear_cmd_skill_Selected(c.i8(2));
    return 0;
}

int TestCmdSkillSelect(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    pushFlag(c, b && b->test_cmd_skill_select(c.i8(2), c.i32(3)));
    return 1;
}

int IsCmdSkillDisabled(ScriptCall& c) {
    object* o = commander(c, 2);
    pushFlag(c, o && o->is_cmdskill_disabled());
    return 1;
}

int ComputerUseCmdSkill(ScriptCall&) {
    if (combat* b = battleNow()) b->computer_use_cmd_skill();
    return 0;
}

int GetCmdSkillValidCount(ScriptCall& c) {
    battle::object_cmd* o = commanderCmd(c, 2);
    c.pushInt(o ? o->get_skill_valid_count(c.i32(3)) : 0);
    return 1;
}

int GetCmdSkillCostSp(ScriptCall& c) {
    object* o = commander(c, 2);
    const LoadTable* t = nullptr;
    const TabEleData* row = o ? skillRow(c.i32(3), &t) : nullptr;
    // Column 21 of the skill row less the commander's discount, never below 0: a cost of 3 with a
    // discount of 5 gives 0. The table pointer is set whenever the row is.
    const int cost = row ? t->GetInt(row, 21) - o->get_spdiscount() : 0;
    c.pushInt(cost > 0 ? cost : 0);
    return 1;
}

// The stub's object at the target camp's position, or 0.
int32_t stubTarget(combat& b, ScriptCall& c, int campPos) {
    return b.get_card_object_id(c.i8(campPos), battle::COMBAT_AREA_STUB, c.i8(campPos + 1));
}

battle::skill_ptr trialUse(combat& b, object& cmd, int32_t skillId) {
    // Builds a skill for the commander just to ask it a question. The callers hold it in a local
    // skill_ptr and do not run it, and they test it, since no skill may come back.
    return battle::skill::create(&b, skillId, cmd.get_id(), 0);
}

int TestSelectTarget(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    bool ok = false;
    if (o && battle::valid_camp(c.i32(4))) {
        // The target's camp is argument 4 and its position argument 5; stubTarget reads both. The
        // camp is tested on its full value beforehand, because stubTarget narrows it.
        battle::skill_ptr s = trialUse(*b, *o, c.i32(3));
        ok = s && s->test_select_target(stubTarget(*b, c, 4));
    }
    c.pushBool(ok);
    return 1;
}

int TestAutoSelectTarget(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    // No target is passed: the trial skill is asked whether it can find its targets by itself. A
    // missing commander or skill gives false.
    battle::skill_ptr s = o ? trialUse(*b, *o, c.i32(3)) : nullptr;
    c.pushBool(s && s->test_auto_select_target());
    return 1;
}

int GetCmdSkillSelectableTargetPos(ScriptCall& c) {
    // The index is the position, 0 to 6, and 1 marks a place that can be chosen. Everything starts
    // at 0, so each case not handled below reports no selectable place.
    int friends[7] = {};
    int enemies[7] = {};
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    const std::vector<int32_t>* chosen = o ? o->get_cmdskilltarget() : nullptr;
    const int32_t skillId = c.i32(3);
    // The trial skill is asked only while no target has been chosen. Once one is chosen, just the
    // exact strike offers further places.
    if (o && chosen && chosen->empty()) {
        if (battle::skill_ptr s = trialUse(*b, *o, skillId)) s->get_selectable_target_pos(friends, enemies);
    } else if (o && chosen && chosen->size() == 1 && skillId == battle::SKILL_ID_EXACT_DIRECT) {
        // The second target of the exact strike: the other front-line places.
        if (const object* first = b->find_object(chosen->front())) {
            // With the first target at position 2, friends becomes 0, 1, 0, 1, 0, 0, 0 and enemies
            // stays all 0. A first target outside positions 1 to 3 leaves all three marked.
            const int p = static_cast<int8_t>(first->get_pos());
            for (int q = 1; q <= 3; ++q)
                if (q != p) friends[q] = 1;
        }
    }
    // Fourteen results in every case, friends before enemies, so a script can unpack them by
    // position.
    for (int v : friends) c.pushInt(v);
    for (int v : enemies) c.pushInt(v);
    return 14;
}

int GetCmdSkillManualSelectNum(ScriptCall& c) {
    const battle::skill_template* t = skillTemplate(c.i32(2));
    c.pushInt(t ? t->manual_select_count : 0);
    return 1;
}

int GetCmdSkillSelectedTargetNum(ScriptCall& c) {
    object* o = commander(c, 2);
    const std::vector<int32_t>* chosen = o ? o->get_cmdskilltarget() : nullptr;
    c.pushInt(chosen ? static_cast<int>(chosen->size()) : 0);
    return 1;
}

int GetCmdSkillItemID(ScriptCall& c) {
    // Searches the rows from the top for the skill id in column 13 and takes column 0 of the first
    // match. No match gives -1, while a missing table gives no value. The cost grows with the
    // table, as nothing is cached.
    const LoadTable* t = CGameTableManager::SharedManager()->GetTableData(kItemSkillTable);
    if (!t) return 0;
    const int skillId = c.i32(2);
    int item = -1;
    for (int i = 0; i < t->GetRowCount() && item == -1; ++i)
        if (const TabEleData* row = t->GetFieldDataByLine(i))
            if (t->GetInt(row, 13) == skillId) item = t->GetInt(row, 0);
    c.pushInt(item);
    return 1;
}

int IsCmdSkillId(ScriptCall& c) {
    // A skill id without a table row returns no value, whereas a known skill that the camp does
    // not hold returns false. A script that treats nil and false alike will not notice the
    // difference.
    if (!skillRow(c.i32(3), nullptr)) return 0;
    combat* b = battleForCamp(c, 2);
    bool held = false;
    if (b)
        for (int32_t id : b->get_competitor(c.i8(2)).cmd_skill_ids) held = held || id == c.i32(3);
    c.pushBool(held);
    return 1;
}

int GetSkillShowId(ScriptCall& c) {
    if (!skillRow(c.i32(3), nullptr)) return 0;
    combat* b = battleForCamp(c, 2);
    int show = -1;
    if (b) {
        // Ids and levels are two lists matched by index. The level list may be the shorter one, so
        // its own size is tested before reading; with no level at the index, or no battle, the
        // result stays -1.
        const battle::competitor& who = b->get_competitor(c.i8(2));
        std::size_t at = 0;
        for (std::size_t i = 0; i < who.cmd_skill_ids.size(); ++i)
            if (who.cmd_skill_ids[i] == c.i32(3)) {
                at = i;
                break;
            }
        if (at < who.cmd_skill_levels.size()) show = who.cmd_skill_levels[at];
    }
    c.pushInt(show);
    return 1;
}

int GetSkillUsePos(ScriptCall& c) {
    const battle::skill_template* t = skillTemplate(c.i32(2));
    // The number of results varies: one per listed position. An unknown skill and an empty list
    // both return nothing.
    if (!t) return 0;
    for (int32_t p : t->use_positions) c.pushInt(p);
    return static_cast<int>(t->use_positions.size());
}

// ---- objects ----

int GetObjectCamp(ScriptCall& c) {
    object* o = objectOf(c, 2);
    c.pushInt(o ? static_cast<int8_t>(o->get_combatcamp()) : -1);
    return 1;
}

int GetAreaCardNum(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    // The area is checked after narrowing, from 0 up to and including the stub area. Anything else
    // counts as 0 cards and is not passed to the battle.
    const int area = c.i8(3);
    c.pushInt(b && area >= 0 && area <= battle::COMBAT_AREA_STUB ? b->get_area_card_num(c.i8(2), area) : 0);
    return 1;
}

int GetObjectBuffNum(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->get_object_buff_size(c.i32(2)) : 0);
    return 1;
}

int GetObjectBuffId(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->get_object_buff_id(c.i32(2), c.i32(3)) : 0);
    return 1;
}

int GetObjectType(ScriptCall& c) {
    object* o = objectOf(c, 2);
    c.pushInt(o ? o->object_type() : 0);
    return 1;
}

int GetObjectID(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    c.pushInt(b ? b->get_card_object_id(c.i8(2), c.i8(3), c.i32(4)) : 0);
    return 1;
}

// Object getters with a fixed missing value: 0 for amounts, -1 for places.
template <int32_t (object::*Get)() const, int Missing, bool Narrow>
int objectValue(ScriptCall& c) {
    // One body serves five getters: the member function is a template argument, so each instance
    // is a plain function that fits the descriptor table. With Narrow the value is cut to a signed
    // byte, so a stored 255 reads as -1, the same as a missing place.
    object* o = objectOf(c, 2);
    int v = Missing;
    if (o) v = Narrow ? static_cast<int8_t>((o->*Get)()) : (o->*Get)();
    c.pushInt(v);
    return 1;
}

// The earlier place lives in the object's data slots and not behind a getter without arguments, so
// objectValue cannot serve it. The two functions below repeat its narrowing and its -1 by hand.
int32_t oldPos(const object& o) { return o.data(battle::OD_OLDPOS); }
int32_t oldArea(const object& o) { return o.data(battle::OD_OLDAREA); }

int GetObjectOldPos(ScriptCall& c) {
    object* o = objectOf(c, 2);
    c.pushInt(o ? static_cast<int8_t>(oldPos(*o)) : -1);
    return 1;
}

int GetObjectOldArea(ScriptCall& c) {
    object* o = objectOf(c, 2);
    c.pushInt(o ? static_cast<int8_t>(oldArea(*o)) : -1);
    return 1;
}

int GetObjectTabHP(ScriptCall& c) {
    // The maximum from the card's template, not the object's present maximum, which GetObjectMaxHP
    // reads.
    const battle::card_template* t = cardTemplateOf(objectOf(c, 2));
    if (!t) return 0;
    c.pushInt(t->maxhp);
    return 1;
}

int GetObjectTabLeaderShip(ScriptCall& c) {
    const battle::card_template* t = cardTemplateOf(objectOf(c, 2));
    if (!t) return 0;
    c.pushInt(t->leadership);
    return 1;
}

int GetCardTabID(ScriptCall& c) {
    object* o = objectOf(c, 2);
    if (!o) return 0;
    c.pushInt(o->get_cardid());
    return 1;
}

int GetObjectBlinkPos(ScriptCall& c) {
    object* o = objectOf(c, 2);
    // An unknown object returns no value here, unlike GetObjectPos and GetObjectOldPos, which
    // return -1.
    if (!o) return 0;
    c.pushInt(static_cast<int8_t>(o->data(battle::OD_BLINKPOS)));
    return 1;
}

// ---- deployment ----

int DeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    const int pos = c.i8(4);
    // The test decides and the battle is changed only after it passes. A true result also proves
    // that the commander, and so the battle, is there. Without a commander the answer is false and
    // nothing is logged, because no move was judged.
    const bool ok = o && o->test_deploy_card(c.i32(3), pos);
    if (ok)
        b->deploy_card(c.i8(2), c.i32(3), pos);
    else if (o)
        refused("DeployCard", pos);
    c.pushBool(ok);
    return 1;
}

int TestDeployCard(ScriptCall& c) {
    object* o = commander(c, 2);
    // Makes the same test as DeployCard but answers with 1 or 0, while DeployCard and
    // TestCancelDeployCard answer with a boolean.
    pushFlag(c, o && o->test_deploy_card(c.i32(3), c.i8(4)));
    return 1;
}

int TestCancelDeployCard(ScriptCall& c) {
    object* o = commander(c, 2);
    c.pushBool(o && o->test_cancel_deploy_card(c.i8(3)));
    return 1;
}

int CancelDeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    // Cancelling names the position, not the card, so argument 3 is the place here, where
    // DeployCard has the card.
    const int pos = c.i8(3);
    const bool ok = o && o->test_cancel_deploy_card(pos);
    if (ok)
        b->cancel_deploy_card(c.i8(2), pos);
    else if (o)
        refused("CancelDeployCard", pos);
    c.pushBool(ok);
    return 1;
}

bool redeployAllowed(combat* b, object* o, ScriptCall& c) {
    // The test gets both the wanted position and the one the card holds now, which the battle
    // looks up. The battle pointer is used only once the commander is known, so a caller must not
    // pass a commander without its battle.
    return o && o->test_redeploy_card(c.i32(3), c.i8(4), b->get_deployed_pos(c.i32(3)));
}

int TestRedeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    c.pushBool(b && redeployAllowed(b, b->cmd(c.i8(2)), c));
    return 1;
}

int RedeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    // Uses the same check as TestRedeployCard, so a script's earlier question and the move itself
    // cannot follow different rules.
    const bool ok = b && redeployAllowed(b, o, c);
    if (ok)
        b->redeploy_card(c.i8(2), c.i32(3), c.i8(4));
    else if (o)
        refused("RedeployCard", c.i8(4));
    c.pushBool(ok);
    return 1;
}

int GetDeployNum(ScriptCall& c) {
    object* o = commander(c, 2);
    c.pushInt(o ? o->get_deploynum() : 0);
    return 1;
}

int GetRoundDeployNum(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    c.pushInt(b ? b->get_deploy_num(c.i8(2), c.i32(3)) : 0);
    return 1;
}

int IsDeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    object* o = b ? b->cmd(c.i8(2)) : nullptr;
    const int32_t card = c.i32(3);
    bool deployed = false;
    // Once the camp's operation is done, or if the battle does not know the card, the answer is 0
    // without a search. Otherwise positions 1 to 6 are searched until a stub holds this card.
    if (o && b->find_object(card) && !o->is_operation_done())
        for (int p = 1; p <= 6 && !deployed; ++p)
            if (object* s = b->stub_object(c.i8(2), p)) deployed = s->get_deploycard() == card;
    pushFlag(c, deployed);
    return 1;
}

int GetDeployCard(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    // Six pairs of card and position, twelve results in every case. With only card 70 at position
    // 3 they are 0, 1, 0, 2, 70, 3, 0, 4, 0, 5, 0, 6. An empty or missing place keeps its pair, so
    // the order stays fixed.
    for (int p = 1; p <= 6; ++p) {
        object* s = b ? b->stub_object(c.i8(2), p) : nullptr;
        c.pushInt(s ? s->get_deploycard() : 0);
        c.pushInt(p);
    }
    return 12;
}

int GetDeployCardCount(ScriptCall& c) {
    combat* b = battleNow();
    int n = 0;
    // Takes no camp argument: it counts the host camp's stubs at positions 1 to 6 whose card id is
    // above 0.
    for (int p = 1; b && p <= 6; ++p)
        if (object* s = b->stub_object(b->host_camp(), p))
            if (s->get_deploycard() > 0) ++n;
    c.pushInt(n);
    return 1;
}

int GetUrgentFlag(ScriptCall& c) {
    battle::object_cmd* o = commanderCmd(c, 2);
    c.pushBool(o && o->get_skill_urgent_flag());
    return 1;
}

int GetObjectDeployFlag(ScriptCall& c) {
    object* o = objectOf(c, 2);
    // The battle needs no test of its own, since the object was found through it and the && stops
    // when there is none.
    c.pushBool(o && battleNow()->test_deploy_flag(o));
    return 1;
}

int ComputerDeployCard(ScriptCall&) {
    if (combat* b = battleNow()) b->computer_deploy_card();
    return 0;
}

int SetSchedule(ScriptCall& c) {
    // The flag is optional and comes as a number; omitted or 0 means false.
    const bool timeOut = c.given(3) && c.i32(3) != 0;
    if (combat* b = battleNow()) b->schedule_set(c.f32(2), timeOut);
    return 0;
}

int CloseSchedule(ScriptCall&) {
    if (combat* b = battleNow()) b->schedule_close();
    return 0;
}

int AddInitCard(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->add_init_card(c.i8(2), 0, 0, c.i32(3));
    return 0;
}

int AddInitSkill(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->add_init_skill(c.i8(2), c.i32(3), -1);
    return 0;
}

int OperationDone(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->operation_done(c.i8(2));
    return 0;
}

int IsEnd(ScriptCall& c) {
    combat* b = battleNow();
    // No battle counts as ended, so a script waiting on this value does not wait forever.
    // GetCombatResult returns 0 in that case.
    pushFlag(c, !b || b->result() != battle::COMBAT_RESULT_UNDECIDED);
    return 1;
}

int GetCombatResult(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->result() : 0);
    return 1;
}

int GetCombatType(ScriptCall& c) {
    combat* b = battleNow();
    c.pushInt(b ? b->kind() : -1);
    return 1;
}

int SetCombatType(ScriptCall& c) {
    // Written to the class and not to the running battle, so it works without one. GetCombatType
    // reads the battle's own kind instead.
    combat::s_type = static_cast<int8_t>(c.i32(2));
    return 0;
}

int InitRoundConfig(ScriptCall& c) {
    if (combat* b = battleForCamp(c, 2)) b->init_round_config(c.i8(2), c.i32(3));
    return 0;
}

int CheckBlink(ScriptCall& c) {
    const battle::card_template* t = cardTemplateOf(objectOf(c, 2));
    if (!t) return 0;
    // Reads the template's value, so it does not depend on where the object stands; TestBlink asks
    // the object about a given position.
    c.pushInt(static_cast<int8_t>(t->blink));
    return 1;
}

int TestBlink(ScriptCall& c) {
    object* o = objectOf(c, 2);
    c.pushBool(o && o->test_blink(static_cast<signed char>(c.i8(3))));
    return 1;
}

int CardBlink(ScriptCall& c) {
    object* o = objectOf(c, 2);
    const int pos = c.i8(3);
    // Tested first, as with deployment. The camp and id passed to the battle come from the object
    // itself, so the script cannot name a camp that does not match. The battle exists if the
    // object was found.
    const bool ok = o && o->test_blink(static_cast<signed char>(pos));
    if (ok) battleNow()->blink_card(static_cast<int8_t>(o->get_combatcamp()), o->get_id(), pos);
    c.pushBool(ok);
    return 1;
}

int CheckFreezed(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    // The round and state are taken from the battle at this moment; the script supplies only the
    // camp.
    c.pushBool(b && b->test_freezed(c.i8(2), b->round(), b->current_state_id()));
    return 1;
}

int CheckAiDelayDeploy(ScriptCall& c) {
    combat* b = battleNow();
    c.pushBool(b && b->is_ai_delay());
    return 1;
}

int GetCombatCopyID(ScriptCall& c) {
    // Comes from the player data and not from the battle, so it also answers when no battle is
    // running.
    c.pushInt(CPlayerData::SharedData()->GetCurrentCopyId());
    return 1;
}

int GetCombatSkins(ScriptCall& c) {
    // Any camp but 0 and 1, negative ones included, has the default skins.
    const unsigned camp = c.u32(2);
    combat* b = camp <= 1 ? battleNow() : nullptr;
    if (!b) {
        c.pushInt(1);
        c.pushInt(0);
        return 2;
    }
    const battle::competitor& who = b->get_competitor(static_cast<int>(camp));
    // Both skins are passed on as signed 16-bit values.
    c.pushInt(static_cast<int16_t>(who.skin1));
    c.pushInt(static_cast<int16_t>(who.skin2));
    return 2;
}

int GetCompetitorInfo(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    // The name is empty and both numbers are 0 for a bad camp or no battle, so three results come
    // back either way.
    if (!b) {
        c.pushText("");
        c.pushInt(0);
        c.pushInt(0);
        return 3;
    }
    const battle::competitor& who = b->get_competitor(c.i8(2));
    c.pushText(who.name);
    c.pushInt(who.value2);
    c.pushInt(who.value3);
    return 3;
}

int SendMsgCombatReqAllInfo(ScriptCall&) {
    // Goes through the player data and needs no running battle.
    CPlayerData::SharedData()->SendMsgCombat(13, -1, -1);
    return 0;
}

int GetCurRoundDeployLeaderShip(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    c.pushInt(b ? b->get_round_card_leadership_limit(c.i8(2), b->round()) : 0);
    return 1;
}

int GetStubObjByCampPos(ScriptCall& c) {
    combat* b = battleForCamp(c, 2);
    const int pos = c.i32(3);
    // The position is tested on its full 32-bit value, from 0 to one below the slot count, before
    // the battle is asked. A missing stub gives -1, while GetObjectID gives 0 when there is no
    // battle or the camp is bad.
    object* s = b && pos >= 0 && pos < battle::COMBAT_SLOT_NUM ? b->stub_object(c.i8(2), pos) : nullptr;
    c.pushInt(s ? s->get_id() : -1);
    return 1;
}

// ---- replay records ----

const battle::skill_agent* agent() {
    // Null both without a battle and for a battle without an agent, so the record functions have
    // one case to handle. It is read-only; RecordClear fetches its own pointer to change the
    // records.
    combat* b = battleNow();
    return b ? b->agent() : nullptr;
}

// The record addressed by queue, group, batch and entry (arguments 2 to 5).
battle::record_ptr entryAt(ScriptCall& c) {
    const battle::skill_agent* a = agent();
    const unsigned group = c.u8(3);
    // The group goes up to and including the maximum index. It is checked here, so the functions
    // built on this need only test the result for null.
    if (!a || group > battle::SKILL_RUN_GROUP_INDEX_MAX) return nullptr;
    return a->record_get_entry(static_cast<int32_t>(c.u32(2)), static_cast<int>(group), static_cast<int>(c.u32(4)),
                               static_cast<int>(c.u32(5)));
}

template <class Record>
const Record* entryOf(const battle::record_ptr& e, int kind) {
    // The record's own type number is compared before the static_cast, so Record and kind must be
    // passed as a matching pair. The result does not own the record: the caller has to keep the
    // record_ptr while using it.
    return e && e->record_type() == kind ? static_cast<const Record*>(e.get()) : nullptr;
}

const battle::record_buff* skillChild(ScriptCall& c, unsigned child) {
    battle::record_ptr e = entryAt(c);
    const auto* s = entryOf<battle::record_skill>(e, battle::RECORD_SKILL);
    // The child index counts from 0 in the skill's buff list. An entry of another type, an index
    // past the end and an empty place all give null.
    return s && child < s->buffs.size() ? s->buffs[child].get() : nullptr;
}

int effectKind(const battle::record_buff& b, int slot) {
    // The slot is not checked here; the callers pass only 0 and 1. An empty slot reads as kind 0.
    const auto& e = b.effects[static_cast<std::size_t>(slot)];
    return e ? e->effect_kind : 0;
}

// Twelve values of an effect slot; twelve zeros for anything missing.
int pushEffect(ScriptCall& c, const battle::record_buff* b, int slot) {
    // The slot comes from the script as a signed byte, so it is tested at both ends before it is
    // used as an index into the four slots.
    const battle::record_effect* e =
        b && slot >= 0 && slot < 4 ? b->effects[static_cast<std::size_t>(slot)].get() : nullptr;
    c.pushInt(e ? e->effect_kind : 0);
    c.pushInt(e ? e->object_id : 0);
    for (int i = 0; i < 10; ++i) c.pushInt(e ? e->values[static_cast<std::size_t>(i)] : 0);
    return 12;
}

int GetRecordQueueIdList(ScriptCall& c) {
    std::vector<int32_t> ids;
    if (const battle::skill_agent* a = agent()) a->record_get_queue_id_list(ids);
    // The count goes first and the ids follow, so the number of results varies: ids 4 and 9 come
    // back as 2, 4, 9. Without an agent the only result is 0.
    c.pushUnsigned(static_cast<unsigned>(ids.size()));
    for (int32_t id : ids) c.pushUnsigned(static_cast<unsigned>(id));
    return static_cast<int>(ids.size()) + 1;
}

int GetRecordBatchNum(ScriptCall& c) {
    const battle::skill_agent* a = agent();
    const unsigned group = c.u8(3);
    c.pushInt(a && group <= battle::SKILL_RUN_GROUP_INDEX_MAX
                  ? a->record_get_batch_num(static_cast<int32_t>(c.u32(2)), static_cast<int>(group))
                  : 0);
    return 1;
}

int GetRecordBatchEntryNum(ScriptCall& c) {
    const battle::skill_agent* a = agent();
    const unsigned group = c.u8(3);
    c.pushInt(a && group <= battle::SKILL_RUN_GROUP_INDEX_MAX
                  ? a->record_get_batch_entry_num(static_cast<int32_t>(c.u32(2)), static_cast<int>(group),
                                                  static_cast<int>(c.u32(4)))
                  : 0);
    return 1;
}

int GetRecordEntryType(ScriptCall& c) {
    battle::record_ptr e = entryAt(c);
    // A missing entry reads as 4, not as 0 as in the neighbouring counts.
    c.pushInt(e ? e->record_type() : 4);
    return 1;
}

int GetRecordEntryVictim(ScriptCall& c) {
    battle::record_ptr e = entryAt(c);
    const auto* v = entryOf<battle::record_victim>(e, battle::RECORD_VICTIM);
    c.pushInt(v ? v->object_id : 0);
    c.pushInt(v ? static_cast<int8_t>(v->camp) : -1);
    c.pushInt(v ? static_cast<int8_t>(v->pos) : -1);
    return 3;
}

int GetRecordEntrySkill(ScriptCall& c) {
    battle::record_ptr e = entryAt(c);
    const auto* s = entryOf<battle::record_skill>(e, battle::RECORD_SKILL);
    // A missing entry and one of another type both give eight zeros.
    if (!s) {
        for (int i = 0; i < 8; ++i) c.pushInt(0);
        return 8;
    }
    c.pushInt(s->skill_id);
    c.pushInt(s->user_id);
    c.pushInt(static_cast<int8_t>(s->user_pos));
    c.pushInt(static_cast<int8_t>(s->fill));
    c.pushInt(static_cast<int16_t>(s->sp));
    c.pushInt(static_cast<int16_t>(s->hp));
    c.pushInt(s->main_target_id);
    // The last value is the number of buffs under this skill. It bounds argument 6 of
    // GetRecordBuffofEntrySkill and GetRecordEffectofEntrySkill, which runs from 0 to one less.
    c.pushUnsigned(static_cast<unsigned>(s->buffs.size()));
    return 8;
}

int GetRecordEntryBuff(ScriptCall& c) {
    battle::record_ptr e = entryAt(c);
    const auto* b = entryOf<battle::record_buff>(e, battle::RECORD_BUFF);
    if (!b) {
        for (int i = 0; i < 10; ++i) c.pushInt(0);
        return 10;
    }
    c.pushInt(b->buff_id);
    c.pushInt(b->user_id);
    c.pushInt(static_cast<int8_t>(b->user_pos));
    c.pushInt(b->target_id);
    c.pushInt(static_cast<int8_t>(b->hit_result));
    // The flags come as activated, deactivated, detached. GetRecordBuffofEntrySkill sends attached
    // and detached first, so the two result lists cannot be unpacked by the same script code.
    pushFlag(c, b->activated);
    pushFlag(c, b->deactivated);
    pushFlag(c, b->detached);
    c.pushInt(effectKind(*b, 0));
    c.pushInt(effectKind(*b, 1));
    return 10;
}

int GetRecordEffect(ScriptCall& c) {
    battle::record_ptr e = entryAt(c);
    // Argument 6 is the effect slot of a buff entry. For a buff nested in a skill entry, argument
    // 6 is the child and the slot moves to 7.
    return pushEffect(c, entryOf<battle::record_buff>(e, battle::RECORD_BUFF), c.i8(6));
}

int GetRecordEffectofEntrySkill(ScriptCall& c) { return pushEffect(c, skillChild(c, c.u32(6)), c.i8(7)); }

int GetRecordBuffofEntrySkill(ScriptCall& c) {
    const battle::record_buff* b = skillChild(c, c.u32(6));
    if (!b) {
        // The fallback is not all zeros as in GetRecordEntryBuff: the user, its position and the
        // target are -1 and the hit result is 1. The list has to stay as long as the eleven values
        // pushed below.
        for (int v : {0, -1, -1, -1, 1, 0, 0, 0, 0, 0, 0}) c.pushInt(v);
        return 11;
    }
    c.pushInt(b->buff_id);
    c.pushInt(b->user_id);
    c.pushInt(static_cast<int8_t>(b->user_pos));
    c.pushInt(b->target_id);
    c.pushInt(static_cast<int8_t>(b->hit_result));
    pushFlag(c, b->attached);
    pushFlag(c, b->detached);
    pushFlag(c, b->activated);
    pushFlag(c, b->deactivated);
    c.pushInt(effectKind(*b, 0));
    c.pushInt(effectKind(*b, 1));
    return 11;
}

int GetRecordKillList(ScriptCall& c) {
    const battle::skill_agent* a = agent();
    const unsigned group = c.u8(3);
    int32_t ids[10] = {};
    int n = a && group <= battle::SKILL_RUN_GROUP_INDEX_MAX
                ? a->record_get_kill_list(static_cast<int32_t>(c.u32(2)), static_cast<int>(group), ids)
                : 0;
    // The count is held to 0 through 10, the size of the array, so the loop below reads no
    // further. Three kills give 3, the three ids and seven zeros: eleven results whatever the
    // count.
    if (n < 0) n = 0;
    if (n > 10) n = 10;
    c.pushInt(n);
    for (int i = 0; i < 10; ++i) c.pushInt(i < n ? ids[i] : 0);
    return 11;
}

int RecordClear(ScriptCall&) {
    combat* b = battleNow();
    // Asks the battle directly, because the agent helper returns a const pointer and clearing
    // changes the records.
    if (b && b->agent()) b->agent()->record_clear();
    return 0;
}

int TestSkillRun(ScriptCall& c) {
    const battle::skill_agent* a = agent();
    pushFlag(c, a && a->run_test());
    return 1;
}

int SkillRun(ScriptCall&) { return 0; }

int SkillEnd(ScriptCall&) {
    if (combat* b = battleNow()) b->skill_end();
    return 0;
}

int AnalysisEffectSelectParam(ScriptCall& c) {
    // Unsigned, so that the shift by 28 brings in zeros and no copies of the sign bit. For
    // 0x2103FFFF the results are -1, 2, 1 and 3: the low 16 bits as a signed number, the top four
    // bits, the next four, then the eight above the low half.
    const auto v = static_cast<uint32_t>(c.i32(2));
    c.pushInt(static_cast<int16_t>(v & 0xFFFFu));
    c.pushInt(static_cast<int>(v >> 28));
    c.pushInt(static_cast<int>((v >> 24) & 0xFu));
    c.pushInt(static_cast<int>((v >> 16) & 0xFFu));
    return 4;
}

// Writes the shared table and class names once and uses one name for both name fields.
ScriptFn fn(const char* name, const char* sig, eng::ScriptImpl impl) {
    return {"Combat", name, kCombat, name, sig, impl};
}

// Names for the five objectValue instances used in the table below: amounts fall back to 0 at full
// width, places to -1 as signed bytes.
constexpr auto kHp = &objectValue<&object::get_hp, 0, false>;
constexpr auto kMaxHp = &objectValue<&object::get_maxhp, 0, false>;
constexpr auto kAttack = &objectValue<&object::get_attack, 0, false>;
constexpr auto kPos = &objectValue<&object::get_pos, -1, true>;
constexpr auto kArea = &objectValue<&object::get_area, -1, true>;

}  // namespace

const std::vector<ScriptFn>& combatFunctions() {
    // Built at the first call and never changed, so the reference stays valid for the whole run. A
    // new function has to be listed here to reach scripts, with a signature that fits the
    // arguments it reads.
    static const std::vector<ScriptFn> fns = {
        fn("Begin", "T", Begin),
        fn("End", "Tn", End),
        fn("SetStateChangeTimer", "Tn", SetStateChangeTimer),
        fn("GetStateTimer", "T", GetStateTimer),
        fn("GetRound", "T", GetRound),
        fn("GetCmdHP", "Tn", GetCmdHP),
        fn("GetCmdSP", "Tn", GetCmdSP),
        fn("GetHostCamp", "T", GetHostCamp),
        fn("GetEnemyCamp", "T", GetEnemyCamp),
        fn("GetCmdSkill", "Tnn", GetCmdSkill),
        fn("GetCmdSkillNum", "Ts", GetCmdSkillNum),
        fn("GetCmdSkillSelected", "Tn", GetCmdSkillSelected),
        fn("AddCmdSkillTarget", "Tnnn", AddCmdSkillTarget),
        fn("AddCmdSkillTargetPos", "Tnnn", AddCmdSkillTargetPos),
        fn("ClrCmdSkillTarget", "Tn", ClrCmdSkillTarget),
        fn("SetCmdSkillSelected", "Tnn", SetCmdSkillSelected),
        fn("ClearCmdSkillSelect", "Tn", ClearCmdSkillSelect),
        fn("TestCmdSkillSelect", "Tnn", TestCmdSkillSelect),
        fn("IsCmdSkillDisabled", "Tn", IsCmdSkillDisabled),
        fn("ComputerUseCmdSkill", "T", ComputerUseCmdSkill),
        fn("GetCmdSkillValidCount", "Tnn", GetCmdSkillValidCount),
        fn("GetCmdSkillCostSp", "Tnn", GetCmdSkillCostSp),
        fn("GetObjectCamp", "Tn", GetObjectCamp),
        fn("GetAreaCardNum", "Tnn", GetAreaCardNum),
        fn("GetObjectBuffNum", "Tn", GetObjectBuffNum),
        fn("GetObjectBuffId", "Tnn", GetObjectBuffId),
        fn("GetObjectType", "Tn", GetObjectType),
        fn("GetRecordQueueIdList", "T", GetRecordQueueIdList),
        fn("GetRecordBatchNum", "Tnn", GetRecordBatchNum),
        fn("GetRecordBatchEntryNum", "Tnnn", GetRecordBatchEntryNum),
        fn("GetRecordEntryType", "Tnnnn", GetRecordEntryType),
        fn("GetRecordEntryVictim", "Tnnnn", GetRecordEntryVictim),
        fn("GetRecordEntrySkill", "Tnnnn", GetRecordEntrySkill),
        fn("GetRecordEntryBuff", "Tnnnn", GetRecordEntryBuff),
        fn("GetRecordEffect", "Tnnnnn", GetRecordEffect),
        fn("GetRecordEffectofEntrySkill", "Tnnnnnn", GetRecordEffectofEntrySkill),
        fn("GetRecordBuffofEntrySkill", "Tnnnnn", GetRecordBuffofEntrySkill),
        fn("GetRecordKillList", "Tnn", GetRecordKillList),
        fn("RecordClear", "T", RecordClear),
        fn("GetObjectID", "Tnnn", GetObjectID),
        fn("GetObjectHP", "Tn", kHp),
        fn("GetObjectMaxHP", "Tn", kMaxHp),
        fn("GetObjectTabHP", "Tn", GetObjectTabHP),
        fn("GetObjectTabLeaderShip", "Tn", GetObjectTabLeaderShip),
        fn("GetObjectAttack", "Tn", kAttack),
        fn("GetCardTabID", "Tn", GetCardTabID),
        fn("GetStateID", "T", GetStateID),
        fn("GetNPCID", "T", GetNPCID),
        fn("GetObjectPos", "Tn", kPos),
        fn("GetObjectOldPos", "Tn", GetObjectOldPos),
        fn("GetObjectArea", "Tn", kArea),
        fn("GetObjectOldArea", "Tn", GetObjectOldArea),
        fn("GetObjectBlinkPos", "Tn", GetObjectBlinkPos),
        fn("DeployCard", "Tnnn", DeployCard),
        fn("TestDeployCard", "Tnnn", TestDeployCard),
        fn("TestCancelDeployCard", "Tnn", TestCancelDeployCard),
        fn("CancelDeployCard", "Tnn", CancelDeployCard),
        fn("TestRedeployCard", "Tnnn", TestRedeployCard),
        fn("RedeployCard", "Tnnn", RedeployCard),
        fn("GetDeployNum", "Tn", GetDeployNum),
        fn("GetRoundDeployNum", "Tnn", GetRoundDeployNum),
        fn("IsDeployCard", "Tnn", IsDeployCard),
        fn("GetDeployCard", "Tn", GetDeployCard),
        fn("GetDeployCardCount", "T", GetDeployCardCount),
        fn("GetUrgentFlag", "Tn", GetUrgentFlag),
        fn("GetObjectDeployFlag", "Tn", GetObjectDeployFlag),
        fn("ComputerDeployCard", "T", ComputerDeployCard),
        fn("SetSchedule", "Tn?n", SetSchedule),
        fn("CloseSchedule", "T", CloseSchedule),
        fn("AddInitCard", "Tnn", AddInitCard),
        fn("AddInitSkill", "Tnn", AddInitSkill),
        fn("OperationDone", "Tn", OperationDone),
        fn("TestSkillRun", "T", TestSkillRun),
        fn("SkillRun", "X", SkillRun),
        fn("SkillEnd", "T", SkillEnd),
        fn("IsEnd", "T", IsEnd),
        fn("GetCombatResult", "T", GetCombatResult),
        fn("GetCombatType", "T", GetCombatType),
        fn("SetCombatType", "Tn", SetCombatType),
        fn("InitRoundConfig", "Tnn", InitRoundConfig),
        fn("TestSelectTarget", "Tnnnn", TestSelectTarget),
        fn("TestAutoSelectTarget", "Tnn", TestAutoSelectTarget),
        fn("GetCmdSkillSelectableTargetPos", "Tnn", GetCmdSkillSelectableTargetPos),
        fn("GetCmdSkillManualSelectNum", "Tn", GetCmdSkillManualSelectNum),
        fn("GetCmdSkillSelectedTargetNum", "Tn", GetCmdSkillSelectedTargetNum),
        fn("CheckBlink", "Tn", CheckBlink),
        fn("TestBlink", "Tnn", TestBlink),
        fn("CardBlink", "Tnn", CardBlink),
        fn("AnalysisEffectSelectParam", "Tn", AnalysisEffectSelectParam),
        fn("CheckFreezed", "Tn", CheckFreezed),
        fn("CheckAiDelayDeploy", "T", CheckAiDelayDeploy),
        fn("GetCombatCopyID", "T", GetCombatCopyID),
        fn("GetCmdSkillItemID", "Tn", GetCmdSkillItemID),
        fn("GetCombatSkins", "Tn", GetCombatSkins),
        fn("IsCmdSkillId", "Tnn", IsCmdSkillId),
        fn("GetSkillShowId", "Tnn", GetSkillShowId),
        fn("GetSkillUsePos", "Tn", GetSkillUsePos),
        fn("GetCompetitorInfo", "Tn", GetCompetitorInfo),
        fn("SendMsgCombatReqAllInfo", "T", SendMsgCombatReqAllInfo),
        fn("GetCurRoundDeployLeaderShip", "Tn", GetCurRoundDeployLeaderShip),
        fn("GetStubObjByCampPos", "Tnn", GetStubObjByCampPos),
    };
    return fns;
}

// Adds the descriptors to the "Combat" table of the given Lua state; no battle has to be running
// for this.
void openCombatFunctions(lua_State* L) { addToTable(L, "Combat", combatFunctions()); }

}  // namespace script
