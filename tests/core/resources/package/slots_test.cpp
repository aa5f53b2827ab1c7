#include "core/resources/package_slots.h"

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
