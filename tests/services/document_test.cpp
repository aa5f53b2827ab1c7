// User documents: the file format both ways, refused pairs, file names by
// tie choice, and saves that survive a crash.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/services/services_fixture.h"

namespace servicestest {
namespace {

using Documents = ServicesTest;

TEST_F(Documents, FileFormatReadAndWritten) {
    CUserDocument* d = CUserDocument::Shared();
    d->OpenGroup("G", false, false);
    EXPECT_STREQ(d->GetStringForKey("a", "dflt"), "dflt");
    EXPECT_EQ(d->GetIntegerForKey("a", 4), 4);
    ASSERT_TRUE(d->SetValueForKey("b", "2"));
    ASSERT_TRUE(d->SetValueForKey("a", "1"));
    ASSERT_TRUE(d->SaveDocument());
    const std::string file = dir + "DFCF28D0734569A6A693BC8194DE62BF";
    EXPECT_EQ(readFile(file), "a\t1\nb\t2\n");
    EXPECT_FALSE(eng::FileAccess::exists(file + ".tmp"));

    writeFile(file, "key\nk2\tv\tmore\ndup\tfirst\ndup\tsecond\ncr\tx\r\nn\t12.5\nlast\t7");
    CUserDocument::Purge();
    d = CUserDocument::Shared();
    d->OpenGroup("G", false, false);
    EXPECT_STREQ(d->GetStringForKey("key", "-"), "");
    EXPECT_STREQ(d->GetStringForKey("k2", "-"), "v\tmore");
    EXPECT_STREQ(d->GetStringForKey("dup", "-"), "first");
    EXPECT_STREQ(d->GetStringForKey("cr", "-"), "x\r");
    EXPECT_EQ(d->GetIntegerForKey("last", 0), 7);
    EXPECT_TRUE(d->GetBoolForKey("last", false));
    EXPECT_FALSE(d->GetBoolForKey("key", true));
    EXPECT_DOUBLE_EQ(d->GetDoubleForKey("n", 0), 12.5);
    EXPECT_FLOAT_EQ(d->GetFloatForKey("n", 0), 12.5f);
    EXPECT_EQ(d->GetInt64ForKey("absent", -9), -9);
    EXPECT_STREQ(d->GetStringForKey(nullptr, "-"), "-");
    d->RemoveValueForKey("dup");
    EXPECT_STREQ(d->GetStringForKey("dup", "-"), "-");
    ASSERT_NE(d->GetValueMap(), nullptr);
    d->ClearGroupDocument();
    EXPECT_TRUE(d->GetValueMap()->empty());
    // Opening a loaded group does not read its file again.
    writeFile(file, "fresh\t1\n");
    d->OpenGroup("G", false, false);
    EXPECT_STREQ(d->GetStringForKey("fresh", "-"), "-");
    d->Init(1, 2);
    EXPECT_EQ(d->GetValueMap(), nullptr);
    EXPECT_FALSE(d->SaveDocument());
    EXPECT_FALSE(d->SetValueForKey("a", "1"));
    d->OpenGroup(nullptr, false, false);
}

// Guards against a pair the format cannot hold corrupting the file on its
// next load.
TEST_F(Documents, PairsTheFormatCannotHoldAreRefused) {
    CUserDocument* d = CUserDocument::Shared();
    d->OpenGroup("G", false, false);
    const struct {
        const char* key;
        const char* value;
        bool stored;
    } cases[] = {
        {"a\tb", "v", false},  {"a\nb", "v", false}, {"k", "v\nw", false}, {nullptr, "v", false},
        {"k", nullptr, false}, {"k", "v\tw", true},  {"k", "v\r", true},   {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "null");
        d->ClearGroupDocument();
        EXPECT_EQ(d->SetValueForKey(c.key, c.value), c.stored);
        EXPECT_EQ(d->GetValueMap()->size(), c.stored ? 1u : 0u);
        if (!c.stored) continue;
        ASSERT_TRUE(d->SaveDocument());
        CUserDocument::Purge();
        d = CUserDocument::Shared();
        d->OpenGroup("G", false, false);
        EXPECT_STREQ(d->GetStringForKey(c.key, "-"), c.value);
        EXPECT_EQ(d->GetValueMap()->size(), 1u);
    }
}

TEST_F(Documents, FileNamesByTieAndOneGroupForTwoTieChoices) {
    CUserDocument* d = CUserDocument::Shared();
    d->Init(42, 7);
    EXPECT_EQ(d->FileNameFor("G", false, false), "DFCF28D0734569A6A693BC8194DE62BF");
    EXPECT_EQ(d->FileNameFor("G", true, false), "97B7CF67B4F92190546A4104228AA7F2");
    EXPECT_EQ(d->FileNameFor("G", false, true), "F7B17B8A837BF28127EF9013D3643F46");
    EXPECT_EQ(d->FileNameFor("G", true, true), "080CBDABAE7F249032D5D874AC301D7F");
    d->Init(-1, -3);
    EXPECT_EQ(d->FileNameFor("G", true, true), "D82BDC5B8CD09C865B4381D041AA401B");

    // The first open decides the file; a second open with other ties finds
    // the loaded group and does not read the other file.
    d->Init(42, 7);
    writeFile(dir + "97B7CF67B4F92190546A4104228AA7F2", "who\tplayer\n");
    writeFile(dir + "DFCF28D0734569A6A693BC8194DE62BF", "who\tshared\n");
    d->OpenGroup("G", true, false);
    d->OpenGroup("G", false, false);
    EXPECT_STREQ(d->GetStringForKey("who", "-"), "player");
    ASSERT_TRUE(d->SetValueForKey("who", "changed"));
    ASSERT_TRUE(d->SaveDocument());
    EXPECT_EQ(readFile(dir + "97B7CF67B4F92190546A4104228AA7F2"), "who\tchanged\n");
    EXPECT_EQ(readFile(dir + "DFCF28D0734569A6A693BC8194DE62BF"), "who\tshared\n");
}

// Guards against a crash during a save losing the group: a child process is
// killed after the new text is written and synced, before it replaces the
// old file; the old file is whole.
TEST_F(Documents, KilledBetweenWriteAndRenameLeavesTheOldFile) {
    const std::string file = dir + "DFCF28D0734569A6A693BC8194DE62BF";
    writeFile(file, "old\t1\n");
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CUserDocument* d = CUserDocument::Shared();
        d->OpenGroup("G", false, false);
        d->SetValueForKey("new", "2");
        CUserDocument::SetBeforeReplaceHook([] { ::kill(::getpid(), SIGKILL); });
        d->SaveDocument();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(readFile(file), "old\t1\n");
    // The next save replaces the old file and the stray temporary one.
    CUserDocument* d = CUserDocument::Shared();
    d->OpenGroup("G", false, false);
    d->SetValueForKey("new", "2");
    ASSERT_TRUE(d->SaveDocument());
    EXPECT_EQ(readFile(file), "new\t2\nold\t1\n");
    EXPECT_FALSE(eng::FileAccess::exists(file + ".tmp"));
}

}  // namespace
}  // namespace servicestest
