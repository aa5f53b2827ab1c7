/*
 * Lets scripts read and drive the player's state through plain functions that fetch the shared
 * model objects on each call and keep nothing themselves. Arguments start at stack position 2; a
 * function pushes its results in a fixed order and returns their count, so pushes and count must
 * change together. Detail getters take a record from the model, look up its id in a data table
 * through rowOf, and answer with values from both, or with no result when either is absent.
 * Functions that serve several parts of a record choose by a part name in the first argument. The
 * descriptor list at the end binds script names and signatures to the functions.
 */
#include "script/player_functions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "combat/combat.h"
#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "net/messages/messages.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "script/script_text.h"
#include "services/user_data.h"
#include "services/word_filter_manager.h"

// The player-data functions of the table "Global": each reads or changes the
// player model (and its card model) or calls one of its request builders.
// The shared entry has checked the arguments against the row's signature;
// the few arguments only some parts need are checked here with `require`.

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kPlayer = "CScriptFunctionPlayerData";

// Table ids as rowOf takes them. One record id can name a row in two tables: a daily's id is
// looked up in both kTaskMainTable and kTaskAwardTable.
constexpr int kCardTable = 11;
constexpr int kItemSkillTable = 21;
constexpr int kItemHeroTable = 28;
constexpr int kTaskMainTable = 29;
constexpr int kTaskAwardTable = 30;
constexpr int kCopyTable = 31;
constexpr int kCopyAwardTable = 33;
constexpr int kShopTable = 42;
constexpr int kCelebrateTable = 64;

CPlayerData* pd() { return CPlayerData::SharedData(); }
CPlayerCardData* cards() { return CPlayerCardData::Shared(); }

// One data-table row, or none.
struct Row {
    // num and text go through both pointers, so a Row must be tested as a bool before either is
    // called. The table can be set while the row is null.
    const LoadTable* table = nullptr;
    const TabEleData* row = nullptr;
    explicit operator bool() const { return row != nullptr; }
    int num(int column) const { return table->GetInt(row, column); }
    const char* text(int column) const { return table->GetText(row, column); }
};

// An unknown table and an unknown id give the same empty Row, so callers need one test for both.
// The pointers are borrowed from the table manager; a Row is meant for use within one call.
Row rowOf(int tableId, int id) {
    Row r;
    r.table = CGameTableManager::SharedManager()->GetTableData(tableId);
    r.row = r.table ? r.table->GetFieldDataById(id) : nullptr;
    return r;
}

// The list gives the order of the results, not just the choice of columns. Each listed column adds
// one to the count the calling function must return.
void pushNumbers(ScriptCall& c, const Row& r, std::initializer_list<int> columns) {
    for (int col : columns) c.pushNumber(r.num(col));
}

void pushTexts(ScriptCall& c, const Row& r, std::initializer_list<int> columns) {
    for (int col : columns) c.pushText(r.text(col));
}

// A null text matches no word, so a missing part name ends up where an unknown one does.
bool is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// The script layer handles ids as unsigned and the model as signed. The casts here and in pushId
// keep the 64 bits unchanged, so a negative id survives the way in and out.
std::int64_t idArg(const ScriptCall& c, int pos) { return static_cast<std::int64_t>(c.id64(pos)); }

void pushId(ScriptCall& c, std::int64_t id) { c.pushId64(static_cast<std::uint64_t>(id)); }

// (high << 16) | (low & 0xFFFF), as the deck choices and item keys pack them.
std::uint32_t pack16(int low, int high) {
    // pack16(5, 2) gives 0x00020005, which is 131077. Masking low keeps a negative value from
    // spilling into the high half: -1 becomes 0xFFFF. Shifting as unsigned drops the bits of high
    // above its lower sixteen without signed overflow.
    return (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFFu);
}

// Undoes the high half of pack16: 131077 gives 2. Going through unsigned keeps a key with its top
// bit set from giving a negative kind. Callers pair this with CPlayerCardData::IdOfKey for the id.
int itemKind(std::int32_t key) { return static_cast<int>(static_cast<std::uint32_t>(key) >> 16); }

// ---------------------------------------------------------------- login and account

// The login type may come as a number or as its text.
int SendMsg_Login(ScriptCall& c) {
    const char* account = c.text(3);
    const char* session = c.text(4);
    const char* device = c.text(5);
    // Missing texts are passed as "" so that the model's method gets no null pointer; the other
    // senders that take texts do the same.
    pd()->SendMsgLogin(c.i32(2), account ? account : "", session ? session : "", device ? device : "", c.boolean(6));
    return 0;
}

int SendMsgKeyLogin(ScriptCall&) {
    pd()->SendMsgLoginByKey();
    return 0;
}

int SendMsg_Reg(ScriptCall& c) {
    const char* name = c.text(3);
    player::SendRegUser(c.i32(2), name ? name : "");
    return 0;
}

int SendMsg_CreateRole(ScriptCall& c) {
    const char* role = c.text(3);
    player::SendCreateRole(c.i32(2), role ? role : "", c.i32(4));
    return 0;
}

int SendMsgLogout(ScriptCall&) {
    pd()->SendMsgLogout();
    return 0;
}

int SendMsgSyncTime(ScriptCall&) {
    CPlayerData::SendMsgSyncTime();
    return 0;
}

int SendMsgCheckNew(ScriptCall&) {
    pd()->SendMsgCheckNew();
    return 0;
}

int GetPlayerData(ScriptCall& c) {
    // Also bound to scripts as GetCurSystemSetting, so a change here changes both functions.
    c.pushInt(pd()->GetPlayerData(c.i32(2)));
    return 1;
}

int SetPlayerData(ScriptCall& c) {
    pd()->SetPlayerData(c.i32(2), c.i32(3));
    return 0;
}

int SetPlayerName(ScriptCall& c) {
    std::string name;
    // The script's text is converted to UTF-8 before it is stored. If the conversion fails, the
    // present name stays as it is.
    if (utf8FromScript(c, 2, name)) pd()->SetPlayerName(name.c_str());
    return 0;
}

int GetPlayerName(ScriptCall& c) {
    c.pushText(pd()->GetPlayerName());
    return 1;
}

int GetMyGuid(ScriptCall& c) {
    pushId(c, pd()->GetPlayerId());
    return 1;
}

int GetDifferTime(ScriptCall& c) {
    c.pushInt(pd()->GetServerTimeOffset());
    return 1;
}

CUserData* user() { return CUserData::shared(); }

int GetDefaultAccount(ScriptCall& c) {
    c.pushText(user()->GetDefaultAccount());
    return 1;
}

int SetLanguageID(ScriptCall& c) {
    user()->SetLanguage(c.i32(2));
    return 0;
}

int GetLanguageID(ScriptCall& c) {
    c.pushInt(user()->GetLanguageID());
    return 1;
}

int GetSession(ScriptCall& c) {
    // The session is marked before the script receives it; keep this order. SetSession likewise
    // marks the text before storing it.
    eng::markSecret(user()->GetSession());
    c.pushText(user()->GetSession());
    return 1;
}

int SetSession(ScriptCall& c) {
    const char* session = c.text(2);
    // No text leaves the stored session as it is; an empty text is passed on and replaces it.
    if (!session) return 0;
    eng::markSecret(session);
    user()->SetSession(session);
    return 0;
}

int SetClientLoginType(ScriptCall& c) {
    user()->SetClientLoginType(c.i32(2));
    return 0;
}

int GetClientLoginType(ScriptCall& c) {
    c.pushInt(user()->GetClientLoginType());
    return 1;
}

int SetServerLoginType(ScriptCall& c) {
    user()->SetServerLoginType(c.i32(2));
    return 0;
}

int GetServerLoginType(ScriptCall& c) {
    c.pushInt(user()->GetServerLoginType());
    return 1;
}

int SetServerListJson(ScriptCall& c) {
    // As with the session, a missing text keeps the stored list instead of clearing it.
    if (const char* text = c.text(2)) user()->SetServerListJson(text);
    return 0;
}

int GetServerListJson(ScriptCall& c) {
    c.pushText(user()->GetServerListJson());
    return 1;
}

int SetMoneyType(ScriptCall& c) {
    user()->SetMoneyType(c.i32(2));
    return 0;
}

int GetMoneyType(ScriptCall& c) {
    c.pushInt(user()->GetMoneyType());
    return 1;
}

int GetDeviceId(ScriptCall& c) {
    c.pushText(user()->GetDeviceId());
    return 1;
}

int CheckUserName(ScriptCall& c) {
    // The check fills count by reference. It starts at 0 so the second result has a value even if
    // the check does not set it. CheckSpecialChar follows the same pattern with the other check.
    int count = 0;
    const bool ok = CPlayerCardData::CheckUserName(c.text(2), count);
    c.pushBool(ok);
    c.pushInt(count);
    return 2;
}

int CheckSpecialChar(ScriptCall& c) {
    int count = 0;
    const bool ok = CPlayerCardData::CheckSpecialChar(c.text(2), count);
    c.pushBool(ok);
    c.pushInt(count);
    return 2;
}

int GetHaveSensitiveWords(ScriptCall& c) {
    const char* text = c.text(2);
    std::string found;
    // A nonzero answer from the filter means a word was found. A missing text counts as clear of
    // banned words.
    const bool banned = text && CWordFilterManager::sharedWordFilterManager()->checkText(text, found) != 0;
    c.pushBool(banned);
    // The found word is passed on only together with a positive verdict, so scripts get two
    // results either way and the second is "" when nothing was found.
    c.pushText(banned ? found : std::string());
    return 2;
}

// ---------------------------------------------------------------- tasks, dailies, activities

