#include "core/resources/package/npk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <cstring>

#include "package_fixture.h"

using namespace pkgtest;

namespace {

// Saves one entity with `flags` from `plain` and reopens the package.
NPK_PACKAGE saveOne(const std::string& dir, const Bytes& plain, uint32_t flags, const std::string& name = "e.bin") {
    const std::string src = dir + "src.bin", pkg = dir + "one.dat";
    writeFile(src, plain);
    NPK_PACKAGE p = nullptr;
    EXPECT_EQ(npk_package_alloc(&p, kKey), 1);
    NPK_ENTITY e = nullptr;
    EXPECT_EQ(npk_package_add_file(p, src.c_str(), name.c_str(), &e), 1);
    npk_entity_set_flag(e, flags);
    EXPECT_EQ(npk_package_save(p, pkg.c_str(), true), 1);
    npk_package_close(p);
    return npk_package_open(pkg.c_str(), kKey);
}

}  // namespace

// Guards every flag combination the writer produces against lost or altered
// data, and the stored-flag rules: small zlib entities stay stored with the
// flag, incompressible ones lose it but keep their cipher flags.
TEST(Npk, FlagCombinationsRoundTrip) {
    const std::string dir = tempDir("flags");
    const uint32_t flagSets[] = {0,        0x100000, 0x101000, 0x100010, 0x101010,
                                 0x100100, 0x101100, 0x000100, 0x001100, 0x100110};
    struct Data {
        const char* what;
        Bytes bytes;
    } inputs[] = {{"13", repetitive(13)},
                  {"200", repetitive(200)},
                  {"text", repetitive(5000)},
                  {"random", randomBytes(5000)},
                  {"one", Bytes{7}}};
    for (uint32_t flags : flagSets) {
        for (const Data& in : inputs) {
            NPK_PACKAGE p = saveOne(dir, in.bytes, flags);
            ASSERT_TRUE(p) << std::hex << flags << " " << in.what;
            NPK_ENTITY e = npk_package_get_entity(p, "e.bin");
            ASSERT_TRUE(e);
            EXPECT_EQ(readEntity(e), in.bytes) << std::hex << flags << " " << in.what;
            uint32_t stored = npk_entity_get_current_flag(e);
            const bool zlib = flags & 0x1000;
            if (zlib && std::string(in.what) == "random")
                EXPECT_EQ(stored, flags & ~0x1000u);
            else
                EXPECT_EQ(stored, flags);
            if (zlib && std::string(in.what) == "text") {
                EXPECT_LT(npk_entity_get_packed_size(e), 1000u);
            } else {
                EXPECT_EQ(npk_entity_get_packed_size(e), in.bytes.size());
            }
            npk_package_close(p);
        }
    }
}

// Guards the tail rules: an XXTEA entity's 5 tail bytes are mixed (and
// restored), a TEA-before-compression entity keeps them in clear.
TEST(Npk, TailBytes) {
    const std::string dir = tempDir("tail");
    Bytes plain = repetitive(13);
    for (uint32_t flags : {0x100010u, 0x000100u}) {
        NPK_PACKAGE p = saveOne(dir, plain, flags);
        ASSERT_TRUE(p);
        NPK_ENTITY e = npk_package_get_entity(p, "e.bin");
        Bytes file = readFile(dir + "one.dat");
        const std::size_t at = npk_entity_get_offset(e);
        Bytes tail(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 13));
        Bytes clear(plain.begin() + 8, plain.end());
        if (flags == 0x100010u)
            EXPECT_NE(tail, clear);
        else
            EXPECT_EQ(tail, clear);
        EXPECT_NE(Bytes(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + 8)),
                  Bytes(plain.begin(), plain.begin() + 8));
        EXPECT_EQ(readEntity(e), plain);
        // Partial reads: the whole entity, and the first block only.
        Bytes part(13);
        EXPECT_EQ(npk_entity_read_partial(e, part.data(), 0, 13), 1);
        EXPECT_EQ(part, plain);
        EXPECT_EQ(npk_entity_read_partial(e, part.data(), 0, 8), 1);
        EXPECT_EQ(Bytes(part.begin(), part.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
        EXPECT_EQ(npk_entity_read_partial(e, part.data(), 4, 8), NPK_ERROR_ReadOffsetAlign);
        npk_package_close(p);
    }
    NPK_PACKAGE z = saveOne(dir, repetitive(3000), 0x101000);
    Bytes part(8);
    EXPECT_EQ(npk_entity_read_partial(npk_package_get_entity(z, "e.bin"), part.data(), 0, 8),
              NPK_ERROR_CantReadCompressedFileByPartial);
    npk_package_close(z);
}

