// The set-up of a local dungeon battle from tables "copy" and "copyplan" and
// the player's decks and skill groups, and the start, stop and give-up
// replies of a copy.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/random_source.h"
#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "core/tab/game_table_manager.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace {

// Columns of a "copy" row. Both cells hold the id of a "copyplan" row, which InitCopyCard hands on
// as planId, one for each side.
enum CopyCell { kCellComputerPlan = 25, kCellPlayerPlan = 26 };
enum PlanCell {
    kPlanOwnDeck = 2,
    kPlanPool = 3,
    kPlanShuffle = 4,
    kPlanHand = 5,
    kPlanGraveyard = 6,
    // Shares the number 6 with the graveyard column without a clash, because positions start at 1:
    // position 1 reads column 7 and position 6 reads column 12, just before kPlanOwnSkills.
    kPlanField = 6,  // + position 1 to 6
    kPlanOwnSkills = 13,
    kPlanSkill = 14,  // to 16
    kPlanAiDeploy = 17,
    kPlanAiDeployFix = 18,
    kPlanAiDelay = 19,
    kPlanAiSkill = 20,
    kPlanAiSkillFix = 21,
    kPlanHp = 23,
    kPlanSp = 24,
    kPlanSkin = 25,
    kPlanRoundConfig = 26,
    kPlanSurrender = 27,
};

const LoadTable* tableNamed(const char* name) { return CGameTableManager::SharedManager()->GetTableData(name); }

