/*
 * Reads, edits and writes package files, which hold a header, an enciphered table of named
 * entities and the entities' data. Opening a package checks the header and deciphers the table
 * into linked NpkEntity objects; an entity's data is read from the descriptor only on request, so
 * that descriptor must stay open. Lookups by name go through an in-memory index, which link() and
 * unlink() keep in step with the ordered list and the bucket chains. Edits stay in memory until
 * npk_package_save() builds a complete new file, renames it over the target and moves the package
 * onto it. The last error, the progress callback and the glue time are process-wide state without
 * a lock.
 */
#include "core/resources/package/npk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/diagnostics.h"

// One named item of a package. It belongs to the package in `owner` between link() and unlink();
// with no owner the caller holds it and frees it with npk_entity_free(). The name must not change
// while the entity is linked, because unlink() computes the bucket and the hash from it again.
struct NpkEntity {
    // Counted from the start of the package, not of the file that holds it; reads add the
    // package's `base`.
    uint32_t offset = 0;
    uint32_t size = 0;  // stored
    uint32_t originalSize = 0;
    // How the stored bytes are encoded now. Reading follows this one, never newFlag.
    uint32_t flag = 0;
    // The encoding wanted at the next save. While it equals `flag`, npk_entity_write() can copy
    // the stored bytes without decoding them.
    uint32_t newFlag = 0;
    // Seconds since 1970. A save keeps only the low 32 bits.
    int64_t modified = 0;
    std::string name;
    std::string localFile;  // set while the bytes still come from disk
    NpkPackage* owner = nullptr;
    NpkEntity* prev = nullptr;
    NpkEntity* next = nullptr;
    NpkEntity* prevInBucket = nullptr;
    NpkEntity* nextInBucket = nullptr;
};

namespace {

constexpr int kBuckets = 257;
// Four identifying bytes and five 32-bit words: version, entity count, table offset, data offset
// and time. Versions before 23 have no time word and use 20 bytes.
constexpr std::size_t kHeader = 24;
// Fixed part of a table record: offset, size, original size and flags at 0, 4, 8 and 12, the time
// at 16 and the 16-bit name length at 24. The name follows directly, without a terminator.
constexpr std::size_t kRecord = 28;
// Names of this many bytes or more are refused when an entity is looked up or added.
constexpr std::size_t kMaxName = 512;
// The one version a save produces, and also the highest that openPackage() accepts.
constexpr int kWrittenVersion = 27;

// Tail constants shared by every reader and writer of the packages.
const unsigned char kTeaTail[8] = {0x5A, 0x3C, 0x96, 0xE1, 0x0F, 0x78, 0xB4, 0x2D};
const unsigned char kXxteaTail[8] = {0xC3, 0x69, 0x1E, 0xA5, 0x4B, 0xD2, 0x87, 0x3F};

// Written through npk_error(). Successful calls do not reset it, so it means something only right
// after a call that reported failure.
int g_lastError = NPK_SUCCESS;
// Called before each chunk and once more after the last; returning false cancels the transfer.
// With no callback, or a chunk size of 0, a transfer is asked for in one piece.
NPK_CALLBACK g_callback = nullptr;
std::size_t g_callbackSize = 0;
// While on, g_glueTime stands in for the modification time of files taken from disk, both when
// they are added and when they are written.
bool g_glue = false;
int64_t g_glueTime = 0;

}  // namespace

// A package in memory, with or without a file behind it (fd -1). The list from `first` gives the
// order in which entities are saved. The version describes the file now behind fd, because it
// decides how the stored bytes are deciphered.
struct NpkPackage {
    int version = kWrittenVersion;
    uint32_t count = 0;
    uint32_t tableOffset = kHeader;
    uint32_t dataOffset = kHeader;
    uint32_t time = 0;
    int fd = -1;
    // The descriptor came from the caller, so neither closing nor saving the package closes it.
    bool userFd = false;
    // Where the package starts inside its file; not zero when it is embedded in a larger one.
    // Table and entity offsets are relative to it.
    long base = 0;
    uint64_t size = 0;  // bytes of the package inside its file
    int key[4] = {0, 0, 0, 0};
    std::string name;
    NpkEntity* first = nullptr;
    NpkEntity* last = nullptr;
    NpkEntity* bucketFirst[kBuckets] = {};
    NpkEntity* bucketLast[kBuckets] = {};
    // Set when entities are added or taken out, or when a wanted flag changes; cleared by a
    // completed save.
    bool modified = false;
    // In memory only: the first entity of each name, keyed by the name folded
    // the way names compare. The buckets above stay the file's own chains.
    // Open addressing over a power-of-two array of (hash, entity), at most
    // half full; entries leave by shifting their followers back, so no
    // marks of removed entries pile up.
    struct NameSlot {
        // Kept so that growing the array need not hash the names again, and so that names are
        // compared only when the full hashes agree.
        uint64_t hash;
        NpkEntity* entity;  // null: free
    };
    std::vector<NameSlot> byName;
    std::size_t named = 0;        // entities in byName
    std::size_t sharedNames = 0;  // links that found their name already taken
};

namespace {

// Put together byte by byte, so neither the alignment of `p` nor the byte order of the machine
// matters.
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int fail(int code) { return npk_error(code); }

// Changes only the separators. Upper and lower case are kept as given, since the comparisons fold
// them.
std::string normalise(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Folds ASCII letters only; other bytes must match exactly. bucketOf() and nameHash() have to fold
// the same way: otherwise two names that are equal here could hash apart, and a lookup would miss
// an entity that exists.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Adler-32 of the lower-cased name, modulo the bucket count. "A" is folded to 97, which gives a =
// 98 and b = 98; 98 * 65536 + 98 modulo 257 is bucket 196. Both sums stay below 65521, so the
// 32-bit expression cannot wrap.
int bucketOf(const std::string& name) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        a = (c + a) % 65521;
        b = (b + a) % 65521;
    }
    return static_cast<int>((b * 65536u + a) % kBuckets);
}

// 64-bit FNV-1a of the name folded the way names compare.
uint64_t nameHash(const std::string& name) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        h = (h ^ c) * 0x100000001b3ULL;
    }
    // Slots are picked by the low bits alone, so some of the high bits are folded into them.
    return h ^ (h >> 29);
}

// Linear probing from the home slot of the hash. The loop stops at a free slot, and there is one
// because addNamed() keeps the array at most half full. The caller passes the hash of this same
// name.
NpkEntity* findNamed(const NpkPackage* p, const std::string& name, uint64_t h) {
    if (p->byName.empty()) return nullptr;
    const std::size_t mask = p->byName.size() - 1;
    for (std::size_t i = h & mask; p->byName[i].entity; i = (i + 1) & mask) {
        const NpkPackage::NameSlot& s = p->byName[i];
        if (s.hash == h && sameName(s.entity->name, name)) return s.entity;
    }
    return nullptr;
}

// Neither grows the array nor looks for the name: the caller must have made sure that a slot is
// free and that the name is not indexed yet.
void placeNamed(NpkPackage* p, uint64_t h, NpkEntity* e) {
    const std::size_t mask = p->byName.size() - 1;
    std::size_t i = h & mask;
    while (p->byName[i].entity) i = (i + 1) & mask;
    p->byName[i] = {h, e};
}

void addNamed(NpkPackage* p, uint64_t h, NpkEntity* e) {
    // Grows before the insertion would pass half full. With 64 slots the 32nd entry still fits (32
    // * 2 = 64), while the 33rd (66) doubles the array to 128. The old entries must be placed
    // afresh, since a larger mask gives them other home slots.
    if ((p->named + 1) * 2 > p->byName.size()) {
        std::vector<NpkPackage::NameSlot> old;
        old.swap(p->byName);
        p->byName.assign(old.empty() ? 64 : old.size() * 2, NpkPackage::NameSlot{0, nullptr});
        for (const auto& s : old)
            if (s.entity) placeNamed(p, s.hash, s.entity);
    }
    placeNamed(p, h, e);
    ++p->named;
}