int GetTaskInfo(ScriptCall& c) {
    // The position is read as unsigned and the model decides whether it names a task. Both the
    // task and its table row are settled before the first push, so a failed lookup leaves no
    // partial answer.
    const sTaskInfoList* task = pd()->GetTask(c.u32(2));
    if (!task) return 0;
    const Row r = rowOf(kTaskMainTable, task->nId);
    if (!r) return 0;
    c.pushInt(task->nId);
    // The state goes out twice: here as a boolean that is true for state 1, and later as the raw
    // number, so scripts can also tell the other states apart.
    c.pushBool(task->nState == 1);
    c.pushInt(task->nCompleteTimes);
    c.pushInt(task->nNeedCompleteTimes);
    pushTexts(c, r, {1, 3});
    pushNumbers(c, r, {5, 12, 14, 16, 17});
    c.pushInt(task->nState);
    c.pushInt(task->nGetTime);
    c.pushInt(task->nNewFlag);
    // Four values from the task, two texts and five numbers from the table row, then three more
    // from the task make 14.
    return 14;
}

int SetAllTaskNewFlagFalse(ScriptCall&) {
    pd()->SetAllTaskNewFlagFalse();
    return 0;
}

int GetTaskRefreshTime(ScriptCall& c) {
    c.pushInt(pd()->getTaskUserRefreshTime());
    c.pushInt(pd()->getTaskSysRefreshTime());
    return 2;
}

int GetTableTaskReward(ScriptCall& c) {
    const Row r = rowOf(kTaskAwardTable, c.i32(2));
    if (!r) return 0;
    // Columns 2 to 17, both included, make the 16 results.
    for (int col = 2; col <= 17; ++col) c.pushNumber(r.num(col));
    return 16;
}

int GetActiviyReward(ScriptCall& c) {
    // The answer is the model's task draw count, a plain number, and no reward data.
    c.pushInt(pd()->GetTaskDrawCount());
    return 1;
}

int TaskOperate(ScriptCall& c) {
    // The script's number becomes the enum value directly, here and in the other senders that take
    // a command. Scripts therefore depend on the enum's numbering, and renumbering it changes what
    // they send.
    pd()->SendMsgTaskOperate(static_cast<TASK_CMD>(c.i32(2)), c.i32(3));
    return 0;
}

int GetTaskSize(ScriptCall& c) {
    c.pushInt(pd()->GetTaskSize());
    return 1;
}

int SendMsgGetTaskList(ScriptCall& c) {
    // Answers with the number the model's sender returns, so the script can act on it at once.
    c.pushInt(pd()->SendMsgGetTaskList());
    return 1;
}

int GetDailySize(ScriptCall& c) {
    c.pushInt(pd()->GetDailySize());
    return 1;
}

// Bound to the script names SendMsgDaily and SendMsgShopSell: calling them is accepted, sends
// nothing and gives no result.
int Nothing(ScriptCall&) { return 0; }

int SendMsgCelebrateList(ScriptCall&) {
    pd()->sendMsgCelebrateList();
    return 0;
}

int SendMsgCelebrateListComplete(ScriptCall& c) {
    pd()->sendMsgCelebrateComplete(c.i32(2));
    return 0;
}

int GetActivityCount(ScriptCall& c) {
    c.pushInt(pd()->GetActivityCount());
    return 1;
}

int GetActivityGroupID(ScriptCall& c) {
    c.pushInt(pd()->GetActivityGroupID(c.i32(2)));
    return 1;
}

int GetActivityGroupCount(ScriptCall& c) {
    c.pushInt(pd()->GetActivityGroupCount(c.i32(2)));
    return 1;
}

int GetActivityInfo(ScriptCall& c) {
    // An activity is named by two numbers, its group and its place in it, in the order the model's
    // getter takes them.
    const sActivity* a = pd()->GetActivityInfo(c.i32(2), c.i32(3));
    if (!a) return 0;
    const Row r = rowOf(kCelebrateTable, a->id);
    if (!r) return 0;
    c.pushInt(a->id);
    for (int v : a->values) c.pushInt(v);
    pushTexts(c, r, {19, 20, 21, 22, 11, 12, 13, 14, 15});
    // One id, the record's own values and nine texts. The count of 13 holds for three entries in
    // a->values and must follow if that array changes size.
    return 13;
}

int GetDailyInfo(ScriptCall& c) {
    const char* part = c.text(2);
    const sDailyInfo* daily = pd()->GetDaily(c.u32(3));
    if (!daily) return 0;
    // Dailies share the main table with tasks. This row is required for both parts, so "reward"
    // also gives nothing when the main row is absent, even if the award row exists.
    const Row r = rowOf(kTaskMainTable, daily->id);
    if (!r) return 0;
    if (is(part, "base")) {
        c.pushInt(daily->id);
        c.pushBool(daily->values[2] != 0);
        pushTexts(c, r, {1, 3});
        pushNumbers(c, r, {5, 12, 14, 16, 17});
        // Two values from the record, two texts and five numbers. The columns are the ones
        // GetTaskInfo reads, so a change to the table layout touches both functions.
        return 9;
    }
    if (is(part, "reward")) {
        const Row award = rowOf(kTaskAwardTable, daily->id);
        if (!award) return 0;
        pushNumbers(c, award, {2, 3, 12, 14, 15, 16, 17});
        return 7;
    }
    return 0;
}

// ---------------------------------------------------------------- dungeon copies and stages

template <int (CPlayerData::*Get)(int) const>
int intOfInt(ScriptCall& c) {
    // The getter is a template argument, so each instance is an ordinary function that a
    // descriptor row can hold. The row's signature has to fit the getter: "Tn" for the
    // one-argument forms, "Tnn" for the two-argument ones. Only const member functions of
    // CPlayerData fit.
    c.pushInt((pd()->*Get)(c.i32(2)));
    return 1;
}

template <bool (CPlayerData::*Get)(int) const>
int boolOfInt(ScriptCall& c) {
    c.pushBool((pd()->*Get)(c.i32(2)));
    return 1;
}

// The two script arguments reach the getter in the order given, positions 2 and 3.
template <bool (CPlayerData::*Get)(int, int) const>
int boolOfTwo(ScriptCall& c) {
    c.pushBool((pd()->*Get)(c.i32(2), c.i32(3)));
    return 1;
}

template <int (CPlayerData::*Get)(int, int) const>
int intOfTwo(ScriptCall& c) {
    c.pushInt((pd()->*Get)(c.i32(2), c.i32(3)));
    return 1;
}

int GetLastPassedCopy(ScriptCall& c) {
    c.pushInt(pd()->GetLastPassedCopy());
    return 1;
}

int GetLastJoinCopy(ScriptCall& c) {
    c.pushInt(pd()->GetLastJoinCopy());
    return 1;
}

int GetCurJoinCopy(ScriptCall& c) {
    c.pushInt(pd()->GetCurJoinCopy());
    return 1;
}

int GetLastOpenCopy(ScriptCall& c) {
    c.pushInt(pd()->GetLastOpenCopy());
    return 1;
}

int GetStageCount(ScriptCall& c) {
    c.pushInt(pd()->GetStageCount());
    return 1;
}

int GetCopyIDByIndex(ScriptCall& c) {
    c.pushInt(pd()->GetCopyIDByIndex(c.i32(2), c.i32(3), c.i32(4)));
    return 1;
}

int GetCopyIDByCopyType(ScriptCall& c) {
    c.pushInt(pd()->GetCopyIDByCopyType(c.i32(2), c.i32(3), c.i32(4), c.i32(5)));
    return 1;
}

// A negative copy type names no slot (rather than a slot of its unsigned
// value modulo 7).
sCopyEnemy* enemySlot(int stageIndex, int copyType) {
    // Copy types repeat after seven: type 7 names slot 0 and type 9 names slot 2. The sign is
    // tested before the remainder is taken.
    if (copyType < 0) return nullptr;
    return pd()->GetCopyEnemy(static_cast<unsigned>(stageIndex), static_cast<unsigned>(copyType % 7));
}

int GetCopyEnemy(ScriptCall& c) {
    const char* part = c.text(2);
    const sCopyEnemy* slot = enemySlot(c.i32(3), c.i32(4));
    if (!slot) return 0;
    // The table row comes from the slot's first entry, so the texts and numbers describe that
    // copy, while the passed count below covers the slot's entries together. The row is required
    // for the "number" part as well.
    const Row r = rowOf(kCopyTable, slot->entries[0].copyId);
    if (!r) return 0;
    if (is(part, "enemy")) {
        pushTexts(c, r, {4, 5, 6});
        int passed = 0;
        // Counts entries with any nonzero passed value, so an entry adds one however large its
        // value is.
        for (const sCopyEnemy::Entry& e : slot->entries) passed += e.passed != 0 ? 1 : 0;
        c.pushInt(passed);
        pushNumbers(c, r, {8, 9, 10, 11});
        c.pushText(r.text(27));
        // Three texts, the passed count, four numbers and one last text.
        return 9;
    }
    if (is(part, "number")) {
        c.pushInt(slot->number);
        return 1;
    }
    return 0;
}

int StartNewPlayerCopy(ScriptCall& c) {
    pd()->StartNewPlayerCopy(c.i32(2));
    return 0;
}

int SetLastJoinCopy(ScriptCall& c) {
    pd()->SetLastJoinCopy(c.i32(2));
    return 0;
}

int GetComGroupId(ScriptCall& c) {
    // Position 2 is the low half and position 3 the high half: 3 and 1 give 65539. Pushed as
    // unsigned so that a high half of 0x8000 or more does not reach the script as a negative
    // number.
    c.pushUnsigned(pack16(c.i32(2), c.i32(3)));
    return 1;
}

int SendMsgSaveCopyOperate(ScriptCall& c) {
    // Packs positions 3 and 4 just as GetComGroupId does, so scripts pass the two halves here and
    // not the packed number. SendMsgSavePvpOperate does the same.
    pd()->SendMsgSaveCopyOperate(static_cast<COPY_CMD>(c.i32(2)), static_cast<int>(pack16(c.i32(3), c.i32(4))));
    return 0;
}

int SendMsgSavePvpOperate(ScriptCall& c) {
    pd()->SendMsgSavePvpOperate(static_cast<LADDER_CMD>(c.i32(2)), static_cast<int>(pack16(c.i32(3), c.i32(4))));
    return 0;
}

