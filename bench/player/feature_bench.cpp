// The feature replies at full capacity through their handlers (a mail page
// of 50, a friend page of 20, a ladder page of 50, a shop of 128 goods, a
// task list of 50, a match of 16 players and 10 rounds of 16 pairings),
// against decoding the same bodies alone, over 1, 10 and 100 rounds of the
// six replies.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/stage/engine.h"
#include "net/frame.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace {

// Encodes a whole frame and cuts off the header, because decode below hands its input straight to
// the body decoder, which would otherwise read the header bytes as fields.
std::string encode(const PacketInterface& m) {
    std::string frame;
    net::encodeFrame(m, frame);
    return frame.substr(net::kFrameHeaderSize);
}

struct Bodies {
    std::string mail, friends, ladder, shop, tasks, match;
};

// Built on the first call and kept for the whole run, so both benchmarks read identical bytes.
// They call this before their loops, which keeps the encoding out of the measured time.
const Bodies& bodies() {
    static const Bodies b = [] {
        Bodies out;
        PktSC_Mail_List mail;
        mail.body.result = 0;
        mail.body.mail_type = 1;
        for (int k = 0; k < 50; ++k) {
            XNetProto::MailItem it;
            // These ids start at 9007199254740992, from where a double no longer holds every
            // integer: the id for k = 1 would round back to the one for k = 0.
            it.mail_id = (1LL << 53) + k;
            it.ref_id = k;
            it.text_1.copy_from("a mail title of some length");
            it.text_2.copy_from("sender");
            it.mail_type = 1;
            it.unread = 1;
            mail.body.mails.push_back(it);
        }
        out.mail = encode(mail);
        PktSC_Friend_List_Friend fr;
        fr.body.result = 0;
        fr.body.range_begin = 0;
        for (int k = 0; k < 20; ++k) {
            XNetProto::FriendItem it;
            it.guid = 1000 + k;
            it.name.copy_from("friend name");
            fr.body.friends.push_back(it);
        }
        out.friends = encode(fr);
        PktSC_Ladder_Rank_List lad;
        lad.body.rank_kind = 0;
        lad.body.result = 0;
        lad.body.page = 0;
        for (int k = 0; k < 50; ++k) {
            XNetProto::RankListEntry e;
            e.guid = k;
            e.name.copy_from("a ranked player's name");
            lad.body.entries.push_back(e);
        }
        out.ladder = encode(lad);
        PktSC_Shop_List shop;
        shop.body.result = 0;
        shop.body.category = 0;
        for (int k = 0; k < 128; ++k) shop.body.goods.push_back({k, k});
        out.shop = encode(shop);
        PktSC_Task_List tasks;
        tasks.body.user_refresh_time = 1;
        tasks.body.sys_refresh_time = 2;
        for (int k = 0; k < 50; ++k) {
            XNetProto::TaskInfo t;
            t.id = k;
            tasks.body.tasks.push_back(t);
        }
        out.tasks = encode(tasks);
        PktSC_Sgmatch_Info match;
        match.body.result = 0;
        match.body.match_type = 30;
        for (int k = 0; k < 16; ++k) {
            XNetProto::SgmatchPlayer p;
            p.guid = k;
            p.name.copy_from("player");
            match.body.players.push_back(p);
        }
        for (int r = 0; r < 10; ++r) {
            // A new object per round starts with no pairs; a shared one would carry 16 more into
            // each following round. In total the match holds 160 pairs.
            XNetProto::SgmatchRound round;
            round.round = static_cast<std::uint16_t>(r);
            for (int k = 0; k < 16; ++k) {
                XNetProto::SgmatchPair pair;
                pair.guid_1 = k;
                // Mirrors the index, so 0 meets 15 and 15 meets 0: eight distinct pairings, each
                // listed from both sides. Nobody meets themselves, since k = 15 - k has no whole
                // solution.
                pair.guid_2 = 15 - k;
                pair.outcome = 1;
                round.pairs.push_back(pair);
            }
            match.body.records.rounds.push_back(round);
        }
        out.match = encode(match);
        return out;
    }();
    return b;
}

