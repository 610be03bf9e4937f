#include <gtest/gtest.h>

#include "runtime/random.h"
#include "runtime/tick.h"
#include "tests/unit/behaviour_steps.h"

// The tick wraps at 2^32 after 49.7 days and crosses 2^31 (the sign of its
// 32-bit field) halfway. Her blinks, pauses and idle times behave there as
// anywhere else.
static const uint32_t Places[] = {0x7FFFFF00u, 0xFFFFFF00u, 0x00100000u};

static const char* Where(uint32_t p) {
    return p == 0x7FFFFF00u ? "across 2^31" : p == 0xFFFFFF00u ? "across 2^32" : "away from both";
}

TEST(TickWrap, ABlink) {
    for (uint32_t p : Places) {
        BehaviourReset();
        Fake.tick = (int32_t)(p + 200);   // crossed once the 100 ms are added
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        ASSERT_EQ(S.BlinkState, 1) << Where(p);
        int32_t start = Fake.tick;
        Fake.tick = TickAdd(start, 100);
        StepBlink();
        EXPECT_EQ(S.BlinkState, 1) << Where(p) << ": not early";
        Fake.tick = TickAdd(start, 101);
        StepBlink();
        EXPECT_EQ(S.BlinkState, 2) << Where(p);
    }
    // A rest that starts just before the boundary ends 3 to 6 s later.
    for (uint32_t p : Places) {
        BehaviourReset();
        RandomSeed(5);
        Fake.tick = (int32_t)(p + 250);
        S.BlinkState = 3;
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        int32_t opened = Fake.tick, steps = 0;
        for (int32_t ms = 5; ms <= 7000 && S.BlinkState == 0; ms += 5) {
            Fake.tick = TickAdd(opened, ms);
            StepBlink();
            steps = ms;
        }
        EXPECT_GE(steps, 3000) << Where(p);
        EXPECT_LE(steps, 6005) << Where(p);
    }
}

TEST(TickWrap, ATalkPause) {
    for (uint32_t p : Places) {
        BehaviourReset();
        RandomSeed(8);
        S.GreetMode = 1;
        S.Talking = 1;
        S.MouthFrame = 1;
        Fake.tick = (int32_t)(p - 5000);   // the pause of 10 to 15 s crosses p
        S.NextTalkAt = TickAdd(Fake.tick, -1);
        StepSpeech();
        ASSERT_EQ(S.Talking, 0) << Where(p);
        int32_t ended = Fake.tick, waited = 0;
        for (int32_t ms = 5; ms <= 20000 && S.Talking == 0; ms += 5) {
            Fake.tick = TickAdd(ended, ms);
            StepSpeech();
            waited = ms;
        }
        EXPECT_EQ(S.Talking, 1) << Where(p);
        EXPECT_GT(waited, 10000) << Where(p) << ": not early";
        EXPECT_LE(waited, 15005) << Where(p) << ": nor stalled";
    }
}

TEST(TickWrap, AnIdleTime) {
    struct Case {
        uint32_t idle;
        int32_t greetMode;
    } cases[] = {
        {8u * 3600000, 1},         // exactly 8 hours: nothing
        {8u * 3600000 + 1, 0},     // one ms more: the morning greeting
    };
    for (uint32_t p : Places)
        for (auto& c : cases) {
            BehaviourReset();
            Fake.localTime = 1700006400 + 10 * 3600;   // 10:00
            StepClock();
            S.GreetMode = 1;
            S.AwayTime = 1000;   // no welcome back either way
            S.LastActiveAt = (int32_t)(p - 1000);
            Fake.tick = (int32_t)(p - 1000 + c.idle);
            Fake.lastInput = Fake.tick;
            StepPresence();
            EXPECT_EQ(S.GreetMode, c.greetMode) << Where(p) << " idle " << c.idle;
        }
}

// Deadlines that mean "at once" are due at any tick, including those where
// a literal 0 would not be.
TEST(TickWrap, AtOnceMeansAtOnceAnywhere) {
    for (uint32_t tick : {0x00000000u, 0x7FFFFFFFu, 0x80000000u, 0xC0000000u, 0xFFFFFFFFu}) {
        BehaviourReset();
        Fake.tick = (int32_t)tick;
        Fake.localTime = 1700006400 + 12 * 3600;
        S.GreetMode = 1;
        S.NextTalkAt = TickAdd(Fake.tick, 60000);
        S.NextBlinkAt = TickAdd(Fake.tick, 60000);
        S.AlertAt = 1700006400 + 12 * 3600 - 1;
        StepAlarm();
        StepSpeech();
        EXPECT_EQ(Fake.played.size(), 1u) << std::hex << tick << ": the alarm's first clip";
        S.Talking = 0;
        S.GreetMode = 0;
        S.NextTalkAt = TickAdd(Fake.tick, -1);
        StepSpeech();
        StepBlink();
        EXPECT_EQ(S.EyeFrame, 1) << std::hex << tick << ": the greeting's eye hold";
    }
}
