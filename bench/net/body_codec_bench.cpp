// Body encode and decode rates over batches of full mail pages a decade
// apart in size, beside memcpy of the same bytes and beside the former
// per-value walkers (original_codec.h) on the same pages, and the cost of
// making a small request message (what each send of the game does).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/growth.h"
#include "net/messages/messages.h"
#include "original_codec.h"

namespace {

// A page of 50 mails with short texts, as the mail box receives it.
void fillPage(PktSC_Mail_List& page, int seed) {
    page.body.result = 0;
    page.body.mail_type = 1;
    page.body.range_begin = seed;
    page.body.range_size = 50;
    for (int i = 0; i < 50; ++i) {
        XNetProto::MailItem m{};
        m.mail_id = seed * 50 + i;
        m.ref_id = i;
        m.extra = 0;
        m.text_1.copy_from("a mail title");
        m.text_2.copy_from("the sender's name");
        m.mail_type = 1;
        m.number_1 = m.number_2 = i;
        m.unread = 1;
        page.body.mails.push_back(m);
    }
}

struct Pages {
    std::vector<std::unique_ptr<PktSC_Mail_List>> pages;
    std::string bytes;              // every page's body, back to back
    std::vector<std::size_t> ends;  // where each body ends in `bytes`
    explicit Pages(int n) {
        for (int i = 0; i < n; ++i) {
            pages.push_back(std::make_unique<PktSC_Mail_List>());
            fillPage(*pages.back(), i);
            net::StringSink sink(bytes);
            pages.back()->encode_body(sink);
            ends.push_back(bytes.size());
        }
    }
};

void BM_BodyEncode(benchmark::State& state) {
    Pages p(static_cast<int>(state.range(0)));
    std::string out;
    out.reserve(p.bytes.size());
    for (auto _ : state) {
        out.clear();
        net::StringSink sink(out);
        for (const auto& m : p.pages) benchmark::DoNotOptimize(net::encodeBody(m->body_desc(), &m->body, sink));
    }
    if (out != p.bytes) state.SkipWithError("bytes differ");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
    state.SetComplexityN(state.range(0));
}

void BM_BodyDecode(benchmark::State& state) {
    Pages p(static_cast<int>(state.range(0)));
    PktSC_Mail_List m;
    for (auto _ : state) {
        std::size_t begin = 0;
        for (std::size_t end : p.ends) {
            // As the receive loop does: the reused object cleared and
            // decoded in one pass.
            net::SpanSource in(p.bytes.data() + begin, end - begin);
            benchmark::DoNotOptimize(net::redecodeBody(m.body_desc(), m.body_ptr(), in));
            begin = end;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
    state.SetComplexityN(state.range(0));
}

// The former rates: one virtual put per value into the same string, and the
// former receive path, the whole capacity reset and then one virtual take
// per value.
void BM_BodyEncodeOriginal(benchmark::State& state) {
    Pages p(static_cast<int>(state.range(0)));
    std::string out;
    out.reserve(p.bytes.size());
    for (auto _ : state) {
        out.clear();
        net::StringSink sink(out);
        for (const auto& m : p.pages)
            benchmark::DoNotOptimize(original_codec::encodeBody(m->body_desc(), &m->body, sink));
    }
    if (out != p.bytes) state.SkipWithError("bytes differ");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
    state.SetComplexityN(state.range(0));
}

void BM_BodyDecodeOriginal(benchmark::State& state) {
    Pages p(static_cast<int>(state.range(0)));
    PktSC_Mail_List m;
    for (auto _ : state) {
        std::size_t begin = 0;
        for (std::size_t end : p.ends) {
            original_codec::resetBody(m.body_desc(), m.body_ptr());
            net::SpanSource in(p.bytes.data() + begin, end - begin);
            benchmark::DoNotOptimize(original_codec::decodeBody(m.body_desc(), m.body_ptr(), in));
            begin = end;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
    state.SetComplexityN(state.range(0));
}

// The reference for both: the same bytes copied once.
void BM_BodyMemcpy(benchmark::State& state) {
    Pages p(static_cast<int>(state.range(0)));
    std::string out(p.bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&out[0], p.bytes.data(), p.bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
    state.SetComplexityN(state.range(0));
}

// An item pack of `items` items, each holding a list of two values, as the
// login receives nine of them.
struct ItemPack {
    PktSC_Get_Item_Pack m;
    std::string bytes;
    explicit ItemPack(int items) {
        m.body.result = 0;
        m.body.item_kind = 3;
        for (int k = 0; k < items; ++k) {
            XNetProto::PackItem it;
            it.item_key = 3000000 + k;
            it.count = 1 + k % 3;
            it.info_values.push_back(k);
            it.info_values.push_back(2);
            m.body.items.push_back(it);
        }
        net::StringSink sink(bytes);
        m.encode_body(sink);
    }
};

// The current codec encodes into the writer the frame encoder stages the
// frame in; the former one put each value into a sink.
void packEncode(benchmark::State& state, bool original) {
    ItemPack p(static_cast<int>(state.range(0)));
    std::string out;
    out.reserve(p.bytes.size());
    net::ByteWriter writer;
    for (auto _ : state) {
        if (original) {
            out.clear();
            net::StringSink sink(out);
            benchmark::DoNotOptimize(original_codec::encodeBody(p.m.body_desc(), &p.m.body, sink));
        } else {
            writer.clear();
            benchmark::DoNotOptimize(net::encodeBody(p.m.body_desc(), &p.m.body, writer));
        }
    }
    if (!original) out.assign(reinterpret_cast<const char*>(writer.data()), writer.size());
    if (out != p.bytes) state.SkipWithError("bytes differ");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
}

void packDecode(benchmark::State& state, bool original) {
    ItemPack p(static_cast<int>(state.range(0)));
    PktSC_Get_Item_Pack m;
    for (auto _ : state) {
        net::SpanSource in(p.bytes.data(), p.bytes.size());
        if (original) {
            original_codec::resetBody(m.body_desc(), m.body_ptr());
            benchmark::DoNotOptimize(original_codec::decodeBody(m.body_desc(), m.body_ptr(), in));
        } else {
            benchmark::DoNotOptimize(net::redecodeBody(m.body_desc(), m.body_ptr(), in));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.bytes.size()));
}

void BM_PackEncode(benchmark::State& state) { packEncode(state, false); }
void BM_PackEncodeOriginal(benchmark::State& state) { packEncode(state, true); }
void BM_PackDecode(benchmark::State& state) { packDecode(state, false); }
void BM_PackDecodeOriginal(benchmark::State& state) { packDecode(state, true); }
BENCHMARK(BM_PackEncode)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_PackEncodeOriginal)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_PackDecode)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_PackDecodeOriginal)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK(BM_BodyEncode)->Arg(1)->Arg(10)->Arg(100)->Complexity();
BENCHMARK(BM_BodyDecode)->Arg(1)->Arg(10)->Arg(100)->Complexity();
BENCHMARK(BM_BodyEncodeOriginal)->Arg(1)->Arg(10)->Arg(100)->Complexity();
BENCHMARK(BM_BodyDecodeOriginal)->Arg(1)->Arg(10)->Arg(100)->Complexity();
BENCHMARK(BM_BodyMemcpy)->Arg(1)->Arg(10)->Arg(100)->Complexity();

// Making and encoding `n` small requests, as a burst of sends does; items
// are requests.
void BM_MakeSmallRequests(benchmark::State& state) {
    const auto n = state.range(0);
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (int64_t i = 0; i < n; ++i) {
            auto m = std::make_unique<PktCS_Mail_List>();
            m->body.session = {77, 1234};
            m->body.mail_type = 1;
            m->body.range_size = 50;
            net::StringSink sink(out);
            m->encode_body(sink);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    state.counters["object_bytes"] = static_cast<double>(sizeof(PktCS_Mail_List));
}
BENCHMARK(BM_MakeSmallRequests)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

}  // namespace

// The speed-ups over the former walkers: their time over the current one's.
GROWTH_MAIN({{"BM_PackEncodeOriginal", "BM_PackEncode"},
             {"BM_PackDecodeOriginal", "BM_PackDecode"},
             {"BM_BodyEncodeOriginal", "BM_BodyEncode"},
             {"BM_BodyDecodeOriginal", "BM_BodyDecode"}})
