// Package files of every readable version (21 to 27) with tables of many
// entities, built from the input so that the mutations reach the table
// parsers of each version, then read through the package reader and through
// the slot layer the game uses.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/resources/package/npk.h"
#include "core/resources/package/package_slots.h"
#include "engine/base/diagnostics.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes v with its low byte first, so 27 becomes 1B 00 00 00. The caller must have sized b to at
// least at + 4 bytes, as nothing here grows it.
void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads from the input; zeros once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    // Unlike byte(), this does not pad: it returns fewer than n bytes when the input runs out.
    Bytes take(size_t n) {
        Bytes b;
        while (n-- && at < size) b.push_back(data[at++]);
        return b;
    }
};

// The sizes and flags here go into the record as they stand; plain need not agree with what stored
// holds.
struct Entity {
    std::string name;
    Bytes stored;
    uint32_t plain, flags;
    uint32_t offset = 0;  // used only for raw records
};

// Appends by resize and copy: gcc 12 at -O3 misreads an insert at the end of
// a small vector as a write out of its bounds.
void append(Bytes& to, const Bytes& from) {
    // An empty vector may have a null data(), which must not reach memcpy even for zero bytes.
    if (from.empty()) return;
    const std::size_t n = to.size();
    to.resize(n + from.size());
    std::memcpy(to.data() + n, from.data(), from.size());
}

// Version 27 keeps its table after the header; 24 to 26 at the end; 21 to
// 23 encipher records and names one by one.
Bytes build(int version, const std::vector<Entity>& entities, bool rawRecords, const int key[4]) {
    Bytes table;
    // Where each record starts in the table, kept so that its offset field can be filled in once
    // the size of the whole table is known.
    std::vector<std::size_t> recordAt;
    for (const Entity& e : entities) {
        recordAt.push_back(table.size());
        Bytes rec(28, 0);
        put32(rec, 4, static_cast<uint32_t>(e.stored.size()));
        put32(rec, 8, e.plain);
        put32(rec, 12, e.flags);
        put32(rec, 16, 1000000);
        // The length has one byte in the record; names built from the input stay below 24
        // characters, so it fits.
        rec[24] = static_cast<unsigned char>(e.name.size());
        table.insert(table.end(), rec.begin(), rec.end());
        table.insert(table.end(), e.name.begin(), e.name.end());
    }
    // In version 27 the data comes after the table, so its start depends on every name: one entity
    // with a 4-character name gives 24 + 28 + 4 = 56.
    const std::size_t dataStart = version == 27 ? 24 + table.size() : 24;
    Bytes data;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // Offsets count from the start of the file. They must be written before the table is
        // enciphered below.
        put32(table, recordAt[i], rawRecords ? entities[i].offset : static_cast<uint32_t>(dataStart + data.size()));
        data.insert(data.end(), entities[i].stored.begin(), entities[i].stored.end());
    }
    Bytes out(24, 0);
    std::memcpy(out.data(), "QVPK", 4);
    put32(out, 4, static_cast<uint32_t>(version));
    put32(out, 8, static_cast<uint32_t>(entities.size()));
    if (version == 27) {
        put32(out, 12, 24);
        put32(out, 16, static_cast<uint32_t>(24 + table.size()));
        npk::xxteaEncrypt(table.data(), table.size(), key, true);
        append(out, table);
        append(out, data);
    } else if (version >= 24) {
        put32(out, 12, static_cast<uint32_t>(24 + data.size()));
        if (version == 26)
            npk::xxteaEncrypt(table.data(), table.size(), key, true);
        else
            npk::teaEncrypt(table.data(), table.size(), key, version == 25);
        append(out, data);
        append(out, table);
    } else {
        put32(out, 12, static_cast<uint32_t>(24 + data.size()));
        append(out, data);
        std::size_t pos = 0;
        for (const Entity& e : entities) {
            // Record and name are enciphered as separate copies, so the plain table stays intact
            // and pos can step through it by 28 plus the name length.
            Bytes rec(table.begin() + static_cast<long>(pos), table.begin() + static_cast<long>(pos + 28));
            Bytes name(e.name.begin(), e.name.end());
            npk::teaEncrypt(rec.data(), rec.size(), key, false);
            npk::teaEncrypt(name.data(), name.size(), key, false);
            append(out, rec);
            append(out, name);
            pos += 28 + e.name.size();
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/fuzz_package_tables_" + std::to_string(getpid()) + ".dat";
    int key[4];
    // Index 0 is also what packageOpen gets below, while npk_package_open takes the key itself.
    getPackagekey(0, key);
    Input in{data, size};
    const uint8_t mode = in.byte();
    // The whole mode byte picks the version, top bit included: 0x86 is 134, 134 % 7 is 1, so
    // version 22 with raw offsets.
    const int version = 21 + mode % 7;
    const bool rawRecords = (mode & 0x80) != 0;  // offsets from the input too
    const int count = 1 + in.byte() % 64;
    std::vector<Entity> entities;
    // Stops early once the input is used up, so an input of two bytes or fewer builds a package
    // with no entities.
    for (int i = 0; i < count && in.at < in.size; ++i) {
        Entity e;
        const size_t nameLength = in.byte() % 24;
        const Bytes name = in.take(nameLength);
        e.name.assign(name.begin(), name.end());
        // Covers both a chosen length of 0 and an input that ran out. Names taken from the input
        // may still repeat.
        if (e.name.empty()) e.name = "e" + std::to_string(i);
        const size_t storedLength = in.byte() % 64;
        // An odd byte makes the plain size equal the chosen stored length; an even one takes any
        // 32-bit value from the input.
        e.plain = (in.byte() & 1) ? static_cast<uint32_t>(storedLength) : in.word();
        e.flags = in.word() & 0x3f3f3f3f;
        if (rawRecords) e.offset = in.word();
        e.stored = in.take(storedLength);
        entities.push_back(std::move(e));
    }
    const Bytes file = build(version, entities, rawRecords, key);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    if (NPK_PACKAGE p = npk_package_open(path.c_str(), key)) {
        for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e)) {
            const std::size_t n = npk_entity_get_size(e);
            // The size comes from a record the input controls, so entities above 16 MiB are
            // skipped before a buffer is allocated.
            if (n > (16u << 20)) continue;
            Bytes buf(n + 1);
            npk_entity_read(e, buf.data());
            npk_package_get_entity(p, npk_entity_get_name(e));
        }
        // Closed before the slot layer opens the same path, so the two readers work on the file
        // one after the other.
        npk_package_close(p);
    }
    const int slot = packageOpen(path.c_str(), 0);
    if (slot >= 0) {
        for (const Entity& e : entities) {
            if (!packageHaveFile(slot, e.name.c_str())) continue;
            std::size_t n = 0;
            // With a null buffer this call only obtains the size in n, which then sizes the buffer
            // for the second call.
            if (!packageReadFile(slot, e.name.c_str(), nullptr, &n) || n > (16u << 20)) continue;
            Bytes buf(n + 1);
            packageReadFile(slot, e.name.c_str(), buf.data(), &n);
        }
        packageClose(slot);
    }
    return 0;
}
