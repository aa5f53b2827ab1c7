// Stand-in driver for fuzz targets when the compiler has no libFuzzer.
//
// Runs the target on every file named on the command line (the seed corpus),
// then on a bounded, deterministic series of mutations of those seeds (bit
// flips, truncations, insertions, random bytes), so the target's input
// handling is exercised by every test run. With clang the same targets link
// against libFuzzer instead (see game_fuzz in cmake/GameTargets.cmake).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    long iterations = 4000;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            iterations = std::strtol(argv[i] + 6, nullptr, 10);
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) continue;
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

    std::mt19937 rng(12345);
    for (long n = 0; n < iterations; ++n) {
        std::vector<uint8_t> buf = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 5) {
                case 0:
                    if (!buf.empty()) buf[rng() % buf.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                    break;
                case 1:
                    if (!buf.empty()) buf.resize(rng() % buf.size());
                    break;
                case 2:
                    buf.insert(buf.begin() + static_cast<long>(buf.empty() ? 0 : rng() % buf.size()),
                               static_cast<uint8_t>(rng()));
                    break;
                case 3:
                    if (!buf.empty()) buf[rng() % buf.size()] = static_cast<uint8_t>(rng());
                    break;
                default:
                    if (!buf.empty()) buf[rng() % buf.size()] = (rng() & 1) ? 0xFF : 0x00;
                    break;
            }
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    std::printf("fuzz driver: %zu seeds, %ld mutations, no fault\n", seeds.size(), iterations);
    return 0;
}
