// Helpers for the package tests: temporary folders, files, and a writer of
// hand-made package files (legacy versions and damaged tables).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/resources/package/npk.h"

namespace pkgtest {

using Bytes = std::vector<unsigned char>;

// The second word is negative, so tests using this default key also run the ciphers with a key
// word whose sign bit is set.
inline const int kKey[4] = {0x01234567, -0x2468ACE, 0x13579BDF, 0x7F00FF00};

// A fresh, empty folder for each call: a folder named only by the process id
// can hold files of an earlier run whose process had the same id.
inline std::string tempDir(const std::string& name) {
    std::string tmpl = ::testing::TempDir() + "pkg_" + name + "_XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's own buffer. If it fails,
    // callers get the shared temporary folder, which may not be empty.
    if (!mkdtemp(tmpl.data())) return ::testing::TempDir();
    return tmpl + "/";
}

inline void writeFile(const std::string& path, const Bytes& b) {
    // The stream is a temporary, closed when this statement ends, so a read right after sees the
    // bytes. A failed open or write is not reported.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}
inline void writeText(const std::string& path, const std::string& s) { writeFile(path, Bytes(s.begin(), s.end())); }

// A file that cannot be opened gives an empty result, just as an empty file does.
inline Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline Bytes randomBytes(std::size_t n, uint32_t seed = 5) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(gen());
    return b;
}
inline Bytes repetitive(std::size_t n) {
    Bytes b(n);
    // The literal has nine characters before its terminator, so the zero byte is never picked:
    // byte 8 is the space, byte 9 is 'r' again.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>("resource "[i % 9]);
    return b;
}

inline Bytes readEntity(NPK_ENTITY e) {
    Bytes b(npk_entity_get_size(e));
    // The single byte 0xEE tells a failed read from an empty entity.
    if (npk_entity_read(e, b.data()) != NPK_SUCCESS) return Bytes{0xEE};
    return b;
}

// Little-endian whatever the host: 300 (0x12C) becomes 2C 01 00 00. The caller must keep at + 4
// within b, as nothing checks it.
inline void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The stored bytes go into the package unchanged, and plainSize and flags are not checked against
// them, so a test can state a size they cannot yield.
struct RawEntity {
    std::string name;
    Bytes stored;
    uint32_t plainSize;
    uint32_t flags;
};

// Builds a package file by hand. Version 27 puts the table after the header;
// 24-26 put it at the end; 22-23 encipher records and names one by one.
inline Bytes buildRaw(int version, const std::vector<RawEntity>& entities, const int key[4] = kKey) {
    Bytes table;
    std::vector<std::size_t> recordAt;
    for (const RawEntity& e : entities) {
        // Names make the records vary in length: after "a.bin" the next record starts at 28 + 5 =
        // 33.
        recordAt.push_back(table.size());
        Bytes rec(28, 0);
        put32(rec, 4, static_cast<uint32_t>(e.stored.size()));
        put32(rec, 8, e.plainSize);
        put32(rec, 12, e.flags);
        put32(rec, 16, 1000000);
        rec[24] = static_cast<unsigned char>(e.name.size());
        rec[25] = static_cast<unsigned char>(e.name.size() >> 8);
        table.insert(table.end(), rec.begin(), rec.end());
        table.insert(table.end(), e.name.begin(), e.name.end());
    }
    Bytes data;
    std::vector<uint32_t> offsets;
    const std::size_t header = 24;
    // In version 27 the data offsets depend on the table's full length, so the table is built
    // first with its offsets left zero. Names of 5 and 6 bytes make a 67-byte table, and data
    // starts at 91.
    const std::size_t dataStart = version == 27 ? header + table.size() : header;
    for (const RawEntity& e : entities) {
        offsets.push_back(static_cast<uint32_t>(dataStart + data.size()));
        data.insert(data.end(), e.stored.begin(), e.stored.end());
    }
    // The offsets must go in before the table is enciphered below.
    for (std::size_t i = 0; i < entities.size(); ++i) put32(table, recordAt[i], offsets[i]);
    Bytes out(header, 0);
    std::copy_n("QVPK", 4, out.begin());
    put32(out, 4, static_cast<uint32_t>(version));
    put32(out, 8, static_cast<uint32_t>(entities.size()));
    if (version == 27) {
        put32(out, 12, 24);
        put32(out, 16, static_cast<uint32_t>(24 + table.size()));
        npk::xxteaEncrypt(table.data(), table.size(), key, true);
        out.insert(out.end(), table.begin(), table.end());
        out.insert(out.end(), data.begin(), data.end());
    } else if (version >= 24) {
        // The table follows the data, so 600 data bytes put it at 624.
        put32(out, 12, static_cast<uint32_t>(24 + data.size()));
        if (version == 26)
            npk::xxteaEncrypt(table.data(), table.size(), key, true);
        else
            npk::teaEncrypt(table.data(), table.size(), key, version == 25);
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), table.begin(), table.end());
    } else {
        put32(out, 12, static_cast<uint32_t>(24 + data.size()));
        out.insert(out.end(), data.begin(), data.end());
        std::size_t pos = 0;
        for (const RawEntity& e : entities) {
            // pos walks the plain table; the ciphers work on copies, so the lengths stay in step
            // with it.
            Bytes rec(table.begin() + static_cast<long>(pos), table.begin() + static_cast<long>(pos + 28));
            Bytes name(e.name.begin(), e.name.end());
            npk::teaEncrypt(rec.data(), rec.size(), key, false);
            npk::teaEncrypt(name.data(), name.size(), key, false);
            out.insert(out.end(), rec.begin(), rec.end());
            out.insert(out.end(), name.begin(), name.end());
            pos += 28 + e.name.size();
        }
        if (version == 22) out.resize(out.size());  // no package time before 23
    }
    return out;
}

}  // namespace pkgtest
