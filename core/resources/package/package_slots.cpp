/*
 * Keeps a fixed table of open packages that callers address by a small integer, next to one-shot
 * functions that open a package, act on it and close it without touching the table. packageOpen
 * fills an entry, the other slot calls reach it through slotAt, and packageClose saves what
 * changed and frees it. The one-shot functions that change a package save it before closing their
 * handle. Both paths get the key from getPackagekey, so a package is written and read with the
 * same four words.
 */
#include "core/resources/package/package_slots.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "core/resources/codec/key_tables.h"

PackageSlot gPackageInfo[kPackageSlots] = {};

namespace {

// Runs before main, because a zeroed entry has index 0 and slotAt would take it for an occupied
// slot.
struct SlotsInit {
    SlotsInit() {
        for (PackageSlot& s : gPackageInfo) {
            s.index = -1;
            s.keyId = -1;
            std::memset(s.path, 0, sizeof s.path);
            s.handle = nullptr;
        }
    }
} g_slotsInit;

// A slot whose open failed is still occupied and is returned with a null handle, so callers test
// the handle as well.
PackageSlot* slotAt(int slot) {
    if (slot < 0 || slot >= kPackageSlots || gPackageInfo[slot].index == -1) return nullptr;
    return &gPackageInfo[slot];
}

// Twelve decimal digits can exceed 32 bits: read wide, keep the low word.
int keyWord(const std::string& text) {
    // The cast to 32 bits keeps the value modulo 2^32: the text "4294967301" gives 5.
    return static_cast<int>(static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10)));
}

NPK_PACKAGE openWithKey(const char* path, int keyId) {
    int key[4];
    getPackagekey(keyId, key);
    return npk_package_open(path, key);
}

}  // namespace

void getPackagekey(int keyId, int out[4]) {
    auto t = keys::current();
    // The second modulo brings negative ids into range: with 512 entries, -1 gives -1, then 511,
    // and 511 is used.
    const int i = ((keyId % keys::kEntries) + keys::kEntries) % keys::kEntries;
    // The first table supplies two of the four words. packageCreate and openWithKey both depend on
    // this layout, so changing it changes which packages can be opened.
    out[0] = out[1] = keyWord(t->pkg[0][i]);
    out[2] = keyWord(t->pkg[1][i]);
    out[3] = keyWord(t->pkg[2][i]);
}

int packageOpen(const char* path, int keyId) {
    // The longest accepted path is 1023 characters, which leaves room for the terminator that
    // strcpy writes below.
    if (!path || std::strlen(path) >= kPackagePathMax) return -1;
    // The same path and key id share one slot with no use count, so a single packageClose ends it
    // for every holder. Paths are compared as text, and two spellings of one file take two slots.
    for (int i = 0; i < kPackageSlots; ++i) {
        const PackageSlot& s = gPackageInfo[i];
        if (s.index != -1 && s.keyId == keyId && std::strcmp(s.path, path) == 0) return i;
    }
    for (int i = 0; i < kPackageSlots; ++i) {
        PackageSlot& s = gPackageInfo[i];
        if (s.index != -1) continue;
        s.index = i;
        s.keyId = keyId;
        std::memset(s.path, 0, sizeof s.path);
        std::strcpy(s.path, path);
        // A failed open still takes the slot and returns its number. Later calls find that entry
        // again and do not retry until packageClose frees it.
        s.handle = openWithKey(path, keyId);
        return i;
    }
    return -1;
}

bool packageHaveFile(int slot, const char* name) {
    PackageSlot* s = slotAt(slot);
    return s && s->handle && name && npk_package_get_entity(s->handle, name) != nullptr;
}

int packageReadFile(int slot, const char* name, void* buffer, std::size_t* size) {
    PackageSlot* s = slotAt(slot);
    if (!s || !s->handle || !name) return 0;
    NPK_ENTITY e = npk_package_get_entity(s->handle, name);
    // A size the stored bytes cannot yield is damage: report no entity
    // rather than have the caller allocate it.
    if (!e || !npk_entity_sizes_fit(e)) return 0;
    // The caller's buffer must hold the whole plain size, found by a first call with a null
    // buffer. The size argument is only written, and is not read as a capacity.
    if (buffer && npk_entity_get_size(e) > 0 && npk_entity_read(e, buffer) != NPK_SUCCESS) return 0;
    if (size) *size = npk_entity_get_size(e);
    return 1;
}

int packageWriteFile(int slot, const char* name, const char* sourcePath) {
    PackageSlot* s = slotAt(slot);
    if (!s || !s->handle || !name || !sourcePath) return 0;
    // An existing name is refused, not overwritten. To replace an entry, call packageDeleteFile
    // first.
    if (npk_package_get_entity(s->handle, name)) return 0;
    NPK_ENTITY e = nullptr;
    if (npk_package_add_file(s->handle, sourcePath, name, &e) != NPK_SUCCESS) return 0;
    // The same flag value packageAddFile uses when neither compression nor enciphering is asked
    // for.
    npk_entity_set_flag(e, 0);
    return 1;
}

