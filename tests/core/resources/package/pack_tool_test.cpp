// The packing tool as the build uses it: a program over the package
// functions, run on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "core/resources/codec/key_tables.h"
#include "core/resources/package/npk.h"
#include "core/resources/package/package_slots.h"
#include "package_fixture.h"

using namespace pkgtest;

namespace {

struct ToolRun {
    int status;
    std::string output;  // standard output and error together
};

ToolRun pack(const std::string& dir, const std::string& args) {
    const std::string out = dir + "tool.out";
    const std::string cmd = std::string("'") + GAME_PACK_TOOL + "' " + args + " > '" + out + "' 2>&1";
    const int r = std::system(cmd.c_str());
    const Bytes text = readFile(out);
    return {WIFEXITED(r) ? WEXITSTATUS(r) : -1, std::string(text.begin(), text.end())};
}

NPK_PACKAGE openWithId(const std::string& path, int keyId) {
    int key[4];
    getPackagekey(keyId, key);
    return npk_package_open(path.c_str(), key);
}

// No word of the package key, in any form the tables hold it, appears in
// the tool's output.
void expectNoKey(const std::string& output, int keyId) {
    int key[4];
    getPackagekey(keyId, key);
    auto t = keys::current();
    const int i = keyId % keys::kEntries;
    for (int k = 0; k < keys::kPackageTables; ++k) EXPECT_EQ(output.find(t->pkg[k][i]), std::string::npos) << k;
    for (int w : key) {
        EXPECT_EQ(output.find(std::to_string(w)), std::string::npos) << w;
        EXPECT_EQ(output.find(std::to_string(static_cast<uint32_t>(w))), std::string::npos) << w;
    }
}

}  // namespace

