// Message bodies: ladder, arena, championship and single-elimination match messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in arena.cpp lists the same fields in the same order.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One ranked player.
struct RankListEntry {
    RankListEntry();
    std::int64_t guid;
    xstring name;
    std::int32_t value_1;
    std::int32_t value_2;
    std::int32_t value_3;
    std::int32_t value_4;
    std::int32_t value_5;
    std::int32_t value_6;
    std::int32_t value_7;
};
NET_RECORD_DECL(RankListEntry);

// 49 PktCS_Ladder_Rank_List
struct CS_Ladder_Rank_List {
    session_t session;
    std::uint8_t rank_kind;  // 1 for ladder command 5, otherwise 0
    std::uint32_t page;
};
NET_RECORD_DECL(CS_Ladder_Rank_List);

// 50 PktSC_Ladder_Rank_List: the result is the second field.
struct SC_Ladder_Rank_List {
    std::uint8_t rank_kind;  // 0 is the score ranking
    std::int32_t result;
    std::uint32_t page;
    xlist<RankListEntry, 50> entries;
    std::int32_t my_rank_1;
    std::int32_t my_rank_2;
    std::int32_t my_rank_3;
    std::int32_t my_rank_4;
    std::int32_t my_rank_5;
    std::int32_t my_rank_6;
    std::int32_t my_rank_7;
};
NET_RECORD_DECL(SC_Ladder_Rank_List);
using SC_Ladder_Ranklist = SC_Ladder_Rank_List;

// 65 PktCS_Buy_Ticket
struct CS_Buy_Ticket {
    session_t session;
    std::uint16_t value_1;
    std::uint16_t value_2;
};
NET_RECORD_DECL(CS_Buy_Ticket);

// 66 PktSC_Buy_Ticket
struct SC_Buy_Ticket {
    std::int32_t result;
    std::uint16_t value;
};
NET_RECORD_DECL(SC_Buy_Ticket);

// 67 PktCS_Arena_Info
struct CS_Arena_Info {
    session_t session;
};
NET_RECORD_DECL(CS_Arena_Info);

// 68 PktSC_Arena_Info: 23 asks for the ticket window.
struct SC_Arena_Info {
    std::int32_t result;
    std::int16_t win_count;
    std::int16_t lose_count;
    std::uint8_t base;
    xlist<std::int32_t, 5> rand_cards;
    xlist<std::int32_t, 30> sel_cards;
    std::int8_t skill_group_type;
    xlist<std::int32_t, 3> sel_skills;
};
NET_RECORD_DECL(SC_Arena_Info);

// 69 PktCS_Arena_Select_Cards: every card picked so far, in pick order.
struct CS_Arena_Select_Cards {
    session_t session;
    std::uint8_t base;
    xlist<std::int32_t, 30> sel_cards;
};
NET_RECORD_DECL(CS_Arena_Select_Cards);

// 70 PktSC_Arena_Select_Cards
struct SC_Arena_Select_Cards {
    std::int32_t result;
    std::int8_t no_offer;  // not 0: no further offer
    xlist<std::int32_t, 5> rand_cards;
};
NET_RECORD_DECL(SC_Arena_Select_Cards);

// 71 PktCS_Arena_Select_Skills: the chosen slots' ids, packed in slot order.
struct CS_Arena_Select_Skills {
    session_t session;
    xlist<std::int32_t, 3> sel_skills;
};
NET_RECORD_DECL(CS_Arena_Select_Skills);

// 72 PktSC_Arena_Select_Skills
struct SC_Arena_Select_Skills {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Arena_Select_Skills);

// 73 PktCS_Arena_Giveup
struct CS_Arena_Giveup {
    session_t session;
};
NET_RECORD_DECL(CS_Arena_Giveup);

// 74 PktSC_Arena_Giveup
struct SC_Arena_Giveup {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Arena_Giveup);