// Takes `e` out of the index; false when it is not there.
bool removeNamed(NpkPackage* p, uint64_t h, NpkEntity* e) {
    if (p->byName.empty()) return false;
    const std::size_t mask = p->byName.size() - 1;
    // Searches by pointer rather than by name: with shared names the indexed entity may be another
    // one, and that must not be taken out in place of `e`.
    std::size_t i = h & mask;
    while (p->byName[i].entity && p->byName[i].entity != e) i = (i + 1) & mask;
    if (!p->byName[i].entity) return false;
    // Shift the followers back over the hole while they may sit there.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; p->byName[j].entity; j = (j + 1) & mask) {
        const std::size_t home = p->byName[j].hash & mask;
        // An entry whose home lies after the hole and up to its own slot must stay, for moving it
        // before its home would hide it from probes. With 8 slots and the hole at 2, an entry at 4
        // with home 3 stays and one with home 1 moves to 2. The second form covers wrapped probes:
        // with the hole at 6, an entry at 1 with home 7 stays and one with home 5 moves.
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!between) {
            p->byName[hole] = p->byName[j];
            hole = j;
        }
    }
    p->byName[hole] = {0, nullptr};
    --p->named;
    return true;
}

// Appends the entity to the list and to its bucket chain, and indexes it if its name is new there.
// A repeated name is still linked but only counted in sharedNames, so a lookup keeps returning the
// first. Repeats come from tables read from disk, since npk_package_add_entity() refuses them.
void link(NpkPackage* p, NpkEntity* e) {
    e->owner = p;
    e->prev = p->last;
    e->next = nullptr;
    if (p->last)
        p->last->next = e;
    else
        p->first = e;
    p->last = e;
    int h = bucketOf(e->name);
    e->prevInBucket = p->bucketLast[h];
    e->nextInBucket = nullptr;
    if (p->bucketLast[h])
        p->bucketLast[h]->nextInBucket = e;
    else
        p->bucketFirst[h] = e;
    p->bucketLast[h] = e;
    const uint64_t hash = nameHash(e->name);
    if (findNamed(p, e->name, hash))
        ++p->sharedNames;
    else
        addNamed(p, hash, e);
    ++p->count;
}

// Undoes link() without freeing the entity. The neighbours are joined first; the index is handled
// after `e` has left its bucket chain, so that the search for a successor walks the remaining
// entities only.
void unlink(NpkPackage* p, NpkEntity* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        p->first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        p->last = e->prev;
    int h = bucketOf(e->name);
    if (e->prevInBucket)
        e->prevInBucket->nextInBucket = e->nextInBucket;
    else
        p->bucketFirst[h] = e->nextInBucket;
    if (e->nextInBucket)
        e->nextInBucket->prevInBucket = e->prevInBucket;
    else
        p->bucketLast[h] = e->prevInBucket;
    const uint64_t hash = nameHash(e->name);
    if (removeNamed(p, hash, e)) {
        // Another entity of the same name, if any, takes over: the first one
        // on the bucket chain, as a look-up by the chains would find.
        if (p->sharedNames) {
            for (NpkEntity* o = p->bucketFirst[h]; o; o = o->nextInBucket) {
                if (o != e && sameName(o->name, e->name)) {
                    addNamed(p, hash, o);
                    --p->sharedNames;
                    break;
                }
            }
        }
    } else if (p->sharedNames) {
        // `e` was not the indexed entity of its name, so it was one of the links counted as
        // shared.
        --p->sharedNames;
    }
    e->prev = e->next = e->prevInBucket = e->nextInBucket = nullptr;
    e->owner = nullptr;
    if (p->count) --p->count;
}

NpkEntity* find(NpkPackage* p, const std::string& name) { return findNamed(p, name, nameHash(name)); }

// ---- ciphers ----

constexpr uint32_t kDelta = 0x9E3779B9;

void words(const unsigned char* p, uint32_t& v0, uint32_t& v1) {
    v0 = get32(p);
    v1 = get32(p + 4);
}
void unwords(unsigned char* p, uint32_t v0, uint32_t v1) {
    put32(p, v0);
    put32(p + 4, v1);
}

// TEA on one 8-byte block in place, taken as two little-endian words, with 32 rounds. Decryption
// runs the same steps backwards: v1 before v0, and the sum counted down.
void teaBlock(unsigned char* p, const uint32_t k[4], bool encrypt) {
    uint32_t v0, v1;
    words(p, v0, v1);
    if (encrypt) {
        uint32_t sum = 0;
        for (int i = 0; i < 32; ++i) {
            sum += kDelta;
            v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
            v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        }
    } else {
        // The sum that encryption ends with, modulo 2^32: 0xC6EF3720.
        uint32_t sum = kDelta * 32;
        for (int i = 0; i < 32; ++i) {
            v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
            v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
            sum -= kDelta;
        }
    }
    unwords(p, v0, v1);
}

// Corrected Block TEA over one 8-byte block (n = 2: 6 + 52/2 = 32 rounds).
void xxteaBlock(unsigned char* p, const uint32_t k[4], bool encrypt) {
    uint32_t v[2];
    words(p, v[0], v[1]);
    const unsigned n = 2, rounds = 6 + 52 / n;
    // The mixing term for word q, from its neighbours y (next) and z (previous). `e` changes with
    // the sum and so varies the key word from round to round: in the first round the sum is
    // 0x9E3779B9, e is 2, word 0 uses k[2] and word 1 uses k[3].
    auto mx = [&](uint32_t y, uint32_t z, uint32_t sum, unsigned q, unsigned e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(q & 3) ^ e] ^ z));
    };
    if (encrypt) {
        uint32_t sum = 0, z = v[1], y;
        for (unsigned r = 0; r < rounds; ++r) {
            sum += kDelta;
            unsigned e = (sum >> 2) & 3;
            unsigned q;
            for (q = 0; q < n - 1; ++q) {
                y = v[q + 1];
                // z carries the new value on into the next word, so word 1 is mixed with the
                // updated word 0. Decryption has to go through the words in the opposite order for
                // this reason.
                z = v[q] += mx(y, z, sum, q, e);
            }
            y = v[0];
            z = v[n - 1] += mx(y, z, sum, q, e);
        }
    } else {
        // Starts from the sum of the last round and subtracts after each one, so that `e` takes
        // the same values in reverse.
        uint32_t sum = rounds * kDelta, y = v[0], z;
        for (unsigned r = 0; r < rounds; ++r) {
            unsigned e = (sum >> 2) & 3;
            unsigned q;
            for (q = n - 1; q > 0; --q) {
                z = v[q - 1];
                y = v[q] -= mx(y, z, sum, q, e);
            }
            z = v[n - 1];
            y = v[0] -= mx(y, z, sum, q, e);
            sum -= kDelta;
        }
    }
    unwords(p, v[0], v[1]);
}

// The size % 8 trailing bytes, counted down: position n-1 first, 0 last.
void mixTail(unsigned char* data, std::size_t size, const int key[4], const unsigned char constant[8]) {
    // For 11 bytes n is 3: the first trailing byte uses position 2 of the constant and of the key,
    // the last one position 0. The mixing is a plain XOR, so the same call both applies and
    // removes it. Sizes that divide by 8 have no tail and are left alone.
    const std::size_t n = size % 8;
    unsigned char* tail = data + size - n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t pos = n - 1 - i;
        // The remainder keeps the sign of the key word and its low byte is used: a key word of -1
        // gives -1, hence 0xFF. An unsigned remainder would give other bytes and break existing
        // packages.
        const int rem = key[pos % 4] % 255;
        tail[i] = static_cast<unsigned char>(tail[i] ^ constant[pos] ^ static_cast<unsigned char>(rem & 0xFF));
    }
}

