#include <gtest/gtest.h>

#include "base/random.h"
#include "base/tick.h"
#include "tests/unit/passes.h"

// The system's 32-bit tick crosses 2^31 after 24.8 days of uptime and wraps
// at 2^32 after 49.7. Her blinks, pauses and idle times behave there as
// anywhere else, and a deadline that fell due long ago is still due.
static const int64_t Places[] = {0x7FFFFF00LL, 0xFFFFFF00LL, 0x00100000LL};
static const int64_t Day = 86400000;

static const char* Where(int64_t p) {
    return p == 0x7FFFFF00LL ? "across 2^31" : p == 0xFFFFFF00LL ? "across 2^32" : "away from both";
}

TEST(TickWrap, ABlink) {
    for (int64_t p : Places) {
        BehaviourReset();
        Fake.tick = p + 200;   // crossed once the 100 ms are added
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        ASSERT_EQ(S.BlinkState, BlinkClosing) << Where(p);
        int64_t start = Fake.tick;
        Fake.tick = TickAdd(start, 100);
        StepBlink();
        EXPECT_EQ(S.BlinkState, BlinkClosing) << Where(p) << ": not early";
        Fake.tick = TickAdd(start, 101);
        StepBlink();
        EXPECT_EQ(S.BlinkState, BlinkClosed) << Where(p);
    }
    // A rest that starts just before the boundary ends 3 to 6 s later.
    for (int64_t p : Places) {
        BehaviourReset();
        RandomSeed(5);
        Fake.tick = p + 250;
        S.BlinkState = BlinkOpening;
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        int64_t opened = Fake.tick;
        int32_t steps = 0;
        for (int32_t ms = 5; ms <= 7000 && S.BlinkState == BlinkOpen; ms += 5) {
            Fake.tick = TickAdd(opened, ms);
            StepBlink();
            steps = ms;
        }
        EXPECT_GE(steps, 3000) << Where(p);
        EXPECT_LE(steps, 6005) << Where(p);
    }
}

TEST(TickWrap, ATalkPause) {
    for (int64_t p : Places) {
        BehaviourReset();
        RandomSeed(8);
        S.GreetMode = GreetRandom;
        S.Talking = 1;
        S.MouthFrame = 1;
        Fake.tick = p - 5000;   // the pause of 10 to 15 s crosses p
        S.NextTalkAt = TickAdd(Fake.tick, -1);
        StepSpeech();
        ASSERT_EQ(S.Talking, 0) << Where(p);
        int64_t ended = Fake.tick;
        int32_t waited = 0;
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

// The system reports the last input as the low 32 bits of the tick; its
// own wrap must still read as new input, and the idle time is measured on
// the full tick, also beyond one 32-bit cycle.
TEST(TickWrap, AnIdleTime) {
    struct Case {
        int64_t idle;
        int32_t greetMode;
        const char* why;
    } cases[] = {
        {8 * 3600000LL, 1, "exactly 8 hours: nothing"},
        {8 * 3600000LL + 1, 0, "one ms more: the morning greeting"},
        {50 * Day, 0, "50 days away, more than the 32-bit count holds"},
        {0x100000000LL, 0, "exactly one 32-bit cycle away: the same last-input bits"},
    };
    for (int64_t p : Places)
        for (auto& c : cases) {
            BehaviourReset();
            Fake.localTime = 1700006400 + 10 * 3600;   // 10:00
            StepClock();
            S.GreetMode = GreetRandom;
            S.AwayTime = 1000;   // no welcome back either way
            S.LastActiveAt = p - 1000;
            S.LastInputTick = (int32_t)(p - 1000);
            Fake.tick = p - 1000 + c.idle;
            Fake.lastInput = (int32_t)(p - 999);   // any other low bits: new input
            StepPresence();
            EXPECT_EQ(S.GreetMode, c.greetMode) << Where(p) << ": " << c.why;
        }
}

// Deadlines that mean "at once" are due at any tick, including those where
// a literal 0 would not be.
TEST(TickWrap, AtOnceMeansAtOnceAnywhere) {
    for (int64_t tick : {0x00000000LL, 0x7FFFFFFFLL, 0x80000000LL, 0xC0000000LL, 0xFFFFFFFFLL, 0x100000000LL}) {
        BehaviourReset();
        Fake.tick = tick;
        Fake.localTime = 1700006400 + 12 * 3600;
        S.GreetMode = GreetRandom;
        S.NextTalkAt = TickAdd(Fake.tick, 60000);
        S.NextBlinkAt = TickAdd(Fake.tick, 60000);
        S.AlertAt = 1700006400 + 12 * 3600 - 1;
        StepAlarm();
        StepSpeech();
        EXPECT_EQ(Fake.played.size(), 1u) << std::hex << tick << ": the alarm's first clip";
        S.Talking = 0;
        S.GreetMode = GreetByHour;
        S.NextTalkAt = TickAdd(Fake.tick, -1);
        StepSpeech();
        StepBlink();
        EXPECT_EQ(S.EyeFrame, 1) << std::hex << tick << ": the greeting's eye hold";
    }
}

// Muted for weeks, then unmuted: the pause that ended long ago is still
// over, so she speaks on the next pass; a blink and a mouth toggle that no
// pass saw for as long (a dialog left open, a machine that slept) come due.
TEST(TickWrap, ADeadlineLongPastStaysDue) {
    for (int64_t away : {25 * Day, 30 * Day, 50 * Day}) {
        BehaviourReset();
        S.GreetMode = GreetRandom;
        S.Muted = 1;
        S.NextTalkAt = TickAdd(Fake.tick, 10000);
        S.NextBlinkAt = TickAdd(Fake.tick, 4000);
        PassFor(20000);
        ASSERT_TRUE(Fake.played.empty());
        Fake.tick += away;
        S.Muted = 0;
        RunPass();
        EXPECT_EQ(Fake.played.size(), 1u) << away / Day << " days: she speaks again";
        EXPECT_EQ(S.MouthFrame, 1) << away / Day << " days";

        BehaviourReset();
        S.BlinkState = BlinkOpen;
        S.NextBlinkAt = TickAdd(Fake.tick, 1000);
        S.Talking = 1;
        S.LipSteps[0] = 100;
        S.LipSteps[1] = 100;
        S.NextLipStepAt = TickAdd(Fake.tick, 100);
        S.NextTalkAt = TickAdd(away, Fake.tick + 1000);   // the talk time runs on
        Fake.tick += away;
        StepLipSync();
        StepBlink();
        EXPECT_EQ(S.LipStep, 1) << away / Day << " days: the mouth toggles";
        EXPECT_EQ(S.BlinkState, BlinkClosing) << away / Day << " days: she blinks";
    }
}
