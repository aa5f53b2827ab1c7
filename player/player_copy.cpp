// Dungeon progress: the indexes built from table "copy", the passed-copy
// map the copy-info reply fills, the open and passed rules of the dungeon
// screens, and the dungeon requests.
#include <cstdio>

#include "combat/combat.h"
#include "core/tab/game_table_manager.h"
#include "net/messages/messages.h"
#include "player/player_data.h"

namespace {

enum CopyCell { kCellStage = 1, kCellType = 3, kCellStar = 7, kCellRequired = 14 };

const LoadTable* copyTable() { return CGameTableManager::SharedManager()->GetTableData("copy"); }

// Takes star levels 1 and 2 only; a copy of any other level, 3 included, appears in no stage list.
// The check comes before the map lookup because operator[] creates the stage, so a refused copy
// leaves no empty stage behind. Copies are appended in table order, and that order is what the
// index of GetCopyIDByIndex and GetCopyIDByCopyType counts.
void addToStage(std::map<int, CCopyStage>& stages, int stageId, int copyId, int star) {
    if (star != 1 && star != 2) return;
    CCopyStage& stage = stages[stageId];
    stage.id = stageId;
    (star == 1 ? stage.star1 : stage.star2).push_back(copyId);
}

}  // namespace

void CPlayerData::InitCopyStage() {
    const LoadTable* table = copyTable();
    const int rows = table ? table->GetRowCount() : 0;
    m_stageList.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const TabEleData* row = table->GetFieldDataByLine(i);
        // Every line keeps its position even when it cannot be read; it then carries stage id -1.
        m_stageList[static_cast<std::size_t>(i)].stageId = row ? table->GetInt(row, kCellStage) : -1;
    }
}

// Both maps are cleared first because addToStage only appends: a second run would otherwise list
// each copy twice. InitCopyStage has to come before the loop, since GetEnemyByEnemyId finds its
// stage in the list sized there.
void CPlayerData::InitCopyData() {
    m_stagesById.clear();
    m_stagesByType.clear();
    InitCopyStage();
    const LoadTable* table = copyTable();
    if (!table) return;
    const int rows = table->GetRowCount();
    for (int i = 0; i < rows; ++i) {
        const TabEleData* row = table->GetFieldDataByLine(i);
        if (!row) continue;
        const int copyId = table->GetInt(row, 0);
        const int stageId = table->GetInt(row, kCellStage);
        const int type = table->GetInt(row, kCellType);
        const int star = table->GetInt(row, kCellStar);
        // Type 0 copies go into both indexes, m_stagesById and the type 0 entry of m_stagesByType.
        // The stage rules, such as IsStagePassed, read only the first, so copies of other types
        // never hold a stage closed.
        if (type == 0) AddCopyToStage(stageId, copyId, star);
        if (type >= 0) AddCopyToStageToCopyType(type, stageId, copyId, star);
        sCopyEnemy* enemy = GetEnemyByEnemyId(stageId, type);
        // Star levels count from 1 and entries from 0, so level 3 lands in entry 2.
        if (enemy && star >= 1 && star <= 3) enemy->entries[star - 1].copyId = copyId;
    }
}

void CPlayerData::AddCopyToStage(int stageId, int copyId, int star) { addToStage(m_stagesById, stageId, copyId, star); }

void CPlayerData::AddCopyToStageToCopyType(int copyType, int stageId, int copyId, int star) {
    addToStage(m_stagesByType[copyType], stageId, copyId, star);
}

// The creating lookup, used while the tables are read. Type 9 gives slot 9 % 7 = 2, and a shorter
// list grows to three slots. Types 2 and 9 of one stage therefore share a slot. Growing can move
// the slots, so a returned pointer must not be kept across another call for the same stage.
sCopyEnemy* CPlayerData::GetEnemyByEnemyId(int stageId, int copyType) {
    if (stageId < 0 || copyType < 0) return nullptr;
    sCopyStage* stage = GetCopyStageA(static_cast<unsigned>(stageId));
    if (!stage) return nullptr;
    const std::size_t slot = static_cast<std::size_t>(copyType % 7);
    if (stage->enemies.size() <= slot) stage->enemies.resize(slot + 1);
    return &stage->enemies[slot];
}