// Works in place and handles each 8-byte block on its own, without chaining;
// npk_entity_read_partial() relies on this to decipher from the middle. Without `tail` the size %
// 8 last bytes pass through unchanged, so a reader must use the same setting as the writer did.
void cipher(unsigned char* data, std::size_t size, const int key[4], bool tail, bool tea, bool encrypt) {
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = static_cast<uint32_t>(key[i]);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        if (tea)
            teaBlock(data + i, k, encrypt);
        else
            xxteaBlock(data + i, k, encrypt);
    }
    if (tail) mixTail(data, size, key, tea ? kTeaTail : kXxteaTail);
}

// ---- file access ----

int readError() { return errno == EACCES ? NPK_ERROR_PermissionDenied : NPK_ERROR_FileReadError; }
// These helpers translate errno, so they must run right after the failed call, before another call
// can change it.
int writeError() {
    if (errno == EACCES || errno == EPERM) return NPK_ERROR_PermissionDenied;
    if (errno == ENOSPC) return NPK_ERROR_NotEnoughDiskSpace;
    return NPK_ERROR_FileSaveError;
}
int openError() {
    if (errno == ENOENT) return NPK_ERROR_FileNotFound;
    if (errno == EEXIST) return NPK_ERROR_FileAlreadyExists;
    if (errno == EACCES || errno == EROFS) return NPK_ERROR_ReadOnlyFile;
    return NPK_ERROR_FileOpenError;
}

// The direction is 0 for reading and 1 for writing. The kinds used here are 1 for the table, 2 for
// entity data and local files, 3 for the header and 4 for the step from entity to entity in a
// save.
bool progress(int direction, int kind, const std::string& name, std::size_t done, std::size_t total) {
    return !g_callback || g_callback(direction, kind, name.c_str(), done, total);
}

// Fills the whole buffer or fails; reaching the end of the file early counts as a read error. With
// a callback size of 40000, a read of 100000 bytes asks for 40000, 40000 and 20000, and reports 0,
// 40000, 80000 and 100000 done if each read is complete. pread() leaves the file position alone,
// so a descriptor shared with the caller is not moved.
int readAt(int fd, uint64_t pos, unsigned char* buf, std::size_t n, int kind, const std::string& name) {
    const std::size_t chunk = g_callback && g_callbackSize ? g_callbackSize : n;
    std::size_t done = 0;
    while (done < n) {
        if (!progress(0, kind, name, done, n)) return NPK_ERROR_CancelByCallback;
        std::size_t want = std::min(chunk ? chunk : n, n - done);
        ssize_t got = pread(fd, buf + done, want, static_cast<off_t>(pos + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? readError() : NPK_ERROR_FileReadError;
        done += static_cast<std::size_t>(got);
    }
    if (!progress(0, kind, name, done, n)) return NPK_ERROR_CancelByCallback;
    return NPK_SUCCESS;
}

// Unlike readAt(), writes at the current position of the descriptor and advances it, so callers
// seek first. A short write is carried on from where it stopped.
int writeAll(int fd, const unsigned char* buf, std::size_t n, int kind, const std::string& name) {
    const std::size_t chunk = g_callback && g_callbackSize ? g_callbackSize : n;
    std::size_t done = 0;
    while (done < n) {
        if (!progress(1, kind, name, done, n)) return NPK_ERROR_CancelByCallback;
        std::size_t want = std::min(chunk ? chunk : n, n - done);
        ssize_t put = write(fd, buf + done, want);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return writeError();
        done += static_cast<std::size_t>(put);
    }
    if (!progress(1, kind, name, done, n)) return NPK_ERROR_CancelByCallback;
    return NPK_SUCCESS;
}

// An empty file succeeds with an empty vector. The size is taken once: a file that shrinks
// meanwhile fails in readAt(), and bytes added later are not read. `code` is set only on failure.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& out, int* code) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *code = openError();
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        *code = NPK_ERROR_FileReadError;
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    int r = out.empty() ? NPK_SUCCESS : readAt(fd, 0, out.data(), out.size(), 2, path);
    ::close(fd);
    if (r != NPK_SUCCESS) {
        *code = r;
        return false;
    }
    return true;
}

void freeEntity(NpkEntity* e) { delete e; }

// Splits a deciphered table into entities; all sizes are checked against the
// table and the package.
int parseTable(NpkPackage* p, const unsigned char* t, std::size_t len, uint32_t count, bool oldRecords,
               bool offsetsAfterTable) {
    // `pos` never passes `len`, because the record and the name are each checked before it
    // advances; that keeps the unsigned `len - pos` from wrapping. Entities linked before a
    // failure stay in the package, and the opening functions free them by closing it.
    std::size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (len - pos < kRecord) return NPK_ERROR_NotValidPackage;
        const unsigned char* r = t + pos;
        auto e = new NpkEntity();
        e->offset = get32(r);
        e->size = get32(r + 4);
        e->originalSize = get32(r + 8);
        e->flag = get32(r + 12);
        uint16_t nameLen;
        if (oldRecords) {
            // Version 21 stores a 64-bit count of 100-nanosecond ticks since 1601. Taking off the
            // ticks up to 1970 and dividing by ten million leaves Unix seconds: 116444736020000000
            // becomes 2. Earlier times become 0.
            uint64_t ft = uint64_t(get32(r + 16)) | uint64_t(get32(r + 20)) << 32;
            e->modified =
                ft > 116444736000000000ULL ? static_cast<int64_t>((ft - 116444736000000000ULL) / 10000000ULL) : 0;
        } else {
            e->modified = get32(r + 16);
        }
        nameLen = get16(r + 24);
        pos += kRecord;
        if (nameLen == 0 || len - pos < nameLen) {
            delete e;
            return NPK_ERROR_NotValidPackage;
        }
        e->name.assign(reinterpret_cast<const char*>(t + pos), nameLen);
        pos += nameLen;
        // Equal flags mark the entity as unchanged, so a save may copy its bytes as they are.
        e->newFlag = e->flag;
        // In the current layout the data follows the table, so an offset before the table's end
        // means that the key did not decipher it. With the table at 24 and 100 bytes long, offsets
        // below 124 are refused. A wrong key may also show up earlier, as an impossible name
        // length.
        if (offsetsAfterTable && e->offset < p->tableOffset + len) {
            delete e;
            return NPK_ERROR_InvalidTeaKey;
        }
        // Added in 64 bits, as the sum of two 32-bit values could wrap and look small.
        if (uint64_t(e->offset) + e->size > p->size) {
            delete e;
            return NPK_ERROR_NotValidPackage;
        }
        link(p, e);
    }
    return NPK_SUCCESS;
}

