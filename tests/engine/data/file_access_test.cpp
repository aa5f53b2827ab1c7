#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/data/file_access.h"

namespace {

unsigned modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// The writable folder holds the patch and the user's data: what the game
// makes in it is owner-only, whatever the process's file-creation mask.
TEST(FileAccessModes, WhatIsMadeInTheWritableFolderIsOwnerOnly) {
    char tmpl[] = "/tmp/file_access_modes_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = std::string(tmpl) + "/";
    const mode_t mask = ::umask(022);
    eng::FileAccess& fa = eng::FileAccess::shared();
    const std::string before = fa.writableFolder();
    fa.setWritableFolder(dir + "w");
    ASSERT_TRUE(eng::FileAccess::makeDirs(dir + "w/saved/deeper"));
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "w/saved/layout.uii", "x", 1));
    EXPECT_EQ(modeOf(dir + "w/saved"), 0700u);
    EXPECT_EQ(modeOf(dir + "w/saved/deeper"), 0700u);
    EXPECT_EQ(modeOf(dir + "w/saved/layout.uii"), 0600u);
    // A file left from before with a wider mode is narrowed when rewritten.
    ::chmod((dir + "w/saved/layout.uii").c_str(), 0644);
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "w/saved/layout.uii", "yz", 2));
    EXPECT_EQ(modeOf(dir + "w/saved/layout.uii"), 0600u);
    EXPECT_EQ(fa.readFile(dir + "w/saved/layout.uii").size(), 2u);
    // Outside it the mask decides as before.
    ASSERT_TRUE(eng::FileAccess::makeDirs(dir + "out"));
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "out/shot.png", "x", 1));
    EXPECT_EQ(modeOf(dir + "out"), 0755u);
    EXPECT_EQ(modeOf(dir + "out/shot.png"), 0644u);
    ::umask(mask);
    fa.setWritableFolder(before);
    std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

}  // namespace