// Guards look-ups by name above and below the hash switch: backslashes and
// letter case do not matter, and the 257th entity moves look-ups to buckets.
TEST(Npk, LookupAcrossTheHashSwitch) {
    const std::string dir = tempDir("hash");
    const std::string src = dir + "x.txt";
    writeText(src, "x");
    NPK_PACKAGE p = nullptr;
    ASSERT_EQ(npk_package_alloc(&p, kKey), 1);
    ASSERT_EQ(npk_package_add_file(p, src.c_str(), "Data/A.TXT", nullptr), 1);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(npk_package_add_file(p, src.c_str(), ("f" + std::to_string(i)).c_str(), nullptr), 1);
    EXPECT_EQ(npk_package_get_entity_count(p), 256);
    EXPECT_TRUE(npk_package_get_entity(p, "data\\a.txt"));
    EXPECT_EQ(npk_package_add_file(p, src.c_str(), "DATA\\a.txt", nullptr), NPK_ERROR_SameEntityExist);
    ASSERT_EQ(npk_package_add_file(p, src.c_str(), "f256", nullptr), 1);
    EXPECT_TRUE(npk_package_get_entity(p, "data\\a.txt"));
    EXPECT_TRUE(npk_package_get_entity(p, "F256"));
    EXPECT_FALSE(npk_package_get_entity(p, "f257"));
    EXPECT_EQ(npk_last_error(), NPK_ERROR_CannotFindEntity);
    ASSERT_EQ(npk_package_save(p, (dir + "many.dat").c_str(), true), 1);
    npk_package_close(p);
    NPK_PACKAGE q = npk_package_open((dir + "many.dat").c_str(), kKey);
    ASSERT_TRUE(q);
    EXPECT_EQ(npk_package_get_entity_count(q), 257);
    EXPECT_EQ(readEntity(npk_package_get_entity(q, "data/A.txt")), Bytes{'x'});
    EXPECT_TRUE(npk_package_get_entity(q, "f128"));
    std::string longName(512, 'a');
    EXPECT_FALSE(npk_package_get_entity(q, longName.c_str()));
    EXPECT_EQ(npk_last_error(), NPK_ERROR_NotValidEntityName);
    npk_package_close(q);
}

