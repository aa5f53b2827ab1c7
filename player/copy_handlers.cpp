// The dungeon replies: progress, the dungeon deck, reset, sweep and tower.
#include <cstdio>
#include <string>

#include "core/base/game_event_table.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace {

// The packet type supplies the logged name, so `Pkt` must have a kClassName that prints as a C
// string.
template <class Pkt>
void printReply(int result) {
    std::printf("REC [%s] result = %d\n", Pkt::kClassName, result);
}

CPlayerData& model() { return *CPlayerData::SharedData(); }

// Unpacks one 32-bit value: the low 16 bits are the card group id, the high 16 bits the skill
// group type, both stored under index 0. For example, 0x00020005 gives group 5 and type 2.
void storeDungeonDeck(std::uint32_t cardGroup) {
    CPlayerCardData::Shared()->SetDefaultCardGroupId(0, static_cast<int>(cardGroup & 0xFFFFu));
    CPlayerCardData::Shared()->SetDefaultSkillGroupType(0, static_cast<int>(cardGroup >> 16));
}

}  // namespace

void FillAwardData(AwardData& award, const XNetProto::CopyAward& from) {
    // Needed first, because the loop below writes only the first n slots and a shorter award would
    // not overwrite the rest.
    award.Clear();
    // The message counts its base values from 1 and the array from 0, so each lands one index
    // lower.
    award.base[0] = from.base_1;
    award.base[1] = from.base_2;
    award.base[2] = from.base_3;
    award.base[3] = from.base_4;
    int n = from.item_keys.size();
    // Keys past the eighth are dropped: a reply with 10 keys stores 8 and sets `number` to 8.
    if (n > 8) n = 8;
    award.number = n;
    for (int i = 0; i < n; ++i) {
        award.keys[i] = from.item_keys.items[i];
        // The counts list may be shorter than the keys: a missing count is 0.
        award.counts[i] = i < from.item_counts.size() ? from.item_counts.items[i] : 0;
    }
}

int PktSC_Copy_InfoOpHandler::handler(PktSC_Copy_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Copy_Info>(b.result);
    // A refused reply says nothing about the progress; the screen still
    // hears back.
    if (b.result == 0) {
        for (std::uint16_t i = 0; i < b.stages.size(); ++i) {
            const XNetProto::CopyInfoItem& item = b.stages.items[i];
            // Entries that are not passed are skipped, not removed, so a copy added earlier stays
            // in the model.
            if (item.passed == 1) model().AddPassedCopy(item.copy_id, item.join_count, item.reset_count);
        }
        // Runs after the loop so that the status is worked out with all the new entries in place.
        model().UpdateCopyStagePassStatus();
        storeDungeonDeck(b.card_group);
    }
    CPlayerData::PushEvent(GED_COPY_REFRESH, {"4"});
    return 0;
}

int PktSC_Copy_Save_Card_GroupOpHandler::handler(PktSC_Copy_Save_Card_Group* m, Connector*) {
    const auto& b = m->body;
    // A refusal keeps the deck already stored, while the refresh event below goes out either way.
    if (b.result == 0) storeDungeonDeck(b.card_group);
    CPlayerData::PushEvent(GED_COPY_REFRESH, {"10"});
    return 0;
}

int PktSC_Copy_ResetOpHandler::handler(PktSC_Copy_Reset* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Copy_Reset>(b.result);
    // Success changes no stored progress here; it only announces the reset. Result 21 has its own
    // prompt, and other failures share a general one.
    if (b.result == 0) {
        CPlayerData::PushPrompt("CopyResetSuc");
        CPlayerData::PushEvent(GED_RESET_COPY_SUC);
        CPlayerData::PushEvent(GED_COPY_REFRESH, {"3"});
    } else if (b.result == 21) {
        CPlayerData::PushPrompt("NoDiamond");
    } else {
        CPlayerData::PushPrompt("OptionFailed");
    }
    return 0;
}

int PktSC_Copy_WipeoutOpHandler::handler(PktSC_Copy_Wipeout* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Copy_Wipeout>(b.result);
    // Pushed before the result is checked, so a refused sweep sends it too.
    CPlayerData::PushEvent(GED_COPY_WIPE_OUT, {"3"});
    if (b.result == 0) {
        // Stored before the refresh event, so a listener that reads the award on that event finds
        // the new one.
        FillAwardData(model().GetAwardData(), b.award);
        CPlayerData::PushEvent(GED_COPY_REFRESH, {"3"});
    }
    return 0;
}

int PktSC_Copy_Tower_InfoOpHandler::handler(PktSC_Copy_Tower_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Copy_Tower_Info>(b.result);
    // A refusal keeps the stored tower ids and pushes no event, unlike the progress reply.
    if (b.result != 0) return 0;
    model().SetCopyTowerIds(b.tower_ids.items, b.tower_ids.size());
    // The ids are replaced on every success, but listeners are told only when the server sets
    // `refresh` to 1.
    if (b.refresh == 1) CPlayerData::PushEvent(GED_REFRESH_SUCESS);
    return 0;
}
