// The login's nine item packs and both deck lists through their handlers,
// against decoding the same bodies alone, over packs of 10, 100 and 1000
// items (the deck lists stay full: ten groups of 50).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/stage/engine.h"
#include "net/frame.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

namespace {

// Encoded bodies without frame headers, built before the timed loops so that encoding is not
// measured.
struct Bodies {
    std::vector<std::string> packs;   // nine item packs
    std::vector<std::string> groups;  // decks, skill groups
};

// Encodes a whole frame, then cuts off the first kFrameHeaderSize bytes, because decode() starts
// reading at the body.
std::string encode(const PacketInterface& m) {
    std::string frame;
    net::encodeFrame(m, frame);
    return frame.substr(net::kFrameHeaderSize);
}

// Only the item packs grow with `items`: 10 gives nine packs of 10, 90 items in all, while the two
// deck lists keep their 500 entries each.
Bodies build(int items) {
    Bodies b;
    for (int kind = 0; kind < 9; ++kind) {
        PktSC_Get_Item_Pack m;
        m.body.result = 0;
        m.body.item_kind = kind;
        for (int k = 0; k < items; ++k) {
            XNetProto::PackItem it;
            it.item_key = CPlayerCardData::MakeItemKey(kind, k);
            it.count = 1 + k % 3;
            it.info_values.push_back(k);
            it.info_values.push_back(2);
            m.body.items.push_back(it);
        }
        b.packs.push_back(encode(m));
    }
    for (int type = 0; type < 2; ++type) {
        PktSC_Get_Card_Group m;
        m.body.result = 0;
        m.body.group_type = type;
        for (int g = 0; g < 10; ++g) {
            XNetProto::CardGroup grp;
            grp.slot = g;
            grp.name.copy_from("a deck name");
            // Keys repeat after 30: group 2 holds 200 to 229, then 200 to 219 again, so 50 entries
            // carry 30 distinct keys.
            for (int k = 0; k < 50; ++k) grp.items.push_back(100 * g + k % 30);
            m.body.groups.push_back(grp);
        }
        b.groups.push_back(encode(m));
    }
    return b;
}

template <class Pkt>
void decode(Pkt& m, const std::string& body) {
    // The callers reuse one packet for many bodies, so what the previous body left must go first.
    m.clear();
    net::SpanSource src(body.data(), body.size());
    net::decodeBody(Pkt::desc(), &m.body, src);
}

// Standard output goes to /dev/null while the handlers print their lines.
struct QuietStdout {
    QuietStdout() {
        // Text buffered so far must reach the real output before descriptor 1 is redirected.
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout() {
        // Flushed while descriptor 1 is still redirected; otherwise the handlers' buffered lines
        // would appear on the restored output.
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    // Duplicate of the original descriptor 1, owned by this guard until the destructor restores
    // and closes it.
    int saved;
};

// The baseline: subtracting its time from BM_DecodeAndHandle leaves roughly what the handlers
// cost.
void BM_DecodeOnly(benchmark::State& state) {
    const Bodies b = build(static_cast<int>(state.range(0)));
    static PktSC_Get_Item_Pack pack;
    static PktSC_Get_Card_Group group;
    for (auto _ : state) {
        for (const std::string& body : b.packs) decode(pack, body);
        for (const std::string& body : b.groups) decode(group, body);
        benchmark::DoNotOptimize(pack.body.items.count);
        benchmark::DoNotOptimize(group.body.groups.count);
    }
    // N is the items per pack, not the total; the deck lists add a constant share.
    state.SetComplexityN(state.range(0));
}

void BM_DecodeAndHandle(benchmark::State& state) {
    eng::Engine engine;
    const Bodies b = build(static_cast<int>(state.range(0)));
    static PktSC_Get_Item_Pack pack;
    static PktSC_Get_Card_Group group;
    long events = 0;
    // The sink refers to the local `events`, so it must be removed before this function returns.
    CPlayerData::SetEventSink([&events](int, const std::vector<std::string>&) { ++events; });
    {
        // The inner scope restores standard output as soon as the timed loop ends.
        QuietStdout quiet;
        for (auto _ : state) {
            for (const std::string& body : b.packs) {
                decode(pack, body);
                PktSC_Get_Item_PackOpHandler::handler(&pack, nullptr);
            }
            for (const std::string& body : b.groups) {
                decode(group, body);
                PktSC_Get_Card_GroupOpHandler::handler(&group, nullptr);
            }
        }
    }
    CPlayerData::SetEventSink(nullptr);
    benchmark::DoNotOptimize(events);
    state.SetComplexityN(state.range(0));
}

// Runs with 10, 100 and 1000 items; Complexity() without an argument picks the best fitting growth
// curve.
BENCHMARK(BM_DecodeOnly)->RangeMultiplier(10)->Range(10, 1000)->Complexity();
BENCHMARK(BM_DecodeAndHandle)->RangeMultiplier(10)->Range(10, 1000)->Complexity();

}  // namespace
