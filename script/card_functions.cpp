/*
 * Gives scripts access to the player's cards, lottery results and recommended decks through the
 * "Global" table. Queries go to the shared card model, and GetCardInfo joins a card found there
 * with its row in a game table. Requests are passed to the card model or to the player data, and
 * they return nothing to the script. No state is kept here, so each call sees the model as it is
 * at that moment.
 */
#include "script/card_functions.h"

#include <cstring>

#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "player/player_card_data.h"
#include "player/player_data.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kGlobal = "CGlobalScriptFunction";
// The number under which GetCardInfo asks the table manager for the card rows.
constexpr int kCardTable = 11;

CPlayerCardData* cards() { return CPlayerCardData::Shared(); }

int GetCardCount(ScriptCall& c) {
    c.pushInt(cards()->GetCardCount(c.i32(2), c.i32(3)));
    return 1;
}

int GetCardIndexById(ScriptCall& c) {
    c.pushInt(cards()->GetCardIndexById(c.i32(2), c.i32(3)));
    return 1;
}

int GetCardSortIndex(ScriptCall& c) {
    c.pushInt(cards()->GetCardSortIndex(c.i32(2)));
    return 1;
}

int GetCardInfo(ScriptCall& c) {
    const int index = c.i32(3);
    // Two lookups must succeed: the card in the player's model, then its row by the card's id.
    // Either failure is logged and returns no values, so a script gets nil instead of a
    // half-filled list.
    const sCardInfo* card = cards()->GetCard(c.i32(2), index);
    if (!card) {
        eng::logLine("get card info failed ,nCardIndex=[%d]", index);
        return 0;
    }
    const LoadTable* t = CGameTableManager::SharedManager()->GetTableData(kCardTable);
    // A missing table and a missing row end in the same branch below. Past it, the row being there
    // also proves that t is not null.
    const TabEleData* row = t ? t->GetFieldDataById(card->id) : nullptr;
    if (!row) {
        eng::logLine("get card info failed ,pCardinfo->m_nID=[%d]", card->id);
        return 0;
    }
    // The section is read as it comes: anything but a text counts as none.
    const char* section = c.text(4);
    if (!section || std::strcmp(section, "base") == 0) {
        // Nine values: the text of column 1, the seven numbers of columns 4 to 10, then the text
        // of column 28. The return count must follow any change to the columns.
        c.pushText(t->GetText(row, 1));
        for (int col = 4; col <= 10; ++col) c.pushNumber(t->GetInt(row, col));
        c.pushText(t->GetText(row, 28));
        return 9;
    }
    // Each entry gives a section's first column and how many texts follow from it: "doc" returns
    // columns 32, 33 and 34, "tip" only column 35. A name not listed returns nothing.
    static const struct {
        const char* name;
        int first;
        int count;
    } kTexts[] = {{"frame", 27, 1}, {"frame2", 29, 1}, {"doc", 32, 3}, {"tip", 35, 1}};
    for (const auto& s : kTexts) {
        if (std::strcmp(s.name, section) != 0) continue;
        for (int i = 0; i < s.count; ++i) c.pushText(t->GetText(row, s.first + i));
        return s.count;
    }
    return 0;
}

int GetLotteryNum(ScriptCall& c) {
    c.pushInt(cards()->GetLotteryNum());
    return 1;
}

int GetLottery(ScriptCall& c) {
    const int index = c.i32(2);
    // -1 is treated as no selection and returns no value at all, before the model is asked.
    if (index == -1) return 0;
    const int v = cards()->GetLottery(index);
    // With 0 as the second number the script gets the stored key whole. With any other value the
    // same key is split into its kind and its id, giving two results.
    if (c.i32(3) == 0) {
        c.pushInt(v);
        return 1;
    }
    c.pushInt(CPlayerCardData::KindOfKey(v));
    c.pushInt(CPlayerCardData::IdOfKey(v));
    return 2;
}

int RemoveAllLottery(ScriptCall&) {
    cards()->RemoveAllLottery();
    return 0;
}

int SendMsgLottery(ScriptCall& c) {
    // The lottery request has no message of its own: this sends nothing.
    CPlayerData::SharedData()->SendMsgLottery(c.i32(2));
    return 0;
}

int SendMsgDecompose(ScriptCall& c) {
    CPlayerData::SharedData()->SendMsgDecompose(c.i32(2), c.i32(3));
    return 0;
}

int SendMsgGm(ScriptCall& c) {
    // Sent unchanged; the game server checks who may run it.
    CPlayerData::SharedData()->SendMsgGm(c.text(2));
    return 0;
}

int GetSmileRecommendCardGroupById(ScriptCall& c) {
    const sRecommendCardGroup* group = cards()->GetSmileRecommendCardGroupById(c.i32(2));
    // There are two results in either case; an unknown group reads as not liked, with 0 likes.
    c.pushBool(group && group->liked != 0);
    c.pushInt(group ? group->likes : 0);
    return 2;
}

int SendMsgGetRecommendCardGroupInfo(ScriptCall&) {
    cards()->SendMsgGetRecommendCardGroupInfo();
    return 0;
}

int SendMsgSmileRecommendCardGroup(ScriptCall& c) {
    cards()->SendMsgSmileRecommendCardGroup(c.i32(2));
    return 0;
}

int SendMsgSaveRecommendCardGroup(ScriptCall& c) {
    cards()->SendMsgSaveRecommendCardGroup(c.i32(2));
    return 0;
}

// Fills in what the descriptors share and uses one name for both name fields, so the two cannot
// drift apart.
ScriptFn fn(const char* name, const char* sig, eng::ScriptImpl impl) {
    return {"Global", name, kGlobal, name, sig, impl};
}

}  // namespace

const std::vector<ScriptFn>& cardFunctions() {
    // Created once, on the first call, and alive until the program ends, so callers may keep the
    // reference.
    static const std::vector<ScriptFn> fns = {
        fn("GetCardCount", "Tnn", GetCardCount),
        fn("GetCardIndexById", "Tnn", GetCardIndexById),
        fn("GetCardSortIndex", "Tn", GetCardSortIndex),
        fn("GetCardInfo", "Tnn", GetCardInfo),
        fn("GetLotteryNum", "T", GetLotteryNum),
        fn("GetLottery", "Tnn", GetLottery),
        fn("RemoveAllLottery", "T", RemoveAllLottery),
        fn("SendMsgLottery", "Tn", SendMsgLottery),
        fn("SendMsgDecompose", "Tnn", SendMsgDecompose),
        fn("SendMsgGm", "Ts", SendMsgGm),
        fn("GetSmileRecommendCardGroupById", "Tn", GetSmileRecommendCardGroupById),
        fn("SendMsgGetRecommendCardGroupInfo", "T", SendMsgGetRecommendCardGroupInfo),
        fn("SendMsgSmileRecommendCardGroup", "Tn", SendMsgSmileRecommendCardGroup),
        fn("SendMsgSaveRecommendCardGroup", "Tn", SendMsgSaveRecommendCardGroup),
    };
    return fns;
}

}  // namespace script