// Guards the error codes callers see for misuse and for files that are not
// packages.
TEST(Npk, ErrorCodes) {
    const std::string dir = tempDir("errors");
    EXPECT_FALSE(npk_package_open((dir + "missing.dat").c_str(), kKey));
    EXPECT_EQ(npk_last_error(), NPK_ERROR_FileNotFound);
    EXPECT_FALSE(npk_package_open((dir + "missing.dat").c_str(), nullptr));
    EXPECT_EQ(npk_last_error(), NPK_ERROR_NeedSpecifiedTeaKey);
    struct Case {
        const char* what;
        Bytes file;
        int code;
    } cases[] = {
        {"short", Bytes(10, 0), NPK_ERROR_PackageIsNotReady},
        {"signature",
         [] {
             Bytes b = buildRaw(27, {});
             b[0] = 'X';
             return b;
         }(),
         NPK_ERROR_NotValidPackage},
        {"version 20",
         [] {
             Bytes b = buildRaw(27, {});
             put32(b, 4, 20);
             return b;
         }(),
         NPK_ERROR_OldVersion},
    };
    for (const Case& k : cases) {
        writeFile(dir + "bad.dat", k.file);
        EXPECT_FALSE(npk_package_open((dir + "bad.dat").c_str(), kKey)) << k.what;
        EXPECT_EQ(npk_last_error(), k.code) << k.what;
    }
    EXPECT_EQ(npk_package_save(nullptr, "x", true), NPK_ERROR_PackageIsNull);
    EXPECT_EQ(npk_entity_read(nullptr, nullptr), NPK_ERROR_EntityIsNull);
    EXPECT_STREQ(npk_error_to_str(-9), "ERROR: Not valid package.");
    EXPECT_STREQ(npk_error_to_str(-255), "ERROR: Unrecognized error number.");
    EXPECT_STREQ(npk_error_to_str(1), "SUCCESS");

    NPK_PACKAGE a = nullptr, b = nullptr;
    npk_package_alloc(&a, kKey);
    npk_package_alloc(&b, kKey);
    writeText(dir + "f.txt", "f");
    NPK_ENTITY e = nullptr;
    ASSERT_EQ(npk_package_add_file(a, (dir + "f.txt").c_str(), nullptr, &e), 1);
    EXPECT_STREQ(npk_entity_get_name(e), "f.txt");
    EXPECT_EQ(npk_package_remove_entity(b, e), NPK_ERROR_EntityIsNotInThePackage);
    EXPECT_EQ(npk_package_add_file(a, (dir + "none.txt").c_str(), nullptr, nullptr), NPK_ERROR_FileNotFound);
    ASSERT_EQ(npk_package_save(a, (dir + "a.dat").c_str(), false), 1);
    EXPECT_EQ(npk_package_save(a, (dir + "a.dat").c_str(), false), NPK_ERROR_FileAlreadyExists);
    writeText(dir + "empty.txt", "");
    ASSERT_EQ(npk_package_add_file(b, (dir + "empty.txt").c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(npk_package_save(b, (dir + "b.dat").c_str(), true), NPK_ERROR_ZeroFileSize);
    EXPECT_FALSE(exists(dir + "b.dat"));
    npk_package_close(a);
    npk_package_close(b);

    // A wrong key finds nothing usable.
    int other[4] = {1, 2, 3, 4};
    NPK_PACKAGE w = npk_package_open((dir + "a.dat").c_str(), other);
    if (w) {
        EXPECT_FALSE(npk_package_get_entity(w, "f.txt"));
        npk_package_close(w);
    } else {
        EXPECT_TRUE(npk_last_error() == NPK_ERROR_NotValidPackage || npk_last_error() == NPK_ERROR_InvalidTeaKey);
    }
}

// Guards against trusting the table: counts, name lengths, offsets and sizes
// that do not fit, and uncompressed entities whose stored and plain sizes
// differ, are refused instead of read past a buffer.
TEST(Npk, HostileTablesAreRefused) {
    const std::string dir = tempDir("hostile");
    Bytes plain = repetitive(40);
    const std::vector<RawEntity> good = {{"a.txt", plain, 40, 0}};
    writeFile(dir + "good.dat", buildRaw(27, good));
    NPK_PACKAGE g = npk_package_open((dir + "good.dat").c_str(), kKey);
    ASSERT_TRUE(g);
    EXPECT_EQ(readEntity(npk_package_get_entity(g, "a.txt")), plain);
    npk_package_close(g);

    struct Case {
        const char* what;
        Bytes file;
        bool opens;  // refused at open (false) or at the entity read (true)
    } cases[] = {
        {"count beyond table",
         [&] {
             Bytes b = buildRaw(27, good);
             put32(b, 8, 2);
             return b;
         }(),
         false},
        {"huge count",
         [&] {
             Bytes b = buildRaw(27, good);
             put32(b, 8, 0x7fffffff);
             return b;
         }(),
         false},
        {"data offset past file",
         [&] {
             Bytes b = buildRaw(27, good);
             put32(b, 16, 0xfffffff0);
             return b;
         }(),
         false},
        {"stored past file",
         [&] {
             Bytes b = buildRaw(27, good);
             b.resize(b.size() - 10);
             return b;
         }(),
         false},
        {"plain larger than stored", buildRaw(27, {{"a.txt", plain, 4000, 0}}), true},
        {"plain smaller than stored", buildRaw(27, {{"a.txt", plain, 4, 0}}), true},
        {"small zlib entity sizes differ", buildRaw(27, {{"a.txt", plain, 39, 0x1000}}), true},
        {"zlib garbage", buildRaw(27, {{"a.txt", randomBytes(300), 600, 0x1000}}), true},
    };
    for (const Case& k : cases) {
        writeFile(dir + "bad.dat", k.file);
        NPK_PACKAGE p = npk_package_open((dir + "bad.dat").c_str(), kKey);
        if (!k.opens) {
            EXPECT_FALSE(p) << k.what;
            if (p) npk_package_close(p);
            continue;
        }
        ASSERT_TRUE(p) << k.what;
        NPK_ENTITY e = npk_package_get_entity(p, "a.txt");
        ASSERT_TRUE(e) << k.what;
        Bytes buf(npk_entity_get_size(e) + 16, 0xCC);
        EXPECT_LT(npk_entity_read(e, buf.data()), 0) << k.what;
        for (std::size_t i = npk_entity_get_size(e); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xCC) << k.what;
        npk_package_close(p);
    }
}

// Guards reading of the older versions: tables at the end (TEA, TEA with
// tail, XXTEA with tail) and records enciphered one by one; saving rewrites
// them as version 27.
TEST(Npk, OlderVersionsRead) {
    const std::string dir = tempDir("legacy");
    Bytes a = repetitive(21), b = randomBytes(300);
    for (int version : {22, 23, 24, 25, 26, 27}) {
        writeFile(dir + "old.dat", buildRaw(version, {{"a.txt", a, 21, 0}, {"dir/b.bin", b, 300, 0}}));
        NPK_PACKAGE p = npk_package_open((dir + "old.dat").c_str(), kKey);
        ASSERT_TRUE(p) << version << " " << npk_last_error();
        EXPECT_EQ(npk_package_get_version(p), version);
        EXPECT_EQ(readEntity(npk_package_get_entity(p, "A.TXT")), a) << version;
        EXPECT_EQ(readEntity(npk_package_get_entity(p, "dir\\b.bin")), b) << version;
        ASSERT_EQ(npk_package_save(p, (dir + "old.dat").c_str(), true), 1);
        EXPECT_EQ(npk_package_get_version(p), 27);
        npk_package_close(p);
        NPK_PACKAGE q = npk_package_open((dir + "old.dat").c_str(), kKey);
        ASSERT_TRUE(q);
        EXPECT_EQ(readEntity(npk_package_get_entity(q, "dir/b.bin")), b);
        npk_package_close(q);
    }
}

// Guards saving over an existing package: the new file goes beside it and is
// renamed into place (no "_" file left, the package reads on from the new
// file), and a save cancelled part way leaves the old package intact.
TEST(Npk, SaveReplacesSafely) {
    const std::string dir = tempDir("save");
    const std::string pkg = dir + "p.dat";
    Bytes one = repetitive(500), two = randomBytes(700);
    writeFile(dir + "one.bin", one);
    writeFile(dir + "two.bin", two);
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, kKey);
    npk_package_add_file(p, (dir + "one.bin").c_str(), nullptr, nullptr);
    ASSERT_EQ(npk_package_save(p, pkg.c_str(), true), 1);
    EXPECT_FALSE(npk_package_is_modified(p));
    npk_package_add_file(p, (dir + "two.bin").c_str(), nullptr, nullptr);
    EXPECT_TRUE(npk_package_is_modified(p));
    ASSERT_EQ(npk_package_save(p, pkg.c_str(), true), 1);
    EXPECT_FALSE(exists(pkg + "_"));
    EXPECT_EQ(readEntity(npk_package_get_entity(p, "one.bin")), one);
    EXPECT_EQ(readEntity(npk_package_get_entity(p, "two.bin")), two);
    const Bytes before = readFile(pkg);

    npk_entity_set_flag(npk_package_get_entity(p, "one.bin"), 0x101010);
    npk_enable_callback(
        [](int, int kind, const char*, std::size_t done, std::size_t) { return !(kind == 4 && done == 1); }, 0);
    EXPECT_EQ(npk_package_save(p, pkg.c_str(), true), NPK_ERROR_CancelByCallback);
    npk_disable_callback();
    EXPECT_EQ(readFile(pkg), before);
    EXPECT_FALSE(exists(pkg + "_"));
    npk_package_close(p);
    NPK_PACKAGE q = npk_package_open(pkg.c_str(), kKey);
    ASSERT_TRUE(q);
    EXPECT_EQ(readEntity(npk_package_get_entity(q, "two.bin")), two);

    // Export keeps the content and the modification time.
    npk_enable_gluetime(1234567);
    NPK_ENTITY e = npk_package_get_entity(q, "two.bin");
    ASSERT_EQ(npk_entity_export(e, (dir + "out.bin").c_str(), false), 1);
    EXPECT_EQ(npk_entity_export(e, (dir + "out.bin").c_str(), false), NPK_ERROR_FileAlreadyExists);
    EXPECT_EQ(npk_entity_export(e, (dir + "out.bin").c_str(), true), 1);
    npk_disable_gluetime();
    EXPECT_EQ(readFile(dir + "out.bin"), two);
    npk_package_close(q);
}

// Guards a save that does not complete: entities already written to the
// abandoned file must go back to the old file's offsets and flags, and an
// entity added from disk must keep its file for the next save. Otherwise
// the package reads garbage after the failure and the next save loses the
// added file.
TEST(Npk, AbandonedSaveKeepsThePackageUsable) {
    const std::string dir = tempDir("abandon");
    const std::string pkg = dir + "p.dat";
    const Bytes one = repetitive(900), two = randomBytes(400), three = repetitive(50);
    writeFile(dir + "one.bin", one);
    writeFile(dir + "two.bin", two);
    writeFile(dir + "three.bin", three);
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, kKey);
    npk_package_add_file(p, (dir + "one.bin").c_str(), nullptr, nullptr);
    ASSERT_EQ(npk_package_save(p, pkg.c_str(), true), 1);
    const Bytes before = readFile(pkg);

    // One re-flagged entity and one added from disk are written, then the
    // save is cancelled before the third.
    npk_entity_set_flag(npk_package_get_entity(p, "one.bin"), 0x101010);
    npk_package_add_file(p, (dir + "two.bin").c_str(), nullptr, nullptr);
    npk_package_add_file(p, (dir + "three.bin").c_str(), nullptr, nullptr);
    npk_enable_callback(
        [](int, int kind, const char*, std::size_t done, std::size_t) { return !(kind == 4 && done == 2); }, 0);
    EXPECT_EQ(npk_package_save(p, pkg.c_str(), true), NPK_ERROR_CancelByCallback);
    npk_disable_callback();
    EXPECT_EQ(readFile(pkg), before);
    EXPECT_TRUE(npk_package_is_modified(p));
    NPK_ENTITY e1 = npk_package_get_entity(p, "one.bin");
    EXPECT_EQ(npk_entity_get_current_flag(e1), NPK_ENTITY_REVERSE);
    EXPECT_EQ(npk_entity_get_new_flag(e1), 0x101010u);
    EXPECT_EQ(readEntity(e1), one);

    ASSERT_EQ(npk_package_save(p, pkg.c_str(), true), 1);
    npk_package_close(p);
    NPK_PACKAGE q = npk_package_open(pkg.c_str(), kKey);
    ASSERT_TRUE(q);
    EXPECT_EQ(npk_entity_get_current_flag(npk_package_get_entity(q, "one.bin")), 0x101010u);
    EXPECT_EQ(readEntity(npk_package_get_entity(q, "one.bin")), one);
    EXPECT_EQ(readEntity(npk_package_get_entity(q, "two.bin")), two);
    EXPECT_EQ(readEntity(npk_package_get_entity(q, "three.bin")), three);
    npk_package_close(q);
}