// Reads the header and the table of a package whose fd, base, size and key are already set. It
// returns error codes without recording them; the callers close the package and record the code.
// Versions 21 to 27 are accepted, and the version decides where the table lies and how it is
// enciphered.
int openPackage(NpkPackage* p) {
    if (p->size < 20) return NPK_ERROR_PackageIsNotReady;
    unsigned char h[kHeader] = {};
    int r = readAt(p->fd, p->base, h, 20, 3, p->name);
    if (r != NPK_SUCCESS) return r;
    if (std::memcmp(h, "QVPK", 4) != 0 && std::memcmp(h, "NPAK", 4) != 0) return NPK_ERROR_NotValidPackage;
    p->version = static_cast<int32_t>(get32(h + 4));
    if (p->version <= 20) return NPK_ERROR_OldVersion;
    if (p->version > kWrittenVersion) return NPK_ERROR_NotValidPackage;
    const uint32_t count = get32(h + 8);
    p->tableOffset = get32(h + 12);
    p->dataOffset = get32(h + 16);
    // The time word exists from version 23 on, so only then are four more bytes needed and read.
    if (p->version >= 23) {
        if (p->size < 24) return NPK_ERROR_PackageIsNotReady;
        r = readAt(p->fd, p->base + 20, h + 20, 4, 3, p->name);
        if (r != NPK_SUCCESS) return r;
        p->time = get32(h + 20);
    }
    if (p->tableOffset > p->size) return NPK_ERROR_NotValidPackage;
    // Every entity needs a record and at least one name byte.
    if (count > (p->size - p->tableOffset) / (kRecord + 1)) return NPK_ERROR_NotValidPackage;
    // link() counts the entities again as parseTable() adds them.
    p->count = 0;

    if (p->version <= 23) {
        // Record and name enciphered separately, whole blocks only.
        std::vector<unsigned char> t;
        uint64_t pos = p->tableOffset;
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char rec[kRecord];
            if (pos + kRecord > p->size) return NPK_ERROR_NotValidPackage;
            r = readAt(p->fd, p->base + pos, rec, kRecord, 1, p->name);
            if (r != NPK_SUCCESS) return r;
            // Without the tail only the first 24 of the 28 bytes are enciphered; the name length
            // at 24 is stored in the clear. It is therefore right even with a wrong key, which
            // then shows in the offsets checked below.
            cipher(rec, kRecord, p->key, false, true, false);
            pos += kRecord;
            const uint16_t nameLen = get16(rec + 24);
            if (nameLen == 0 || pos + nameLen > p->size) return NPK_ERROR_NotValidPackage;
            std::vector<unsigned char> name(nameLen);
            r = readAt(p->fd, p->base + pos, name.data(), nameLen, 1, p->name);
            if (r != NPK_SUCCESS) return r;
            cipher(name.data(), nameLen, p->key, false, true, false);
            pos += nameLen;
            // Collects the deciphered pieces in the layout that parseTable() expects, a record
            // directly followed by its name, so both table forms share one parser.
            t.insert(t.end(), rec, rec + kRecord);
            t.insert(t.end(), name.begin(), name.end());
        }
        // The data precedes the table in the old layouts: a wrong key yields
        // offsets at or beyond the table.
        std::size_t len = t.size();
        std::size_t tpos = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (get32(t.data() + tpos) >= p->tableOffset) return NPK_ERROR_InvalidTeaKey;
            tpos += kRecord + get16(t.data() + tpos + 24);
        }
        return parseTable(p, t.data(), len, count, p->version == 21, false);
    }
    std::size_t len;
    uint64_t from;
    if (p->version == kWrittenVersion) {
        // Tested before the subtraction below, which would otherwise wrap to a huge length.
        if (p->size < p->dataOffset || p->dataOffset < p->tableOffset || p->tableOffset < kHeader)
            return NPK_ERROR_PackageIsNotReady;
        len = p->dataOffset - p->tableOffset;
        from = p->tableOffset;
    } else {
        len = static_cast<std::size_t>(p->size - p->tableOffset);
        from = p->tableOffset;
    }
    std::vector<unsigned char> t(len);
    if (len) {
        r = readAt(p->fd, p->base + from, t.data(), len, 1, p->name);
        if (r != NPK_SUCCESS) return r;
    }
    // Version 24 uses TEA without the tail, 25 uses TEA with it, and 26 and 27 use XXTEA with it.
    // The reading of entities has to agree on the tail, which it does by testing for versions
    // above 24.
    const bool tea = p->version <= 25;
    const bool tail = p->version >= 25;
    cipher(t.data(), len, p->key, tail, tea, false);
    if (p->version < kWrittenVersion) {
        // The table runs to the end of the file here; the data precedes it.
        std::size_t tpos = 0;
        // Walks the table once before any entity is made, so that offsets a wrong key has garbled
        // are reported as a key error. The check after each step keeps `len - tpos` from wrapping
        // on the next one.
        for (uint32_t i = 0; i < count; ++i) {
            if (len - tpos < kRecord) return NPK_ERROR_NotValidPackage;
            if (get32(t.data() + tpos) >= p->tableOffset) return NPK_ERROR_InvalidTeaKey;
            tpos += kRecord + get16(t.data() + tpos + 24);
            if (tpos > len) return NPK_ERROR_NotValidPackage;
        }
    }
    r = parseTable(p, t.data(), len, count, false, p->version == kWrittenVersion);
    return r;
}

// The plain bytes of an entity.
int readPlain(NpkEntity* e, std::vector<unsigned char>& out) {
    // An entity added from disk has no stored bytes yet, so its file is the source until a save
    // has written it.
    if (!e->localFile.empty()) {
        int code = NPK_SUCCESS;
        if (!readWholeFile(e->localFile, out, &code)) return code;
        return NPK_SUCCESS;
    }
    out.resize(e->originalSize);
    int r = npk_entity_read(e, out.empty() ? nullptr : out.data());
    // Success is 1. An empty entity has no buffer to pass, and the null-buffer error that this
    // brings counts as success here.
    return r == 1 || (out.empty() && r == NPK_ERROR_BufferIsNull) ? NPK_SUCCESS : r;
}

}  // namespace

// ---- settings and errors ----

void npk_enable_callback(NPK_CALLBACK cb, std::size_t chunkSize) {
    g_callback = cb;
    g_callbackSize = chunkSize;
}
void npk_disable_callback() {
    g_callback = nullptr;
    g_callbackSize = 0;
}
void npk_enable_gluetime(int64_t time) {
    g_glue = true;
    g_glueTime = time;
}
void npk_disable_gluetime() { g_glue = false; }
// Hands the code back, so that a function can record and return it in one statement.
int npk_error(int code) { return g_lastError = code; }
int npk_last_error() { return g_lastError; }

NPK_CSTR npk_error_to_str(int code) {
    // Success is 1 and the failures are negative, so results must be compared with NPK_SUCCESS and
    // not just tested for being nonzero.
    switch (code) {
        case 1: return "SUCCESS";
        case -1: return "ERROR: File not found.";
        case -2: return "ERROR: File open error.";
        case -3: return "ERROR: File save error.";
        case -4: return "ERROR: File read error.";
        case -5: return "ERROR: Permission denied.";
        case -6: return "ERROR: Read only file.";
        case -7: return "ERROR: Fail to get filetime.";
        case -8: return "ERROR: Not valid filename.";
        case -9: return "ERROR: Not valid package.";
        case -10: return "ERROR: Cannot find an entity.";
        case -11: return "ERROR: Cannot create a file.";
        case -12: return "ERROR: Package has no name.";
        case -13: return "ERROR: Package has no version.";
        case -14: return "ERROR: File size is zero.";
        case -15: return "ERROR: Same entity name.";
        case -17: return "ERROR: Fail to set filetime.";
        case -18: return "ERROR: Not valid entity.";
        case -20: return "ERROR: Not valid entity name.";
        case -25: return "ERROR: Package is already opened.";
        case -26: return "ERROR: Package is not opened.";
        case -27: return "ERROR: Same package exists.";
        case -28: return "ERROR: Buffer is not allocated.";
        case -29: return "ERROR: Buffer is null pointer.";
        case -30: return "ERROR: Fail to decompress.";
        case -31: return "ERROR: Buffer is already allocated.";
        case -32: return "ERROR: This is non-static package.";
        case -33: return "ERROR: Need teakey.";
        case -40: return "ERROR: Entity pointer is null.";
        case -41: return "ERROR: Package pointer is null.";
        case -42: return "ERROR: Entity is not in the package.";
        case -43: return "ERROR: Cannot read compressed entity partially.";
        case -44: return "ERROR: Cannot copy string. Source pointer is null.";
        case -45: return "ERROR: Cannot copy string to itself.";
        case -46: return "ERROR: File already exists.";
        case -47: return "ERROR: No entity in the package.";
        case -48: return "ERROR: Offset and size must be aligned by 8 bytes.";
        case -50: return "ERROR: Invalid tea key.";
        case -51: return "ERROR: Entity is not ready.";
        case -52: return "ERROR: Package is not ready.";
        case -100: return "ERROR: Not enough memory.";
        case -101: return "ERROR: Not enough disk space.";
        case -103: return "ERROR: Cannot find the package.";
        case -200: return "ERROR: Canceled by user input.";
        default: return "ERROR: Unrecognized error number.";
    }
}

void npk_log(NPK_CSTR format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // The finished text goes through "%s", so percent signs in it are not taken as a format again.
    eng::logLine("%s", buf);
}

