// Throughput of each compressor through QVCompress against the same library
// called directly (the wrapper should cost nothing measurable), and QuickLZ
// against LZO1X-1 on the same data.
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <lzma.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/resources/codec/compress.h"
#include "core/resources/codec/quicklz.h"
#include "engine/base/diagnostics.h"

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

namespace {

using Bytes = std::vector<unsigned char>;

// 1 MiB of text-like data with some noise: compressible, not trivial.
const Bytes& sample() {
    // Built once, on the first call, by the lambda. The fixed seed makes std::mt19937 give the
    // same numbers on each run, so all codecs get the same bytes and results can be compared
    // between runs.
    static Bytes data = [] {
        std::mt19937 gen(3);
        const std::string words[] = {"card ", "attack ", "defence ", "skill ", "buff ", "round ", "camp ", "0 ", "12 "};
        Bytes b;
        // The last word may run past 1 MiB, so the resize below cuts the data to exactly 1048576
        // bytes. After about one word in sixteen a single random byte is added as noise.
        while (b.size() < (1u << 20)) {
            const std::string& w = words[gen() % 9];
            b.insert(b.end(), w.begin(), w.end());
            if (gen() % 16 == 0) b.push_back(static_cast<unsigned char>(gen()));
        }
        b.resize(1u << 20);
        return b;
    }();
    return data;
}

// Replaces the log sink with one that does nothing, so that logging stays out of the wrapper
// timings. The comma expression yields true and, as the initialiser of a static, runs just once
// however many benchmarks call it.
void quiet() {
    static bool once = (eng::setLogSink([](const std::string&) {}), true);
    (void)once;
}

// Times one codec through QVCompress; number picks it as registered at the end: 1 qlz, 2 lzma, 3
// lzo, 4 zlib, 5 bz2. The pointer returned is used unchecked, so number must be one that
// createCompressAlgorithm knows.
void wrapperCompress(benchmark::State& state, int number) {
    quiet();
    std::unique_ptr<QVCompress> c(createCompressAlgorithm(number));
    const Bytes& in = sample();
    Bytes out(c->getMaxCompressBufferSize(in.data(), in.size()));
    for (auto _ : state) {
        // n goes in as the room in out and comes back as the packed size, so it has to be set
        // again on each pass; otherwise the second call would be offered only the size of the
        // first result.
        std::size_t n = out.size();
        benchmark::DoNotOptimize(c->compressBuffer(in.data(), in.size(), out.data(), &n));
    }
    // Counts plain bytes, and so do the decompression benchmarks, which puts both directions and
    // all codecs on one scale.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void wrapperDecompress(benchmark::State& state, int number) {
    quiet();
    std::unique_ptr<QVCompress> c(createCompressAlgorithm(number));
    const Bytes& in = sample();
    Bytes packed(c->getMaxCompressBufferSize(in.data(), in.size()));
    std::size_t pn = packed.size();
    c->compressBuffer(in.data(), in.size(), packed.data(), &pn);
    Bytes out(in.size());
    for (auto _ : state) {
        std::size_t n = out.size();
        benchmark::DoNotOptimize(c->decompressBuffer(packed.data(), pn, out.data(), &n));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Memory hooks for the LZMA SDK, which calls them with the allocator itself as the first argument;
// both ignore it. Memory from lzAlloc must go back through lzFree, as malloc pairs with free.
void* lzAlloc(void*, size_t n) { return malloc(n); }
void lzFree(void*, void* p) { free(p); }
ISzAlloc gAlloc = {lzAlloc, lzFree};

void directZlibCompress(benchmark::State& state) {
    const Bytes& in = sample();
    // compressBound() gives the largest size that compress() can need for this input, so the call
    // cannot fail for lack of room.
    Bytes out(compressBound(in.size()));
    for (auto _ : state) {
        uLongf n = out.size();
        benchmark::DoNotOptimize(compress(out.data(), &n, in.data(), in.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directZlibDecompress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes packed(compressBound(in.size()));
    uLongf pn = packed.size();
    compress(packed.data(), &pn, in.data(), in.size());
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf n = out.size();
        benchmark::DoNotOptimize(uncompress(out.data(), &n, packed.data(), pn));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directLzoCompress(benchmark::State& state) {
    // LZO requires lzo_init() before its other functions.
    lzo_init();
    const Bytes& in = sample();
    // Room for data that grows when packed: 1048576 + 65536 + 71 = 1114183 bytes.
    Bytes out(in.size() + in.size() / 16 + 71);
    std::vector<unsigned char> wrk(LZO1X_1_MEM_COMPRESS);
    for (auto _ : state) {
        // Output only here, so it may start at 0; lzo1x_decompress_safe() below instead reads it
        // as the room in out and needs the full size.
        lzo_uint n = 0;
        benchmark::DoNotOptimize(lzo1x_1_compress(in.data(), in.size(), out.data(), &n, wrk.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directLzoDecompress(benchmark::State& state) {
    lzo_init();
    const Bytes& in = sample();
    Bytes packed(in.size() + in.size() / 16 + 71);
    std::vector<unsigned char> wrk(LZO1X_1_MEM_COMPRESS);
    lzo_uint pn = 0;
    lzo1x_1_compress(in.data(), in.size(), packed.data(), &pn, wrk.data());
    Bytes out(in.size());
    for (auto _ : state) {
        lzo_uint n = out.size();
        benchmark::DoNotOptimize(lzo1x_decompress_safe(packed.data(), pn, out.data(), &n, nullptr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directLzmaCompress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes out(in.size() + in.size() / 3 + 133);
    for (auto _ : state) {
        CLzmaEncProps props;
        // Must come before the assignments, as it fills props with defaults. One thread keeps the
        // figure to a single core like the other codecs.
        LzmaEncProps_Init(&props);
        props.level = 5;
        props.dictSize = 65536;
        props.numThreads = 1;
        // The first 5 bytes of out take the encoded properties and the stream follows, so the room
        // for the stream is 5 bytes less. Both sizes are updated by the call.
        SizeT n = out.size() - 5, ps = 5;
        benchmark::DoNotOptimize(LzmaEncode(out.data() + 5, &n, in.data(), in.size(), &props, out.data(), &ps, 0,
                                            nullptr, &gAlloc, &gAlloc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directLzmaDecompress(benchmark::State& state) {
    const Bytes& in = sample();
    QVLzmaCompress c;
    Bytes packed(c.getMaxCompressBufferSize(in.data(), in.size()));
    std::size_t pn = packed.size();
    c.compressBuffer(in.data(), in.size(), packed.data(), &pn);
    Bytes out(in.size());
    for (auto _ : state) {
        // LzmaDecode() overwrites both lengths with what it wrote and read, so they are set anew
        // on each pass.
        SizeT n = out.size(), src = pn - 5;
        ELzmaStatus st;
        benchmark::DoNotOptimize(
            LzmaDecode(out.data(), &n, packed.data() + 5, &src, packed.data(), 5, LZMA_FINISH_END, &st, &gAlloc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directQlzCompress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes out(qlz::maxCompressedSize(in.size()));
    for (auto _ : state) benchmark::DoNotOptimize(qlz::compress(in.data(), in.size(), out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directQlzDecompress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes packed(qlz::maxCompressedSize(in.size()));
    const std::size_t pn = qlz::compress(in.data(), in.size(), packed.data());
    Bytes out(in.size());
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(qlz::decompress(packed.data(), pn, out.data(), out.size(), &ok));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Same settings as the wrapper: block size 9, no verbosity, default work factor.
void directBz2Compress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes out(in.size() + in.size() / 100 + 600);
    // bzlib takes its input through a plain char*, so it gets a writable copy instead of the
    // shared const sample; the copy is made outside the loop.
    Bytes src(in);
    for (auto _ : state) {
        unsigned n = static_cast<unsigned>(out.size());
        benchmark::DoNotOptimize(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &n,
                                                          reinterpret_cast<char*>(src.data()),
                                                          static_cast<unsigned>(src.size()), 9, 0, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void directBz2Decompress(benchmark::State& state) {
    const Bytes& in = sample();
    Bytes src(in);
    Bytes packed(in.size() + in.size() / 100 + 600);
    unsigned pn = static_cast<unsigned>(packed.size());
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &pn, reinterpret_cast<char*>(src.data()),
                             static_cast<unsigned>(src.size()), 9, 0, 0);
    Bytes out(in.size());
    for (auto _ : state) {
        unsigned n = static_cast<unsigned>(out.size());
        benchmark::DoNotOptimize(BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &n,
                                                            reinterpret_cast<char*>(packed.data()), pn, 0, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Text-like data of `size` bytes, packed by the wrapper (5 property bytes,
// then the raw stream), and the same stream in the stand-alone container the
// system's xz tool reads (properties, 64-bit plain size, stream).
struct LzmaCase {
    Bytes plain, packed, alone;
    explicit LzmaCase(std::size_t size) {
        std::mt19937 gen(5);
        const std::string words[] = {"card ", "attack ", "defence ", "skill ", "buff ", "round ", "camp ", "0 ", "12 "};
        while (plain.size() < size) {
            const std::string& w = words[gen() % 9];
            plain.insert(plain.end(), w.begin(), w.end());
            if (gen() % 16 == 0) plain.push_back(static_cast<unsigned char>(gen()));
        }
        plain.resize(size);
        QVLzmaCompress c;
        packed.resize(c.getMaxCompressBufferSize(plain.data(), plain.size()));
        std::size_t pn = packed.size();
        c.compressBuffer(plain.data(), plain.size(), packed.data(), &pn);
        // Cut to the real length, because the benchmarks take packed.size() as the length of the
        // input.
        packed.resize(pn);
        alone.assign(packed.begin(), packed.begin() + 5);
        // Writes the plain size as 8 bytes, lowest first: 100000 is 0x186A0 and becomes A0 86 01
        // followed by five zeros. With the 5 property bytes the header is 13 bytes long.
        for (int i = 0; i < 8; ++i) alone.push_back(static_cast<unsigned char>(uint64_t(size) >> (8 * i)));
        alone.insert(alone.end(), packed.begin() + 5, packed.end());
    }
};

// Keeps the data of each size, so that the three decoders work on the same bytes and a size is
// generated and packed once. The map owns the cases, and a returned reference stays valid until
// the program ends. There is no lock, so call it from one thread.
const LzmaCase& lzmaCase(std::size_t size) {
    static std::map<std::size_t, std::unique_ptr<LzmaCase>> cases;
    auto& c = cases[size];
    if (!c) c = std::make_unique<LzmaCase>(size);
    return *c;
}

// The bundled decoder over sizes a decade apart.
void lzmaDecodeBundled(benchmark::State& state) {
    const LzmaCase& c = lzmaCase(static_cast<std::size_t>(state.range(0)));
    Bytes out(c.plain.size());
    for (auto _ : state) {
        SizeT n = out.size(), src = c.packed.size() - 5;
        ELzmaStatus st;
        benchmark::DoNotOptimize(
            LzmaDecode(out.data(), &n, c.packed.data() + 5, &src, c.packed.data(), 5, LZMA_FINISH_END, &st, &gAlloc));
    }
    // Checked after the loop, outside the time. out starts as zeros, so a decoder that fails and
    // writes nothing is caught here too.
    if (out != c.plain) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.SetComplexityN(state.range(0));
}

// The game's path: the wrapper, as package entities are unpacked.
void lzmaDecodeWrapper(benchmark::State& state) {
    const LzmaCase& c = lzmaCase(static_cast<std::size_t>(state.range(0)));
    QVLzmaCompress w;
    Bytes out(c.plain.size());
    for (auto _ : state) {
        std::size_t n = out.size();
        benchmark::DoNotOptimize(w.decompressBuffer(c.packed.data(), c.packed.size(), out.data(), &n));
    }
    if (out != c.plain) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.SetComplexityN(state.range(0));
}

// The reference: the system's LZMA library (the decoder behind `xz -dc`) on
// the same stream.
void lzmaDecodeSystemLibrary(benchmark::State& state) {
    const LzmaCase& c = lzmaCase(static_cast<std::size_t>(state.range(0)));
    Bytes out(c.plain.size());
    for (auto _ : state) {
        lzma_stream strm = LZMA_STREAM_INIT;
        // UINT64_MAX sets no memory limit. A new decoder is made for each pass and freed by
        // lzma_end(), so its set-up is part of the time.
        if (lzma_alone_decoder(&strm, UINT64_MAX) != LZMA_OK) state.SkipWithError("no decoder");
        strm.next_in = c.alone.data();
        strm.avail_in = c.alone.size();
        strm.next_out = out.data();
        strm.avail_out = out.size();
        // The whole input and room for the whole output are given at once, so one call with
        // LZMA_FINISH can decode everything.
        benchmark::DoNotOptimize(lzma_code(&strm, LZMA_FINISH));
        lzma_end(&strm);
    }
    if (out != c.plain) state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(lzmaDecodeBundled)->Arg(100000)->Arg(1000000)->Arg(10000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(lzmaDecodeWrapper)->Arg(100000)->Arg(1000000)->Arg(10000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(lzmaDecodeSystemLibrary)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The name after the function is only a label; the number is what picks the codec. Each wrapper
// run is followed by its direct counterpart, so the pairs stand together in the results.
BENCHMARK_CAPTURE(wrapperCompress, qlz, 1);
BENCHMARK(directQlzCompress);
BENCHMARK_CAPTURE(wrapperCompress, lzma, 2);
BENCHMARK(directLzmaCompress);
BENCHMARK_CAPTURE(wrapperCompress, lzo, 3);
BENCHMARK(directLzoCompress);
BENCHMARK_CAPTURE(wrapperCompress, zlib, 4);
BENCHMARK(directZlibCompress);
BENCHMARK_CAPTURE(wrapperCompress, bz2, 5);
BENCHMARK(directBz2Compress);
BENCHMARK_CAPTURE(wrapperDecompress, qlz, 1);
BENCHMARK(directQlzDecompress);
BENCHMARK_CAPTURE(wrapperDecompress, lzma, 2);
BENCHMARK(directLzmaDecompress);
BENCHMARK_CAPTURE(wrapperDecompress, lzo, 3);
BENCHMARK(directLzoDecompress);
BENCHMARK_CAPTURE(wrapperDecompress, zlib, 4);
BENCHMARK(directZlibDecompress);
BENCHMARK_CAPTURE(wrapperDecompress, bz2, 5);
BENCHMARK(directBz2Decompress);
