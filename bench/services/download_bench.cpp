// A patch download of 1, 16 and 64 MiB from the loopback HTTP peer: the
// request pool's file job (streamed to the disk, flushed) plus the MD5 check
// the downloader makes of the file, beside the command-line client writing
// the same file followed by a sync. Each download's peak resident growth is
// counted too: streaming keeps it near the write buffer at every size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/growth.h"
#include "core/resources/codec/method.h"
#include "engine/base/object.h"
#include "services/thread_pool.h"
#include "tests/services/http_peer.h"

namespace {

struct Served {
    std::string root = MakeTempFolder();
    std::string out = MakeTempFolder() + "download.bin";
    std::unique_ptr<HttpPeer> peer;
    Served() {
        for (int mib : {1, 16, 64}) {
            std::ofstream f(root + std::to_string(mib) + ".bin", std::ios::binary);
            std::string chunk(1 << 20, '\0');
            for (int m = 0; m < mib; ++m) {
                for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 31 + m) >> 3);
                f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            }
        }
        peer = std::make_unique<HttpPeer>(root, "", 3600);
    }
    std::string url(long mib) const { return peer->url("/files/" + std::to_string(mib) + ".bin"); }
};

Served& served() {
    static Served s;
    return s;
}

long statusKiB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// Sets the peak resident size back to the current one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_PoolDownload(benchmark::State& state) {
    Served& s = served();
    if (!s.peer->ok()) {
        state.SkipWithError("the HTTP peer did not start");
        return;
    }
    const std::string url = s.url(state.range(0));
    double growth = 0;
    for (auto _ : state) {
        eng::ReleasePoolScope pool;
        resetPeak();
        const long before = statusKiB("VmRSS");
        CResReqFile* job = CResReqFile::create();
        job->SetUrl(url.c_str());
        job->SetFileSavePath(s.out.c_str());
        job->OnProcess();
        job->OnFinish();
        std::string digest;
        if (job->GetResultCode() != 0 || !eng::CMethod::GetFileMD5(s.out, digest)) {
            state.SkipWithError("the download failed");
            break;
        }
        const double grown = static_cast<double>(statusKiB("VmHWM") - before) / 1024.0;
        if (grown > growth) growth = grown;
    }
    state.counters["peak_rss_growth_MiB"] = growth;
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * (state.range(0) << 20));
}

void BM_CurlAndSync(benchmark::State& state) {
    Served& s = served();
    const std::string command = "curl -s -f -o '" + s.out + "' '" + s.url(state.range(0)) + "' && sync";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * (state.range(0) << 20));
}

}  // namespace

BENCHMARK(BM_PoolDownload)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlAndSync)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

GROWTH_MAIN({{"BM_PoolDownload", "BM_CurlAndSync"}})
