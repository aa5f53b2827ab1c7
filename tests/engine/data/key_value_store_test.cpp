#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "engine/data/file_access.h"
#include "engine/data/key_value_store.h"
#include "engine/testing/captures.h"

namespace {

std::string freshDir() {
    char tmpl[] = "/tmp/kv_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string("/tmp");
}

// Values survive a flush and a new store on the same file, including texts
// with tabs, new lines and backslashes; typed reads fall back on a mismatch.
TEST(KeyValueStore, PersistsAndReadsBackTyped) {
    std::string path = freshDir() + "/defaults.txt";
    {
        eng::KeyValueStore s(path);
        s.setInt("IsFirstInit", 1);
        s.setBool("BgMusicEnable", false);
        s.setString("Account", "a\tb\nc\\d");
        s.setString("Number", "12x");
        EXPECT_TRUE(s.flush());
    }
    eng::KeyValueStore s(path);
    EXPECT_EQ(s.getInt("IsFirstInit"), 1);
    EXPECT_FALSE(s.getBool("BgMusicEnable", true));
    EXPECT_EQ(s.getString("Account"), "a\tb\nc\\d");
    EXPECT_EQ(s.getInt("Number", -3), -3);
    EXPECT_EQ(s.getInt("Missing", 9), 9);
    EXPECT_TRUE(s.getBool("Account", true));
    EXPECT_FALSE(s.has("Missing"));
}

// A damaged file loses only its bad lines, with a log line, never the store.
TEST(KeyValueStore, MalformedLinesAreSkipped) {
    std::string path = freshDir() + "/defaults.txt";
    const std::string text = "good\t1\nno tab here\nbad\\q\tx\n\tempty key\nlast\tyes";
    ASSERT_TRUE(eng::FileAccess::writeFile(path, text.data(), text.size()));
    eng::testing::LogCapture logs;
    eng::KeyValueStore s(path);
    EXPECT_EQ(s.getInt("good"), 1);
    EXPECT_EQ(s.getString("last"), "yes");
    EXPECT_FALSE(s.has("bad"));
    EXPECT_TRUE(logs.contains("line 2 is malformed"));
}

// Purge writes pending values before dropping them, so nothing is lost; the
// store then reloads from the file. The destructor flushes too.
TEST(KeyValueStore, PurgeAndDestructorKeepValues) {
    std::string path = freshDir() + "/defaults.txt";
    {
        eng::KeyValueStore s(path);
        s.setString("Language", "2");
        s.purge();
        EXPECT_EQ(s.getString("Language"), "2");
        s.setInt("NewPlayerRecord", 5);
    }
    eng::KeyValueStore again(path);
    EXPECT_EQ(again.getInt("NewPlayerRecord"), 5);
    eng::KeyValueStore memory;
    memory.setInt("k", 3);
    memory.purge();
    EXPECT_EQ(memory.getInt("k"), 3);
}

// A store whose folder cannot be written reports the failure and keeps the
// value in memory.
TEST(KeyValueStore, UnwritableFileReportsFailure) {
    eng::testing::LogCapture logs;
    eng::KeyValueStore s("/nonexistent-dir-for-test/defaults.txt");
    s.setInt("k", 4);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getInt("k"), 4);
    EXPECT_TRUE(logs.contains("Failed to write user defaults"));
}

}  // namespace

namespace {

// Guards against the player's settings being readable by other users: the
// file is owner-only, also when an older copy was not.
TEST(KeyValueStore, FileIsOwnerOnly) {
    const std::string path = freshDir() + "/user_defaults.txt";
    const std::string older = "Account\tx\n";
    ASSERT_TRUE(eng::FileAccess::writeFile(path, older.data(), older.size()));
    ::chmod(path.c_str(), 0644);
    const mode_t previous = ::umask(022);
    {
        eng::KeyValueStore s(path);
        s.setString("Account", "y");
        EXPECT_TRUE(s.flush());
    }
    ::umask(previous);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    eng::KeyValueStore again(path);
    EXPECT_EQ(again.getString("Account"), "y");
}

}  // namespace