// Guards the tool's commands end to end: create from a folder (bare or
// relative names, excluded files and folders, the flags asked for), list, add, remove
// and extract, with the package key of the chosen key id and never a key in
// the output.
TEST(PackTool, CreateListAddRemoveExtract) {
    const std::string dir = tempDir("tool");
    const std::string src = dir + "src";
    mkdir(src.c_str(), 0700);
    mkdir((src + "/sub").c_str(), 0700);
    const Bytes small = repetitive(40), text = repetitive(5000), noise = randomBytes(3000);
    writeFile(src + "/a.txt", small);
    writeFile(src + "/sub/t.txt", text);
    writeFile(src + "/sub/n.bin", noise);
    writeText(src + "/CMakeLists.txt", "not packed");
    // A folder of files that would shadow the others under their bare names.
    mkdir((src + "/held").c_str(), 0700);
    writeText(src + "/held/a.txt", "held back");
    const std::string pkg = dir + "data.dat";

    ToolRun r = pack(
        dir, "--bare --compress --encipher --exclude CMakeLists.txt --exclude held create '" + pkg + "' '" + src + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    expectNoKey(r.output, 0);
    NPK_PACKAGE p = openWithId(pkg, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(npk_package_get_entity_count(p), 3);
    EXPECT_FALSE(npk_package_get_entity(p, "CMakeLists.txt"));
    struct Expect {
        const char* name;
        const Bytes* content;
        uint32_t flags;
    } expected[] = {
        {"a.txt", &small, 0x101010},  // under 256 bytes: stored, still marked
        {"t.txt", &text, 0x101010},
        {"n.bin", &noise, 0x100010},  // does not shrink: stored, unmarked
    };
    for (const Expect& x : expected) {
        NPK_ENTITY e = npk_package_get_entity(p, x.name);
        ASSERT_TRUE(e) << x.name;
        EXPECT_EQ(npk_entity_get_current_flag(e), x.flags) << x.name;
        EXPECT_EQ(readEntity(e), *x.content) << x.name;
    }
    npk_package_close(p);

    r = pack(dir, "list '" + pkg + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const Expect& x : expected) EXPECT_NE(r.output.find(x.name), std::string::npos) << x.name;
    expectNoKey(r.output, 0);

    writeText(dir + "extra.txt", "extra");
    EXPECT_EQ(pack(dir, "add '" + pkg + "' extra.txt '" + dir + "extra.txt'").status, 0);
    EXPECT_NE(pack(dir, "add '" + pkg + "' extra.txt '" + dir + "extra.txt'").status, 0);
    EXPECT_EQ(pack(dir, "remove '" + pkg + "' a.txt").status, 0);
    EXPECT_NE(pack(dir, "remove '" + pkg + "' a.txt").status, 0);
    EXPECT_TRUE(packageIsExistFile(pkg.c_str(), "extra.txt", 0));
    EXPECT_FALSE(packageIsExistFile(pkg.c_str(), "a.txt", 0));

    r = pack(dir, "extract '" + pkg + "' '" + dir + "out'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(dir + "out/t.txt"), text);
    EXPECT_EQ(readFile(dir + "out/n.bin"), noise);
    EXPECT_EQ(readFile(dir + "out/extra.txt"), Bytes({'e', 'x', 't', 'r', 'a'}));
    EXPECT_FALSE(exists(dir + "out/a.txt"));

    // Relative names by default; another key id gives another key.
    const std::string rel = dir + "rel.dat";
    ASSERT_EQ(pack(dir, "--key-id 5 create '" + rel + "' '" + src + "'").status, 0);
    EXPECT_TRUE(packageIsExistFile(rel.c_str(), "sub/t.txt", 5));
    EXPECT_TRUE(packageIsExistFile(rel.c_str(), "CMakeLists.txt", 5));
    EXPECT_FALSE(packageIsExistFile(rel.c_str(), "sub/t.txt", 0));
    EXPECT_NE(pack(dir, "list '" + rel + "'").status, 0);  // wrong key: refused, not listed as garbage
}

// Guards the key file option: a package made with the tables of a key file
// opens with those tables and not with the built-in ones.
TEST(PackTool, KeyFileReplacesTheBuiltinTables) {
    const std::string dir = tempDir("toolkeys");
    keys::KeyTables tables = *keys::current();
    ASSERT_TRUE(keys::generatePackage(tables));
    writeText(dir + "keys.txt", keys::formatKeyText(tables));
    mkdir((dir + "src").c_str(), 0700);
    writeText(dir + "src/f.txt", "keyed");
    const std::string pkg = dir + "k.dat";
    // Adding needs an existing package.
    ASSERT_EQ(pack(dir, "--key-file '" + dir + "keys.txt' add '" + pkg + "' f.txt '" + dir + "src/f.txt'").status, 1);
    ToolRun r = pack(dir, "--key-file '" + dir + "keys.txt' create '" + pkg + "' '" + dir + "src'");
    ASSERT_EQ(r.status, 0) << r.output;
    for (int k = 0; k < keys::kPackageTables; ++k) EXPECT_EQ(r.output.find(tables.pkg[k][0]), std::string::npos);
    EXPECT_FALSE(packageIsExistFile(pkg.c_str(), "f.txt", 0));
    ASSERT_TRUE(keys::loadKeyFile(dir + "keys.txt"));
    EXPECT_TRUE(packageIsExistFile(pkg.c_str(), "f.txt", 0));
    keys::useBuiltin();
    EXPECT_NE(pack(dir, "--key-file '" + dir + "missing.txt' list '" + pkg + "'").status, 0);
}

// Guards extraction against entity names from the package that climb out
// of the target folder: they are skipped (and reported), the rest extracts.
TEST(PackTool, ExtractRefusesNamesLeavingTheFolder) {
    const std::string dir = tempDir("toolunsafe");
    writeText(dir + "x.txt", "payload");
    int key[4];
    getPackagekey(0, key);
    NPK_PACKAGE p = nullptr;
    npk_package_alloc(&p, key);
    for (const char* name : {"../escaped.txt", "a/../../escaped2.txt", "/tmp/escaped3.txt", "fine/x.txt"})
        ASSERT_EQ(npk_package_add_file(p, (dir + "x.txt").c_str(), name, nullptr), 1) << name;
    ASSERT_EQ(npk_package_save(p, (dir + "u.dat").c_str(), true), 1);
    npk_package_close(p);
    mkdir((dir + "deep").c_str(), 0700);
    ToolRun r = pack(dir, "extract '" + dir + "u.dat' '" + dir + "deep/out'");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(exists(dir + "deep/escaped.txt"));
    EXPECT_FALSE(exists(dir + "escaped2.txt"));
    EXPECT_FALSE(exists(dir + "deep/out/tmp/escaped3.txt"));
    EXPECT_NE(r.output.find("skipped unsafe entity name '../escaped.txt'"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(dir + "deep/out/fine/x.txt"), Bytes({'p', 'a', 'y', 'l', 'o', 'a', 'd'}));
}

// Guards against the tool putting into a package a name that extraction
// would refuse: add refuses it and leaves the package as it was.
TEST(PackTool, AddRefusesNamesExtractRefuses) {
    const std::string dir = tempDir("tooladd");
    writeText(dir + "x.txt", "payload");
    mkdir((dir + "in").c_str(), 0700);
    writeText(dir + "in/a.txt", "a");
    const std::string pkg = dir + "p.dat";
    ASSERT_EQ(pack(dir, "create '" + pkg + "' '" + dir + "in'").status, 0);
    const Bytes before = readFile(pkg);
    for (const char* name : {"../x", "/abs/x", "..", ".", "a/../../b", "a\\..\\b", "\\x"}) {
        SCOPED_TRACE(name);
        ToolRun r = pack(dir, "add '" + pkg + "' '" + name + "' '" + dir + "x.txt'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("refused unsafe entity name"), std::string::npos) << r.output;
        EXPECT_EQ(readFile(pkg), before);
    }
    EXPECT_EQ(pack(dir, "add '" + pkg + "' 'sub/x.txt' '" + dir + "x.txt'").status, 0);
}

// Guards against extraction writing through a symbolic link it finds in the
// target folder, to a folder or to a file elsewhere: the entity is refused,
// the linked-to files stay as they were, the rest extracts.
TEST(PackTool, ExtractNeverWritesThroughALink) {
    const std::string dir = tempDir("toollink");
    mkdir((dir + "in").c_str(), 0700);
    mkdir((dir + "in/sub").c_str(), 0700);
    writeText(dir + "in/victim.txt", "new");
    writeText(dir + "in/sub/victim.txt", "new");
    writeText(dir + "in/plain.txt", "plain");
    const std::string pkg = dir + "p.dat";
    ASSERT_EQ(pack(dir, "create '" + pkg + "' '" + dir + "in'").status, 0);
    mkdir((dir + "elsewhere").c_str(), 0700);
    writeText(dir + "elsewhere/victim.txt", "old");
    mkdir((dir + "out").c_str(), 0700);
    ASSERT_EQ(symlink((dir + "elsewhere").c_str(), (dir + "out/sub").c_str()), 0);
    ASSERT_EQ(symlink((dir + "elsewhere/victim.txt").c_str(), (dir + "out/victim.txt").c_str()), 0);
    ToolRun r = pack(dir, "extract '" + pkg + "' '" + dir + "out'");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(readFile(dir + "elsewhere/victim.txt"), Bytes({'o', 'l', 'd'}));
    EXPECT_NE(r.output.find("sub/victim.txt: cannot write it here"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(dir + "out/plain.txt"), Bytes({'p', 'l', 'a', 'i', 'n'}));
    // A plain file of an earlier extraction is replaced, not written through.
    const std::string again = dir + "again/";
    mkdir(again.c_str(), 0700);
    ASSERT_EQ(pack(dir, "extract '" + pkg + "' '" + again + "'").status, 0);
    ASSERT_EQ(link((again + "plain.txt").c_str(), (dir + "hard.txt").c_str()), 0);
    ASSERT_EQ(pack(dir, "extract '" + pkg + "' '" + again + "'").status, 0);
    EXPECT_EQ(readFile(again + "plain.txt"), Bytes({'p', 'l', 'a', 'i', 'n'}));
}

// A command that cannot be done says why in the user's words: a name already
// in the package, a file that is not there, a key that does not open it (or
// a file that is no package); the package stays as it was.
TEST(PackTool, RefusalsSayWhy) {
    const std::string dir = tempDir("toolwhy");
    mkdir((dir + "in").c_str(), 0700);
    writeText(dir + "in/a.txt", "a");
    writeText(dir + "x.txt", "payload");
    const std::string pkg = dir + "p.dat";
    ASSERT_EQ(pack(dir, "create '" + pkg + "' '" + dir + "in'").status, 0);
    const Bytes before = readFile(pkg);
    const struct {
        std::string args;
        const char* says;
    } cases[] = {
        {"add '" + pkg + "' a.txt '" + dir + "x.txt'", "a.txt: entity already exists (remove it first)"},
        {"add '" + pkg + "' b.txt '" + dir + "missing.txt'", "missing.txt: no such file to add"},
        {"--key-id 3 list '" + pkg + "'", "wrong key or not a package"},
        {"list '" + dir + "x.txt'", "wrong key or not a package"},
        {"--key-id 3 extract '" + pkg + "' '" + dir + "out'", "wrong key or not a package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = pack(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("SUCCESS"), std::string::npos) << r.output;
        EXPECT_EQ(readFile(pkg), before);
    }
}