sCopyStage* CPlayerData::GetCopyStageA(unsigned stageIndex) {
    return stageIndex < m_stageList.size() ? &m_stageList[stageIndex] : nullptr;
}

// Finds the same slot as GetEnemyByEnemyId but never grows the list, so a reply or a screen asking
// for an unknown slot gets null and changes nothing.
sCopyEnemy* CPlayerData::GetCopyEnemy(unsigned stageIndex, unsigned copyType) {
    sCopyStage* stage = GetCopyStageA(stageIndex);
    const std::size_t slot = copyType % 7;
    if (!stage || slot >= stage->enemies.size()) return nullptr;
    return &stage->enemies[slot];
}

// Sets the flag that UpdateCopyStagePassStatus reads. It is separate from m_passedCopies, so
// IsCopyPassed does not change here. Only a flag of exactly 1 counts as passed; any other value
// clears the mark. The range check protects both the casts to unsigned and the star - 1 index.
void CPlayerData::PushCopyInfo(int copyId, int flag) {
    const LoadTable* table = copyTable();
    const TabEleData* row = table ? table->GetFieldDataById(copyId) : nullptr;
    if (!row) return;
    const int stageId = table->GetInt(row, kCellStage);
    const int type = table->GetInt(row, kCellType);
    const int star = table->GetInt(row, kCellStar);
    if (stageId < 0 || type < 0 || star < 1 || star > 3) return;
    sCopyEnemy* enemy = GetCopyEnemy(static_cast<unsigned>(stageId), static_cast<unsigned>(type));
    if (enemy) enemy->entries[star - 1].passed = flag == 1 ? 1 : 0;
}

// The star here is the entry position, 0 to 2, not the level from 1 to 3 that the table and
// PushCopyInfo use: level 1 is asked for as 0.
sCopyEnemy::Entry* CPlayerData::GetCopyInfo(unsigned stageIndex, unsigned copyType, unsigned star) {
    sCopyEnemy* enemy = GetCopyEnemy(stageIndex, copyType);
    return enemy && star < 3 ? &enemy->entries[star] : nullptr;
}

// Being in this map is what makes a copy passed for IsCopyPassed and the opening rules, whatever
// its counts. A second call for the same id replaces both counts instead of adding to them.
void CPlayerData::AddPassedCopy(int copyId, int joinCount, int resetCount) {
    m_passedCopies[copyId] = CCopyObj{copyId, joinCount, 1, resetCount};
}

// One passed star is enough for each enemy slot, but every slot needs one: with two slots, level 1
// passed in the first and level 3 in the second clears the stage. A stage without slots is not
// cleared. Run it after the PushCopyInfo calls, which leave this status as it was.
void CPlayerData::UpdateCopyStagePassStatus() {
    for (sCopyStage& stage : m_stageList) {
        bool cleared = !stage.enemies.empty();
        for (const sCopyEnemy& enemy : stage.enemies) {
            bool any = false;
            for (const auto& e : enemy.entries) any = any || e.passed != 0;
            cleared = cleared && any;
        }
        stage.cleared = cleared ? 1 : 0;
    }
}

const CCopyStage* CPlayerData::GetCopyStage(int stageId) const {
    auto it = m_stagesById.find(stageId);
    return it == m_stagesById.end() ? nullptr : &it->second;
}

int CPlayerData::GetCopyCount(int stageId, int star) const {
    const CCopyStage* stage = GetCopyStage(stageId);
    const std::vector<std::int32_t>* list = stage ? stage->Star(star) : nullptr;
    return list ? static_cast<int>(list->size()) : 0;
}

int CPlayerData::GetCopyIDByIndex(int stageId, int star, int index) const {
    const CCopyStage* stage = GetCopyStage(stageId);
    const std::vector<std::int32_t>* list = stage ? stage->Star(star) : nullptr;
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return -1;
    return (*list)[static_cast<std::size_t>(index)];
}

int CPlayerData::GetStarPassedNumInStage(int stageId, int star) const {
    const CCopyStage* stage = GetCopyStage(stageId);
    const std::vector<std::int32_t>* list = stage ? stage->Star(star) : nullptr;
    int n = 0;
    if (list)
        for (std::int32_t id : *list) n += IsCopyPassed(id) ? 1 : 0;
    return n;
}