// A cell holding numbers separated by "|"; a number column gives its one
// number. Anything that is not a number ends the list.
std::vector<std::int32_t> numbers(const LoadTable* table, const TabEleData* row, int column) {
    std::vector<std::int32_t> out;
    // A number column must be told apart first, since its cell is read with GetInt and not as
    // text. A 0 in such a column gives the list {0}, not an empty one.
    if (table->GetColumnType(column) == TAB_ELE_INT) {
        out.push_back(table->GetInt(row, column));
        return out;
    }
    const std::string text = table->GetText(row, column);
    std::size_t at = 0;
    // "12|7|" gives 12 and 7: after the last bar `at` equals the text size and the loop ends.
    // "12||7" gives only 12, because the empty part stops the reading.
    while (at < text.size()) {
        const std::size_t bar = text.find('|', at);
        const std::string part = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        // strtol leaves `end` at the start when it read no digits. Digits followed by other
        // characters still count, so "12a" gives 12.
        if (part.empty() || end == part.c_str()) break;
        out.push_back(static_cast<std::int32_t>(v));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return out;
}

// The shuffle: each entry a random key (a draw times 100 plus its index),
// in ascending key order. Keys are 64-bit so no draw wraps, and equal keys
// keep their index order, so every entry stays.
std::vector<std::int32_t> shuffled(const std::vector<std::int32_t>& ids) {
    std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
    keyed.reserve(ids.size());
    // Draws of 7, 3 and 7 give the keys 700, 301 and 702, so the entries come out in the order 1,
    // 0, 2. The index part separates equal draws.
    for (std::size_t i = 0; i < ids.size(); ++i)
        keyed.emplace_back(static_cast<std::int64_t>(battle::random_next()) * 100 + static_cast<std::int64_t>(i),
                           ids[i]);
    // Compares the keys alone. Comparing whole pairs would order equal keys by card id and lose
    // their index order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::int32_t> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

battle::combat* battleInstance() { return battle::combat::instance(); }

}  // namespace

// Fills both sides of the battle for one copy. `deckChoice` packs two numbers: the deck slot in
// the low 16 bits and the skill group in the high 16 bits. Without a "copy" row or a battle
// instance no side is set up.
void CPlayerData::InitCopyCard(int deckChoice, int copyId) {
    // Stored ahead of the checks, so the current copy id changes even when the row or the battle
    // is absent.
    m_currentCopyId = copyId;
    const LoadTable* copies = tableNamed("copy");
    const TabEleData* row = copies ? copies->GetFieldDataById(copyId) : nullptr;
    if (!row) return;
    battle::combat* b = battleInstance();
    if (!b) return;
    // Has to come before the plan and skin calls, which ask the battle for host_camp() and
    // enemy_camp() to know which side they fill.
    b->host_camp(0);
    const int playerPlan = copies->GetInt(row, kCellPlayerPlan);
    const int computerPlan = copies->GetInt(row, kCellComputerPlan);
    // The unsigned cast makes the shift fill with zero bits, so a negative choice gives a group
    // from 32768 to 65535 and not a negative one.
    const int skillGroup = static_cast<int>(static_cast<std::uint32_t>(deckChoice) >> 16);
    InitCopyCardPlan(true, playerPlan, deckChoice);
    // The computer side passes 0 because InitCopyCardPlan uses the deck slot and skill group for
    // the player's side only.
    InitCopyCardPlan(false, computerPlan, 0);
    InitCombatSkins(true, playerPlan, skillGroup);
    // The computer gets the player's skill group too: it picks the second skin value when the
    // computer's plan row is absent.
    InitCombatSkins(false, computerPlan, skillGroup);
}

// Starts a copy without asking the server, using deck slot 0 and skill group 0. The steps and
// their order match those of a successful PktSC_Copy_Start reply.
void CPlayerData::StartNewPlayerCopy(int copyId) {
    battle::combat::s_type = 0;
    InitCopyCard(0, copyId);
    CGameStateManager::SharedManager()->ChangeGameState(GAME_STATE_COMBAT, "");
}

// Deals one side of the battle from a "copyplan" row: round settings, pool, hand, graveyard,
// field, skills, then hit points, skill points and surrender setting. Two flags in the row let the
// player's side use its own deck or its own skills instead of the listed ones.
void CPlayerData::InitCopyCardPlan(bool ownSide, int planId, int deckChoice) {
    battle::combat* b = battleInstance();
    if (!b) return;
    const int camp = ownSide ? b->host_camp() : b->enemy_camp();
    // A choice of 0x20003 gives deck slot 3 here and skill group 2 on the next line.
    const int deckSlot = deckChoice & 0xFFFF;
    const int skillGroup = static_cast<int>(static_cast<std::uint32_t>(deckChoice) >> 16);
    const LoadTable* plans = tableNamed("copyplan");
    const TabEleData* row = plans ? plans->GetFieldDataById(planId) : nullptr;
    // This branch returns early, so without a plan row nothing here sets a hand, graveyard, field,
    // hit points, skill points or surrender state.
    if (!row) {
        b->init_round_config(camp, 1);
        // The player's own deck stands in for a missing plan of the player's
        // side only; the computer must not fight with the player's cards.
        if (ownSide) {
            InitCopyCardPlan_SelfCardPool(deckSlot);
            InitCopyCardPlan_SelfCmdSill(skillGroup);
        } else {
            std::fprintf(stderr, "copyplan: no row %d for the computer side; it gets no deck or skills\n", planId);
        }
        return;
    }
    b->init_round_config(camp, plans->GetInt(row, kPlanRoundConfig));

    // The own-deck flag counts for the player's side only. A computer plan with the flag set still
    // takes its cards from the pool column.
    if (ownSide && plans->GetInt(row, kPlanOwnDeck) != 0) {
        InitCopyCardPlan_SelfCardPool(deckSlot);
    } else {
        std::vector<std::int32_t> pool = numbers(plans, row, kPlanPool);
        // Without the shuffle flag the cards keep the order of the table, which allows a scripted
        // draw. The player's own deck has no such switch and is shuffled each time.
        if (plans->GetInt(row, kPlanShuffle) != 0) pool = shuffled(pool);
        for (std::int32_t id : pool) b->add_init_card(camp, 0, 0, id);
    }
    // The second argument of add_init_card follows the plan column the card comes from: 0 for the
    // pool, 1 for the hand, 2 for the field and 3 for the graveyard.
    for (std::int32_t id : numbers(plans, row, kPlanHand)) b->add_init_card(camp, 1, 0, id);
    for (std::int32_t id : numbers(plans, row, kPlanGraveyard)) b->add_init_card(camp, 3, 0, id);
    for (int pos = 1; pos <= 6; ++pos) b->add_init_card(camp, 2, pos, plans->GetInt(row, kPlanField + pos));

    if (ownSide && plans->GetInt(row, kPlanOwnSkills) != 0) {
        InitCopyCardPlan_SelfCmdSill(skillGroup);
    } else {
        // Reads columns 14, 15 and 16. The -1 is the same show value that
        // InitCopyCardPlan_SelfCmdSill passes for a skill without a show row.
        for (int cell = kPlanSkill; cell < kPlanSkill + 3; ++cell)
            b->add_init_skill(camp, plans->GetInt(row, cell), -1);
        // The AI lists are set for the computer side only; the player's side can reach this branch
        // too, when its plan lists fixed skills.
        if (!ownSide) {
            b->set_ai_skill(numbers(plans, row, kPlanAiSkill));
            b->set_ai_skill_fix(numbers(plans, row, kPlanAiSkillFix));
            b->set_ai_deploy(numbers(plans, row, kPlanAiDeploy));
            b->set_ai_deployfix(numbers(plans, row, kPlanAiDeployFix));
            b->set_ai_delay(plans->GetInt(row, kPlanAiDelay) > 0);
        }
    }
    // Both cells are narrowed to 16 bits, so the table values must stay within -32768 to 32767.
    b->init_command_hp_and_sp(camp, static_cast<std::int16_t>(plans->GetInt(row, kPlanHp)),
                              static_cast<std::int16_t>(plans->GetInt(row, kPlanSp)));
    const std::vector<std::int32_t> surrender = numbers(plans, row, kPlanSurrender);
    // Needs two numbers: "3|1" passes 3 and 1. A shorter list, such as the single number of a
    // number column, leaves the battle's surrender state as it was.
    if (surrender.size() >= 2) b->set_surrender_round_state(camp, surrender[0], static_cast<std::int8_t>(surrender[1]));
}

// Shuffles the player's deck into the pool, copy by copy. With entry 0 held twice and entry 1
// once, draws of 4, 1 and 4 give the keys 400, 100 and 401, so both copies of entry 0 come before
// entry 1. Copies with equal keys and the same index are the same card, so their order makes no
// difference.
void CPlayerData::InitCopyCardPlan_SelfCardPool(int deckSlot) {
    battle::combat* b = battleInstance();
    const CGroupInfo* deck = CPlayerCardData::Shared()->GetCardGroupInfo(deckSlot);
    if (!b || !deck) return;
    // Every copy of entry i draws its key: a draw times 100 plus i.
    std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
    for (std::size_t i = 0; i < deck->cards.size(); ++i)
        for (int k = 0; k < deck->cards[i].count; ++k)
            keyed.emplace_back(static_cast<std::int64_t>(battle::random_next()) * 100 + static_cast<std::int64_t>(i),
                               deck->cards[i].id);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    for (const auto& k : keyed) b->add_init_card(b->host_camp(), 0, -1, k.second);
}

// Turns the skills of a group into battle skills. The battle gets the number in column 13 of the
// "itemskill" row, not the item id stored in the group, and an id without a row is passed over.
void CPlayerData::InitCopyCardPlan_SelfCmdSill(int skillGroupId) {
    battle::combat* b = battleInstance();
    const CGroupInfo* group = CPlayerCardData::Shared()->GetSkillGroupInfo(skillGroupId);
    const LoadTable* skills = tableNamed("itemskill");
    if (!b || !group || !skills) return;
    // Left out of the check above because it is optional: without this table, or without a row for
    // the skill, the show value is -1 and the skill is still added.
    const LoadTable* shows = tableNamed("item_skill_show");
    for (const sCardInfo& skill : group->cards) {
        const TabEleData* row = skills->GetFieldDataById(skill.id);
        if (!row) continue;
        const int showId = GetSkillShowId(skill.id);
        const TabEleData* show = shows && showId >= 0 ? shows->GetFieldDataById(showId) : nullptr;
        const int showValue = show ? shows->GetInt(show, 5) : -1;
        b->add_init_skill(b->host_camp(), skills->GetInt(row, 13), showValue);
    }
}

// Gives one side its two skin values. The first is the player's own skin or, for the computer, the
// fixed value (3 << 16) + 1, which is 196609.
void CPlayerData::InitCombatSkins(bool ownSide, int planId, int skillGroupId) {
    battle::combat* b = battleInstance();
    if (!b) return;
    const LoadTable* plans = tableNamed("copyplan");
    const TabEleData* row = plans ? plans->GetFieldDataById(planId) : nullptr;
    // Keeps the low 16 bits of the plan's skin and puts 5 in the bits above them: a skin of 12
    // becomes 327680 + 12 = 327692. Without a plan row the skill group decides.
    const int second =
        row ? (plans->GetInt(row, kPlanSkin) & 0xFFFF) + (5 << 16) : GetMyStageIdBySkillGroup(skillGroupId);
    if (ownSide)
        b->init_combat_skins(b->host_camp(), GetPlayerData(PLAYER_DATA_SKIN), second);
    else
        b->init_combat_skins(b->enemy_camp(), (3 << 16) + 1, second);
}

// Derives a background from the first skill of the group. It returns 0 for a group above 9, an
// unknown group, or a first skill without a table row.
int CPlayerData::GetMyStageIdBySkillGroup(int skillGroupId) {
    if (skillGroupId > 9) return 0;
    const CGroupInfo* group = CPlayerCardData::Shared()->GetSkillGroupInfo(skillGroupId);
    const LoadTable* skills = tableNamed("itemskill");
    if (!group || !skills) return 0;
    // An empty group looks up id 0, so reading cards[0] is avoided and the row check below settles
    // the result.
    const int first = group->cards.empty() ? 0 : group->cards[0].id;
    const TabEleData* row = skills->GetFieldDataById(first);
    if (!row) return 0;
    return GetBackgroundId(skills->GetInt(row, 2));
}

// ------------------------------------------------------------- replies

int PktSC_Copy_StartOpHandler::handler(PktSC_Copy_Start* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Copy_Start] result = %d\n", b.result);
    switch (b.result) {
        case 0:
            battle::combat::s_type = 0;
            // card_group arrives in the packed form that InitCopyCard takes as deckChoice. The
            // decks are dealt before the state change, so the combat state is entered with the
            // battle already filled.
            CPlayerData::SharedData()->InitCopyCard(static_cast<int>(b.card_group), b.copy_id);
            CGameStateManager::SharedManager()->ChangeGameState(GAME_STATE_COMBAT, "");
            break;
        // The refusals differ in how they are shown: 7 and 2 push a prompt text, 1 pushes an
        // event, and other codes are only printed.
        case 7: CPlayerData::PushPrompt("CopyMaxDailyCount"); break;
        case 2: CPlayerData::PushPrompt("InvalidCardGroup"); break;
        case 1: CPlayerData::PushEvent(GED_ENQUEUE_FAIL); break;
        default: break;
    }
    return 0;
}

