/*
 * Exercises deferred release, recorded message boxes, the main queue and file reading. Probe
 * counts destructor runs through a pointer to the test's int, so a test can tell a dropped
 * reference from a destroyed object.
 */
#include <gtest/gtest.h>

#include "engine/base/main_queue.h"
#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/testing/captures.h"

namespace {

struct Probe : eng::Object {
    explicit Probe(int* deaths) : m_deaths(deaths) {}
    ~Probe() override { ++*m_deaths; }
    int* m_deaths;
};

// An autoreleased object must survive until the pool drains, then die once.
TEST(ReleasePool, AutoreleasedObjectLivesUntilDrain) {
    int deaths = 0;
    eng::ReleasePoolScope scope;
    auto* p = new Probe(&deaths);
    p->autorelease();
    eng::Ref<Probe> held(p);
    // Two references: the one from new, which the pool gives back when it drains, and the one held
    // took.
    EXPECT_EQ(p->refCount(), 2);
    eng::ReleasePool::drainCurrent();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p->refCount(), 1);
    held.reset();
    EXPECT_EQ(deaths, 1);
}

// Boxes never block and are recorded with their thread.
TEST(Diagnostics, BoxesAreRecordedAndAssertBoxHasFixedText) {
    eng::testing::BoxCapture boxes;
    eng::assertBox("a.cpp", "f", 7);
    eng::messageBox("hello", "Error");
    EXPECT_TRUE(boxes.has("Assert error", "a.cpp function:f line:7"));
    EXPECT_TRUE(boxes.has("Error", "hello"));
    EXPECT_FALSE(boxes.boxRaisedOffMain());
}

// Functions posted while draining wait for the next drain.
TEST(MainQueue, PostDuringDrainRunsNextDrain) {
    eng::MainQueue q;
    int runs = 0;
    q.post([&] {
        ++runs;
        q.post([&] { ++runs; });
    });
    EXPECT_EQ(q.drain(), 1u);
    // Had the inner post run in the same drain, runs would already be 2 here.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(runs, 2);
}

TEST(FileAccess, ReadsRelativeToRootAndTerminates) {
    char tmpl[] = "/tmp/fa_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/a.txt", "abc", 3));
    eng::FileAccess fa;
    fa.setResourceRoot(dir);
    eng::Bytes b;
    ASSERT_TRUE(fa.readFile("a.txt", "rt", true, b));
    // Three bytes of text plus the terminating zero.
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[3], 0);
    EXPECT_FALSE(fa.readFile("missing.txt", "rb", false, b));
    // A failed read also empties b, which still held the 4 bytes read above.
    EXPECT_TRUE(b.empty());
    EXPECT_FALSE(fa.readFile(dir, "rb", false, b)) << "a folder is not a file";
    // The file goes first, since rmdir removes only an empty folder.
    eng::FileAccess::remove(dir + "/a.txt");
    rmdir(dir.c_str());
}

}  // namespace
