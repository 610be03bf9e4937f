#include <gtest/gtest.h>

#include "base/random.h"
#include "base/tick.h"
#include "tests/unit/passes.h"

class Face : public ::testing::Test {
protected:
    void SetUp() override {
        BehaviourReset();
        RandomSeed(7);
    }
    int64_t Ahead(int64_t deadline) { return deadline - Fake.tick; }
};

TEST_F(Face, BlinkCycleShowsEachPictureForItsTime) {
    struct Case {
        int32_t state, eyeFrame, stateAfter, minDelay, maxDelay;
        const char* why;
    } cases[] = {
        {0, 1, 1, 100, 100, "open -> half closed for 100 ms"},
        {1, 2, 2, 75, 75, "half closed -> closed for 75 ms"},
        {2, 1, 3, 75, 75, "closed -> half closed for 75 ms"},
        {3, 0, 0, 3000, 6000, "half closed -> open, then a rest of 3 to 6 s"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.BlinkState = c.state;
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        EXPECT_EQ(S.EyeFrame, c.eyeFrame) << c.why;
        EXPECT_EQ(S.BlinkState, c.stateAfter) << c.why;
        EXPECT_GE(Ahead(S.NextBlinkAt), c.minDelay) << c.why;
        EXPECT_LE(Ahead(S.NextBlinkAt), c.maxDelay) << c.why;
        EXPECT_EQ(S.Redraw, 1) << c.why;
    }
}

TEST_F(Face, RestsReachBothEndsAndStayInside) {
    int64_t lo = 1 << 30, hi = -1;
    for (int32_t i = 0; i < 20000; i++) {
        S.BlinkState = BlinkOpening;
        S.NextBlinkAt = TickAdd(Fake.tick, -1);
        StepBlink();
        lo = std::min(lo, Ahead(S.NextBlinkAt));
        hi = std::max(hi, Ahead(S.NextBlinkAt));
    }
    EXPECT_EQ(lo, 3000);
    EXPECT_EQ(hi, 6000);
}

TEST_F(Face, ATickEqualToADeadlineDoesNothing) {
    S.NextBlinkAt = Fake.tick;
    S.Talking = 1;
    S.LipSteps[0] = 100;
    S.NextLipStepAt = Fake.tick;
    StepLipSync();
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 0);
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(S.Redraw, 0);
    Fake.tick++;
    StepLipSync();
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 1);
    EXPECT_EQ(S.MouthFrame, 1);
}

// A hold begins as a greeting starts, earlier on the same pass; what the
// eyes do depends on the phase the blink was in.
TEST_F(Face, HoldBegunFromEachBlinkState) {
    struct Case {
        int32_t state, eyeFrame;
        int32_t firstPassEye, heldEye;       // right after the start; through the clip
        int32_t releaseEye, releaseState;    // 151 ms after the clip's end
        int32_t laterEye;                    // another 76 ms on
        const char* why;
    } cases[] = {
        {0, 0, 1, 2, 1, 3, 0, "from open: half closed for ~25 ms, then closed"},
        {1, 1, 2, 2, 1, 3, 0, "closing: closed on the same pass"},
        {2, 2, 2, 2, 1, 3, 0, "closed: stays closed without a further step"},
        {3, 1, 1, 1, 0, 0, 0, "opening: half closed throughout, open after the end"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.BlinkState = c.state;
        S.EyeFrame = c.eyeFrame;
        S.NextBlinkAt = TickAdd(Fake.tick, 2000);   // would not blink on its own
        Fake.localTime = 9 * 3600 + 30;            // 09:00:30, sound 0: 697 ms
        S.NextTalkAt = TickAdd(Fake.tick, -1);      // the greeting is due
        S.LastInputTick = Fake.lastInput;
        RunPass();
        ASSERT_EQ(S.EyesClosedHold, 1) << c.why;
        EXPECT_EQ(S.EyeFrame, c.firstPassEye) << c.why;
        PassFor(600);
        EXPECT_EQ(S.EyeFrame, c.heldEye) << c.why;
        // Sound 0 talks 697 ms; the step after that releases the hold.
        PassFor(100);
        ASSERT_EQ(S.Talking, 0) << c.why;
        ASSERT_EQ(S.EyesClosedHold, 0) << c.why;
        int64_t end = S.NextBlinkAt;          // end tick + 150
        EXPECT_EQ(S.EyeFrame, c.heldEye) << c.why;
        Fake.tick = end;
        RunPass();
        EXPECT_EQ(S.EyeFrame, c.heldEye) << c.why << ": not before 150 ms";
        Fake.tick = TickAdd(end, 1);
        RunPass();
        EXPECT_EQ(S.EyeFrame, c.releaseEye) << c.why;
        EXPECT_EQ(S.BlinkState, c.releaseState) << c.why;
        Fake.tick = TickAdd(end, 77);
        RunPass();
        EXPECT_EQ(S.EyeFrame, c.laterEye) << c.why;
    }
}

TEST_F(Face, HoldFromOpenEyesClosesAfter25ms) {
    S.EyesClosedHold = 1;
    S.NextBlinkAt = TickAlreadyDue(Fake.tick);
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 1);
    int64_t closeAt = S.NextBlinkAt;
    EXPECT_EQ(Ahead(closeAt), 25);
    Fake.tick = closeAt;
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 1);
    Fake.tick = TickAdd(closeAt, 1);
    S.Redraw = 0;
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 2);
    EXPECT_EQ(S.Redraw, 1);
    EXPECT_EQ(S.NextBlinkAt, closeAt) << "the closing step leaves the deadline as it was";
    S.Redraw = 0;
    Fake.tick = TickAdd(Fake.tick, 5000);
    StepBlink();
    EXPECT_EQ(S.EyeFrame, 2);
    EXPECT_EQ(S.Redraw, 0) << "a held, closed eye asks for no frames";
}

