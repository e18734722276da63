/*
 * Checks the pool's lending, its capacity and its fork handling on a single thread, with objects
 * that show which one came back or whether one was destroyed. The fork test calls the hooks in the
 * order a child would see them, without forking.
 */
#include "transport/idle_pool.h"

#include <gtest/gtest.h>

using kestrel::IdlePool;

TEST(IdlePool, LendsWhatWasKeptForTheKeyOnlyOnce) {
    IdlePool<int> pool(4);
    EXPECT_EQ(pool.take("a"), nullptr);
    pool.giveBack("a", std::make_unique<int>(1));
    pool.giveBack("b", std::make_unique<int>(2));
    pool.giveBack("a", std::make_unique<int>(3));
    auto newest = pool.take("a");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(*newest, 3);
    // The older object under "a" is still there: a second giveBack with the same key adds an entry
    // and replaces none.
    EXPECT_EQ(*pool.take("a"), 1);
    EXPECT_EQ(pool.take("a"), nullptr);  // both lent out now
    EXPECT_EQ(*pool.take("b"), 2);
}

TEST(IdlePool, KeepsAtMostItsCapacityDroppingTheLeastRecentlyGivenBack) {
    IdlePool<int> pool(2);
    pool.giveBack("old", std::make_unique<int>(1));
    pool.giveBack("mid", std::make_unique<int>(2));
    pool.giveBack("new", std::make_unique<int>(3));
    // The third giveBack made three entries, one above the capacity of 2, so the back of the list,
    // "old", was dropped.
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.take("old"), nullptr);
    EXPECT_EQ(*pool.take("mid"), 2);
    EXPECT_EQ(*pool.take("new"), 3);
}

TEST(IdlePool, AForkedChildForgetsWhatItInheritedWithoutDestroyingIt) {
    // Counts destructions: the child must not run any of the parent's objects' destructors.
    struct Counted {
        int* destroyed;
        ~Counted() { ++*destroyed; }
    };
    int destroyed = 0;
    IdlePool<Counted> pool(4);
    auto inherited = std::make_unique<Counted>(Counted{&destroyed});
    Counted* parents = inherited.get();
    pool.giveBack("a", std::move(inherited));
    destroyed = 0;  // the temporary copied into it
    pool.holdForFork();
    // Also releases the mutex that holdForFork locked; without that, size() below would block.
    pool.forgetInChild();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.take("a"), nullptr);
    EXPECT_EQ(destroyed, 0);
    delete parents;                                                      // what the parent would still own
    pool.giveBack("b", std::make_unique<Counted>(Counted{&destroyed}));  // usable again, lock released
    EXPECT_EQ(pool.size(), 1u);
}
