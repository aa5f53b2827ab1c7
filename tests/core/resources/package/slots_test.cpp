#include "core/resources/package/package_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "package_fixture.h"

using namespace pkgtest;

namespace {
void closeAll() {
    for (int i = 0; i < kPackageSlots; ++i) packageClose(i);
}
}  // namespace

// Guards slot reuse and the slot limit: the same path and key id share a
// slot, another key id takes a new one, the 21st package finds no slot until
// one is closed.
TEST(PackageSlots, OpenReuseAndLimit) {
    closeAll();
    const std::string dir = tempDir("slots");
    int id = 0;
    ASSERT_EQ(packageCreate((dir + "a.dat").c_str(), &id), 1);
    const int s = packageOpen((dir + "a.dat").c_str(), 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(packageOpen((dir + "a.dat").c_str(), 0), s);
    const int t = packageOpen((dir + "a.dat").c_str(), 1);
    EXPECT_NE(t, s);
    EXPECT_EQ(packageOpen(nullptr, 0), -1);
    EXPECT_EQ(packageOpen(std::string(1024, 'x').c_str(), 0), -1);
    for (int i = 2; i < kPackageSlots; ++i) ASSERT_GE(packageOpen((dir + "n" + std::to_string(i)).c_str(), 0), 0) << i;
    EXPECT_EQ(packageOpen((dir + "one-more").c_str(), 0), -1);
    EXPECT_EQ(packageClose(t), 1);
    EXPECT_EQ(packageClose(t), 0);
    EXPECT_EQ(packageClose(kPackageSlots), 0);
    EXPECT_EQ(packageOpen((dir + "one-more").c_str(), 0), t);
    EXPECT_FALSE(packageHaveFile(t, "x"));  // the open failed: finds nothing
    closeAll();
}

// Guards reads and edits through a slot: size first, then the bytes; adding
// an existing name changes nothing; closing writes back only a changed
// package.
TEST(PackageSlots, ReadWriteAndWriteBack) {
    closeAll();
    const std::string dir = tempDir("slotrw");
    const std::string pkg = dir + "p.dat";
    writeText(dir + "a.txt", "alpha");
    writeText(dir + "b.txt", "bravo!");
    ASSERT_EQ(packageCreate(pkg.c_str(), nullptr), 0 + 1);  // a null key id pointer uses a random id
    int id = 7;
    ASSERT_EQ(packageCreate(pkg.c_str(), &id), 1);
    ASSERT_EQ(packageAddFile(pkg.c_str(), "a.txt", (dir + "a.txt").c_str(), true, true, 7), 1);
    EXPECT_EQ(packageAddFile(pkg.c_str(), "a.txt", (dir + "b.txt").c_str(), false, false, 7), 0);
    EXPECT_TRUE(packageIsExistFile(pkg.c_str(), "A.TXT", 7));
    EXPECT_FALSE(packageIsExistFile(pkg.c_str(), "a.txt", 8));

    const int s = packageOpen(pkg.c_str(), 7);
    std::size_t size = 0;
    ASSERT_EQ(packageReadFile(s, "a.txt", nullptr, &size), 1);
    EXPECT_EQ(size, 5u);
    char buf[6] = {};
    ASSERT_EQ(packageReadFile(s, "a.txt", buf, &size), 1);
    EXPECT_STREQ(buf, "alpha");
    EXPECT_EQ(packageReadFile(s, "zz", nullptr, &size), 0);
    // Read-only use: closing leaves the file untouched.
    struct stat before, after;
    stat(pkg.c_str(), &before);
    const Bytes bytes = readFile(pkg);
    EXPECT_EQ(packageClose(s), 1);
    stat(pkg.c_str(), &after);
    EXPECT_EQ(readFile(pkg), bytes);
    EXPECT_EQ(before.st_ino, after.st_ino);

    const int w = packageOpen(pkg.c_str(), 7);
    EXPECT_EQ(packageWriteFile(w, "a.txt", (dir + "b.txt").c_str()), 0);
    EXPECT_EQ(packageWriteFile(w, "b.txt", (dir + "b.txt").c_str()), 1);
    EXPECT_EQ(packageDeleteFile(w, "a.txt"), 1);
    EXPECT_EQ(packageDeleteFile(w, "a.txt"), 0);
    EXPECT_EQ(packageClose(w), 1);
    EXPECT_FALSE(exists(pkg + "_"));
    std::size_t n = 0;
    char out[8] = {};
    EXPECT_EQ(packageOpenFile(pkg.c_str(), "b.txt", 7, nullptr, &n), 1);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(packageOpenFile(pkg.c_str(), "b.txt", 7, out, &n), 1);
    EXPECT_STREQ(out, "bravo!");
    EXPECT_FALSE(packageIsExistFile(pkg.c_str(), "a.txt", 7));
    EXPECT_EQ(packageRemoveFile(pkg.c_str(), "b.txt", 7), 1);
    EXPECT_EQ(packageRemoveFile(pkg.c_str(), "b.txt", 7), 0);
}

// Guards the key rules: a random key id is written back in range, and key
// words come from the tables (0 and 1 equal, by remainder modulo 512).
TEST(PackageSlots, KeysAndRandomIds) {
    const std::string dir = tempDir("keys");
    int id = -1;
    ASSERT_EQ(packageCreate((dir + "r.dat").c_str(), &id), 1);
    EXPECT_GE(id, 0);
    EXPECT_LT(id, 512);
    int k[4];
    getPackagekey(id, k);
    NPK_PACKAGE opened = npk_package_open((dir + "r.dat").c_str(), k);
    EXPECT_TRUE(opened);
    npk_package_close(opened);
    int a[4], b[4];
    getPackagekey(3, a);
    getPackagekey(3 + 512, b);
    EXPECT_EQ(a[0], a[1]);
    EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4));
    EXPECT_EQ(packageCreate(nullptr, &id), 0);
}

