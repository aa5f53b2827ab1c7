// The ladder ranking, the arena run and the draft hall: their request
// builders and reply handlers.
#include "core/base/game_event_table.h"
#include "net/messages/messages.h"
#include "player/handler_util.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "player/player_text.h"

using player::num;
using player::printReply;

namespace {

CPlayerData& model() { return *CPlayerData::SharedData(); }

// A limit in bytes, not characters: names with multi-byte characters hold fewer than 64 of them.
constexpr std::size_t kRankNameBytes = 64;
constexpr int kArenaStatePickingDone = 6;
// A result code of PktSC_Arena_Info that is not treated as a plain failure: it makes the handler
// ask for a ticket.
constexpr int kArenaNeedsTicket = 23;
constexpr int kArenaSkillGroupSlot = 3;

}  // namespace

// Indexes outside 0 to 4 are ignored, which lets the card selection handler pass on a reply list
// of any length.
void CPlayerData::PushRandCardsToArena(int index, int cardId) {
    if (index >= 0 && index < 5) m_arena.offeredCards[index] = cardId;
}

// Ends the picking phase: -1 marks an offer slot as empty. Called when a selection reply says
// there is no further offer.
void CPlayerData::ResetArenaRandCards() {
    for (auto& c : m_arena.offeredCards) c = -1;
    m_arena.pickingDone = true;
}

// Copies a received arena state into the player's data. The caller has to reset the arena first,
// as the info handler does, because the selected cards are added to those already there.
void CPlayerData::InitArenaInfo(const CArenaHall& hall) {
    m_arena.state = hall.state;
    m_arena.m_nWinCount = hall.m_nWinCount;
    m_arena.m_nLoseCount = hall.m_nLoseCount;
    for (int i = 0; i < 5; ++i) m_arena.offeredCards[i] = hall.offeredCards[i];
    for (int i = 0; i < 3; ++i) m_arena.selectedSkills[i] = hall.selectedSkills[i];
    // Appends instead of replacing: taking in the same 10 cards twice without a reset would leave
    // 20.
    m_arena.selectedCards.insert(m_arena.selectedCards.end(), hall.selectedCards.begin(), hall.selectedCards.end());
    // Worked out from the state each time, so it overrides what ResetArenaRandCards may have set
    // before.
    m_arena.pickingDone = hall.state == kArenaStatePickingDone;
}

// Any command other than LADDER_CMD_WIN_RANK asks for rank kind 0, the kind whose replies the
// ranking handler stores.
int CPlayerData::SendMsgLadder(LADDER_CMD cmd, int page) {
    return player::SendRequest<PktCS_Ladder_Rank_List>([&](auto& m) {
        m.rank_kind = cmd == LADDER_CMD_WIN_RANK ? 1 : 0;
        m.page = static_cast<std::uint32_t>(page);
    });
}

// Resets before sending, so the old run is not kept while the reply is on its way.
int CPlayerData::SendMsgGetArenaInfo() {
    ResetArenaInfo();
    return player::SendRequest<PktCS_Arena_Info>([](auto&) {});
}

// Both values are cut to 16 bits unsigned, so they must lie in 0 to 65535.
int CPlayerData::SendMsgBuyTicket(int value1, int value2) {
    return player::SendRequest<PktCS_Buy_Ticket>([&](auto& m) {
        m.value_1 = static_cast<std::uint16_t>(value1);
        m.value_2 = static_cast<std::uint16_t>(value2);
    });
}

int CPlayerData::SendMsgArenaSelectCard() {
    return player::SendRequest<PktCS_Arena_Select_Cards>([&](auto& m) {
        m.base = static_cast<std::uint8_t>(m_arena.state);
        // push_back reports false when the message list takes no more, and the loop then stops
        // with the cards that fitted.
        for (std::int32_t id : m_arena.selectedCards)
            if (!m.sel_cards.push_back(id)) break;
    });
}

int CPlayerData::SendMsgArenaSelectSkill() {
    return player::SendRequest<PktCS_Arena_Select_Skills>([&](auto& m) {
        // Negative entries are empty slots and are not sent: {12, -1, 7} goes out as 12 and 7.
        for (std::int32_t id : m_arena.selectedSkills)
            if (id >= 0) m.sel_skills.push_back(id);
    });
}

int CPlayerData::SendMsgArenaGiveUP() {
    return player::SendRequest<PktCS_Arena_Giveup>([](auto&) {});
}

// ------------------------------------------------------------- replies

