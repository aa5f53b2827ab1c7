#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/notice_board.h"
#include "engine/base/ref_vec.h"

namespace {

// An observer that removes itself or a later observer during a post must not
// crash, and the removed later observer must not be called.
TEST(NoticeBoard, RemovalDuringPostIsSafe) {
    eng::NoticeBoard board;
    std::vector<std::string> log;
    int a = 0, b = 0, c = 0;
    board.addObserver(&a, "n", [&](eng::Object*) {
        log.push_back("a");
        board.removeAllObservers(&a);
        board.removeObserver(&b, "n");
    });
    board.addObserver(&b, "n", [&](eng::Object*) { log.push_back("b"); });
    board.addObserver(&c, "n", [&](eng::Object*) { log.push_back("c"); });
    board.addObserver(&c, "other", [&](eng::Object*) { log.push_back("other"); });
    EXPECT_EQ(board.post("n"), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(board.observerCount("n"), 1u);
    EXPECT_EQ(board.post("nobody"), 0u);
}

struct Counted : eng::Object {
    int* deaths;
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
};

// The vector holds one reference per element, ignores nulls, and releases on
// removal and clear.
TEST(RefVec, HoldsAndReleasesReferences) {
    int deaths = 0;
    auto* x = new Counted(&deaths);
    auto* y = new Counted(&deaths);
    {
        eng::RefVec<Counted> v;
        v.add(x);
        v.add(nullptr);
        v.insert(0, y);
        x->release();
        y->release();
        EXPECT_EQ(v.count(), 2u);
        EXPECT_EQ(v.at(0), y);
        EXPECT_EQ(v.at(5), nullptr);
        EXPECT_EQ(v.indexOf(x), 1);
        EXPECT_TRUE(v.remove(y));
        EXPECT_FALSE(v.remove(y));
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2);
}

}  // namespace
