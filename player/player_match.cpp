// The championship and the single-elimination match: their records,
// request builders and reply handlers.
#include <string>

#include "core/base/game_event_table.h"
#include "net/messages/messages.h"
#include "player/handler_util.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

using player::num;
using player::printReply;

namespace {

// Keeps the client's view of two competitions: the championship, held as a single record, and the
// elimination match, held as base info plus a list of pairings per round. Requests go out through
// SendRequest, and the reply handlers write accepted data into the shared player model. Window
// code learns of prizes, the championship and a given-up match through pushed events. For the
// elimination match, the rounds must be sized before pairings are added, because a pairing for an
// unknown round is dropped.
CPlayerData& model() { return *CPlayerData::SharedData(); }

// The championship window's event, found by its name in the standard table.
int championshipEvent() {
    // The table is searched on the first call and the id is kept afterwards. If the name is
    // missing, -1 is kept in the same way.
    static const int id = [] {
        for (const sCommandStub& s : GetStandardCommandStub())
            if (s.name == std::string("GED_SHOW_CHAMPIONSHIP")) return s.id;
        return -1;
    }();
    return id;
}

// The seven-argument shape of the prize event.
void prize(int wins, int number, const char* mode) {
    // The four "0" entries hold their places so that mode stays the seventh argument.
    CPlayerData::PushEvent(GED_SHOW_ARENA_PRIZE, {num(wins), num(number), "0", "0", "0", "0", mode});
}

bool knownMatchType(int t) { return t == 20 || t == 30 || t == 31; }

}  // namespace

void CPlayerData::PushMatchInfo(int round, const sMatchInfoEachRound& info) {
    // Rounds count from 0 and must exist already: after InitMatchRound(3), rounds 0 to 2 are
    // stored and round 3 is ignored.
    if (round >= 0 && round < static_cast<int>(m_matchRounds.size())) m_matchRounds[round].push_back(info);
}

const sMatchInfoEachRound* CPlayerData::GetMatchInfo(int round, int index) const {
    // Negative values are refused before the casts and indexing below. The returned pointer refers
    // into the round's list, so adding to that round or setting up the rounds again can invalidate
    // it.
    if (round < 0 || index < 0 || round >= static_cast<int>(m_matchRounds.size())) return nullptr;
    const auto& list = m_matchRounds[round];
    return index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

int CPlayerData::SendMsgGetChampionShipInfo() {
    return player::SendRequest<PktCS_Tournament>([](auto&) {});
}

int CPlayerData::SendMsgGiveupChampionShip() {
    return player::SendRequest<PktCS_Tournament_Surrender>([](auto&) {});
}

int CPlayerData::SendMsgGetSgmatchInfo(int matchType) {
    return player::SendRequest<PktCS_Sgmatch_Info>(
        [&](auto& m) { m.match_type = static_cast<std::int8_t>(matchType); });
}

int CPlayerData::SendMsgGiveUpSgmatch(int matchType) {
    return player::SendRequest<PktCS_Sgmatch_Giveup>(
        [&](auto& m) { m.match_type = static_cast<std::int8_t>(matchType); });
}

// ------------------------------------------------------------- replies

int PktSC_TournamentOpHandler::handler(PktSC_Tournament* m, Connector*) {
    const auto& b = m->body;
    // A refused reply carries no record: the held one stays.
    if (b.result == 0) {
        sChampionShip c;
        c.base1 = b.base_1;
        c.base2 = b.base_2;
        for (std::size_t i = 0; i < 7; ++i) {
            sChampionStar& star = c.stars[i];
            // The record has seven stars whatever the reply's length. With five in the reply,
            // stars 5 and 6 get -1 in each value, and entries past the seventh are ignored.
            if (i >= b.stars.size()) {
                for (auto& v : star.values) v = -1;
                continue;
            }
            const auto& e = b.stars[i];
            // The order is not numeric: slot 1 takes value_5, and slots 4 and 5 take value_6 and
            // value_7. Readers of star.values depend on these positions.
            const std::int32_t values[6] = {e.value_1, e.value_5, e.value_3, e.value_4, e.value_6, e.value_7};
            for (int k = 0; k < 6; ++k) star.values[k] = values[k];
        }
        // Clearing first makes the new record replace the held one instead of joining it.
        model().ClearChampionShipData();
        model().AddChampionShipInfo(c);
    }
    // Pushed for refused replies too, so the receiver must look at the result in the second
    // argument.
    CPlayerData::PushEvent(championshipEvent(), {"2", num(b.result)});
    return 0;
}

int PktSC_Tournament_SurrenderOpHandler::handler(PktSC_Tournament_Surrender* m, Connector*) {
    if (m->body.result == 0) prize(m->body.wincount, 0, "tournament");
    return 0;
}

int PktSC_Sgmatch_InfoOpHandler::handler(PktSC_Sgmatch_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Sgmatch_Info>(b.result);
    // A refused reply or an unlisted match type leaves the held match untouched.
    if (b.result != 0 || !knownMatchType(b.match_type)) return 0;
    sMatchBaseInfo base;
    base.matchType = b.match_type;
    base.valueA = b.info_a;
    base.valueC = b.info_c;
    base.valueD = b.info_d;
    base.valueE = b.info_e;
    base.valueF = b.info_f;
    base.valueG = b.info_g;
    base.valueB = b.info_b;
    model().SetMatchBaseInfo(base);

    const std::int64_t self = model().GetPlayerId();
    std::vector<sMatchPlayerInfo> players;
    for (const auto& p : b.players) {
        sMatchPlayerInfo info;
        info.name = p.name.str();
        info.value = p.value;
        info.id = p.guid;
        info.isPlayer = p.guid == self;
        players.push_back(info);
    }
    auto find = [&](std::int64_t id, sMatchPlayerInfo& out) {
        // Searching from the back lets the last entry win if a player id appears twice. When no
        // entry matches, out keeps its defaults.
        for (auto it = players.rbegin(); it != players.rend(); ++it) {
            if (it->id == id) {
                out = *it;
                return true;
            }
        }
        return false;
    };
    // PushMatchInfo drops rounds outside this size, so this has to come before the loop.
    model().InitMatchRound(b.records.rounds.size());
    for (const auto& round : b.records.rounds) {
        for (const auto& pair : round.pairs) {
            sMatchInfoEachRound info;
            // The mark is set after find, which overwrites the whole side. Outcome 2 marks side 1
            // and outcome 1 marks side 2; other outcomes mark neither.
            if (find(pair.guid_1, info.side1)) info.side1.marked = pair.outcome == 2;
            if (find(pair.guid_2, info.side2)) info.side2.marked = pair.outcome == 1;
            model().PushMatchInfo(round.round, info);
        }
    }
    return 0;
}

int PktSC_Sgmatch_RewardOpHandler::handler(PktSC_Sgmatch_Reward* m, Connector*) {
    printReply<PktSC_Sgmatch_Reward>(m->body.result);
    if (m->body.result == 0) prize(m->body.wincount, 1, "sgmatch");
    return 0;
}

int PktSC_Sgmatch_GiveupOpHandler::handler(PktSC_Sgmatch_Giveup* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Sgmatch_Giveup>(b.result);
    if (b.result == 0) CPlayerData::PushEvent(GED_GIVEUP_RACE_SUCCESS, {num(b.match_type), num(b.ref_id)});
    return 0;
}