// Guards the sizes a damaged table states: a plain size the stored bytes
// cannot yield must not be reported to a caller that allocates by it (a
// patch package arrives over HTTP; 4 GB claimed by a few bytes would end
// the game), while sound entities beside it still read.
TEST(PackageSlots, ImpossiblePlainSizesAreNotReported) {
    closeAll();
    const std::string dir = tempDir("sizes");
    int key[4];
    getPackagekey(0, key);
    const Bytes plain = repetitive(300);
    struct Case {
        const char* what;
        uint32_t plainSize;
        uint32_t flags;
        bool fits;
    } cases[] = {
        {"stored as is", 300, 0, true},
        {"stored as is, plain claims 4 GB", 0xFFFFFFF0u, 0, false},
        {"zlib, plain within the deflate ratio", 300 * 1000, 0x1000, true},
        {"zlib, plain claims 4 GB", 0xFFFFFFF0u, 0x1000, false},
        {"second compression marker, plain claims 4 GB", 0xFFFFFFF0u, 0x10000, false},
    };
    for (const Case& c : cases) {
        writeFile(dir + "p.dat",
                  buildRaw(27, {{"a.bin", plain, c.plainSize, c.flags}, {"ok.bin", plain, 300, 0}}, key));
        NPK_PACKAGE p = npk_package_open((dir + "p.dat").c_str(), key);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(npk_entity_sizes_fit(npk_package_get_entity(p, "a.bin")), c.fits) << c.what;
        npk_package_close(p);

        const int s = packageOpen((dir + "p.dat").c_str(), 0);
        ASSERT_GE(s, 0);
        std::size_t size = 12345;
        EXPECT_EQ(packageReadFile(s, "a.bin", nullptr, &size), c.fits ? 1 : 0) << c.what;
        if (!c.fits) {
            EXPECT_EQ(size, 12345u) << c.what;
        }
        EXPECT_EQ(packageOpenFile((dir + "p.dat").c_str(), "a.bin", 0, nullptr, &size), 1) << c.what;
        if (!c.fits) {
            EXPECT_EQ(size, 0u) << c.what;
        }
        Bytes ok(300);
        ASSERT_EQ(packageReadFile(s, "ok.bin", ok.data(), &size), 1) << c.what;
        EXPECT_EQ(ok, plain) << c.what;
        EXPECT_EQ(packageClose(s), 1);
    }
}

// Guards the write-back on close: when the package cannot be written (here
// the file an added entity comes from has gone), closing says so and the
// package file on disk stays as it was.
TEST(PackageSlots, FailedWriteBackIsReported) {
    closeAll();
    const std::string dir = tempDir("writeback");
    const std::string pkg = dir + "p.dat";
    writeText(dir + "a.txt", "alpha");
    int id = 0;
    ASSERT_EQ(packageCreate(pkg.c_str(), &id), 1);
    ASSERT_EQ(packageAddFile(pkg.c_str(), "a.txt", (dir + "a.txt").c_str(), false, false, 0), 1);
    const Bytes before = readFile(pkg);

    const int s = packageOpen(pkg.c_str(), 0);
    writeText(dir + "gone.txt", "soon gone");
    ASSERT_EQ(packageWriteFile(s, "gone.txt", (dir + "gone.txt").c_str()), 1);
    ::unlink((dir + "gone.txt").c_str());
    EXPECT_EQ(packageClose(s), 0);
    EXPECT_EQ(packageClose(s), 0);  // freed all the same
    EXPECT_EQ(readFile(pkg), before);
    EXPECT_FALSE(exists(pkg + "_"));
    char buf[6] = {};
    std::size_t n = 0;
    EXPECT_EQ(packageOpenFile(pkg.c_str(), "a.txt", 0, buf, &n), 1);
    EXPECT_STREQ(buf, "alpha");
}
