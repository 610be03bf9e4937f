#include <gtest/gtest.h>

#include "runtime/tick.h"

// A deadline judged near the two places where a plain signed comparison
// breaks: where the tick crosses 2^31 (signed overflow) and where it wraps
// at 2^32 back to 0.
TEST(Tick, DeadlinesAcrossBoundaries) {
    struct Case {
        uint32_t start;
        const char* where;
    } cases[] = {
        {0x7FFFFF00u, "just below 2^31"},
        {0xFFFFFF00u, "just below 2^32"},
        {0x00001000u, "far from either"},
    };
    for (auto& c : cases) {
        int32_t now = (int32_t)c.start;
        int32_t deadline = TickAdd(now, 1000);
        EXPECT_FALSE(TickDue(now, deadline)) << c.where;
        EXPECT_FALSE(TickDue(TickAdd(now, 999), deadline)) << c.where;
        EXPECT_FALSE(TickDue(TickAdd(now, 1000), deadline)) << c.where << ": equal is not due";
        EXPECT_TRUE(TickDue(TickAdd(now, 1001), deadline)) << c.where;
        EXPECT_TRUE(TickDue(TickAdd(now, 5000000), deadline)) << c.where << ": long past";
        EXPECT_EQ(TickElapsed(TickAdd(now, 43200001), now), 43200001u) << c.where;
        EXPECT_TRUE(TickDue(now, TickAlreadyDue(now))) << c.where;
    }
}