int InitCopyCard(ScriptCall& c) {
    pd()->InitCopyCard(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgGetCopyTowerInfo(ScriptCall& c) {
    pd()->SendMsgGetCopyTowerInfo(c.i32(2));
    return 0;
}

int GetStageBaseInfoByCopyType(ScriptCall& c) {
    const int type = c.i32(2);
    // Filled by reference, the highest first. The results leave as count, highest, lowest.
    int highest = 0, lowest = 0;
    pd()->GetStageMaxMinByCopyType(type, highest, lowest);
    c.pushInt(pd()->GetStageCountByCopyType(type));
    c.pushInt(highest);
    c.pushInt(lowest);
    return 3;
}

int GetCopyInfo(ScriptCall& c) {
    const int stage = c.i32(2), type = c.i32(3), star = c.i32(4);
    const sCopyEnemy* slot = enemySlot(stage, type);
    // star picks one of three entries, 0 to 2. It is tested before the entry is indexed.
    if (!slot || star < 0 || star > 2) return 0;
    const sCopyEnemy::Entry& entry = slot->entries[star];
    const Row r = rowOf(kCopyTable, entry.copyId);
    if (!r) return 0;
    // Column 20 holds "a|b|...": b names the award row.
    int award[5] = {-1, -1, -1, -1, -1};  // award columns 5 to 9
    const char* spec = r.text(20);
    int values[2] = {0, 0};
    int n = 0;
    // For "5|120|3" the first pass stores 5 and steps over the bar, the second stores 120 and the
    // loop ends, so award row 120 is read. For "5" only one value is stored and no award row is
    // looked up. A part without digits stops the loop, since strtol then leaves end at p.
    for (const char* p = spec; p && *p && n < 2;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        values[n++] = static_cast<int>(v);
        p = *end == '|' ? end + 1 : end;
        if (*end != '|') break;
    }
    // The second value is needed to name the row. Without it, or without that row, the five award
    // values stay -1 and the function still answers in full.
    if (n >= 2) {
        const Row a = rowOf(kCopyAwardTable, values[1]);
        if (a)
            for (int i = 0; i < 5; ++i) award[i] = a.num(5 + i);
    }
    c.pushInt(entry.copyId);
    // The cast gives scripts a value from 0 to 255, whatever the sign of the stored field.
    c.pushInt(static_cast<std::uint8_t>(entry.passed));
    // The award values leave out of column order: columns 8 and 9 first, then, after a text,
    // columns 6, 5 and 7. Scripts read results by position, so this order is part of the
    // interface.
    c.pushInt(award[3]);
    c.pushInt(award[4]);
    c.pushText(r.text(18));
    c.pushInt(award[1]);
    c.pushInt(award[0]);
    c.pushInt(award[2]);
    c.pushInt(slot->number);
    pushNumbers(c, r, {23, 21, 22});
    return 12;
}

int SendMsgCopyOperate(ScriptCall& c) {
    pd()->SendMsgCopyOperate(static_cast<COPY_CMD>(c.i32(2)), c.i32(3), c.i32(4));
    return 0;
}

int ClearCopyAward(ScriptCall&) {
    // Taken by reference, so the clear empties the very record GetCopyAward reads.
    AwardData& award = pd()->GetAwardData();
    award.Clear();
    return 0;
}

int GetStarRewardID(ScriptCall& c) {
    char key[32];
    // Two numbers, each right-aligned in ten places: 3 and 2 give a 20-character key with the
    // digits at places 10 and 20. Even two of the longest negative numbers take 22 characters, so
    // the buffer holds the key and its terminator. The padding is part of the key the model is
    // asked for.
    std::snprintf(key, sizeof key, "%10d%10d", c.i32(2), c.i32(3));
    c.pushInt(pd()->GetStarRewardID(key));
    return 1;
}

int GetCopyAward(ScriptCall& c) {
    const char* part = c.text(2);
    const AwardData& award = pd()->GetAwardData();
    if (is(part, "base")) {
        for (int v : award.base) c.pushInt(v);
        c.pushInt(award.number);
        // Four base values and the item count; the return value must follow if award.base changes
        // size.
        return 5;
    }
    if (is(part, "item")) {
        // The row's signature covers only the part name, so the index is checked here, where it is
        // needed.
        if (!c.require(3, 'n')) return 0;
        const int index = c.i32(3);
        // The index must be below both the stated item count and 8, so a count larger than that
        // does not lead the reads past the eighth element.
        if (index < 0 || index >= award.number || index >= 8) return 0;
        // The key is split into its kind and its id, so scripts get the two numbers they would
        // pack and not the key itself.
        c.pushInt(itemKind(award.keys[index]));
        c.pushInt(CPlayerCardData::IdOfKey(award.keys[index]));
        c.pushInt(award.counts[index]);
        return 3;
    }
    return 0;
}

int GetCopyTowerIdByIndex(ScriptCall& c) {
    c.pushInt(pd()->GetCopyTowerIdByIndex(c.i32(2)));
    return 1;
}

// ---------------------------------------------------------------- cards, decks, skill groups

int GetCardObtainStatus(ScriptCall& c) {
    c.pushUnsigned(static_cast<unsigned>(cards()->GetCardObtainStatus(c.i32(2))));
    return 1;
}

int SetCardObtainStatus(ScriptCall& c) {
    cards()->SetCardObtainStatus(c.i32(2), c.i32(3));
    return 0;
}

int GetCardnNum(ScriptCall& c) {
    const int index = c.i32(3);
    const sCardInfo* card = cards()->GetCard(c.i32(2), index);
    // An absent card is logged and gives no result, unlike GetCardNumByID, which answers with
    // zeros.
    if (!card) {
        eng::logLine("get card info failed ,nCardIndex=[%d]", index);
        return 0;
    }
    c.pushInt(card->id);
    c.pushInt(card->count);
    return 2;
}

int GetCardNumByID(ScriptCall& c) {
    const int id = c.i32(3);
    const sCardInfo* card = cards()->GetCardByID(c.i32(2), id);
    // Four results come back whether or not the card is held. An absent card gives 0 for its three
    // values, and the id is echoed as asked.
    c.pushInt(card ? card->count : 0);
    c.pushInt(card ? card->time : 0);
    c.pushInt(id);
    c.pushInt(card ? card->extra : 0);
    return 4;
}

int SendMsgGetItemPack(ScriptCall& c) {
    pd()->SendMsgGetItemPack(c.i32(2));
    return 0;
}

int SendMsgItemChange(ScriptCall& c) {
    pd()->SendMsgItemChange(CPlayerCardData::MakeItemKey(c.i32(2), c.i32(3)));
    return 0;
}

int SendMsgBuySkillCardUsage(ScriptCall& c) {
    cards()->SendMsgBuySkillCardUsage(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgCompose(ScriptCall& c) {
    pd()->SendMsgCompose(c.i32(2), c.i32(3));
    return 0;
}

// Which column of "itemhero" maps a chip to its card is not settled: the
// chip id is the answer, as the scripts have always read it.
int GetCardIdByChipId(ScriptCall& c) {
    if (!CGameTableManager::SharedManager()->GetTableData(kItemHeroTable)) return 0;
    c.pushInt(c.i32(2));
    return 1;
}

int IsCardInGroup(ScriptCall& c) {
    // The answer is a number and not a boolean. Since 0 is true in Lua, scripts must compare it.
    c.pushInt(cards()->IsCardInGroup(c.i32(2)));
    return 1;
}

int AddCardToTempBuildGroup(ScriptCall& c) {
    cards()->AddCardToTempBuildGroup(c.i32(2), c.i32(3));
    return 0;
}

int AddSkillToTempBuildGroup(ScriptCall& c) {
    cards()->AddSkillToTempBuildGroup(c.i32(2));
    return 0;
}

int RemoveAllBuildCards(ScriptCall& c) {
    cards()->RemoveAllBuildCards(c.i32(2));
    return 0;
}

int GetCardInfoInCardGroup(ScriptCall& c) {
    const CGroupInfo* deck = cards()->GetCardGroupInfo(c.i32(2));
    const int index = c.i32(3);
    // Positions count from 0. The sign is tested before the cast to an unsigned size, which would
    // turn -1 into a huge position.
    if (!deck || index < 0 || index >= static_cast<int>(deck->cards.size())) return 0;
    c.pushInt(deck->cards[static_cast<std::size_t>(index)].id);
    c.pushInt(deck->cards[static_cast<std::size_t>(index)].count);
    return 2;
}

// The deck's cost from table "card" (column 8); `strict`: a card without a
// row makes the whole answer none, else the card is skipped.
int pushDeckCost(ScriptCall& c, bool strict) {
    const CGroupInfo* deck = cards()->GetCardGroupInfo(c.i32(2));
    if (!deck) return 0;
    int cost = 0, counted = 0;
    // Two copies of a card costing 3 and one costing 5 give a cost of 11. The pushes come after
    // the loop, so the strict exit inside it leaves no partial answer.
    for (const sCardInfo& entry : deck->cards) {
        const Row r = rowOf(kCardTable, entry.id);
        if (!r) {
            if (strict) return 0;
            continue;
        }
        cost += entry.count * r.num(8);
        counted += entry.count;
    }
    c.pushText(deck->name);
    // The second result differs between the two callers: the strict form gives the number of deck
    // entries, the other the number of copies that were counted. For two copies of one card and
    // one of another that is 2 against 3.
    c.pushInt(strict ? static_cast<int>(deck->cards.size()) : counted);
    c.pushInt(cost);
    return 3;
}

int GetCardGroupInfo(ScriptCall& c) { return pushDeckCost(c, true); }
int GetCardGroupDetail(ScriptCall& c) { return pushDeckCost(c, false); }

int SetCardGroupInfo(ScriptCall& c) {
    const char* name = c.text(3);
    cards()->SetCardGroupInfo(c.i32(2), name ? name : "");
    return 0;
}

int GetDefaultCardGroupId(ScriptCall& c) {
    c.pushInt(cards()->GetDefaultCardGroupId(c.i32(2)));
    return 1;
}

int SetDefaultCardGroupId(ScriptCall& c) {
    cards()->SetDefaultCardGroupId(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgDeleteCardGroup(ScriptCall& c) {
    cards()->SendMsgDeleteCardGroup(c.i32(2));
    return 0;
}

int SendMsgSaveCardGroup(ScriptCall& c) {
    const char* name = c.text(3);
    cards()->SendMsgSaveCardGroup(c.i32(2), name ? name : "", c.i32(4), c.i32(5));
    return 0;
}

int GetDefaultSkillGroupType(ScriptCall& c) {
    c.pushInt(cards()->GetDefaultSkillGroupType(c.i32(2)));
    return 1;
}

int SetDefaultSkillGroupType(ScriptCall& c) {
    cards()->SetDefaultSkillGroupType(c.i32(2), c.i32(3));
    return 0;
}

int GetSkillGroupInfo(ScriptCall& c) {
    const CGroupInfo* group = cards()->GetSkillGroupInfo(c.i32(2));
    // A missing group is answered with an empty name and zeros, so scripts see it like an empty,
    // unnamed group. A group whose first skill has no table row gives no result at all.
    if (!group) {
        c.pushText("");
        c.pushInt(0);
        c.pushInt(0);
        return 3;
    }
    int third = 0;
    // The third value comes from the group's first skill alone, so one skill stands for the whole
    // group. It stays 0 for an empty group.
    if (!group->cards.empty()) {
        const Row r = rowOf(kItemSkillTable, group->cards.front().id);
        if (!r) return 0;
        third = r.num(2);
    }
    c.pushText(group->name);
    c.pushInt(static_cast<int>(group->cards.size()));
    c.pushInt(third);
    return 3;
}

int GetSkillIDInGroup(ScriptCall& c) {
    const CGroupInfo* group = cards()->GetSkillGroupInfo(c.i32(2));
    const int index = c.i32(3);
    // A missing group, a negative position and one past the end give the same answer, -1.
    const bool held = group && index >= 0 && index < static_cast<int>(group->cards.size());
    c.pushInt(held ? group->cards[static_cast<std::size_t>(index)].id : -1);
    return 1;
}

int SendMsgSaveSkillGroup(ScriptCall& c) {
    const char* name = c.text(3);
    cards()->SendMsgSaveSkillGroup(c.i32(2), name ? name : "");
    return 0;
}

int GetSkillBuyTM(ScriptCall& c) {
    c.pushInt(cards()->GetSkillBuyTM(c.i32(2)));
    return 1;
}

int GetSkillBuyCount(ScriptCall& c) {
    c.pushInt(cards()->GetSkillBuyCount(c.i32(2)));
    return 1;
}

int IsSkillEnabled(ScriptCall& c) {
    c.pushBool(cards()->IsSkillEnabled(c.i32(2)));
    return 1;
}

// ---------------------------------------------------------------- combat queue, ranking, arena, tournaments

int SendMsgCombatEnqueue(ScriptCall& c) {
    pd()->SendMsgCombatEnqueue(c.i32(2), c.i32(3), c.i32(4));
    return 0;
}

int SendMsgCombatDequeue(ScriptCall&) {
    // Leaving the queue goes through the general combat message, with -1 for both remaining
    // arguments.
    pd()->SendMsgCombat(1, -1, -1);
    return 0;
}

int SendMsgCombatSurrender(ScriptCall&) {
    const battle::combat* fight = battle::combat::current();
    // Sent only while there is a current fight whose result is still 0. Outside a fight, or once a
    // result is set, the call does nothing and the script is not told.
    if (fight && fight->result() == 0) pd()->SendMsgCombat(11, -1, -1);
    return 0;
}

int SendMsgLadder(ScriptCall& c) {
    pd()->SendMsgLadder(static_cast<LADDER_CMD>(c.i32(2)), c.i32(3));
    return 0;
}

int GetRankCountInPage(ScriptCall& c) {
    const int ranking = c.i32(2), page = c.i32(3);
    const CPVPRank& rank = pd()->GetPVPRank();
    // Ranking 0 is by score and 1 by wins. An unknown ranking or an absent page gives -1, which
    // scripts can tell from the 0 of an empty page.
    const CPVPRank::Page* list = ranking == 0   ? rank.GetRankScorePage(page)
                                 : ranking == 1 ? rank.GetRankWinPage(page)
                                                : nullptr;
    c.pushInt(list ? static_cast<int>(list->size()) : -1);
    return 1;
}

// The six values both rank lookups share. values[3] and values[4] are left out here;
// GetRankDataInPage adds them after this part, so it returns 1 + 6 + 2 = 9 results and
// GetRankDataByID 7.
int pushRankHead(ScriptCall& c, const CRankData& d) {
    c.pushInt(d.values[0]);
    c.pushInt(d.values[1]);
    c.pushInt(d.values[2]);
    c.pushInt(d.values[5]);
    c.pushBool(d.flag);
    c.pushText(d.name);
    return 6;
}

int GetRankDataInPage(ScriptCall& c) {
    const int ranking = c.i32(2), page = c.i32(3), index = c.i32(4);
    const CPVPRank& rank = pd()->GetPVPRank();
    const CRankData* d = ranking == 0   ? rank.GetRankScoreData(page, index)
                         : ranking == 1 ? rank.GetRankWinData(page, index)
                                        : nullptr;
    if (!d) return 0;
    pushId(c, d->id);
    pushRankHead(c, *d);
    c.pushInt(d->values[3]);
    c.pushInt(d->values[4]);
    return 9;
}

int GetRankDataByID(ScriptCall& c) {
    const int ranking = c.i32(2);
    const std::int64_t id = idArg(c, 3);
    const CPVPRank& rank = pd()->GetPVPRank();
    const CRankData* d = ranking == 0   ? rank.GetRankScoreDataByID(id)
                         : ranking == 1 ? rank.GetRankWinDataByID(id)
                                        : nullptr;
    if (!d) return 0;
    // Echoes the id in the text form the script passed, so it can be compared with the script's
    // own text unchanged.
    c.pushText(c.text(3));
    return 1 + pushRankHead(c, *d);
}

int GetMyRankData(ScriptCall& c) {
    const CPVPRank& rank = pd()->GetPVPRank();
    switch (c.i32(2)) {
        // The counts 7 and 2 stand for the lengths of ownScore and ownWin; they must follow if
        // those arrays change size.
        case 0:
            for (int v : rank.ownScore) c.pushInt(v);
            return 7;
        case 1:
            for (int v : rank.ownWin) c.pushInt(v);
            return 2;
        default: return 0;
    }
}

int SendMsgGetArenaInfo(ScriptCall&) {
    pd()->SendMsgGetArenaInfo();
    return 0;
}

int SendMsgBuyTicket(ScriptCall& c) {
    pd()->SendMsgBuyTicket(static_cast<int>(c.u32(2)), static_cast<int>(c.u32(3)));
    return 0;
}

int SendMsgArenaSelectCard(ScriptCall&) {
    pd()->SendMsgArenaSelectCard();
    return 0;
}

int SendMsgArenaSelectSkill(ScriptCall&) {
    pd()->SendMsgArenaSelectSkill();
    return 0;
}

int SendMsgArenaGiveUP(ScriptCall&) {
    pd()->SendMsgArenaGiveUP();
    return 0;
}

// Element `index` of a fixed array, or -1.
template <std::size_t N>
int at(const std::int32_t (&values)[N], unsigned index) {
    // The bound comes from the array's own type and so follows the field's size. SetArenaHallData
    // writes the same arrays with the literal bounds 5 and 3, which must stay within those sizes.
    return index < N ? values[index] : -1;
}

int GetArenaHallData(ScriptCall& c) {
    const char* part = c.text(2);
    const CArenaHall& hall = pd()->GetArenaHall();
    // This part gives the number of selected cards, which is the bound for the positions "SelCrd"
    // takes.
    if (is(part, "base")) {
        c.pushInt(static_cast<int>(hall.selectedCards.size()));
        c.pushInt(hall.state);
        c.pushInt(hall.pickingDone ? 1 : 0);
        return 3;
    }
    if (is(part, "wincount")) {
        c.pushInt(hall.m_nWinCount);
        c.pushInt(hall.m_nLoseCount);
        return 2;
    }
    const bool sel = is(part, "SelCrd"), rnd = is(part, "RndCrd"), skl = is(part, "SelSkl");
    // An unknown part ends here with no result, before the index is asked for; the parts above
    // need no index at all.
    if (!sel && !rnd && !skl) return 0;
    if (!c.require(3, 'n')) return 0;
    const unsigned index = c.u32(3);
    if (sel)
        c.pushInt(index < hall.selectedCards.size() ? hall.selectedCards[index] : -1);
    else
        c.pushInt(rnd ? at(hall.offeredCards, index) : at(hall.selectedSkills, index));
    return 1;
}

int SetArenaHallData(ScriptCall& c) {
    const char* part = c.text(2);
    CArenaHall& hall = pd()->GetArenaHall();
    if (is(part, "base")) {
        // Both numbers are checked before anything changes, so a call that lacks one leaves the
        // hall as it was.
        if (!c.require(3, 'n') || !c.require(4, 'n')) return 0;
        // Setting the base empties the selected cards. "SelCrd" only appends, so a script that
        // fills the hall anew sets "base" first and then adds the cards in order.
        hall.selectedCards.clear();
        hall.state = c.i32(3);
        hall.pickingDone = c.i32(4) > 0;
    } else if (is(part, "SelCrd")) {
        if (!c.require(3, 'n')) return 0;
        hall.selectedCards.push_back(c.i32(3));
    } else if (is(part, "RndCrd") || is(part, "SelSkl")) {
        if (!c.require(3, 'n') || !c.require(4, 'n')) return 0;
        const unsigned index = c.u32(3);
        const bool rnd = is(part, "RndCrd");
        // A position out of range is ignored without telling the script. The existing entry is
        // overwritten; nothing is appended.
        if (rnd && index < 5) hall.offeredCards[index] = c.i32(4);
        if (!rnd && index < 3) hall.selectedSkills[index] = c.i32(4);
    }
    return 0;
}

int SendMsgGetChampionShipInfo(ScriptCall&) {
    pd()->SendMsgGetChampionShipInfo();
    return 0;
}

int SendMsgGiveupChampionShip(ScriptCall&) {
    pd()->SendMsgGiveupChampionShip();
    return 0;
}

int GetChampionShipInfo(ScriptCall& c) {
    const char* part = c.text(2);
    const sChampionShip& ship = pd()->GetChampionShipInfo();
    if (is(part, "base")) {
        c.pushInt(ship.base1);
        c.pushInt(ship.base2);
        return 2;
    }
    if (!is(part, "starlevel")) return 0;
    if (!c.require(3, 'n')) return 0;
    const int level = c.i32(3);
    // Seven star levels, 0 to 6. The test comes before the index is used.
    if (level < 0 || level > 6) return 0;
    const std::int32_t* v = ship.stars[level].values;
    // The values leave in the order 0, 1, 4, 5, 3, 2. Scripts read them by position, so the order
    // must stay.
    for (int i : {0, 1, 4, 5, 3, 2}) c.pushInt(v[i]);
    return 6;
}

int SendMsgGetSgmatchInfo(ScriptCall& c) {
    pd()->SendMsgGetSgmatchInfo(c.i32(2));
    return 0;
}

int SendMsgGiveUpSgmatch(ScriptCall& c) {
    pd()->SendMsgGiveUpSgmatch(c.i32(2));
    return 0;
}

int GetMatchInfo(ScriptCall& c) {
    const sMatchInfoEachRound* pairing = pd()->GetMatchInfo(c.i32(2), c.i32(3));
    if (!pairing) return 0;
    // Both sides are written by the same five pushes, side1 first, so results 1 to 5 and 6 to 10
    // have the same layout.
    for (const sMatchPlayerInfo* side : {&pairing->side1, &pairing->side2}) {
        // The id goes out as a double, which holds whole numbers exactly up to 2^53.
        c.pushNumber(static_cast<double>(side->id));
        c.pushText(side->name);
        c.pushInt(side->value);
        c.pushBool(side->isPlayer);
        c.pushBool(side->marked);
    }
    return 10;
}

int GetMatchBaseInfo(ScriptCall& c) {
    const sMatchBaseInfo& b = pd()->GetMatchBaseInfo();
    // The results do not follow the letters of the field names: after the match type come E, D, F,
    // A, G, C and B.
    c.pushInt(b.matchType);
    c.pushNumber(static_cast<double>(b.valueE));
    c.pushInt(b.valueD);
    c.pushInt(b.valueF);
    c.pushInt(b.valueA);
    c.pushInt(b.valueG);
    c.pushInt(b.valueC);
    c.pushInt(b.valueB);
    return 8;
}

// ---------------------------------------------------------------- draft hall

CBullHall& bull() { return pd()->GetBullHall(); }

// The counterpart of at for lists that grow. A stored -1 looks the same as a position past the
// end, so the list sizes from GetBullHallBase are the sure way to tell.
int listAt(const std::vector<std::int32_t>& list, unsigned index) { return index < list.size() ? list[index] : -1; }

int GetBullHallBase1(ScriptCall& c) {
    // The values and the flag make five results, which holds for four entries in baseValues.
    for (int v : bull().baseValues) c.pushInt(v);
    c.pushInt(bull().secondFlag ? 1 : 0);
    return 5;
}

int GetBullHallBase(ScriptCall& c) {
    const CBullHall& h = bull();
    c.pushInt(static_cast<int>(h.myCards.size()));
    c.pushInt(static_cast<int>(h.bossCards.size()));
    c.pushInt(h.turn);
    c.pushInt(h.step);
    c.pushInt(h.baseFlag ? 1 : 0);
    // Worked out by the hall at the time of the call, while the flag before it is a stored field.
    // Both are pushed as 1 or 0 and not as booleans.
    c.pushInt(h.IsTurnEnd() ? 1 : 0);
    return 6;
}

int GetBullHallMySkl(ScriptCall& c) {
    c.pushInt(at(bull().mySkills, c.u32(2)));
    return 1;
}

int GetBullHallMyCrd(ScriptCall& c) {
    c.pushInt(listAt(bull().myCards, c.u32(2)));
    return 1;
}

int GetBullHallBossCrd(ScriptCall& c) {
    c.pushInt(listAt(bull().bossCards, c.u32(2)));
    return 1;
}

// The pool values and flags are ten, shared by the pools: a position must be
// below both the pool's size and ten.
bool poolSlot(unsigned pool, unsigned index) { return pool < 3 && index < bull().pools[pool].size() && index < 10; }

int GetBullHallPoolCrd(ScriptCall& c) {
    const unsigned pool = c.u32(2), index = c.u32(3);
    if (!poolSlot(pool, index)) {
        // A refused position gives the single result -1 instead of three, so scripts should test
        // the first result before using the others.
        c.pushInt(-1);
        return 1;
    }
    const CBullHall& h = bull();
    c.pushInt(h.pools[pool][index]);
    c.pushInt(h.poolValues[index]);
    c.pushInt(h.poolFlags[index] ? 1 : 0);
    return 3;
}

int ClearBullHall(ScriptCall& c) {
    switch (c.i32(2)) {
        // 0 resets the whole hall, while 1 and 2 empty one card list each. The matching add
        // functions only append, so a list has to be cleared before it is filled again. Other
        // numbers do nothing.
        case 0: bull().ResetBullHall(); break;
        case 1: bull().myCards.clear(); break;
        case 2: bull().bossCards.clear(); break;
        default: break;
    }
    return 0;
}

int SetBullHallBase(ScriptCall& c) {
    bull().turn = c.i32(2);
    bull().step = c.i32(3);
    bull().baseFlag = c.boolean(4);
    return 0;
}

int AddBullHallMySkl(ScriptCall& c) {
    const unsigned index = c.u32(2);
    // Positions outside 0 to 2 are ignored. The skills are a fixed array, so setting a position
    // twice keeps the last value.
    if (index < 3) bull().mySkills[index] = c.i32(3);
    return 0;
}

int AddBullHallMyCrd(ScriptCall& c) {
    bull().myCards.push_back(c.i32(2));
    return 0;
}

int AddBullHallBossCrd(ScriptCall& c) {
    bull().bossCards.push_back(c.i32(2));
    return 0;
}

int AddBullHallPoolCrd(ScriptCall& c) {
    const unsigned pool = c.u32(2), index = c.u32(3);
    // Replaces a slot the pool already has; the pool does not grow here, so it must have its size
    // before scripts fill it.
    if (!poolSlot(pool, index)) return 0;
    CBullHall& h = bull();
    h.pools[pool][index] = c.i32(4);
    // Stored by position alone: writing position 4 through pool 1 also changes the value and flag
    // read with position 4 of pool 0.
    h.poolValues[index] = c.i32(5);
    h.poolFlags[index] = c.boolean(6);
    return 0;
}

int SendMsgDraftBull(ScriptCall&) {
    pd()->SendMsgDraftBull();
    return 0;
}

int SendMsgBullSelect(ScriptCall& c) {
    pd()->SendMsgBullSelect(c.i32(2), c.i32(3), c.i32(4), c.i32(5));
    return 0;
}

int SendMsgBullReset(ScriptCall&) {
    pd()->SendMsgBullReset();
    return 0;
}

// ---------------------------------------------------------------- friends

// One friend as the lookups give it: 8 results, or 0 for none.
int AddFriendInfo(const FriendData* f, ScriptCall& c) {
    // Passing null through lets the two lookups return this helper's answer directly, without a
    // test of their own.
    if (!f) return 0;
    pushId(c, f->id);
    c.pushText(f->name);
    // values[2] leaves first, then 0, 1, 3, 4 and 5. GetFriendDataByGuid starts with the same
    // three, so the two orders should be kept alike.
    for (int i : {2, 0, 1, 3, 4, 5}) c.pushInt(f->values[i]);
    return 8;
}

// One invitation: 5 results, or 0 for none.
int AddFriendMessageInfo(const FriendMessage* m, ScriptCall& c) {
    if (!m) return 0;
    pushId(c, m->id);
    c.pushText(m->text1);
    c.pushText(m->text2);
    c.pushInt(m->value1);
    c.pushInt(m->value2);
    return 5;
}

int GetFriendInfo(ScriptCall& c) { return AddFriendInfo(pd()->GetFriendData(c.u32(2)), c); }

int GetFriendInfoByGuid(ScriptCall& c) { return AddFriendInfo(pd()->GetFriendDataByGuid(idArg(c, 2)), c); }

int GetFriendDataByGuid(ScriptCall& c) {
    // A shorter answer than GetFriendInfoByGuid: the name and three values, without the id the
    // script already has.
    const FriendData* f = pd()->GetFriendDataByGuid(idArg(c, 2));
    if (!f) return 0;
    c.pushText(f->name);
    for (int i : {2, 0, 1}) c.pushInt(f->values[i]);
    return 4;
}

int GetFriendMessage(ScriptCall& c) {
    const int index = c.i32(2);
    // The position is compared as a signed number before it is cast, so a negative one is refused
    // here.
    if (index < 0 || index >= pd()->GetFriendMessageNumber()) return 0;
    return AddFriendMessageInfo(pd()->GetFriendMessage(static_cast<unsigned>(index)), c);
}

int GetFriendMessageByGuid(ScriptCall& c) { return AddFriendMessageInfo(pd()->GetFriendMessageByGuid(idArg(c, 2)), c); }

int CheckIsMyFriendByGuid(ScriptCall& c) {
    c.pushBool(pd()->CheckIsMyFriendByGuid(idArg(c, 2)));
    return 1;
}

int IsMyFriend(ScriptCall& c) {
    const char* name = c.text(2);
    // Looks the friend up by name and answers 1 or 0, where the lookup by id answers with a
    // boolean. A missing name counts as no friend.
    c.pushInt(name && pd()->IsMyFriend(name) ? 1 : 0);
    return 1;
}

int GetFriendTotalNumber(ScriptCall& c) {
    c.pushInt(pd()->GetFriendTotalNumber());
    return 1;
}

int GetFriendNumber(ScriptCall& c) {
    c.pushInt(pd()->GetFriendNumber());
    return 1;
}

int GetFriendMessageNumber(ScriptCall& c) {
    c.pushInt(pd()->GetFriendMessageNumber());
    return 1;
}

// A number is taken as the integer it holds, not through its 14-digit text
// form, so an id below 2^53 never names another invitation.
int RemoveFriendMsgByID(ScriptCall& c) {
    std::int64_t id = 0;
    if (lua_type(c.state(), 2) == LUA_TNUMBER) {
        const double v = std::trunc(c.number(2));
        // The limits lie just inside the 64-bit range, so the cast is defined. NaN and numbers
        // beyond the limits fail the test and leave the id 0, which is still passed to the model
        // below.
        if (v >= -9.2e18 && v <= 9.2e18) id = static_cast<std::int64_t>(v);
    } else {
        id = idArg(c, 2);
    }
    pd()->RemoveFriendMsgByID(id);
    return 0;
}

int RemoveFriendInfoByGuid(ScriptCall& c) {
    pd()->RemoveFriendDataByGuid(idArg(c, 2));
    return 0;
}

int SendMsgFriendCmd(ScriptCall& c) {
    pd()->SendMsgFriendCmd(static_cast<FRIEND_CMD>(c.i32(2)), idArg(c, 3), c.i32(4), c.i32(5));
    return 0;
}

int SendMsgFriendInvite(ScriptCall& c) {
    const char* text = c.text(3);
    // The command is fixed here, so scripts cannot choose another one through this function.
    pd()->SendMsgFriendInvite(FRIEND_CMD_INVITE, idArg(c, 2), text ? text : "", c.boolean(4));
    return 0;
}

int SendMsgGetFriendList(ScriptCall& c) {
    pd()->SendMsgGetFriendList(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgGetFriendMailList(ScriptCall& c) {
    pd()->SendMsgGetFriendMailList(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgFriendChallenge(ScriptCall& c) {
    pd()->SendMsgFriendChallenge(idArg(c, 2));
    return 0;
}

int SendMsgFriendChallengeCancel(ScriptCall& c) {
    pd()->SendMsgFriendChallengeCancel(c.i32(2));
    return 0;
}

int SendMsgFriendAgreeChallenge(ScriptCall& c) {
    pd()->SendMsgFriendAgreeChallenge(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgFriendChallengeEnqueue(ScriptCall& c) {
    pd()->SendMsgFriendChallengeEnqueue(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgFriendChallengeDequeue(ScriptCall&) {
    pd()->SendMsgFriendChallengeDequeue();
    return 0;
}

// ---------------------------------------------------------------- mail

int GetMailListCount(ScriptCall& c) {
    c.pushInt(pd()->GetMailListCount(c.i32(2)));
    return 1;
}

int GetMailIdByIndex(ScriptCall& c) {
    const int type = c.i32(2);
    const int index = c.i32(3);
    // The position is checked against the list of the same mail type. Out of range, the answer is
    // the text "-1" and not an absent result.
    if (index < 0 || index >= pd()->GetMailListCount(type)) {
        c.pushText("-1");
        return 1;
    }
    pushId(c, pd()->GetMailIdByIndex(type, static_cast<unsigned>(index)));
    return 1;
}

int GetMailInfoByMailId(ScriptCall& c) {
    const sMailData* mail = pd()->GetMailInfoByMailId(c.i32(2), idArg(c, 3));
    if (!mail) return 0;
    // The first result is the mail's refId, which is a field of its own beside the id the script
    // asked with.
    pushId(c, mail->refId);
    c.pushText(mail->text1);
    c.pushText(mail->common.text2);
    c.pushText(mail->common.content);
    c.pushInt(mail->common.number1);
    c.pushInt(mail->common.number2);
    c.pushInt(mail->common.unread);
    c.pushInt(mail->common.affix6);
    for (int v : mail->affix.values) c.pushInt(v);
    // The number of attached items, which bounds the position GetSystemMailAffixItem takes. The
    // total of 14 holds for five entries in affix.values.
    c.pushInt(static_cast<int>(mail->affix.items.size()));
    return 14;
}

int GetSystemMailAffixItem(ScriptCall& c) {
    const sMailData* mail = pd()->GetMailInfoByMailId(c.i32(2), idArg(c, 3));
    const int index = c.i32(4);
    // The mail is tested first, since the bound is read from it. Positions count from 0.
    if (!mail || index < 0 || index >= static_cast<int>(mail->affix.items.size())) return 0;
    const sCardInfo& item = mail->affix.items[static_cast<std::size_t>(index)];
    // The item's id field holds a packed key: 0x00020005 gives kind 2 here, and IdOfKey takes the
    // id from the same key.
    c.pushInt(itemKind(item.id));
    c.pushInt(CPlayerCardData::IdOfKey(item.id));
    c.pushInt(item.count);
    return 3;
}

int DeleteMailByMailId(ScriptCall& c) {
    pd()->DeleteMailByMailId(c.i32(2), idArg(c, 3));
    return 0;
}

int ClearMailInfo(ScriptCall& c) {
    pd()->ClearMailInfo(c.i32(2));
    return 0;
}

int SetMailReadStatus(ScriptCall& c) {
    pd()->SetMailReadStatus(c.i32(2), idArg(c, 3));
    return 0;
}

int SendMsgMailOtherOperate(ScriptCall& c) {
    pd()->SendMsgMailOtherOperate(static_cast<MAIL_CMD>(c.i32(2)), idArg(c, 3), c.i32(4), c.u32(5), c.u32(6));
    return 0;
}

int SendMsgMailWriteOperate(ScriptCall& c) {
    const char* first = c.text(4);
    const char* second = c.text(5);
    pd()->SendMsgMailWriteOperate(static_cast<MAIL_CMD>(c.i32(2)), idArg(c, 3), first ? first : "",
                                  second ? second : "");
    return 0;
}

// ---------------------------------------------------------------- sign-in, shops, props, gifts, orders

int SetSigninInfo(ScriptCall& c) {
    pd()->SetSignin(c.i32(2));
    return 0;
}

int GetSigninInfo(ScriptCall& c) {
    const sSigninInfo* s = pd()->GetSigninInfo(c.i32(2));
    if (!s) return 0;
    c.pushInt(s->value1);
    c.pushInt(s->value2);
    c.pushInt(s->signedToday);
    return 3;
}

int SendMsgSignIn(ScriptCall& c) {
    // Only the low eight bits are sent, so 257 goes out as 1. SendMsgGetSignInInfo narrows its
    // argument the same way.
    pd()->SendMsgSignIn(static_cast<std::uint8_t>(c.u32(2)));
    return 0;
}

int SendMsgGetSignInInfo(ScriptCall& c) {
    pd()->SendMsgGetSignInInfo(static_cast<std::uint8_t>(c.u32(2)));
    return 0;
}

int SetShopBuyTimes(ScriptCall& c) {
    pd()->SetShopBuyTimes(c.i32(2), c.i32(3), c.i32(4));
    return 0;
}

int GetShopBuyTimes(ScriptCall& c) {
    const unsigned category = c.u32(2);
    // Categories 0 to 2 are looked up; a higher one is treated like an absent shop and gives no
    // result.
    const sShopGoodsInfo* shop = category < 3 ? pd()->GetShopInfo(static_cast<int>(category)) : nullptr;
    if (!shop) return 0;
    const int goods = c.i32(3);
    // Goods the shop does not list count as bought 0 times, so scripts can tell them from an
    // absent shop. The first entry with the id decides.
    int times = 0;
    for (const sSellItem& item : shop->goods)
        if (item.id == goods) {
            times = item.value;
            break;
        }
    c.pushInt(times);
    return 1;
}

int GetShopCount(ScriptCall& c) {
    const int category = c.i32(2);
    const sShopGoodsInfo* shop = pd()->GetShopInfo(category);
    if (!shop) return 0;
    // A third argument of 0 gives the number of goods on sale; any other value gives the buy-back
    // count.
    c.pushInt(c.i32(3) == 0 ? static_cast<int>(shop->goods.size()) : pd()->GetShopBuyBackCount(category));
    return 1;
}

// Which of the record's two leading values (never filled by a reply) the
// screens want is not settled: the function answers nothing.
int GetShopRefreshInfo(ScriptCall& c) {
    static_cast<void>(pd()->GetShopInfo(c.i32(2)));
    return 0;
}

int GetShopItemInfoByIndex(ScriptCall& c) {
    const sShopGoodsInfo* shop = pd()->GetShopInfo(c.i32(2));
    const unsigned part = c.u32(3);
    const int index = c.i32(4);
    if (part > 1 || !shop || index < 0 || index >= static_cast<int>(shop->goods.size())) return 0;
    const sSellItem& item = shop->goods[static_cast<std::size_t>(index)];
    // The shop's list holds only the goods id and the player's figure; the rest of the answer
    // comes from the table row, so goods without a row give no result.
    const Row r = rowOf(kShopTable, item.id);
    if (!r) return 0;
    pushNumbers(c, r, {3, 4, 6});
    c.pushText(r.text(5));
    pushNumbers(c, r, {8, 7});
    // The last of the seven results is the one taken from the player's shop record.
    // GetShopBuyTimes reads the same field by goods id.
    c.pushInt(item.value);
    return 7;
}

int SendMsgShopBuy(ScriptCall& c) {
    pd()->SendMsgShopBuy(c.i32(2), static_cast<SHOP_CMD>(c.i32(3)), c.i32(4));
    return 0;
}

int SendMsgShopRefresh(ScriptCall& c) {
    pd()->SendMsgShopRefresh(c.i32(2), static_cast<SHOP_CMD>(c.i32(3)));
    return 0;
}

int SendMsgUseGoldHand(ScriptCall&) {
    // Its only body is the session header.
    player::SendRequest<PktCS_Use_Gold_Hand>([](auto&) {});
    return 0;
}

int SendMsgBuyPhysical(ScriptCall&) {
    pd()->SendMsgBuyPhysical();
    return 0;
}

int SendMsgUseProp(ScriptCall& c) {
    pd()->SendMsgUseProp(static_cast<PROP_CMD>(c.i32(2)), c.i32(3), c.i32(4));
    return 0;
}

int SendMsgExchangeGift(ScriptCall& c) {
    const char* code = c.text(2);
    pd()->SendMsgExchangeGift(code ? code : "");
    return 0;
}

// Crediting is the server's to check: the order id alone proves nothing.
int SendMsgOrderVerity(ScriptCall& c) {
    const char* order = c.text(2);
    pd()->SendMsgOrderVerity(order ? order : "");
    return 0;
}

// ---------------------------------------------------------------- settings, dialogues, tutorial

int SendMsgSystemSetting(ScriptCall& c) {
    const char* text = c.text(4);
    pd()->SendMsgSystemSetting(static_cast<SETTING_CMD>(c.i32(2)), c.i32(3), text ? text : "");
    return 0;
}

int SendMsgSettingSkillShow(ScriptCall& c) {
    pd()->SendMsgSettingSkillShow(c.i32(2), c.boolean(3));
    return 0;
}

int SendMsgSetBackGround(ScriptCall& c) {
    pd()->SendMsgSetBackGround(c.i32(2), c.i32(3));
    return 0;
}

int GetBackGroudIdByGroup(ScriptCall& c) {
    c.pushInt(pd()->GetBackGroudIdByGroup(c.i32(2)));
    return 1;
}

int GetItemSkillShowIdBySkillId(ScriptCall& c) {
    c.pushInt(pd()->GetItemSkillShowIdBySkillId(c.u32(2)));
    return 1;
}

int GetSkillOpenLevel(ScriptCall& c) {
    c.pushInt(pd()->GetSkillOpenLevel(c.u32(2)));
    return 1;
}

int GetDialogueSize(ScriptCall& c) {
    c.pushInt(pd()->GetDialogueSize(c.i32(2)));
    return 1;
}

int GetDialogueIdByIndex(ScriptCall& c) {
    c.pushInt(pd()->GetDialogueIdByIndex(c.i32(2), c.u32(3)));
    return 1;
}

int RemoveTemDialogue(ScriptCall&) {
    pd()->RemoveTemDialogue();
    return 0;
}

int AddTemDialogue(ScriptCall& c) {
    pd()->AddTemDialogue(c.i32(2));
    return 0;
}

int AddTemDialogueToGroup(ScriptCall& c) {
    pd()->AddTemDialogueToGroup(c.i32(2));
    return 0;
}

int ClearDialogueGroup(ScriptCall& c) {
    pd()->ClearDialogueGroup(c.i32(2));
    return 0;
}

int GetFinishBeginnerGuid(ScriptCall& c) {
    c.pushInt(pd()->getBeginnerGuidFinish());
    return 1;
}

int FinishBeginnerGuid(ScriptCall& c) {
    // The second argument is fixed to true, so scripts can mark a step as finished here but not
    // take it back.
    pd()->setBeginnerGuidFinish(c.i32(2), true);
    return 0;
}

int sendBeginnerGuidBuriedPoint(ScriptCall& c) {
    std::string point;
    // The conversion's result is not tested, unlike in SetPlayerName: the message is sent either
    // way, with whatever point then holds.
    utf8FromScript(c, 2, point);
    pd()->sendBeginnerGuidBuriedPoint(point);
    return 0;
}

int getBeginnerGuidBuriedPoint(ScriptCall& c) {
    c.pushInt(pd()->getBeginnerGuidBuriedPoint());
    return 1;
}

}  // namespace

// The C++ function's name becomes the script name, so renaming a function renames it for scripts
// too. Rows whose script name differs from the function, such as template instances and shared
// functions, are written out in full.
#define PLAYER_ROW(sig, fn) \
    { "Global", #fn, kPlayer, #fn, sig, fn }

// Each signature has to match the positions its function reads: "Tnsn" goes with a number at 2, a
// text at 3 and a number at 4. Arguments needed only by some parts are left out of it, as in the
// "Ts" of GetCopyAward. The 64-bit ids scripts pass in are declared "s", except for
// RemoveFriendMsgByID, which takes "n". The list is built on the first call and then reused.
const std::vector<ScriptFn>& playerFunctions() {
    static const std::vector<ScriptFn> fns = {
        // login, account and attributes
        PLAYER_ROW("Tssssb", SendMsg_Login),
        PLAYER_ROW("T", SendMsgKeyLogin),
        PLAYER_ROW("Tns", SendMsg_Reg),
        PLAYER_ROW("Tnsn", SendMsg_CreateRole),
        PLAYER_ROW("T", SendMsgCheckNew),
        PLAYER_ROW("T", SendMsgLogout),
        PLAYER_ROW("T", SendMsgSyncTime),
        PLAYER_ROW("Tn", GetPlayerData),
        PLAYER_ROW("Tnn", SetPlayerData),
        PLAYER_ROW("Ts", SetPlayerName),
        PLAYER_ROW("T", GetPlayerName),
        PLAYER_ROW("T", GetMyGuid),
        PLAYER_ROW("T", GetDifferTime),
        PLAYER_ROW("T", GetDefaultAccount),
        PLAYER_ROW("Tn", SetLanguageID),
        PLAYER_ROW("T", GetLanguageID),
        PLAYER_ROW("T", GetSession),
        PLAYER_ROW("T~", SetSession),
        PLAYER_ROW("Tn", SetClientLoginType),
        PLAYER_ROW("T", GetClientLoginType),
        PLAYER_ROW("Tn", SetServerLoginType),
        PLAYER_ROW("T", GetServerLoginType),
        PLAYER_ROW("Ts", SetServerListJson),
        PLAYER_ROW("T", GetServerListJson),
        PLAYER_ROW("T~", SetMoneyType),
        PLAYER_ROW("T", GetMoneyType),
        PLAYER_ROW("T", GetDeviceId),
        PLAYER_ROW("Ts", CheckUserName),
        PLAYER_ROW("Ts", CheckSpecialChar),
        PLAYER_ROW("Ts", GetHaveSensitiveWords),
        // tasks, dailies and activities
        PLAYER_ROW("Tn", GetTaskInfo),
        PLAYER_ROW("T", SetAllTaskNewFlagFalse),
        PLAYER_ROW("T", GetTaskRefreshTime),
        PLAYER_ROW("Tn", GetTableTaskReward),
        PLAYER_ROW("T", GetActiviyReward),
        PLAYER_ROW("Tnn", TaskOperate),
        PLAYER_ROW("T", GetTaskSize),
        PLAYER_ROW("T", SendMsgGetTaskList),
        PLAYER_ROW("T", GetDailySize),
        {"Global", "SendMsgDaily", kPlayer, "SendMsgDaily", "X", Nothing},
        PLAYER_ROW("T", SendMsgCelebrateList),
        PLAYER_ROW("Tn", SendMsgCelebrateListComplete),
        PLAYER_ROW("T", GetActivityCount),
        PLAYER_ROW("Tn", GetActivityGroupID),
        PLAYER_ROW("Tn", GetActivityGroupCount),
        PLAYER_ROW("Tnn", GetActivityInfo),
        PLAYER_ROW("Tsn", GetDailyInfo),
        // dungeon copies and stages
        {"Global", "GetStarRewardRecorder", kPlayer, "GetStarRewardRecorder", "Tn",
         intOfInt<&CPlayerData::GetStarRewardRecorder>},
        {"Global", "IsCopyOpen", kPlayer, "IsCopyOpen", "Tn", boolOfInt<&CPlayerData::IsCopyOpen>},
        {"Global", "IsCopyPassed", kPlayer, "IsCopyPassed", "Tn", boolOfInt<&CPlayerData::IsCopyPassed>},
        {"Global", "GetJoinCount", kPlayer, "GetJoinCount", "Tn", intOfInt<&CPlayerData::GetJoinCount>},
        {"Global", "GetPassedCopyResetcount", kPlayer, "GetPassedCopyResetcount", "Tn",
         intOfInt<&CPlayerData::GetPassedCopyResetcount>},
        PLAYER_ROW("T", GetLastPassedCopy),
        PLAYER_ROW("T", GetLastJoinCopy),
        PLAYER_ROW("T", GetCurJoinCopy),
        PLAYER_ROW("Tn", GetCopyTowerIdByIndex),
        PLAYER_ROW("T", GetLastOpenCopy),
        {"Global", "IsStagePassed", kPlayer, "IsStagePassed", "Tn", boolOfInt<&CPlayerData::IsStagePassed>},
        {"Global", "IsStarPassedInStage", kPlayer, "IsStarPassedInStage", "Tnn",
         boolOfTwo<&CPlayerData::IsStarPassedInStage>},
        {"Global", "GetStarPassedNumInStage", kPlayer, "GetStarPassedNumInStage", "Tnn",
         intOfTwo<&CPlayerData::GetStarPassedNumInStage>},
        {"Global", "IsStageOpen", kPlayer, "IsStageOpen", "Tn", boolOfInt<&CPlayerData::IsStageOpen>},
        {"Global", "GetCopyCount", kPlayer, "GetCopyCount", "Tnn", intOfTwo<&CPlayerData::GetCopyCount>},
        PLAYER_ROW("T", GetStageCount),
        PLAYER_ROW("Tnnn", GetCopyIDByIndex),
        PLAYER_ROW("Tnnnn", GetCopyIDByCopyType),
        {"Global", "GetMaxOpenCopyStar", kPlayer, "GetMaxOpenCopyStar", "Tn",
         intOfInt<&CPlayerData::GetMaxOpenCopyStar>},
        {"Global", "GetMaxOpenStar", kPlayer, "GetMaxOpenStar", "Tn", intOfInt<&CPlayerData::GetMaxOpenStar>},
        PLAYER_ROW("Tsnn", GetCopyEnemy),
        PLAYER_ROW("Tn", StartNewPlayerCopy),
        PLAYER_ROW("Tn", SetLastJoinCopy),
        PLAYER_ROW("Tnn", GetComGroupId),
        PLAYER_ROW("Tnnn", SendMsgSaveCopyOperate),
        PLAYER_ROW("Tnnn", SendMsgSavePvpOperate),
        PLAYER_ROW("Tnn", InitCopyCard),
        PLAYER_ROW("Tn", SendMsgGetCopyTowerInfo),
        PLAYER_ROW("Tn", GetStageBaseInfoByCopyType),
        PLAYER_ROW("Tnnn", GetCopyInfo),
        PLAYER_ROW("Tnnn", SendMsgCopyOperate),
        PLAYER_ROW("T", ClearCopyAward),
        PLAYER_ROW("Tnn", GetStarRewardID),
        PLAYER_ROW("Ts", GetCopyAward),
        // cards, decks and skill groups
        PLAYER_ROW("Tn", GetCardObtainStatus),
        PLAYER_ROW("Tnn", SetCardObtainStatus),
        PLAYER_ROW("Tnn", GetCardnNum),
        PLAYER_ROW("Tnn", GetCardNumByID),
        PLAYER_ROW("Tn", SendMsgGetItemPack),
        PLAYER_ROW("Tnn", SendMsgItemChange),
        PLAYER_ROW("Tnn", SendMsgBuySkillCardUsage),
        PLAYER_ROW("Tnn", SendMsgCompose),
        PLAYER_ROW("Tn", GetCardIdByChipId),
        PLAYER_ROW("Tn", IsCardInGroup),
        PLAYER_ROW("Tnn", AddCardToTempBuildGroup),
        PLAYER_ROW("Tn", AddSkillToTempBuildGroup),
        PLAYER_ROW("Tn", RemoveAllBuildCards),
        PLAYER_ROW("Tnn", GetCardInfoInCardGroup),
        PLAYER_ROW("Tn", GetCardGroupInfo),
        PLAYER_ROW("Tn", GetCardGroupDetail),
        PLAYER_ROW("Tns", SetCardGroupInfo),
        PLAYER_ROW("Tn", GetDefaultCardGroupId),
        PLAYER_ROW("Tnn", SetDefaultCardGroupId),
        PLAYER_ROW("Tn", SendMsgDeleteCardGroup),
        PLAYER_ROW("Tnsnn", SendMsgSaveCardGroup),
        PLAYER_ROW("Tn", GetDefaultSkillGroupType),
        PLAYER_ROW("Tnn", SetDefaultSkillGroupType),
        PLAYER_ROW("Tn", GetSkillGroupInfo),
        PLAYER_ROW("Tnn", GetSkillIDInGroup),
        PLAYER_ROW("Tns", SendMsgSaveSkillGroup),
        PLAYER_ROW("Tn", GetSkillBuyTM),
        PLAYER_ROW("Tn", GetSkillBuyCount),
        PLAYER_ROW("Tn", IsSkillEnabled),
        // combat queue, ranking, arena and tournaments
        PLAYER_ROW("Tnnn", SendMsgCombatEnqueue),
        PLAYER_ROW("T", SendMsgCombatDequeue),
        PLAYER_ROW("T", SendMsgCombatSurrender),
        PLAYER_ROW("Tnn", SendMsgLadder),
        PLAYER_ROW("Tnn", GetRankCountInPage),
        PLAYER_ROW("Tnnn", GetRankDataInPage),
        PLAYER_ROW("Tns", GetRankDataByID),
        PLAYER_ROW("Tn", GetMyRankData),
        PLAYER_ROW("T", SendMsgGetArenaInfo),
        PLAYER_ROW("Tnn", SendMsgBuyTicket),
        PLAYER_ROW("T", SendMsgArenaSelectCard),
        PLAYER_ROW("T", SendMsgArenaSelectSkill),
        PLAYER_ROW("T", SendMsgArenaGiveUP),
        PLAYER_ROW("Ts", GetArenaHallData),
        PLAYER_ROW("Ts", SetArenaHallData),
        PLAYER_ROW("T", SendMsgGetChampionShipInfo),
        PLAYER_ROW("T", SendMsgGiveupChampionShip),
        PLAYER_ROW("Ts", GetChampionShipInfo),
        PLAYER_ROW("Tn", SendMsgGetSgmatchInfo),
        PLAYER_ROW("Tn", SendMsgGiveUpSgmatch),
        PLAYER_ROW("Tnn", GetMatchInfo),
        PLAYER_ROW("T", GetMatchBaseInfo),
        // draft hall
        PLAYER_ROW("T", GetBullHallBase1),
        PLAYER_ROW("T", GetBullHallBase),
        PLAYER_ROW("Tn", GetBullHallMySkl),
        PLAYER_ROW("Tn", GetBullHallMyCrd),
        PLAYER_ROW("Tn", GetBullHallBossCrd),
        PLAYER_ROW("Tnn", GetBullHallPoolCrd),
        PLAYER_ROW("Tn", ClearBullHall),
        PLAYER_ROW("Tnnb", SetBullHallBase),
        PLAYER_ROW("Tnn", AddBullHallMySkl),
        PLAYER_ROW("Tn", AddBullHallMyCrd),
        PLAYER_ROW("Tn", AddBullHallBossCrd),
        PLAYER_ROW("Tnnnnb", AddBullHallPoolCrd),
        PLAYER_ROW("T", SendMsgDraftBull),
        PLAYER_ROW("Tnnnn", SendMsgBullSelect),
        PLAYER_ROW("T", SendMsgBullReset),
        // friends
        PLAYER_ROW("Tn", GetFriendInfo),
        PLAYER_ROW("Ts", GetFriendInfoByGuid),
        PLAYER_ROW("Ts", GetFriendDataByGuid),
        PLAYER_ROW("Tn", GetFriendMessage),
        PLAYER_ROW("Ts", GetFriendMessageByGuid),
        PLAYER_ROW("Ts", CheckIsMyFriendByGuid),
        PLAYER_ROW("Ts", IsMyFriend),
        PLAYER_ROW("T", GetFriendTotalNumber),
        PLAYER_ROW("T", GetFriendNumber),
        PLAYER_ROW("T", GetFriendMessageNumber),
        PLAYER_ROW("Tn", RemoveFriendMsgByID),
        PLAYER_ROW("Ts", RemoveFriendInfoByGuid),
        PLAYER_ROW("Tnsnn", SendMsgFriendCmd),
        PLAYER_ROW("Tssb", SendMsgFriendInvite),
        PLAYER_ROW("Tnn", SendMsgGetFriendList),
        PLAYER_ROW("Tnn", SendMsgGetFriendMailList),
        PLAYER_ROW("Ts", SendMsgFriendChallenge),
        PLAYER_ROW("Tn", SendMsgFriendChallengeCancel),
        PLAYER_ROW("Tnn", SendMsgFriendAgreeChallenge),
        PLAYER_ROW("Tnn", SendMsgFriendChallengeEnqueue),
        PLAYER_ROW("T", SendMsgFriendChallengeDequeue),
        // mail
        PLAYER_ROW("Tn", GetMailListCount),
        PLAYER_ROW("Tnn", GetMailIdByIndex),
        PLAYER_ROW("Tns", GetMailInfoByMailId),
        PLAYER_ROW("Tnsn", GetSystemMailAffixItem),
        PLAYER_ROW("Tns", DeleteMailByMailId),
        PLAYER_ROW("Tn", ClearMailInfo),
        PLAYER_ROW("Tns", SetMailReadStatus),
        PLAYER_ROW("Tnsnnn", SendMsgMailOtherOperate),
        PLAYER_ROW("Tnsss", SendMsgMailWriteOperate),
        // sign-in, shops, gold hand, props, gifts and orders
        PLAYER_ROW("Tn", SetSigninInfo),
        PLAYER_ROW("Tn", GetSigninInfo),
        PLAYER_ROW("Tn", SendMsgSignIn),
        PLAYER_ROW("Tn", SendMsgGetSignInInfo),
        PLAYER_ROW("Tnnn", SetShopBuyTimes),
        PLAYER_ROW("Tnn", GetShopBuyTimes),
        PLAYER_ROW("Tnn", GetShopCount),
        PLAYER_ROW("Tn", GetShopRefreshInfo),
        PLAYER_ROW("Tnnn", GetShopItemInfoByIndex),
        PLAYER_ROW("Tnnn", SendMsgShopBuy),
        PLAYER_ROW("Tnn", SendMsgShopRefresh),
        {"Global", "SendMsgShopSell", kPlayer, "SendMsgShopSell", "Tnnnnnn", Nothing},
        PLAYER_ROW("T", SendMsgUseGoldHand),
        PLAYER_ROW("T", SendMsgBuyPhysical),
        PLAYER_ROW("Tnnn", SendMsgUseProp),
        PLAYER_ROW("Ts", SendMsgExchangeGift),
        PLAYER_ROW("Ts", SendMsgOrderVerity),
        // settings, dialogues and tutorial
        PLAYER_ROW("Tnns", SendMsgSystemSetting),
        {"Global", "GetCurSystemSetting", kPlayer, "GetCurSystemSetting", "Tn", GetPlayerData},
        PLAYER_ROW("Tnb", SendMsgSettingSkillShow),
        PLAYER_ROW("Tnn", SendMsgSetBackGround),
        PLAYER_ROW("Tn", GetBackGroudIdByGroup),
        PLAYER_ROW("Tn", GetItemSkillShowIdBySkillId),
        PLAYER_ROW("Tn", GetSkillOpenLevel),
        PLAYER_ROW("Tn", GetDialogueSize),
        PLAYER_ROW("Tnn", GetDialogueIdByIndex),
        PLAYER_ROW("T", RemoveTemDialogue),
        PLAYER_ROW("Tn", AddTemDialogue),
        PLAYER_ROW("Tn", AddTemDialogueToGroup),
        PLAYER_ROW("Tn", ClearDialogueGroup),
        PLAYER_ROW("T", GetFinishBeginnerGuid),
        PLAYER_ROW("Tn", FinishBeginnerGuid),
        PLAYER_ROW("Ts", sendBeginnerGuidBuriedPoint),
        PLAYER_ROW("T", getBeginnerGuidBuriedPoint),
    };
    return fns;
}

#undef PLAYER_ROW

}  // namespace script
