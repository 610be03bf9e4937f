#include <gtest/gtest.h>

#include "base/tick.h"

// A deadline judged where the system's 32-bit count crosses 2^31 (its sign)
// and wraps at 2^32, and long after it fell due: more than 2^31 ms (24.8
// days) and more than 2^32 ms (49.7 days) past is still due.
TEST(Tick, Deadlines) {
    const int64_t Day = 86400000;
    struct Case {
        int64_t deadline;
        int64_t now;
        bool due;
        const char* why;
    } cases[] = {
        {0x7FFFFF00LL + 1000, 0x7FFFFF00LL + 999, false, "before, across 2^31"},
        {0x7FFFFF00LL + 1000, 0x7FFFFF00LL + 1000, false, "equal, across 2^31"},
        {0x7FFFFF00LL + 1000, 0x7FFFFF00LL + 1001, true, "after, across 2^31"},
        {0xFFFFFF00LL + 1000, 0xFFFFFF00LL + 999, false, "before, across 2^32"},
        {0xFFFFFF00LL + 1000, 0xFFFFFF00LL + 1000, false, "equal, across 2^32"},
        {0xFFFFFF00LL + 1000, 0xFFFFFF00LL + 1001, true, "after, across 2^32"},
        {1000000, 1000000 + 25 * Day, true, "25 days past"},
        {1000000, 1000000 + 50 * Day, true, "50 days past, beyond a 32-bit cycle"},
        {1000000 + 25 * Day, 1000000, false, "25 days ahead"},
    };
    for (auto& c : cases)
        EXPECT_EQ(TickDue(c.now, c.deadline), c.due) << c.why;
    for (int64_t now : {0LL, 0x7FFFFFFFLL, 0x80000000LL, 0xFFFFFFFFLL, 0x100000000LL})
        EXPECT_TRUE(TickDue(now, TickAlreadyDue(now))) << std::hex << now;
}