TEST_F(Face, LipSyncToggles) {
    struct Case {
        int32_t steps[7];
        int32_t talking;
        int32_t lipStep;
        int32_t toggles;                  // over the next 100 passes 1 ms apart
        const char* why;
    } cases[] = {
        {{10, 10, 10, 10, 10, 10, 10}, 1, 0, 7, "seven toggles, then no new deadline"},
        {{10, 0, 0, 0, 0, 0, 0}, 1, 0, 7, "zero durations toggle on each next pass"},
        {{10, 10, 10, 10, 10, 10, 10}, 0, 0, 0, "nothing while Talking is 0"},
        {{0, 10, 10, 10, 10, 10, 10}, 1, 0, 0, "nothing when the first duration is 0"},
        {{10, 10, 10, 10, 10, 10, 10}, 1, 7, 0, "nothing after the seventh toggle"},
        {{10, 10, 10, 10, 10, 10, 10}, 1, -3, 0, "a damaged count indexes nothing"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        for (int32_t i = 0; i < 7; i++)
            S.LipSteps[i] = c.steps[i];
        S.Talking = c.talking;
        S.LipStep = c.lipStep;
        S.MouthFrame = 1;
        S.NextLipStepAt = Fake.tick;
        int32_t toggles = 0;
        int64_t lastZeroGap = 0, prevToggleAt = 0;
        for (int32_t i = 0; i < 100; i++) {
            Fake.tick++;
            int32_t before = S.MouthFrame;
            S.Redraw = 0;
            StepLipSync();
            if (S.MouthFrame != before) {
                EXPECT_EQ(S.Redraw, 1) << c.why;
                if (toggles > 0 && c.steps[1] == 0)
                    lastZeroGap = std::max(lastZeroGap, Fake.tick - prevToggleAt);
                prevToggleAt = Fake.tick;
                toggles++;
            }
        }
        EXPECT_EQ(toggles, c.toggles) << c.why;
        if (c.steps[1] == 0 && c.toggles > 0)
            EXPECT_EQ(lastZeroGap, 1) << c.why;
        if (c.toggles == 7)
            EXPECT_EQ(S.MouthFrame, 0) << c.why << ": open, then seven flips end closed";
    }
}

// Sound 1 over real passes, 1 ms apart: each toggle trails its schedule by
// the one pass on which it is seen due, and the clip's end closes the mouth
// before the seventh toggle could open it again.
TEST_F(Face, ScheduleOfAClipAndItsEnd) {
    Fake.localTime = 14 * 3600 + 30;   // the afternoon greeting, sound 1
    S.GreetMode = GreetByHour;
    S.NextTalkAt = TickAdd(Fake.tick, -1);
    int64_t start = Fake.tick;
    RunPass();
    ASSERT_EQ(Fake.played.back(), 1);
    std::vector<int32_t> changes;
    int32_t mouth = S.MouthFrame;
    EXPECT_EQ(mouth, 1);
    for (int32_t i = 0; i < 1100; i++) {
        Fake.tick++;
        RunPass();
        if (S.MouthFrame != mouth) {
            changes.push_back((int32_t)(Fake.tick - start));
            mouth = S.MouthFrame;
        }
    }
    std::vector<int32_t> expected = {341, 382, 568, 589, 710, 756, 930};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(S.LipStep, 6);
}

TEST_F(Face, ClipsEndingInZeroDurationsDoNotFlicker) {
    for (int32_t sound : {2, 4, 5}) {
        BehaviourReset();
        S.Talking = 0;
        S.NextTalkAt = TickAdd(Fake.tick, -1);
        S.GreetMode = GreetRandom;
        PlayClip(sound);
        S.MouthFrame = 1;
        S.Talking = 1;
        int32_t changesAfterEnd = 0;
        bool ended = false;
        for (int32_t i = 0; i < 600; i++) {   // 3 s of 5 ms passes
            Fake.tick += 5;
            int32_t before = S.MouthFrame;
            StepSpeech();
            bool endedNow = S.Talking == 0;
            StepLipSync();
            StepBlink();
            if (ended && S.MouthFrame != before)
                changesAfterEnd++;
            if (endedNow)
                ended = true;
            if (ended)
                S.Muted = 1;   // keep the next clip from starting
        }
        EXPECT_TRUE(ended) << sound;
        EXPECT_EQ(changesAfterEnd, 0) << sound;
        EXPECT_EQ(S.MouthFrame, 0) << sound;
    }
}
