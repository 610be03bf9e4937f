#include <gtest/gtest.h>

#include "app/rest.h"
#include "tests/fake/fake_sys.h"

// What a run of rests did, as runs of one kind: "3 sleep 5, 1997 wait precisely 5".
static std::string Runs(const std::vector<std::string>& log) {
    std::string out;
    for (size_t i = 0; i < log.size();) {
        size_t j = i;
        while (j < log.size() && log[j] == log[i])
            j++;
        out += (out.empty() ? "" : ", ") + std::to_string(j - i) + " " + log[i];
        i = j;
    }
    return out;
}

// The rest between passes: 5 ms, not a timer step of 15.6, and the cheaper
// plain sleep wherever it is measured to end on time. The step the system
// reports is not asked: since Windows 10 version 2004 it may read 1 ms for
// another program's sake while her own sleeps take 15.6 ms.
TEST(Rest, SleepsWhereTheSleepEndsOnTimeElseWaitsOnAPreciseTimer) {
    const int32_t coarse = 15625, fine = 5100, loaded = 9000;
    struct Case {
        std::vector<int32_t> sleeps;   // how long each plain sleep takes, us; the last repeats
        int32_t precise;
        int32_t rests;
        const char* done;
        const char* why;
    } cases[] = {
        {{fine}, 1, 5000, "5000 sleep 5", "Wine: every sleep ends on time"},
        {{coarse}, 1, 20, "16 sleep 5, 4 wait precisely 5",
         "15.6 ms sleeps, whatever step the system reports: the timer after sixteen"},
        {{coarse}, 0, 20, "20 sleep 5", "no high-resolution timer (before Windows 10 1803): the sleep all the same"},
        {{loaded, loaded, loaded, loaded, fine}, 1, 100, "100 sleep 5",
         "four late sleeps in a row, as a loaded machine gives them, are no coarse timer"},
        {{loaded, fine, loaded, loaded, fine, loaded, loaded, loaded, fine}, 1, 100, "100 sleep 5",
         "nor late ones that are not in a row"},
        {{coarse}, 1, 4016, "16 sleep 5, 1999 wait precisely 5, 1 sleep 5, 1999 wait precisely 5, 1 sleep 5",
         "on the timer a plain sleep is timed again about every ten seconds, and is still coarse"},
        {{loaded, loaded, loaded, loaded, loaded, loaded, loaded, loaded, loaded, loaded, loaded, loaded,
          loaded, loaded, loaded, loaded, fine},
         1, 2025, "16 sleep 5, 1999 wait precisely 5, 10 sleep 5",
         "a long run of late sleeps: the sleep's trial finds it on time again"},
    };
    for (const Case& c : cases) {
        FakeReset();
        Fake.sleepTakesUs = c.sleeps;
        Fake.preciseTimer = c.precise;
        for (int32_t i = 0; i < c.rests; i++)
            Rest(5);
        EXPECT_EQ(Runs(Fake.log), c.done) << c.why;
    }
}