// 75 PktSC_Arena_Award
struct SC_Arena_Award {
    std::int32_t result;
    std::int8_t award_kind;  // the prize window gets 0 for 2, else 1
    std::int32_t wincount;
};
NET_RECORD_DECL(SC_Arena_Award);

// One star level of the championship: seven values.
struct TournamentStar {
    TournamentStar();
    std::int32_t value_1;
    std::int32_t value_2;
    std::int32_t value_3;
    std::int32_t value_4;
    std::int32_t value_5;
    std::int32_t value_6;
    std::int32_t value_7;
};
NET_RECORD_DECL(TournamentStar);

// 170 PktCS_Tournament
struct CS_Tournament {
    session_t session;
};
NET_RECORD_DECL(CS_Tournament);

// 171 PktSC_Tournament: one star entry per star level 0 to 6. Entries past
// the received count hold the defaults of a new message, never the previous
// message's values.
struct SC_Tournament {
    std::int32_t result;
    std::int32_t base_2;
    xlist<TournamentStar, 7> stars;
    std::int32_t tail_1;
    std::int32_t tail_2;
    std::int32_t base_1;
};
NET_RECORD_DECL(SC_Tournament);

// 172 PktCS_Tournament_Surrender
struct CS_Tournament_Surrender {
    session_t session;
};
NET_RECORD_DECL(CS_Tournament_Surrender);

// 173 PktSC_Tournament_Surrender
struct SC_Tournament_Surrender {
    std::int32_t result;
    std::int32_t wincount;
};
NET_RECORD_DECL(SC_Tournament_Surrender);

// One player of a single-elimination match.
struct SgmatchPlayer {
    SgmatchPlayer();
    xstring name;
    std::int32_t value;
    std::int64_t guid;
};
NET_RECORD_DECL(SgmatchPlayer);

// One pairing of a round (17 bytes): outcome 2 marks the first player, 1 the
// second, any other value neither.
struct SgmatchPair {
    SgmatchPair();
    std::int64_t guid_1;
    std::int64_t guid_2;
    std::int8_t outcome;
};
NET_RECORD_DECL(SgmatchPair);

// One round of the match.
struct SgmatchRound {
    SgmatchRound();
    std::uint16_t round;
    xlist<SgmatchPair, 16> pairs;
};
NET_RECORD_DECL(SgmatchRound);

// The rounds of the match.
struct SgmatchRecords {
    SgmatchRecords();
    xlist<SgmatchRound, 10> rounds;
};
NET_RECORD_DECL(SgmatchRecords);

// 180 PktCS_Sgmatch_Info
struct CS_Sgmatch_Info {
    session_t session;
    std::int8_t match_type;  // 20, 30 or 31
};
NET_RECORD_DECL(CS_Sgmatch_Info);

// 181 PktSC_Sgmatch_Info
struct SC_Sgmatch_Info {
    std::int32_t result;
    std::int8_t match_type;
    std::uint8_t info_a;
    std::uint16_t info_b;
    std::uint16_t info_c;
    std::uint16_t info_d;
    std::int64_t info_e;
    std::int32_t info_f;
    std::int32_t info_g;
    xlist<SgmatchPlayer, 16> players;
    SgmatchRecords records;
};
NET_RECORD_DECL(SC_Sgmatch_Info);

// 182 PktSC_Sgmatch_Reward
struct SC_Sgmatch_Reward {
    std::int32_t result;
    std::int8_t award_kind;
    std::int32_t wincount;
};
NET_RECORD_DECL(SC_Sgmatch_Reward);

// 183 PktCS_Sgmatch_Giveup
struct CS_Sgmatch_Giveup {
    session_t session;
    std::int8_t match_type;
};
NET_RECORD_DECL(CS_Sgmatch_Giveup);

// 184 PktSC_Sgmatch_Giveup
struct SC_Sgmatch_Giveup {
    std::int32_t result;
    std::int8_t match_type;
    std::int64_t ref_id;
};
NET_RECORD_DECL(SC_Sgmatch_Giveup);

}  // namespace XNetProto