// A table holding one name twice (in different case): look-ups give the
// first, and once it is detached the second takes its place; detaching
// everything leaves nothing to find.
TEST(Npk, RepeatedNameInATable) {
    const std::string dir = tempDir("repeat");
    Bytes a = repetitive(21), b = randomBytes(30);
    writeFile(dir + "twice.dat",
              buildRaw(27, {{"Same.txt", a, 21, 0}, {"other.bin", b, 30, 0}, {"SAME.TXT", b, 30, 0}}));
    NPK_PACKAGE p = npk_package_open((dir + "twice.dat").c_str(), kKey);
    ASSERT_TRUE(p);
    NPK_ENTITY first = npk_package_get_entity(p, "same.txt");
    ASSERT_TRUE(first);
    EXPECT_EQ(readEntity(first), a);
    ASSERT_EQ(npk_package_detach_entity(p, first), 1);
    EXPECT_EQ(readEntity(npk_package_get_entity(p, "same.txt")), b);
    EXPECT_EQ(npk_entity_free(first), 1);
    std::vector<NPK_ENTITY> rest;
    for (NPK_ENTITY e = npk_package_get_first_entity(p); e; e = npk_entity_next(e)) rest.push_back(e);
    ASSERT_EQ(npk_package_detach_all_entity(p), 1);
    EXPECT_FALSE(npk_package_get_entity(p, "same.txt"));
    EXPECT_FALSE(npk_package_get_entity(p, "other.bin"));
    for (NPK_ENTITY e : rest) EXPECT_EQ(npk_entity_free(e), 1);
    npk_package_close(p);
}

