// The process-wide random generator.
#include "core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(RandomTest, SameSeedSameSequenceWithinRange) {
    SeedRandom(12345);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) first.push_back(GameRandom());
    SeedRandom(12345);
    std::set<int> distinct;
    for (int i = 0; i < 1000; ++i) {
        const int v = GameRandom();
        EXPECT_EQ(v, first[size_t(i)]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
        distinct.insert(v);
    }
    // Repeats are allowed: 1000 draws from 32768 possible values collide about 15 times by chance,
    // so more than 900 distinct values leaves room for that yet still exposes a short cycle.
    EXPECT_GT(distinct.size(), 900u);
    SeedRandom(1);
    EXPECT_NE(GameRandom(), first[0]);
}

} // namespace
