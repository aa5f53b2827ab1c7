// Reading every entity of a 50 MB package (zlib-compressed and XXTEA-
// enciphered) against plain zlib decompression of the same entities held in
// memory: the difference is the cost of the file reads and the cipher.
// The package is generated at run time in the temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/resources/package/npk.h"
#include "engine/base/diagnostics.h"

namespace {

using Bytes = std::vector<unsigned char>;
// The packages are both written and reopened with this one key, so a single definition keeps the
// two sides matched.
const int kKey[4] = {0x1234, 0x5678, 0x9abc, 0xdef0};
constexpr int kEntities = 200;
constexpr std::size_t kEntitySize = 256 * 1024;  // 200 x 256 KiB = 50 MiB plain

struct Fixture {
    std::string path;
    std::vector<Bytes> packed;  // zlib streams of the same entities
    std::vector<std::size_t> plainSizes;

    // Each pass of the loop sends the same random bytes down two paths: through a source file into
    // the package, and through compress() into `packed`. Both benchmarks therefore work on
    // identical plain data.
    Fixture() {
        const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/";
        path = dir + "bench_package_" + std::to_string(getpid()) + ".dat";
        // A fixed seed gives the same entity bytes in every run, so timings of separate runs can
        // be compared.
        std::mt19937 gen(9);
        NPK_PACKAGE p = nullptr;
        npk_package_alloc(&p, kKey);
        std::vector<std::string> sources;
        for (int i = 0; i < kEntities; ++i) {
            const std::string src = dir + "bench_entity_" + std::to_string(getpid()) + "_" + std::to_string(i);
            sources.push_back(src);
            Bytes b(kEntitySize);
            // Compressible, not trivial: short random words.
            for (std::size_t j = 0; j < b.size(); ++j) b[j] = static_cast<unsigned char>('a' + gen() % 12);
            std::FILE* f = std::fopen(src.c_str(), "wb");
            std::fwrite(b.data(), 1, b.size(), f);
            std::fclose(f);
            NPK_ENTITY e = nullptr;
            npk_package_add_file(p, src.c_str(), ("e" + std::to_string(i)).c_str(), &e);
            npk_entity_set_flag(e, NPK_ENTITY_REVERSE | NPK_ENTITY_COMPRESS_ZLIB | NPK_ENTITY_ENCRYPT_XXTEA);
            // compressBound() is the worst-case output size, so compress() cannot run out of room.
            // `n` goes in as the capacity and comes back as the stream's length, to which the
            // buffer is then cut.
            Bytes z(compressBound(b.size()));
            uLongf n = z.size();
            compress(z.data(), &n, b.data(), b.size());
            z.resize(n);
            packed.push_back(std::move(z));
            plainSizes.push_back(b.size());
        }
        npk_package_save(p, path.c_str(), true);
        npk_package_close(p);
        // The package was given only paths, so the source files stay in place until the save is
        // done.
        for (const std::string& src : sources) std::remove(src.c_str());
    }
    ~Fixture() { std::remove(path.c_str()); }
};

// Built on the first call and shared by both benchmarks, which keeps the costly generation out of
// the timed loops. The package file is removed when the static is destroyed at exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void packageReadAll(benchmark::State& state) {
    Fixture& f = fixture();
    NPK_PACKAGE p = npk_package_open(f.path.c_str(), kKey);
    // One buffer serves every read because each entity holds exactly kEntitySize plain bytes.
    Bytes out(kEntitySize);
    std::size_t total = 0;
    for (auto _ : state) {
        // Restarted on each pass so that it ends as the size of one pass, 200 x 262,144 =
        // 52,428,800 bytes, which is multiplied by the iteration count below.
        total = 0;
        for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e)) {
            benchmark::DoNotOptimize(npk_entity_read(e, out.data()));
            total += npk_entity_get_size(e);
        }
    }
    npk_package_close(p);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void zlibOnly(benchmark::State& state) {
    Fixture& f = fixture();
    Bytes out(kEntitySize);
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (std::size_t i = 0; i < f.packed.size(); ++i) {
            // uncompress() overwrites `n` with the plain length, so the capacity has to be set
            // again before each call.
            uLongf n = out.size();
            benchmark::DoNotOptimize(uncompress(out.data(), &n, f.packed[i].data(), f.packed[i].size()));
            // Plain bytes are counted, not compressed ones, so the rate compares directly with
            // packageReadAll.
            total += f.plainSizes[i];
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

}  // namespace

BENCHMARK(packageReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(zlibOnly)->Unit(benchmark::kMillisecond);

namespace {

// A saved package of `n` small entities named like a game's resource tree,
// opened once per size.
struct NamedPackage {
    std::string path;
    std::vector<std::string> names;
    NPK_PACKAGE open = nullptr;

    explicit NamedPackage(int n) {
        const std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/";
        const std::string tag = std::to_string(getpid()) + "_" + std::to_string(n);
        path = dir + "bench_names_" + tag + ".dat";
        const std::string src = dir + "bench_names_src_" + tag;
        std::FILE* f = std::fopen(src.c_str(), "wb");
        // All `n` entities are added from this one 16-byte file, so only their names and number
        // grow with `n`.
        std::fputs("sixteen bytes!!\n", f);
        std::fclose(f);
        NPK_PACKAGE p = nullptr;
        npk_package_alloc(&p, kKey);
        for (int i = 0; i < n; ++i) {
            // The running number keeps names unique while the folders repeat after 97: i = 100
            // gives "Data/UI/Window3/part_100.tab".
            names.push_back("Data/UI/Window" + std::to_string(i % 97) + "/part_" + std::to_string(i) + ".tab");
            npk_package_add_file(p, src.c_str(), names.back().c_str(), nullptr);
        }
        npk_package_save(p, path.c_str(), true);
        npk_package_close(p);
        std::remove(src.c_str());
        // Lookups run on the package as loaded from disk, not on the handle that built it.
        open = npk_package_open(path.c_str(), kKey);
    }
    ~NamedPackage() {
        npk_package_close(open);
        std::remove(path.c_str());
    }
};

// Every entity looked up by its name (in another case than stored, as the
// game's mixed-case paths do); the fitted order should be linear.
void packageFindAllByName(benchmark::State& state) {
    NamedPackage pkg(static_cast<int>(state.range(0)));
    std::vector<std::string> asked;
    for (std::string s : pkg.names) {
        // The cast to unsigned char is needed because tolower() is undefined for negative values
        // other than EOF.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        asked.push_back(std::move(s));
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& n : asked) found += npk_package_get_entity(pkg.open, n.c_str()) != nullptr;
        // A lookup that missed would make the timing meaningless, so the run is reported as an
        // error instead.
        if (found != asked.size()) state.SkipWithError("an entity was not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// Opening the package: the table read, deciphered and indexed.
void packageOpen(benchmark::State& state) {
    NamedPackage pkg(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        NPK_PACKAGE p = npk_package_open(pkg.path.c_str(), kKey);
        benchmark::DoNotOptimize(p);
        // Closing inside the loop keeps handles from piling up over the iterations; its cost is
        // part of the measured time.
        npk_package_close(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

}  // namespace

// Complexity() fits a growth curve over the three sizes; with linear growth, ten times the
// entities take about ten times as long.
BENCHMARK(packageFindAllByName)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(packageOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);