// Entities taken out of a large package one by one, in an order unrelated to
// their names: every look-up afterwards finds exactly the ones still in it.
TEST(Npk, LookupsStayRightAsEntitiesLeave) {
    const std::string dir = tempDir("leave");
    const std::string src = dir + "x.txt";
    writeText(src, "x");
    NPK_PACKAGE p = nullptr;
    ASSERT_EQ(npk_package_alloc(&p, kKey), 1);
    std::vector<NPK_ENTITY> entities;
    for (int i = 0; i < 3000; ++i) {
        NPK_ENTITY e = nullptr;
        ASSERT_EQ(npk_package_add_file(p, src.c_str(), ("Dir/F" + std::to_string(i)).c_str(), &e), 1);
        entities.push_back(e);
    }
    std::vector<bool> gone(entities.size(), false);
    for (std::size_t k = 0; k < entities.size(); k += 3) {
        const std::size_t i = (k * 7919) % entities.size();
        if (gone[i]) continue;
        ASSERT_EQ(npk_package_remove_entity(p, entities[i]), 1);
        gone[i] = true;
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        NPK_ENTITY found = npk_package_get_entity(p, ("dir/f" + std::to_string(i)).c_str());
        if (gone[i])
            EXPECT_FALSE(found) << i;
        else
            EXPECT_EQ(found, entities[i]) << i;
    }
    npk_package_close(p);
}

