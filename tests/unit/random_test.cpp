#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"

TEST(Random, StaysInsideAndReachesEveryValueAlike) {
    RandomSeed(42);
    struct Case {
        int32_t n;
        int32_t draws;
    } cases[] = {
        {0, 100},
        {1, 20000},
        {2, 30000},
        {3, 40000},
        {9, 100000},
    };
    for (auto& c : cases) {
        std::vector<int32_t> count(c.n + 1, 0);
        for (int32_t i = 0; i < c.draws; i++) {
            int32_t r = Random(c.n);
            ASSERT_GE(r, 0);
            ASSERT_LE(r, c.n);
            count[r]++;
        }
        // Each value within 5% of its share: loose enough never to flake
        // with a fixed seed, tight enough to catch a skewed or short range.
        double share = (double)c.draws / (c.n + 1);
        for (int32_t v = 0; v <= c.n; v++)
            EXPECT_NEAR(count[v], share, share * 0.05) << "n " << c.n << " value " << v;
    }
}

TEST(Random, EdgesOfTheArgument) {
    RandomSeed(1);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(INT32_MIN), 0);
    bool high = false;
    for (int32_t i = 0; i < 100; i++) {
        int32_t r = Random(INT32_MAX);
        EXPECT_GE(r, 0);
        high = high || r > (1 << 30);
    }
    EXPECT_TRUE(high) << "the whole range is used";
}

TEST(Random, ASeedReplaysItsDraws) {
    RandomSeed(99);
    std::vector<int32_t> a, b;
    for (int32_t i = 0; i < 50; i++)
        a.push_back(Random(3000));
    RandomSeed(99);
    for (int32_t i = 0; i < 50; i++)
        b.push_back(Random(3000));
    EXPECT_EQ(a, b);
    RandomSeed(100);
    b.clear();
    for (int32_t i = 0; i < 50; i++)
        b.push_back(Random(3000));
    EXPECT_NE(a, b);
}