// The messages are reused from round to round, so clear comes first to keep one round's values out
// of the next. Its cost is part of the time in both benchmarks.
template <class Pkt>
void decode(Pkt& m, const std::string& body) {
    m.clear();
    net::SpanSource src(body.data(), body.size());
    net::decodeBody(Pkt::desc(), &m.body, src);
}

// Works on descriptor 1 itself, so it covers stdio and direct writes alike. The flush before the
// switch sends text already buffered to the real output instead of /dev/null.
struct QuietStdout {
    QuietStdout() {
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        // Flushing before descriptor 1 is restored sends what was printed in the meantime to
        // /dev/null; in the other order it would appear in the benchmark's output.
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    // A duplicate of the original stdout, which keeps it open while descriptor 1 points elsewhere.
    int saved;
};

struct Messages {
    PktSC_Mail_List mail;
    PktSC_Friend_List_Friend friends;
    PktSC_Ladder_Rank_List ladder;
    PktSC_Shop_List shop;
    PktSC_Task_List tasks;
    PktSC_Sgmatch_Info match;
};

// The flag is a template argument, so both variants share the same decoding and differ just in the
// handler calls. Handlers receive a null connector, so one added here must work without a
// connection.
template <bool Handle>
void round(Messages& m, const Bodies& b) {
    decode(m.mail, b.mail);
    decode(m.friends, b.friends);
    decode(m.ladder, b.ladder);
    decode(m.shop, b.shop);
    decode(m.tasks, b.tasks);
    decode(m.match, b.match);
    if (Handle) {
        PktSC_Mail_ListOpHandler::handler(&m.mail, nullptr);
        PktSC_Friend_List_FriendOpHandler::handler(&m.friends, nullptr);
        PktSC_Ladder_Rank_ListOpHandler::handler(&m.ladder, nullptr);
        PktSC_Shop_ListOpHandler::handler(&m.shop, nullptr);
        PktSC_Task_ListOpHandler::handler(&m.tasks, nullptr);
        PktSC_Sgmatch_InfoOpHandler::handler(&m.match, nullptr);
    }
    benchmark::DoNotOptimize(m.match.body.records.rounds.count);
}

// The baseline: subtracting its time from the row with the same argument below leaves the cost of
// the handlers. The static messages stay off the stack and are reused by later runs of this
// function.
void BM_FeatureDecodeOnly(benchmark::State& state) {
    const Bodies& b = bodies();
    static Messages m;
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i) round<false>(m, b);
    state.SetComplexityN(state.range(0));
}

void BM_FeatureDecodeAndHandle(benchmark::State& state) {
    eng::Engine engine;
    const Bodies& b = bodies();
    static Messages m;
    long events = 0;
    // The sink holds a reference to the local counter, so it has to be removed before this
    // function returns; the call after the loop does that.
    CPlayerData::SetEventSink([&events](int, const std::vector<std::string>&) { ++events; });
    {
        // The inner block ends the redirection as soon as the loop is done, so stdout is back
        // before the results are reported.
        QuietStdout quiet;
        for (auto _ : state)
            for (int i = 0; i < state.range(0); ++i) round<true>(m, b);
    }
    CPlayerData::SetEventSink(nullptr);
    benchmark::DoNotOptimize(events);
    state.SetComplexityN(state.range(0));
}

// Both use the same arguments, so the rows pair up. Complexity fits the times against the round
// count given to SetComplexityN, which shows whether the cost per round stays constant.
BENCHMARK(BM_FeatureDecodeOnly)->RangeMultiplier(10)->Range(1, 100)->Complexity();
BENCHMARK(BM_FeatureDecodeAndHandle)->RangeMultiplier(10)->Range(1, 100)->Complexity();

}  // namespace