int PktSC_Ladder_Rank_ListOpHandler::handler(PktSC_Ladder_Rank_List* m, Connector*) {
    const auto& b = m->body;
    // A reply of another rank kind ends here too, without touching the ranking or pushing an
    // event.
    if (b.result != 0 || b.rank_kind != 0) return 0;
    const int page = static_cast<int>(b.page);
    CPVPRank& rank = model().GetPVPRank();
    // Cleared before the entries are added, so receiving a page again replaces it instead of
    // doubling its rows.
    rank.ClearRankScoreInPage(page);
    for (const auto& e : b.entries) {
        CRankData d;
        // The field numbers jump from 2 to 4, so from values[2] on the index and the number in the
        // field name differ by two.
        d.values[0] = e.value_1;
        d.values[1] = e.value_2;
        d.values[2] = e.value_4;
        d.values[3] = e.value_5;
        d.values[4] = e.value_6;
        d.values[5] = e.value_7;
        d.id = e.guid;
        // Cut on a character boundary: a name never ends in half a character.
        d.name = player::cutUtf8(e.name.str(), kRankNameBytes);
        rank.AddRankScoreToPage(page, d);
    }
    const std::int32_t own[7] = {b.my_rank_1, b.my_rank_2, b.my_rank_3, b.my_rank_4,
                                 b.my_rank_5, b.my_rank_6, b.my_rank_7};
    // The player's own seven numbers are held once for the whole ranking, so each stored page
    // overwrites them.
    for (int i = 0; i < 7; ++i) rank.ownScore[i] = own[i];
    CPlayerData::PushEvent(GED_UPDATE_RANKLIST, {"5", "0"});
    return 0;
}

int PktSC_Arena_InfoOpHandler::handler(PktSC_Arena_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Arena_Info>(b.result);
    // Tested before the general failure check, which would otherwise swallow this code without
    // showing the ticket event.
    if (b.result == kArenaNeedsTicket) {
        CPlayerData::PushEvent(GED_SHOW_ARENA_TICKET);
        return 0;
    }
    if (b.result != 0) return 0;
    // Needed because InitArenaInfo appends the selected cards.
    model().ResetArenaInfo();
    CArenaHall hall;
    hall.state = b.base;
    hall.m_nWinCount = b.win_count;
    hall.m_nLoseCount = b.lose_count;
    std::printf("REC [PktSC_Arena_Info] m_nWinCount = %d,m_nLoseCount = %d\n", hall.m_nWinCount, hall.m_nLoseCount);
    // Fills all five slots: a reply with three cards leaves slots 3 and 4 at -1, and cards past
    // the fifth are dropped.
    for (std::size_t i = 0; i < 5; ++i) hall.offeredCards[i] = i < b.rand_cards.size() ? b.rand_cards[i] : -1;
    hall.selectedCards.assign(b.sel_cards.begin(), b.sel_cards.end());
    // The skill group type is kept with the card data's per-mode defaults, not in the arena state.
    CPlayerCardData::Shared()->SetDefaultSkillGroupType(kArenaSkillGroupSlot, b.skill_group_type);
    for (std::size_t i = 0; i < b.sel_skills.size() && i < 3; ++i) hall.selectedSkills[i] = b.sel_skills[i];
    model().InitArenaInfo(hall);
    CPlayerData::PushEvent(GET_ARENA_INFO_SUCCESS);
    return 0;
}

int PktSC_Arena_Select_CardsOpHandler::handler(PktSC_Arena_Select_Cards* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Arena_Select_Cards>(b.result);
    if (b.result != 0) return 0;
    // No offer means picking is over: the slots are emptied and no event to show cards is pushed.
    if (b.no_offer != 0) {
        model().ResetArenaRandCards();
        return 0;
    }
    for (std::size_t i = 0; i < b.rand_cards.size(); ++i)
        model().PushRandCardsToArena(static_cast<int>(i), b.rand_cards[i]);
    CPlayerData::PushEvent(GED_SHOW_RAND_CARDS);
    return 0;
}

int PktSC_Arena_GiveupOpHandler::handler(PktSC_Arena_Giveup* m, Connector*) {
    printReply<PktSC_Arena_Giveup>(m->body.result);
    // The run is cleared only once the server agrees; on a refusal it stays and the player gets a
    // prompt.
    if (m->body.result == 0) {
        model().ResetArenaInfo();
        CPlayerData::PushEvent(GED_ARENA_GIVEUP_SUCESS);
    } else {
        CPlayerData::PushPrompt("GiveUPArenaFail");
    }
    return 0;
}

int PktSC_Arena_AwardOpHandler::handler(PktSC_Arena_Award* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Arena_Award] result = %d,wincount = %d,\n", b.result, b.wincount);
    if (b.result != 0) return 0;
    // The prize event takes its win count from the packet, so clearing the run first loses
    // nothing. An award_kind of 2 is passed as "0" and any other as "1".
    model().ResetArenaInfo();
    // The two-argument shape of the prize event.
    CPlayerData::PushEvent(GED_SHOW_ARENA_PRIZE, {num(b.wincount), b.award_kind == 2 ? "0" : "1"});
    return 0;
}