namespace {

// Saves `files` into a new package at `pkg` in a child process that is
// killed in the middle of the save (after the first entity).
void saveKilledHalfway(const std::string& pkg, const std::vector<std::string>& files) {
    const pid_t child = fork();
    if (child == 0) {
        NPK_PACKAGE p = nullptr;
        npk_package_alloc(&p, kKey);
        for (const std::string& f : files) npk_package_add_file(p, f.c_str(), nullptr, nullptr);
        npk_enable_callback(
            [](int, int kind, const char*, std::size_t done, std::size_t) {
                if (kind == 4 && done == 1) ::kill(::getpid(), SIGKILL);
                return true;
            },
            0);
        npk_package_save(p, pkg.c_str(), true);
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

}  // namespace

// Guards against a killed save: a new package never shows up partly
// written under its final name, and the save file left beside it is
// removed by the next open or save.
TEST(Npk, KilledSaveLeavesNoPartialPackage) {
    const std::string dir = tempDir("killed");
    const std::string pkg = dir + "p.dat";
    writeFile(dir + "one.bin", randomBytes(300000, 1));
    writeFile(dir + "two.bin", randomBytes(300000, 2));
    saveKilledHalfway(pkg, {dir + "one.bin", dir + "two.bin"});
    EXPECT_FALSE(exists(pkg));
    EXPECT_TRUE(exists(pkg + "_"));

    // The next save of the same package completes and leaves nothing behind.
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, kKey);
    npk_package_add_file(p, (dir + "one.bin").c_str(), nullptr, nullptr);
    ASSERT_EQ(npk_package_save(p, pkg.c_str(), false), 1);
    EXPECT_FALSE(exists(pkg + "_"));
    npk_package_close(p);

    // A killed replacement keeps the old package whole; opening it removes
    // the leftover.
    const Bytes before = readFile(pkg);
    saveKilledHalfway(pkg, {dir + "two.bin", dir + "one.bin"});
    EXPECT_EQ(readFile(pkg), before);
    ASSERT_TRUE(exists(pkg + "_"));
    NPK_PACKAGE q = npk_package_open(pkg.c_str(), kKey);
    ASSERT_TRUE(q);
    EXPECT_FALSE(exists(pkg + "_"));
    EXPECT_EQ(npk_package_get_entity_count(q), 1);

    // A save file that a running save holds is not removed by an open, and a
    // second save of the same package is refused instead of overwriting it.
    const int held = ::open((pkg + "_").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    npk_package_close(q);
    q = npk_package_open(pkg.c_str(), kKey);
    ASSERT_TRUE(q);
    EXPECT_TRUE(exists(pkg + "_"));
    npk_entity_set_flag(npk_package_get_entity(q, "one.bin"), 0x101010);
    EXPECT_EQ(npk_package_save(q, pkg.c_str(), true), NPK_ERROR_FileSaveError);
    EXPECT_EQ(readFile(pkg), before);
    ::close(held);
    EXPECT_EQ(npk_package_save(q, pkg.c_str(), true), 1);
    EXPECT_FALSE(exists(pkg + "_"));
    npk_package_close(q);
}
