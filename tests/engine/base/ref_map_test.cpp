/*
 * Checks that the map walks its keys in insertion order, holds a reference to each stored value
 * and gives it back on replace, remove and clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/base/ref_map.h"

namespace {

struct Item : eng::Object {
    explicit Item(int v) : value(v) {}
    int value;
};

template <class K>
std::vector<K> keysOf(const eng::RefMap<K, Item>& m) {
    std::vector<K> keys;
    for (const auto& e : m) keys.push_back(e.first);
    return keys;
}

TEST(RefMap, InsertionOrderReferencesAndSnapshots) {
    // Adopting takes over the reference from new, so each count starts at 1 and becomes 2 once the
    // map stores the item.
    auto a = eng::Ref<Item>::adopt(new Item(1));
    auto b = eng::Ref<Item>::adopt(new Item(2));
    auto c = eng::Ref<Item>::adopt(new Item(3));
    eng::RefMap<int, Item> m;
    m.set(30, a.get());
    m.set(10, b.get());
    m.set(20, c.get());
    m.set(99, nullptr);  // never stored
    EXPECT_EQ(keysOf(m), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(a->refCount(), 2);
    m.set(30, c.get());  // replaced in place, the old value released
    EXPECT_EQ(keysOf(m), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(a->refCount(), 1);
    // c now sits under both 30 and 20.
    EXPECT_EQ(m.get(30), c.get());
    EXPECT_EQ(m.get(5), nullptr);
    // A walk over a snapshot survives removals made during it.
    for (const auto& e : m.snapshot()) m.remove(e.first);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(b->refCount(), 1);

    eng::RefMap<std::string, Item> byName;
    byName.set("z", a.get());
    byName.set("a", b.get());
    // Sorted keys would put "a" first.
    EXPECT_EQ(keysOf(byName), (std::vector<std::string>{"z", "a"}));
    EXPECT_FALSE(byName.remove("missing"));
    byName.clear();
    // Back to the test's own reference after clear.
    EXPECT_EQ(a->refCount(), 1);
}

}  // namespace