bool CPlayerData::IsStarPassedInStage(int stageId, int star) const {
    const CCopyStage* stage = GetCopyStage(stageId);
    return stage && stage->IsStarPassed(star, m_passedCopies);
}

bool CPlayerData::IsStagePassed(int stageId) const { return IsStarPassedInStage(stageId, 2); }

// Stages open in id order: stage 3 needs star level 2 of stage 2 passed. Stage 0 and negative ids
// have no predecessor and are open from the start.
bool CPlayerData::IsStageOpen(int stageId) const { return stageId <= 0 || IsStagePassed(stageId - 1); }

// Passing either level gives 2, so a player with only level 1 passed may already try level 2.
int CPlayerData::GetMaxOpenStar(int stageId) const {
    return IsStarPassedInStage(stageId, 2) || IsStarPassedInStage(stageId, 1) ? 2 : 1;
}

// Stricter than GetMaxOpenStar: with only level 1 of the copy's stage passed this still gives 1. A
// copy without a table row also gives 1.
int CPlayerData::GetMaxOpenCopyStar(int copyId) const {
    const LoadTable* table = copyTable();
    const TabEleData* row = table ? table->GetFieldDataById(copyId) : nullptr;
    if (!row) return 1;
    return IsStarPassedInStage(table->GetInt(row, kCellStage), 2) ? 2 : 1;
}

int CPlayerData::GetStageCountByCopyType(int copyType) const {
    auto it = m_stagesByType.find(copyType);
    return it == m_stagesByType.end() ? 0 : static_cast<int>(it->second.size());
}

// The map is ordered by stage id, so its first and last keys are the bounds. With no stages both
// outputs stay as they were, so the caller must set them beforehand.
void CPlayerData::GetStageMaxMinByCopyType(int copyType, int& maximum, int& minimum) const {
    auto it = m_stagesByType.find(copyType);
    // A type can be present with no stages: AddCopyToStageToCopyType creates its entry before
    // addToStage may refuse the star level.
    if (it == m_stagesByType.end() || it->second.empty()) return;
    minimum = it->second.begin()->first;
    maximum = it->second.rbegin()->first;
}

int CPlayerData::GetCopyIDByCopyType(int copyType, int stageId, int star, int index) const {
    auto type = m_stagesByType.find(copyType);
    if (type == m_stagesByType.end()) return -1;
    auto stage = type->second.find(stageId);
    if (stage == type->second.end()) return -1;
    const std::vector<std::int32_t>* list = stage->second.Star(star);
    if (!list || index < 0 || index >= static_cast<int>(list->size())) return -1;
    return (*list)[static_cast<std::size_t>(index)];
}

bool CPlayerData::IsCopyOpen(int copyId) const {
    const LoadTable* table = copyTable();
    const TabEleData* row = table ? table->GetFieldDataById(copyId) : nullptr;
    if (!row) return false;
    const int required = table->GetInt(row, kCellRequired);
    // A negative cell means the copy needs no other copy; a cell of 12 keeps it closed until copy
    // 12 is in the passed map.
    return required < 0 || IsCopyPassed(required);
}

int CPlayerData::GetJoinCount(int copyId) const {
    auto it = m_passedCopies.find(copyId);
    return it == m_passedCopies.end() ? 0 : it->second.joinCount;
}

int CPlayerData::GetPassedCopyResetcount(int copyId) const {
    auto it = m_passedCopies.find(copyId);
    return it == m_passedCopies.end() ? 0 : it->second.resetCount;
}

// Last means the highest id, not the most recent pass: the walk starts at the end of the
// id-ordered map and stops at the first type 0 copy. With 5 and 9 passed and 9 of another type,
// the result is 5.
int CPlayerData::GetLastPassedCopy() const {
    const LoadTable* table = copyTable();
    if (!table) return -1;
    for (auto it = m_passedCopies.rbegin(); it != m_passedCopies.rend(); ++it) {
        const TabEleData* row = table->GetFieldDataById(it->first);
        if (row && table->GetInt(row, kCellType) == 0) return it->first;
    }
    return -1;
}