int PktSC_Copy_StopOpHandler::handler(PktSC_Copy_Stop* m, Connector*) {
    const auto& b = m->body;
    // The result is the second field of this body.
    std::printf("REC [PktSC_Copy_Stop] result = %d\n", b.result);
    if (b.result != 0) return 0;
    // The award must be stored before the events go out, because they carry only short flags and
    // none of the award's values.
    FillAwardData(CPlayerData::SharedData()->GetAwardData(), b.award);
    // Pushed ahead of the combat result event, and only when the award raised the level.
    if (b.award.levelup > 0) CPlayerData::PushEvent(GED_SHOW_LEVELUP, {"0", "0", "1", "hide"});
    CPlayerData::PushEvent(GED_COPY_COMBAT_RES, {"1"});
    return 0;
}

int PktSC_Copy_GiveupOpHandler::handler(PktSC_Copy_Giveup* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Copy_Giveup] result = %d\n", b.result);
    if (b.result != 0) return 0;
    // Empties the award data, so values from an earlier copy do not remain after a give-up.
    CPlayerData::SharedData()->GetAwardData().Clear();
    // Only a local battle is given up here; a server battle ends by the
    // server's own messages.
    battle::combat* running = battle::combat::current();
    // `running` may be null when no battle is going on. The refresh event below is pushed in
    // either case.
    if (running && running->is_pve()) {
        running->end(2);
        running->skill_end();
    }
    CPlayerData::PushEvent(GED_COPY_REFRESH, {"2"});
    return 0;
}