namespace npk {
// These work in place on the caller's buffer. `tail` matters only when n is not a multiple of 8,
// and must then be the same for encrypting and decrypting.
void teaEncrypt(unsigned char* d, std::size_t n, const int key[4], bool tail) { cipher(d, n, key, tail, true, true); }
void teaDecrypt(unsigned char* d, std::size_t n, const int key[4], bool tail) { cipher(d, n, key, tail, true, false); }
void xxteaEncrypt(unsigned char* d, std::size_t n, const int key[4], bool tail) {
    cipher(d, n, key, tail, false, true);
}
void xxteaDecrypt(unsigned char* d, std::size_t n, const int key[4], bool tail) {
    cipher(d, n, key, tail, false, false);
}
}  // namespace npk

// ---- packages ----

namespace {

// The file a save of `target` writes before renaming it over the target.
std::string savePathOf(const std::string& target) { return target + "_"; }

// Opens (creating, owner-only) and locks the save file. A save in progress
// holds the lock for its whole run; another save of the same package is
// refused rather than let it overwrite the first one's file.
int openSaveFile(const std::string& path, int& out) {
    // Another round is needed only when the file behind the name changed between the open and the
    // lock; after four rounds the save is refused.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Opened without truncating, since the file may belong to a save that is still running. A
        // symbolic link under this name is refused, not followed.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return openError();
        // Does not wait for a lock held elsewhere. The lock goes away with its descriptor, so a
        // process that was killed does not leave one behind.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return NPK_ERROR_FileSaveError;
        }
        // The name may have been removed (as a stale file) between the open
        // and the lock: then the file is opened again.
        struct stat byFd, byName;
        // Same inode and device: the locked file is still the one the name leads to. Otherwise the
        // save would write into a file that the later rename does not pick up.
        if (fstat(fd, &byFd) == 0 && ::lstat(path.c_str(), &byName) == 0 && byFd.st_ino == byName.st_ino &&
            byFd.st_dev == byName.st_dev) {
            if (ftruncate(fd, 0) != 0) {
                ::close(fd);
                ::unlink(path.c_str());
                return NPK_ERROR_FileSaveError;
            }
            out = fd;
            return NPK_SUCCESS;
        }
        ::close(fd);
    }
    return NPK_ERROR_FileSaveError;
}

// The save file of a save that was killed is removed; one that a running
// save holds (locked) is left alone.
void removeStaleSaveFile(const std::string& target) {
    const std::string path = savePathOf(target);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    // Getting the lock shows that no save is running on the file. It is removed while the lock is
    // held, so that a save opening it at this moment finds the name changed and tries again.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}

// Syncs the folder so that a rename in it survives a crash. "a/b" gives "a", "/b" gives "/" and a
// bare "b" gives ".". Failures are ignored: by then the new file is complete under its name.
void syncFolderOf(const std::string& file) {
    const std::size_t cut = file.find_last_of('/');
    const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : file.substr(0, cut));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

int npk_package_alloc(NPK_PACKAGE* out, const int key[4]) {
    if (!out) return fail(NPK_ERROR_PackageIsNull);
    if (!key) return fail(NPK_ERROR_NeedSpecifiedTeaKey);
    auto p = new NpkPackage();
    // The key is copied, so the caller's array need not outlive the call.
    std::memcpy(p->key, key, sizeof p->key);
    *out = p;
    return NPK_SUCCESS;
}

// Resets the header fields only; entities, key and descriptor are kept. As the count becomes 0,
// the package should be empty already, which npk_package_clear() sees to.
int npk_package_init(NPK_PACKAGE p) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    p->version = kWrittenVersion;
    p->count = 0;
    p->tableOffset = p->dataOffset = kHeader;
    p->time = 0;
    return NPK_SUCCESS;
}

// Frees the entities without unlinking them one by one, then resets the chains and the index
// together. Pointers to them that the caller still holds become invalid. A package that was
// already empty is not marked as modified.
int npk_package_remove_all_entity(NPK_PACKAGE p) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    NpkEntity* e = p->first;
    while (e) {
        NpkEntity* n = e->next;
        freeEntity(e);
        e = n;
    }
    p->first = p->last = nullptr;
    std::memset(p->bucketFirst, 0, sizeof p->bucketFirst);
    std::memset(p->bucketLast, 0, sizeof p->bucketLast);
    p->byName.clear();
    p->named = 0;
    p->sharedNames = 0;
    if (p->count) p->modified = true;
    p->count = 0;
    return NPK_SUCCESS;
}

// The entities are not freed: they pass to the caller, who has to keep their pointers beforehand,
// since the links between them are cleared.
int npk_package_detach_all_entity(NPK_PACKAGE p) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    while (p->first) unlink(p, p->first);
    p->modified = true;
    return NPK_SUCCESS;
}

int npk_package_clear(NPK_PACKAGE p) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    npk_package_remove_all_entity(p);
    return npk_package_init(p);
}

int npk_package_close(NPK_PACKAGE p) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    npk_package_remove_all_entity(p);
    if (p->fd >= 0 && !p->userFd) ::close(p->fd);
    delete p;
    return NPK_SUCCESS;
}

// Opens a package that occupies `size` bytes from `offset` in a file the caller has open. The
// descriptor stays the caller's and must remain open as long as entities are read from it.
NPK_PACKAGE npk_package_open_with_fd(NPK_CSTR name, int fd, long offset, long size, const int key[4]) {
    if (!key) {
        fail(NPK_ERROR_NeedSpecifiedTeaKey);
        return nullptr;
    }
    if (fd < 0 || offset < 0 || size < 0) {
        fail(NPK_ERROR_FileOpenError);
        return nullptr;
    }
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, key);
    p->fd = fd;
    p->userFd = true;
    p->base = offset;
    p->size = static_cast<uint64_t>(size);
    p->name = name ? name : "";
    int r = openPackage(p);
    if (r != NPK_SUCCESS) {
        // Closing also frees the entities that were linked before the failure. The reason is
        // recorded here, because openPackage() only returns it.
        npk_package_close(p);
        fail(r);
        return nullptr;
    }
    return p;
}

NPK_PACKAGE npk_package_open(NPK_CSTR path, const int key[4]) {
    if (!key) {
        fail(NPK_ERROR_NeedSpecifiedTeaKey);
        return nullptr;
    }
    if (!path) {
        fail(NPK_ERROR_PackageHasNoName);
        return nullptr;
    }
    // Clears away what a killed save may have left beside this package, before the package itself
    // is opened.
    removeStaleSaveFile(path);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(openError());
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        fail(NPK_ERROR_FileReadError);
        return nullptr;
    }
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, key);
    p->fd = fd;
    p->size = static_cast<uint64_t>(st.st_size);
    p->name = path;
    int r = openPackage(p);
    if (r != NPK_SUCCESS) {
        npk_package_close(p);
        fail(r);
        return nullptr;
    }
    return p;
}

NPK_ENTITY npk_package_get_entity(NPK_PACKAGE p, NPK_CSTR name) {
    if (!p) {
        fail(NPK_ERROR_PackageIsNull);
        return nullptr;
    }
    if (!name) {
        fail(NPK_ERROR_NotValidEntityName);
        return nullptr;
    }
    // Backslashes become slashes before the lookup, and the index folds the case, so "UI\Logo"
    // finds "ui/logo". When several entities share a name, the indexed one is returned.
    std::string n = normalise(name);
    if (n.size() >= kMaxName) {
        fail(NPK_ERROR_NotValidEntityName);
        return nullptr;
    }
    NpkEntity* e = find(p, n);
    if (!e) fail(NPK_ERROR_CannotFindEntity);
    return e;
}

NPK_ENTITY npk_package_get_first_entity(NPK_PACKAGE p) {
    if (!p) {
        fail(NPK_ERROR_PackageIsNull);
        return nullptr;
    }
    return p->first;
}

