#include <gtest/gtest.h>

#include "runtime/rest.h"
#include "tests/fake/fake_sys.h"

// The rest between passes: 5 ms, not a timer step of 15.6, and the cheaper
// plain sleep wherever it is precise.
TEST(Rest, SleepsWhereTheSleepIsFineElseWaitsOnAPreciseTimer) {
    struct Case {
        int32_t stepUs, precise;
        const char* done;
        const char* why;
    } cases[] = {
        {1000, 1, "sleep 5", "Wine's 1 ms step: the plain sleep, which asks the server nothing"},
        {500, 1, "sleep 5", "another program asked Windows for a fine timer"},
        {1001, 1, "wait precisely 5", "just coarser than 1 ms"},
        {15625, 1, "wait precisely 5", "Windows' default step on Windows 10 1803 or later"},
        {15625, 0, "sleep 5", "no high-resolution timer: the plain sleep all the same"},
    };
    for (const Case& c : cases) {
        FakeReset();
        Fake.sleepStepUs = c.stepUs;
        Fake.preciseTimer = c.precise;
        Rest(5);
        EXPECT_EQ(Fake.log, std::vector<std::string>{c.done}) << c.why;
    }
}
