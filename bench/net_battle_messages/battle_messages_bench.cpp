// Encode and decode rates of the largest combat bodies: a busy state change
// (the heap-held record tree) and a full snapshot of a running combat.
#include <benchmark/benchmark.h>

#include <string>

#include "net/messages/messages.h"

namespace {

// A busy round that still fits one frame (about 33 KB): 12 steps, each with
// one skill queue of two run groups of one batch of four entries (skills with
// three buffs of two effects), ten object updates of eight attributes and both
// freeze masks.
void buildStateChange(XNetProto::SC_Combat_State_Changed& b) {
    // Each add call returns a pointer to the new element, which is filled in place from the
    // outside in. A reference is used just until its next sibling is added, so nothing here relies
    // on older siblings staying where they were.
    for (int i = 0; i < 12; ++i) {
        XNetProto::StateChangeItem& it = *b.add_items();
        // With 12 steps the ids run from 1 to 12. The modulo has an effect only if the step count
        // is raised, when step 13 would get id 1 again.
        it.state_id = static_cast<std::int8_t>(1 + i % 12);
        it.phase = 2;
        it.round = 4;
        for (int q = 0; q < 1; ++q) {
            XNetProto::RecordQueue& queue = *it.add_queue_record();
            queue.queue_id = q;
            for (int g = 0; g < 2; ++g) {
                XNetProto::RecordGroup& group = *queue.add_group_record();
                group.group_index = static_cast<std::int8_t>(g);
                for (int bt = 0; bt < 1; ++bt) {
                    XNetProto::RecordBatch& batch = *group.add_batch_record();
                    // Over the whole message this loop makes 12 * 2 * 4 = 96 entries, and the
                    // loops inside it 288 buffs, 576 effects and 2304 values. Raising any of these
                    // counts multiplies the body size, which has to stay within one frame.
                    for (int e = 0; e < 4; ++e) {
                        XNetProto::RecordEntry& en = *batch.add_entry();
                        en.kind = 0;
                        en.skill_record.skill_id = 1000 + e;
                        en.skill_record.user_id = 100 + e;
                        for (int k = 0; k < 3; ++k) {
                            XNetProto::RecordBuff& buff = *en.skill_record.add_entrybuff();
                            buff.buff_id = 2000 + k;
                            buff.target_id = 110 + k;
                            for (int f = 0; f < 2; ++f) {
                                XNetProto::RecordEffect& eff = *buff.add_effect();
                                eff.effect_kind = 3 + f;
                                for (int v = 0; v < 4; ++v) eff.values.push_back(v * 7);
                            }
                        }
                    }
                }
                *group.add_victim_list() = 120 + g;
            }
        }
        // A mark and a data value are added together, so both lists of an update end with eight
        // elements. The 12 steps hold 120 updates and 960 such pairs.
        for (int u = 0; u < 10; ++u) {
            XNetProto::ObjectUpdate& up = *it.add_update_object();
            for (int k = 0; k < 8; ++k) {
                *up.add_mark() = static_cast<std::uint8_t>(k * 3);
                *up.add_data() = 100 + u + k;
            }
        }
        it.freeze_masks.push_back(0);
        it.freeze_masks.push_back(0x20);
    }
}

// A snapshot with every list of both camps at its capacity.
void buildSnapshot(XNetProto::SC_Combat_All_Info& s) {
    s.result = 0;
    s.state_id = 5;
    s.phase = 2;
    s.round = 3;
    for (int c = 0; c < 2; ++c) {
        // Declared inside the loop so that its lists start empty for the second competitor; one
        // object kept across passes would reach 160 deck cards.
        XNetProto::CombatCampetitorInfo p;
        p.player_id = 10 + c;
        p.name.copy_from("a competitor name of some length");
        for (int k = 0; k < 3; ++k) {
            p.cmd_skill_ids.push_back(k);
            p.cmd_skill_levels.push_back(k + 1);
        }
        XNetProto::CombatCardInfo card;
        // Gives the deck distinct object ids 100 to 179. The same card object is used again below,
        // so its last values, 179 and 2079, fill every hand and graveyard slot.
        for (int k = 0; k < 80; ++k) {
            card.object_id = 100 + k;
            card.card_id = 2000 + k;
            p.deck_cards.push_back(card);
        }
        s.competitors.push_back(p);
        XNetProto::CombatCampInfo camp;
        camp.deploy_num = 2;
        for (int k = 0; k < 7; ++k) camp.stub_ids.push_back(k);
        for (int k = 0; k < 9; ++k) camp.hand_cards.push_back(card);
        for (int k = 0; k < 200; ++k) camp.graveyard_cards.push_back(card);
        XNetProto::CombatFieldCardInfo field;
        // The 32 extra ids are filled in once and the field card is then pushed six times, which
        // makes 192 extra ids per camp and 384 in the snapshot.
        for (int k = 0; k < 32; ++k) field.extra_ids.push_back(k);
        for (int k = 0; k < 6; ++k) camp.field_cards.push_back(field);
        s.camps.push_back(camp);
    }
}

// The body is built once, before the clock runs, so the loop times encoding alone. P must be named
// by the caller, because it cannot be deduced from the nested body_type.
template <class P>
void encodeBench(benchmark::State& state, void (*build)(typename P::body_type&)) {
    P m;
    build(m.body);
    std::string out;
    // Reserving up front keeps string growth out of the timing, as far as get_size covers the
    // body.
    out.reserve(static_cast<std::size_t>(m.get_size()));
    for (auto _ : state) {
        // Without the clear, the string would grow by one body per pass and the byte figures taken
        // from its size after the loop would be wrong.
        out.clear();
        net::StringSink sink(out);
        benchmark::DoNotOptimize(m.encode_body(sink));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
    state.counters["body_bytes"] = static_cast<double>(out.size());
}

// The input comes from encoding the built body once, outside the timing. The target m starts
// fresh, so the first pass decodes into an empty object and the later ones into one already
// filled. The source is made anew in each pass because reading uses it up.
template <class P>
void decodeBench(benchmark::State& state, void (*build)(typename P::body_type&)) {
    P src;
    build(src.body);
    std::string bytes;
    net::StringSink sink(bytes);
    src.encode_body(sink);
    P m;
    for (auto _ : state) {
        // As the receive loop does: the reused object cleared and decoded
        // in one pass.
        net::SpanSource in(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(net::redecodeBody(m.body_desc(), m.body_ptr(), in));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// Both directions of a message share one builder, so their rates refer to the same content and can
// be compared directly.
void BM_StateChangeEncode(benchmark::State& s) { encodeBench<PktSC_Combat_State_Changed>(s, &buildStateChange); }
void BM_StateChangeDecode(benchmark::State& s) { decodeBench<PktSC_Combat_State_Changed>(s, &buildStateChange); }
void BM_SnapshotEncode(benchmark::State& s) { encodeBench<PktSC_Combat_All_Info>(s, &buildSnapshot); }
void BM_SnapshotDecode(benchmark::State& s) { decodeBench<PktSC_Combat_All_Info>(s, &buildSnapshot); }

}  // namespace

BENCHMARK(BM_StateChangeEncode);
BENCHMARK(BM_StateChangeDecode);
BENCHMARK(BM_SnapshotEncode);
BENCHMARK(BM_SnapshotDecode);