int npk_package_get_entity_count(NPK_PACKAGE p) {
    return p ? static_cast<int>(p->count) : fail(NPK_ERROR_PackageIsNull);
}
int npk_package_get_version(NPK_PACKAGE p) { return p ? p->version : fail(NPK_ERROR_PackageIsNull); }
bool npk_package_is_modified(NPK_PACKAGE p) { return p && p->modified; }

// On success the package takes over the entity and will free it. The entity must not be linked in
// another package, because link() overwrites its chain pointers. On failure it stays with the
// caller.
int npk_package_add_entity(NPK_PACKAGE p, NPK_ENTITY e) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    if (e->name.empty() || e->name.size() >= kMaxName) return fail(NPK_ERROR_NotValidEntityName);
    if (find(p, e->name)) return fail(NPK_ERROR_SameEntityExist);
    link(p, e);
    p->modified = true;
    return NPK_SUCCESS;
}

int npk_package_add_file(NPK_PACKAGE p, NPK_CSTR file, NPK_CSTR name, NPK_ENTITY* out) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!file) return fail(NPK_ERROR_NotValidFilename);
    std::string entityName;
    if (name) {
        entityName = name;
    } else {
        std::string f = file;
        std::size_t cut = f.find_last_of("\\/");
        entityName = cut == std::string::npos ? f : f.substr(cut + 1);
    }
    entityName = normalise(entityName.c_str());
    struct stat st;
    if (stat(file, &st) != 0) return fail(errno == ENOENT ? NPK_ERROR_FileNotFound : NPK_ERROR_FailToGetFiletime);
    auto e = new NpkEntity();
    e->flag = e->newFlag = NPK_ENTITY_REVERSE;
    e->name = entityName;
    e->modified = g_glue ? g_glueTime : static_cast<int64_t>(st.st_mtime);
    e->localFile = file;
    int r = npk_package_add_entity(p, e);
    if (r != NPK_SUCCESS) {
        // The package did not take the entity, so it is still ours to free.
        freeEntity(e);
        return r;
    }
    if (out) *out = e;
    return NPK_SUCCESS;
}

int npk_package_detach_entity(NPK_PACKAGE p, NPK_ENTITY e) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    if (e->owner != p) return fail(NPK_ERROR_EntityIsNotInThePackage);
    // A detached entity has no owner, and its stored bytes can then no longer be read through it;
    // anything needed has to be read before.
    unlink(p, e);
    p->modified = true;
    return NPK_SUCCESS;
}

int npk_package_remove_entity(NPK_PACKAGE p, NPK_ENTITY e) {
    int r = npk_package_detach_entity(p, e);
    if (r == NPK_SUCCESS) freeEntity(e);
    return r;
}

// Writes the data first, then the table, and the header last. The table needs the offsets and
// sizes that npk_entity_write() sets on each entity, and its own length is known in advance from
// the names. The package switches to the new file only after the rename and the reopening have
// succeeded.
int npk_package_save(NPK_PACKAGE p, NPK_CSTR path, bool overwrite) {
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!path) return fail(NPK_ERROR_PackageHasNoName);
    const std::string target = path;
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0) {
        if (!overwrite) return fail(NPK_ERROR_FileAlreadyExists);
    } else if (errno != ENOENT) {
        return fail(openError());
    }
    // Always written beside the target and renamed over it: a save that is
    // killed leaves no partial package under the final name, and an old
    // package stays whole until the new one is complete.
    const std::string writePath = savePathOf(target);
    int fd = -1;
    const int lockError = openSaveFile(writePath, fd);
    if (lockError != NPK_SUCCESS) return fail(lockError);
    // Writing an entity moves it to the new file (offset, sizes, flags) and
    // consumes the file it was added from. A save that does not complete
    // puts every entity back as it was, so the package goes on reading its
    // old file and keeps the added files for the next save.
    struct Saved {
        NpkEntity* e;
        uint32_t offset, size, originalSize, flag, newFlag;
        int64_t modified;
        std::string localFile;
    };
    std::vector<Saved> saved;
    for (NpkEntity* e = p->first; e; e = e->next)
        saved.push_back({e, e->offset, e->size, e->originalSize, e->flag, e->newFlag, e->modified, e->localFile});
    auto restore = [&saved] {
        for (const Saved& s : saved) {
            s.e->offset = s.offset;
            s.e->size = s.size;
            s.e->originalSize = s.originalSize;
            s.e->flag = s.flag;
            s.e->newFlag = s.newFlag;
            s.e->modified = s.modified;
            s.e->localFile = s.localFile;
        }
    };
    // Gives up while the new file is still open: closes and removes it, puts the entities back and
    // records the reason.
    auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(writePath.c_str());
        restore();
        return fail(code);
    };
    uint64_t tableLen = 0;
    uint32_t n = 0;
    // Two names of 10 and 20 bytes make a table of 28 + 10 + 28 + 20 = 86 bytes, so the data
    // starts at 24 + 86 = 110. This must match the table built below byte for byte.
    for (NpkEntity* e = p->first; e; e = e->next, ++n) tableLen += kRecord + e->name.size();
    if (kHeader + tableLen > 0xffffffffULL) return abandon(NPK_ERROR_NotValidPackage);
    const uint32_t dataOffset = static_cast<uint32_t>(kHeader + tableLen);
    // Leaves room for the header and the table, which are filled in afterwards.
    if (lseek(fd, dataOffset, SEEK_SET) < 0) return abandon(NPK_ERROR_FileSaveError);
    // Entities from an older version may be enciphered without the tail, while a reader of the new
    // version expects it. They are therefore decoded and encoded again even when their flags are
    // unchanged.
    const bool force = p->version != kWrittenVersion;
    uint32_t index = 0;
    for (NpkEntity* e = p->first; e; e = e->next, ++index) {
        if (g_callback && !g_callback(1, 4, target.c_str(), index, n)) return abandon(NPK_ERROR_CancelByCallback);
        int r = npk_entity_write(e, fd, force);
        if (r != NPK_SUCCESS) return abandon(r);
    }
    std::vector<unsigned char> table(static_cast<std::size_t>(tableLen));
    std::size_t pos = 0;
    for (NpkEntity* e = p->first; e; e = e->next) {
        unsigned char* r = table.data() + pos;
        // The same layout that parseTable() reads; a change here needs the same change there.
        put32(r, e->offset);
        put32(r + 4, e->size);
        put32(r + 8, e->originalSize);
        put32(r + 12, e->flag);
        put32(r + 16, static_cast<uint32_t>(e->modified));
        put32(r + 20, 0);
        r[24] = static_cast<unsigned char>(e->name.size());
        r[25] = static_cast<unsigned char>(e->name.size() >> 8);
        r[26] = r[27] = 0;
        std::memcpy(r + kRecord, e->name.data(), e->name.size());
        pos += kRecord + e->name.size();
    }
    // XXTEA with the tail, which is what openPackage() uses for the written version.
    cipher(table.data(), table.size(), p->key, true, false, true);
    if (lseek(fd, kHeader, SEEK_SET) < 0) return abandon(NPK_ERROR_FileSaveError);
    int r = table.empty() ? NPK_SUCCESS : writeAll(fd, table.data(), table.size(), 1, target);
    if (r != NPK_SUCCESS) return abandon(r);
    unsigned char h[kHeader];
    std::memcpy(h, "QVPK", 4);
    put32(h + 4, kWrittenVersion);
    put32(h + 8, n);
    put32(h + 12, kHeader);
    put32(h + 16, dataOffset);
    put32(h + 20, static_cast<uint32_t>(std::time(nullptr)));
    // Until the header is written the file begins with zero bytes, so an incomplete file would not
    // pass as a package.
    if (lseek(fd, 0, SEEK_SET) < 0) return abandon(NPK_ERROR_FileSaveError);
    r = writeAll(fd, h, kHeader, 3, target);
    if (r != NPK_SUCCESS) return abandon(r);
    // The bytes must reach the disk before the rename; otherwise a crash could leave the final
    // name on incomplete data.
    if (fsync(fd) != 0) return abandon(NPK_ERROR_FileSaveError);
    struct stat st;
    if (fstat(fd, &st) != 0) return abandon(NPK_ERROR_FileSaveError);
    // A package made meanwhile under a name that was free is not replaced.
    if (!overwrite && ::stat(target.c_str(), &existing) == 0) return abandon(NPK_ERROR_FileAlreadyExists);
    ::close(fd);
    // The descriptor is closed already, so the clean-up is done here and not through abandon().
    if (::rename(writePath.c_str(), target.c_str()) != 0) {
        ::unlink(writePath.c_str());
        restore();
        return fail(NPK_ERROR_FileSaveError);
    }
    // The new name reaches the disk too, not only the new bytes.
    syncFolderOf(target);
    fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // The old file is still open under its descriptor: keep reading it.
        const int code = openError();
        restore();
        return fail(code);
    }
    // The old descriptor is given up only now that the new one is open. The entity offsets already
    // refer to the new file, so fd, base, size and version have to change together with them.
    if (p->fd >= 0 && !p->userFd) ::close(p->fd);
    p->fd = fd;
    p->userFd = false;
    p->base = 0;
    p->size = static_cast<uint64_t>(st.st_size);
    p->version = kWrittenVersion;
    p->count = n;
    p->tableOffset = kHeader;
    p->dataOffset = dataOffset;
    p->time = get32(h + 20);
    p->name = target;
    p->modified = false;
    return NPK_SUCCESS;
}

