// Opens hostile package files and reads every entity, whole and in parts.
// The input is the file as it is, or (first byte odd) a valid version-27
// table built from the input, so the mutations reach the entity reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/resources/package/npk.h"
#include "engine/base/diagnostics.h"

namespace {
const int kKey[4] = {11, 22, 33, 44};

void put32(std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// One entity whose record fields come from the input.
std::vector<unsigned char> wrap(const uint8_t* d, std::size_t n) {
    if (n < 13) return {};
    std::vector<unsigned char> table(28 + 4, 0);
    std::memcpy(table.data() + 4, d, 12);  // stored size, plain size, flags
    table[24] = 4;
    std::memcpy(table.data() + 28, "a.in", 4);
    std::vector<unsigned char> out(24, 0);
    std::memcpy(out.data(), "QVPK", 4);
    put32(out, 4, 27);
    put32(out, 8, 1);
    put32(out, 12, 24);
    put32(out, 16, 24 + 32);
    put32(table, 0, 24 + 32);
    npk::xxteaEncrypt(table.data(), table.size(), kKey, true);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), d + 12, d + n);
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    static const std::string path = "/tmp/fuzz_package_" + std::to_string(getpid()) + ".dat";
    std::vector<unsigned char> file;
    if (size > 0 && (data[0] & 1))
        file = wrap(data + 1, size - 1);
    else
        file.assign(data, data + size);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    NPK_PACKAGE p = npk_package_open(path.c_str(), kKey);
    if (!p) return 0;
    for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e)) {
        const std::size_t n = npk_entity_get_size(e);
        if (n > (16u << 20)) continue;
        std::vector<unsigned char> buf(n + 1);
        npk_entity_read(e, buf.data());
        npk_entity_read_partial(e, buf.data(), 0, n < 8 ? n : 8);
        npk_package_get_entity(p, npk_entity_get_name(e));
    }
    npk_package_close(p);
    return 0;
}