int CPlayerData::GetLastJoinCopy() {
    if (m_lastJoinCopy < 0) {
        m_lastJoinCopy = GetLastPassedCopy();
        // Storing 0 ends the search for good: copies passed later do not change the answer until
        // SetLastJoinCopy or a reset.
        if (m_lastJoinCopy < 0) m_lastJoinCopy = 0;
    }
    return m_lastJoinCopy;
}

// Relies on consecutive ids. With 7 joined last, the answer is 8 if 7 is passed and the table has
// a row 8, else 7. The call also fixes the last joined copy through GetLastJoinCopy.
int CPlayerData::GetLastOpenCopy() {
    const int last = GetLastJoinCopy();
    const LoadTable* table = copyTable();
    if (IsCopyPassed(last) && table && table->GetFieldDataById(last + 1)) return last + 1;
    return last;
}

int CPlayerData::GetStarRewardID(const char*) const { return -1; }

int CPlayerData::GetStarRewardRecorder(int) const { return 0; }

void CPlayerData::SetCopyTowerIds(const std::int32_t* ids, int count) {
    // Clearing first keeps old ids from surviving a shorter list: two ids leave the third slot at
    // -1. Ids after the third are ignored.
    for (auto& t : m_towerIds) t = -1;
    for (int i = 0; i < count && i < 3; ++i) m_towerIds[i] = ids[i];
}

// ------------------------------------------------------------- requests

namespace {

using CopySender = int (*)(int a, int b);

// Here b is the battle outcome: 1 is a win and goes out as 0, anything else as kCopyStopLost.
int sendStop(int a, int b) {
    return player::SendRequest<PktCS_Copy_Stop>([&](auto& m) {
        m.outcome = b == 1 ? 0 : CPlayerData::kCopyStopLost;
        m.copy_id = a;
        // Only a local battle has a record to give; otherwise it goes out
        // at its defaults.
        battle::combat* running = battle::combat::current();
        if (running && running->is_pve()) running->fill_record(m.record, 0);
    });
}

// One row per command; the meaning of a and b depends on the row, and senders that need neither
// ignore them. A new command needs a row here, or SendMsgCopyOperate drops it silently.
const struct {
    COPY_CMD cmd;
    CopySender send;
} kCopySenders[] = {
    {COPY_CMD_START,
     [](int a, int b) {
         return player::SendRequest<PktCS_Copy_Start>([&](auto& m) {
             m.copy_id = a;
             m.card_group = static_cast<std::uint32_t>(b);
         });
     }},
    {COPY_CMD_STOP, sendStop},
    {COPY_CMD_GIVEUP,
     [](int a, int) { return player::SendRequest<PktCS_Copy_Giveup>([&](auto& m) { m.copy_id = a; }); }},
    {COPY_CMD_WIPEOUT,
     [](int a, int) { return player::SendRequest<PktCS_Copy_Wipeout>([&](auto& m) { m.copy_id = a; }); }},
    {COPY_CMD_INFO, [](int, int) { return player::SendRequest<PktCS_Copy_Info>([](auto&) {}); }},
    {COPY_CMD_RESET, [](int a, int) { return player::SendRequest<PktCS_Copy_Reset>([&](auto& m) { m.copy_id = a; }); }},
};

}  // namespace

int CPlayerData::SendMsgCopyOperate(COPY_CMD cmd, int a, int b) {
    // The sender's result is discarded, so a caller cannot learn here whether the request was
    // queued.
    for (const auto& row : kCopySenders)
        if (row.cmd == cmd) row.send(a, b);
    return 0;
}

// The command is ignored. Unlike SendMsgCopyOperate, this returns the queueing result.
int CPlayerData::SendMsgSaveCopyOperate(COPY_CMD, int deckChoice) {
    return player::SendRequest<PktCS_Copy_Save_Card_Group>(
        [&](auto& m) { m.card_group = static_cast<std::uint32_t>(deckChoice); });
}

int CPlayerData::SendMsgGetCopyTowerInfo(int refresh) {
    return player::SendRequest<PktCS_Copy_Tower_Info>([&](auto& m) { m.refresh = static_cast<std::int8_t>(refresh); });
}