// ---- entities ----

int npk_entity_alloc(NPK_ENTITY* out) {
    if (!out) return fail(NPK_ERROR_EntityIsNull);
    *out = new NpkEntity();
    (*out)->flag = (*out)->newFlag = NPK_ENTITY_REVERSE;
    return NPK_SUCCESS;
}

int npk_entity_init(NPK_ENTITY e) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    NpkPackage* owner = e->owner;
    // Resetting a linked entity would wipe its chain pointers and leave its neighbours pointing at
    // it, so it has to be detached first.
    if (owner) return fail(NPK_ERROR_NotValidEntity);
    *e = NpkEntity();
    e->flag = e->newFlag = NPK_ENTITY_REVERSE;
    return NPK_SUCCESS;
}

int npk_entity_free(NPK_ENTITY e) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    // An entity in a package is freed by npk_package_remove_entity(), which unlinks it before.
    if (e->owner) return fail(NPK_ERROR_NotValidEntity);
    freeEntity(e);
    return NPK_SUCCESS;
}

NPK_ENTITY npk_entity_next(NPK_ENTITY e) {
    if (!e) {
        fail(NPK_ERROR_EntityIsNull);
        return nullptr;
    }
    return e->next;
}

// For an entity added from disk and not saved yet, these sizes and the offset are still 0.
std::size_t npk_entity_get_size(NPK_ENTITY e) { return e ? e->originalSize : 0; }
std::size_t npk_entity_get_packed_size(NPK_ENTITY e) { return e ? e->size : 0; }
std::size_t npk_entity_get_offset(NPK_ENTITY e) { return e ? e->offset : 0; }
NPK_CSTR npk_entity_get_name(NPK_ENTITY e) { return e ? e->name.c_str() : nullptr; }
uint32_t npk_entity_get_current_flag(NPK_ENTITY e) { return e ? e->flag : 0; }
uint32_t npk_entity_get_new_flag(NPK_ENTITY e) { return e ? e->newFlag : 0; }

// Ready means that the owner has a file open and the stored range lies inside the package; the sum
// is made in 64 bits so that it cannot wrap.
bool npk_entity_is_ready(NPK_ENTITY e) {
    return e && e->owner && e->owner->fd >= 0 && uint64_t(e->offset) + e->size <= e->owner->size;
}

int64_t npk_entity_get_modified_time(NPK_ENTITY e) { return e ? e->modified : 0; }

// Tells whether the two sizes can belong together, without reading the data. npk_entity_read()
// asks before it allocates room for the stored bytes.
bool npk_entity_sizes_fit(NPK_ENTITY e) {
    if (!e) return false;
    if (!e->localFile.empty()) return true;  // sizes come from the file at the next save
    const bool compressed = (e->flag & (NPK_ENTITY_COMPRESS_ZLIB | NPK_ENTITY_COMPRESS_OTHER)) != 0;
    // The writer leaves data under 256 bytes uncompressed but keeps the compression flag, so for
    // small entities the flag alone does not mean compressed.
    if (!compressed || e->originalSize < 256) return e->size == e->originalSize;
    // Deflate never expands one stored byte into more than 1032 plain ones.
    return uint64_t(e->originalSize) <= uint64_t(e->size) * 1032 + 64;
}

// Changes the wanted encoding only. The stored bytes and `flag` stay as they are until the next
// save, so reading goes on working.
int npk_entity_set_flag(NPK_ENTITY e, uint32_t flag) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    if (e->newFlag != flag && e->owner) e->owner->modified = true;
    e->newFlag = flag;
    return NPK_SUCCESS;
}
int npk_entity_add_flag(NPK_ENTITY e, uint32_t flag) {
    return e ? npk_entity_set_flag(e, e->newFlag | flag) : fail(NPK_ERROR_EntityIsNull);
}
int npk_entity_sub_flag(NPK_ENTITY e, uint32_t flag) {
    return e ? npk_entity_set_flag(e, e->newFlag & ~flag) : fail(NPK_ERROR_EntityIsNull);
}

// The buffer must hold originalSize bytes. Data that is not compressed is read straight into it
// and deciphered in place; compressed data is deciphered in a temporary buffer and unpacked from
// there into it.
int npk_entity_read(NPK_ENTITY e, void* buffer) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    NpkPackage* p = e->owner;
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!buffer) return fail(NPK_ERROR_BufferIsNull);
    if (!npk_entity_is_ready(e)) return fail(NPK_ERROR_EntityIsNotReady);
    const uint32_t f = e->flag;
    const bool compressed = (f & (NPK_ENTITY_COMPRESS_ZLIB | NPK_ENTITY_COMPRESS_OTHER)) != 0;
    const bool storedPlain = !compressed || e->originalSize < 256;
    // Stored bytes and plain bytes must agree wherever nothing was compressed.
    if (storedPlain && e->size != e->originalSize) return fail(NPK_ERROR_NotValidEntity);
    if (!npk_entity_sizes_fit(e)) return fail(NPK_ERROR_FailToDecompress);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::vector<unsigned char> temp;
    unsigned char* stored = out;
    if (!storedPlain) {
        temp.resize(e->size);
        stored = temp.data();
    }
    int r = e->size ? readAt(p->fd, p->base + e->offset, stored, e->size, 2, e->name) : NPK_SUCCESS;
    if (r != NPK_SUCCESS) return fail(r);
    const bool tail = p->version > 24;
    // Undone in the reverse order of the writer: XXTEA, then TEA.
    if (f & NPK_ENTITY_ENCRYPT_XXTEA) cipher(stored, e->size, p->key, tail, false, false);
    // NPK_ENTITY_REVERSE tells where TEA was applied: with it after compression, so it is undone
    // here on the stored bytes; without it before compression, so it is undone at the end on the
    // unpacked bytes.
    if ((f & NPK_ENTITY_ENCRYPT_TEA) && (f & NPK_ENTITY_REVERSE)) cipher(stored, e->size, p->key, tail, true, false);
    if (!storedPlain) {
        // Passes the room in the buffer and receives the unpacked length, which must match the
        // table exactly.
        uLongf dest = e->originalSize;
        if (uncompress(out, &dest, temp.data(), e->size) != Z_OK || dest != e->originalSize)
            return fail(NPK_ERROR_FailToDecompress);
    }
    if ((f & NPK_ENTITY_ENCRYPT_TEA) && !(f & NPK_ENTITY_REVERSE))
        cipher(out, e->originalSize, p->key, false, true, false);
    return NPK_SUCCESS;
}