int packageDeleteFile(int slot, const char* name) {
    PackageSlot* s = slotAt(slot);
    if (!s || !s->handle || !name) return 0;
    NPK_ENTITY e = npk_package_get_entity(s->handle, name);
    if (!e) return 0;
    return npk_package_remove_entity(s->handle, e) == NPK_SUCCESS ? 1 : 0;
}

int packageClose(int slot) {
    PackageSlot* s = slotAt(slot);
    if (!s) return 0;
    bool saved = true;
    // Saving needs both the handle and the stored path, so it comes before the close and before
    // the fields are reset. A slot without a handle is freed and counts as success.
    if (s->handle) {
        // Unchanged packages are not rewritten: a read-only use never touches
        // the file (and its digest stays the same).
        if (npk_package_is_modified(s->handle)) saved = npk_package_save(s->handle, s->path, true) == NPK_SUCCESS;
        npk_package_close(s->handle);
    }
    s->index = -1;
    s->keyId = -1;
    std::memset(s->path, 0, sizeof s->path);
    s->handle = nullptr;
    // The slot is freed either way; a write-back that failed is not success
    // (the file on disk is the old one, the library's last error says why).
    return saved ? 1 : 0;
}

int packageCreate(const char* path, int* keyId) {
    if (!path) return 0;
    // An id of -1 asks for a random one from 0 to kEntries - 1. It is written back so that the
    // caller can open the package later.
    int id = keyId ? *keyId : -1;
    if (id == -1) {
        // A generator of our own, so the C library's sequence is not reseeded.
        std::minstd_rand gen(static_cast<uint32_t>(std::time(nullptr)));
        id = static_cast<int>(gen() % keys::kEntries);
        if (keyId) *keyId = id;
    }
    int key[4];
    getPackagekey(id, key);
    NPK_PACKAGE p = nullptr;
    if (npk_package_alloc(&p, key) != NPK_SUCCESS) return 0;
    int r = npk_package_save(p, path, true);
    npk_package_close(p);
    return r == NPK_SUCCESS ? 1 : 0;
}

int packageOpenFile(const char* path, const char* name, int keyId, void* buffer, std::size_t* size) {
    if (!path || !name) return 0;
    NPK_PACKAGE p = openWithKey(path, keyId);
    if (!p) return 0;
    NPK_ENTITY e = npk_package_get_entity(p, name);
    if (e && !npk_entity_sizes_fit(e)) e = nullptr;  // damaged: no size to allocate
    // Without a buffer this is a size query: a missing entry still returns 1, with a size of 0.
    // With a buffer a missing entry returns 0 and the size is left alone.
    int ok = 1;
    if (buffer) {
        ok = e && (npk_entity_get_size(e) == 0 || npk_entity_read(e, buffer) == NPK_SUCCESS) ? 1 : 0;
        if (ok && size) *size = npk_entity_get_size(e);
    } else if (size) {
        *size = e ? npk_entity_get_size(e) : 0;
    }
    npk_package_close(p);
    return ok;
}

bool packageIsExistFile(const char* path, const char* name, int keyId) {
    if (!path || !name) return false;
    NPK_PACKAGE p = openWithKey(path, keyId);
    if (!p) return false;
    bool found = npk_package_get_entity(p, name) != nullptr;
    npk_package_close(p);
    return found;
}

int packageRemoveFile(const char* path, const char* name, int keyId) {
    if (!path || !name) return 0;
    NPK_PACKAGE p = openWithKey(path, keyId);
    if (!p) return 0;
    NPK_ENTITY e = npk_package_get_entity(p, name);
    int ok = 0;
    // The file is rewritten only after an entry was really removed, so an unknown name leaves it
    // untouched and returns 0.
    if (e && npk_package_remove_entity(p, e) == NPK_SUCCESS) ok = npk_package_save(p, path, true) == NPK_SUCCESS;
    npk_package_close(p);
    return ok;
}

int packageAddFile(const char* path, const char* name, const char* sourcePath, bool compress, bool encipher,
                   int keyId) {
    if (!path || !name || !sourcePath) return 0;
    NPK_PACKAGE p = openWithKey(path, keyId);
    if (!p) return 0;
    int ok = 0;
    NPK_ENTITY e = nullptr;
    if (!npk_package_get_entity(p, name) && npk_package_add_file(p, sourcePath, name, &e) == NPK_SUCCESS) {
        // The flag for both options is the union of the single ones: 0x101000 | 0x100010 is
        // 0x101010. It has to be set before the save below so that the package is written with it.
        uint32_t flag = 0;
        if (compress && encipher)
            flag = 0x101010;
        else if (compress)
            flag = 0x101000;
        else if (encipher)
            flag = 0x100010;
        npk_entity_set_flag(e, flag);
        ok = npk_package_save(p, path, true) == NPK_SUCCESS;
    }
    npk_package_close(p);
    return ok;
}