// Reads `size` bytes from `offset` of an uncompressed entity. Compressed ones are refused, since
// their bytes cannot be unpacked from the middle.
int npk_entity_read_partial(NPK_ENTITY e, void* buffer, std::size_t offset, std::size_t size) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    NpkPackage* p = e->owner;
    if (!p) return fail(NPK_ERROR_PackageIsNull);
    if (!buffer) return fail(NPK_ERROR_BufferIsNull);
    const uint32_t f = e->flag;
    if (f & (NPK_ENTITY_COMPRESS_ZLIB | NPK_ENTITY_COMPRESS_OTHER))
        return fail(NPK_ERROR_CantReadCompressedFileByPartial);
    // Written as a subtraction so that a huge offset or size cannot wrap the sum and pass.
    if (offset > e->size || size > e->size - offset) return fail(NPK_ERROR_NotValidEntity);
    const bool toEnd = offset + size == e->size;
    // Enciphered data can be undone only in whole blocks counted from the start. Of an entity of
    // 20 bytes, offset 16 with size 4 is accepted because it reaches the end, while offset 0 with
    // size 4 is refused. An aligned offset also leaves size % 8 the same as for the whole entity,
    // so the tail positions agree.
    if ((f & (NPK_ENTITY_ENCRYPT_XXTEA | NPK_ENTITY_ENCRYPT_TEA)) && (offset % 8 != 0 || (size % 8 != 0 && !toEnd)))
        return fail(NPK_ERROR_ReadOffsetAlign);
    if (!npk_entity_is_ready(e)) return fail(NPK_ERROR_EntityIsNotReady);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int r = size ? readAt(p->fd, p->base + e->offset + offset, out, size, 2, e->name) : NPK_SUCCESS;
    if (r != NPK_SUCCESS) return fail(r);
    // The tail was mixed by the writer only for the passes that use it, and
    // only the part that reaches the end holds the tail.
    const bool tail = p->version > 24 && toEnd;
    if (f & NPK_ENTITY_ENCRYPT_XXTEA) cipher(out, size, p->key, tail, false, false);
    if (f & NPK_ENTITY_ENCRYPT_TEA) cipher(out, size, p->key, tail && (f & NPK_ENTITY_REVERSE), true, false);
    return NPK_SUCCESS;
}

int npk_entity_export(NPK_ENTITY e, NPK_CSTR path, bool overwrite) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    if (!path) return fail(NPK_ERROR_NotValidFilename);
    std::vector<unsigned char> data;
    // Done before the file is created, so an entity that cannot be read leaves no empty file
    // behind.
    int r = readPlain(e, data);
    if (r != NPK_SUCCESS) return fail(r);
    // The first open succeeds only for a new file, created for the owner alone. An existing one is
    // emptied and written anew only when `overwrite` is set.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && overwrite) fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(openError());
    r = data.empty() ? NPK_SUCCESS : writeAll(fd, data.data(), data.size(), 2, e->name);
    ::close(fd);
    if (r != NPK_SUCCESS) return fail(r);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // The access time is left alone; only the modification time is set, from the entity. If that
    // fails, an error is returned although the contents are already written.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(e->modified);
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, path, times, 0) != 0) return fail(NPK_ERROR_FailToSetFiletime);
    return NPK_SUCCESS;
}

// Encodes the entity by newFlag and writes it at the current position of `fd`, then makes the
// entity describe the new bytes. The plain bytes come from a local file or from decoding the
// stored ones; unchanged entities are copied still encoded. Some fields change before the write
// has succeeded, so the caller must keep a copy to go back to, as npk_package_save() does.
int npk_entity_write(NPK_ENTITY e, int fd, bool force) {
    if (!e) return fail(NPK_ERROR_EntityIsNull);
    if (fd < 0) return fail(NPK_ERROR_FileSaveError);
    std::vector<unsigned char> data;
    int key[4] = {0, 0, 0, 0};
    if (e->owner) std::memcpy(key, e->owner->key, sizeof key);
    uint32_t newFlag = e->newFlag;
    if (!e->localFile.empty()) {
        int code = NPK_SUCCESS;
        struct stat st;
        if (!readWholeFile(e->localFile, data, &code)) return fail(code);
        if (data.empty()) return fail(NPK_ERROR_ZeroFileSize);
        if (data.size() > 0xffffffffULL) return fail(NPK_ERROR_NotValidEntity);
        e->originalSize = static_cast<uint32_t>(data.size());
        if (stat(e->localFile.c_str(), &st) == 0) e->modified = g_glue ? g_glueTime : static_cast<int64_t>(st.st_mtime);
        // From here on the entity counts as stored in the package. The path would be lost on a
        // later failure if npk_package_save() had not kept it.
        e->localFile.clear();
    } else if (!force && e->flag == e->newFlag) {
        // The encoding stays the same, so the stored bytes are copied as they are and the steps up
        // to `store` are skipped.
        if (!e->owner || !npk_entity_is_ready(e)) return fail(NPK_ERROR_EntityIsNotReady);
        data.resize(e->size);
        int r =
            e->size ? readAt(e->owner->fd, e->owner->base + e->offset, data.data(), e->size, 2, e->name) : NPK_SUCCESS;
        if (r != NPK_SUCCESS) return fail(r);
        goto store;
    } else {
        // Decodes by the old `flag`, with the old offset and size, which are replaced only at the
        // end.
        int r = readPlain(e, data);
        if (r != NPK_SUCCESS) return fail(r);
    }
    // TEA before compression, without the tail, to match the last step of npk_entity_read().
    if ((newFlag & NPK_ENTITY_ENCRYPT_TEA) && !(newFlag & NPK_ENTITY_REVERSE))
        cipher(data.data(), data.size(), key, false, true, true);
    if ((newFlag & NPK_ENTITY_COMPRESS_ZLIB) && data.size() >= 256) {
        // Room for data that does not shrink: 1000 bytes get a buffer of 1112.
        std::vector<unsigned char> packed(static_cast<std::size_t>(static_cast<double>(data.size()) * 1.1 + 12));
        uLongf n = packed.size();
        // The packed form is kept only when it is smaller. Otherwise the flag is dropped, because
        // a reader would try to unpack plain bytes of 256 or more that still carried it.
        if (compress(packed.data(), &n, data.data(), static_cast<uLong>(data.size())) == Z_OK && n < data.size()) {
            packed.resize(n);
            data.swap(packed);
        } else {
            newFlag &= ~NPK_ENTITY_COMPRESS_ZLIB;
        }
    }
    newFlag &= ~NPK_ENTITY_COMPRESS_OTHER;  // written only as zlib
    if ((newFlag & NPK_ENTITY_ENCRYPT_TEA) && (newFlag & NPK_ENTITY_REVERSE))
        cipher(data.data(), data.size(), key, true, true, true);
    // Applied last, so a reader undoes it first. The tail is used here because the written version
    // is above 24.
    if (newFlag & NPK_ENTITY_ENCRYPT_XXTEA) cipher(data.data(), data.size(), key, true, false, true);
store : {
    off_t at = lseek(fd, 0, SEEK_CUR);
    // Offsets and sizes are 32-bit fields in the table, so data starting beyond 4 GiB cannot be
    // described. The position serves directly as the offset, which holds for a package that starts
    // at the beginning of the file.
    if (at < 0 || at > 0xffffffffLL || data.size() > 0xffffffffULL) return fail(NPK_ERROR_FileSaveError);
    int r = data.empty() ? NPK_SUCCESS : writeAll(fd, data.data(), data.size(), 2, e->name);
    if (r != NPK_SUCCESS) return fail(r);
    // Set only after the write has succeeded. The flags stored are those really applied, which can
    // differ from the ones asked for when compression did not pay.
    e->offset = static_cast<uint32_t>(at);
    e->size = static_cast<uint32_t>(data.size());
    e->flag = e->newFlag = newFlag;
    return NPK_SUCCESS;
}
}
