#include <gtest/gtest.h>

#include <set>

#include "base/random.h"
#include "base/tick.h"
#include "tests/unit/passes.h"

class Speech : public ::testing::Test {
protected:
    void SetUp() override {
        BehaviourReset();
        RandomSeed(11);
    }
    void Due() { S.NextTalkAt = TickAdd(Fake.tick, -1); }
    int64_t Ahead(int64_t deadline) { return deadline - Fake.tick; }
};

TEST_F(Speech, BranchAStartsAClipAndBranchBEndsIt) {
    S.GreetMode = GreetRandom;
    S.Choice = 4;
    S.LastChoice = 5;
    Due();
    StepSpeech();
    ASSERT_EQ(Fake.played.size(), 1u);
    int32_t sound = Fake.played[0];
    EXPECT_EQ(sound, ChoiceSound[S.Choice]);
    EXPECT_EQ(S.MouthFrame, 1);
    EXPECT_EQ(S.Talking, 1);
    EXPECT_EQ(S.Redraw, 1);
    EXPECT_EQ(Ahead(S.NextTalkAt), S.ClipTable[sound][0]) << "the talk time, not the audio";

    // Branch B, with an eye hold and a lip-sync schedule still in place.
    S.Activity = 700;
    S.EyesClosedHold = 1;
    S.LipSteps[0] = 55;
    S.Redraw = 0;
    Fake.tick = TickAdd(S.NextTalkAt, 1);
    StepSpeech();
    EXPECT_EQ(Fake.played.size(), 1u) << "the end plays nothing";
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(S.Talking, 0);
    EXPECT_EQ(S.LipSteps[0], 0);
    EXPECT_EQ(S.Redraw, 1);
    EXPECT_EQ(S.EyesClosedHold, 0);
    EXPECT_EQ(Ahead(S.NextBlinkAt), 150);
    EXPECT_GE(Ahead(S.NextTalkAt), 2 * 5000 + 700);
    EXPECT_LE(Ahead(S.NextTalkAt), 3 * 5000 + 700);
}

TEST_F(Speech, PausesCoverTheirWholeRangeForEachDistance) {
    struct Case {
        int32_t voiceDist, activity, lo, hi;
    } cases[] = {
        {0, 0, 10000, 15000},     // short
        {1, 0, 20000, 30000},     // middle
        {2, 40000, 70000, 85000}, // long, the busiest user
    };
    for (auto& c : cases) {
        S.TalkInterval = TalkIntervalFor(c.voiceDist);
        S.Activity = c.activity;
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int32_t i = 0; i < 40000; i++) {
            int32_t p = PauseLength();
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        EXPECT_EQ(lo, c.lo) << c.voiceDist;
        EXPECT_EQ(hi, c.hi) << c.voiceDist;
    }
}

// A hand-edited distance or a stray interval never makes a pause negative
// nor so long that its deadline could no longer be judged.
TEST_F(Speech, PausesStayJudgeableForAnyInterval) {
    struct Case {
        int32_t voiceDist;
        int32_t talkInterval;   // 0: from voiceDist
        int32_t activity;
        int32_t interval;       // what TalkIntervalFor gives, or 0 to skip
    } cases[] = {
        {0, 0, 0, 5000},
        {1, 0, 0, 10000},
        {2, 0, 0, 15000},
        {3, 0, 0, 20000},              // the formula still holds past the list
        {-1, 0, 0, 5000},              // below short counts as short
        {-2000000, 0, 0, 5000},
        {INT32_MIN, 0, 0, 5000},
        {1000000, 0, 40000, TalkIntervalMax},
        {INT32_MAX, 0, 40000, TalkIntervalMax},
        {0, INT32_MAX, 40000, 0},      // an interval set by hand elsewhere
        {0, -5000, 0, 0},
        {0, 5000, -10, 0},             // a damaged activity
    };
    for (auto& c : cases) {
        int32_t interval = TalkIntervalFor(c.voiceDist);
        if (c.interval != 0)
            EXPECT_EQ(interval, c.interval) << c.voiceDist;
        S.TalkInterval = c.talkInterval != 0 ? c.talkInterval : interval;
        S.Activity = c.activity;
        for (int32_t i = 0; i < 200; i++) {
            int32_t p = PauseLength();
            EXPECT_GE(p, 0) << c.voiceDist << " " << c.talkInterval;
            EXPECT_LT(p, 1 << 30) << c.voiceDist << " " << c.talkInterval;
        }
        // And the deadline set from it lies ahead, within reach of the
        // wrap-safe comparison.
        S.Talking = 1;
        Due();
        StepSpeech();
        EXPECT_FALSE(TickDue(Fake.tick, S.NextTalkAt)) << c.voiceDist << " " << c.talkInterval;
        EXPECT_GE(Ahead(S.NextTalkAt), 0) << c.voiceDist << " " << c.talkInterval;
        EXPECT_LT(Ahead(S.NextTalkAt), 1 << 30) << c.voiceDist << " " << c.talkInterval;
    }
}

TEST_F(Speech, GreetingByHour) {
    struct Case {
        int32_t hour, minute, sound;
    } cases[] = {
        {11, 59, 0}, {12, 0, 1}, {17, 59, 1}, {18, 0, 2}, {0, 0, 0}, {23, 59, 2},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.GreetMode = GreetByHour;
        S.Choice = 5;
        S.LastChoice = 6;
        S.ChoiceBeforeLast = 4;
        Fake.localTime = 1700006400 + c.hour * 3600 + c.minute * 60 + 30;  // 2023-11-15
        StepClock();
        ASSERT_EQ(S.Hour, c.hour);
        Due();
        StepSpeech();
        ASSERT_EQ(Fake.played.size(), 1u);
        EXPECT_EQ(Fake.played[0], c.sound) << c.hour << ":" << c.minute;
        EXPECT_EQ(S.GreetMode, GreetRandom);
        EXPECT_EQ(S.EyesClosedHold, 1);
        EXPECT_TRUE(TickDue(Fake.tick, S.NextBlinkAt)) << "the hold's first step is due this pass";
        EXPECT_EQ(S.Choice, 5) << "a greeting draws no choice";
        EXPECT_EQ(S.LastChoice, 6);
        EXPECT_EQ(S.ChoiceBeforeLast, 4);
    }
}

TEST_F(Speech, WelcomeBackHoldsTheEyesAndThenReturnsToChoices) {
    S.GreetMode = GreetWelcomeBack;
    Due();
    StepSpeech();
    EXPECT_EQ(Fake.played.back(), 4);
    EXPECT_EQ(S.EyesClosedHold, 1);
    EXPECT_EQ(S.GreetMode, GreetRandom);
    EXPECT_EQ(S.Choice, 0);
    Due();
    StepSpeech();   // the end
    Due();
    StepSpeech();   // the next start is a random choice
    EXPECT_EQ(Fake.played.back(), ChoiceSound[S.Choice]);
    EXPECT_GE(S.Choice, 3);
}

// From one state, a draw never repeats an excluded choice and reaches every
// choice that is left; the sound played and the eye hold follow the choice.
TEST_F(Speech, ChoiceDraws) {
    struct Case {
        int32_t alarm, fight;
        int32_t choice, last, beforeLast;
        std::set<int32_t> allowed;
        const char* why;
    } cases[] = {
        {1, 0, 0, 1, 6, {1, 2}, "alarm: not the one before; so never 0 first"},
        {1, 0, 1, 0, 6, {0, 2}, "alarm: only the last one is excluded"},
        {1, 1, 5, 6, 7, {0, 1, 2}, "the alarm set wins over fight mode"},
        {0, 1, 5, 6, 7, {7}, "fight: two said in a row fix the rotation"},
        {0, 1, 3, 4, 6, {5, 6, 7}, "fight after normal choices excludes none of its own"},
        {0, 1, 6, 3, 5, {5, 7}, "fight: only equal values are excluded"},
        {0, 0, 3, 4, 6, {5, 6}, "normal: the two before are excluded"},
        {0, 0, 0, 0, 0, {3, 4, 5, 6}, "normal from start-up"},
        {0, 0, 5, 7, 1, {3, 4, 6}, "normal after fight"},
    };
    for (auto& c : cases) {
        std::set<int32_t> reached;
        for (int32_t i = 0; i < 400; i++) {
            BehaviourReset();
            RandomSeed(1000 + i);
            S.GreetMode = GreetRandom;
            S.AlarmRinging = c.alarm;
            S.FightMode = c.fight;
            S.Choice = c.choice;
            S.LastChoice = c.last;
            S.ChoiceBeforeLast = c.beforeLast;
            S.NextBlinkAt = TickAdd(Fake.tick, 5000);
            Due();
            StepSpeech();
            reached.insert(S.Choice);
            EXPECT_EQ(S.LastChoice, c.choice) << c.why;
            EXPECT_EQ(S.ChoiceBeforeLast, c.alarm == 1 ? c.beforeLast : c.last) << c.why;
            ASSERT_EQ(Fake.played.size(), 1u);
            EXPECT_EQ(Fake.played[0], ChoiceSound[S.Choice]) << c.why;
            EXPECT_EQ(S.EyesClosedHold, S.Choice == 3 ? 1 : 0) << c.why;
            EXPECT_EQ(TickDue(Fake.tick, S.NextBlinkAt), S.Choice == 3) << c.why;
        }
        EXPECT_EQ(reached, c.allowed) << c.why;
    }
}

// Clip after clip, a normal or fight choice never equals either of the two
// before it, an alarm choice never the one before; the sounds stay in their
// sets.
TEST_F(Speech, LongRunsKeepTheExclusions) {
    struct Case {
        int32_t alarm, fight;
        std::set<int32_t> sounds;
    } cases[] = {
        {1, 0, {9, 7, 8}},
        {0, 1, {10, 12, 5}},
        {0, 0, {6, 11, 10, 12}},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.GreetMode = GreetRandom;
        S.AlarmRinging = c.alarm;
        S.FightMode = c.fight;
        std::vector<int32_t> choices;
        for (int32_t i = 0; i < 3000; i++) {
            Due();
            StepSpeech();
            if (S.Talking == 1)
                choices.push_back(S.Choice);
        }
        std::set<int32_t> sounds(Fake.played.begin(), Fake.played.end());
        EXPECT_EQ(sounds, c.sounds);
        for (size_t i = 1; i < choices.size(); i++) {
            EXPECT_NE(choices[i], choices[i - 1]);
            if (c.alarm == 0 && i >= 2)
                EXPECT_NE(choices[i], choices[i - 2]);
        }
    }
}

TEST_F(Speech, MuteFreezesTheMachine) {
    struct Case {
        int32_t talking;
        const char* why;
    } cases[] = {
        {0, "waiting: no clip starts"},
        {1, "speaking: the talk time does not end"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.GreetMode = GreetRandom;
        S.Talking = c.talking;
        S.MouthFrame = c.talking;
        S.Muted = 1;
        S.NextTalkAt = TickAdd(Fake.tick, -1000000);
        int64_t deadline = S.NextTalkAt;
        for (int32_t i = 0; i < 100; i++) {
            Fake.tick += 5;
            StepSpeech();
        }
        EXPECT_TRUE(Fake.played.empty()) << c.why;
        EXPECT_EQ(S.Talking, c.talking) << c.why;
        EXPECT_EQ(S.MouthFrame, c.talking) << c.why;
        EXPECT_EQ(S.NextTalkAt, deadline) << c.why;
        EXPECT_EQ(S.Redraw, 0) << c.why;
    }
    // The Mute item leaves her waiting; unmuted, she starts on the first pass.
    S.Talking = 0;
    S.Muted = 0;
    StepSpeech();
    EXPECT_EQ(Fake.played.size(), 1u);
}

TEST_F(Speech, ATickEqualToTheDeadlineDoesNothing) {
    S.GreetMode = GreetRandom;
    S.NextTalkAt = Fake.tick;
    StepSpeech();
    EXPECT_TRUE(Fake.played.empty());
    Fake.tick++;
    StepSpeech();
    EXPECT_EQ(Fake.played.size(), 1u);
}

// The alarm step runs just before speech on the same pass.
TEST_F(Speech, AlarmStartingWhileWaitingOrDuringATalkTime) {
    const int64_t noon = 1700006400 + 12 * 3600;   // 2023-11-15 12:00:00
    // Waiting: the first alarm clip starts on the same pass.
    S.GreetMode = GreetRandom;
    S.NextTalkAt = TickAdd(Fake.tick, 20000);
    S.AlertAt = noon;
    Fake.localTime = noon + 1;
    StepAlarm();
    StepSpeech();
    ASSERT_EQ(Fake.played.size(), 1u);
    EXPECT_TRUE(Fake.played[0] == 7 || Fake.played[0] == 8) << "choice 0 (sound 9) is excluded first";

    // Speaking: the talk time ends on the same pass, the eye hold released,
    // and the first alarm clip comes 2000 to 3000 ms later.
    BehaviourReset();
    S.GreetMode = GreetRandom;
    S.Talking = 1;
    S.MouthFrame = 1;
    S.EyesClosedHold = 1;
    S.Activity = 30000;
    S.NextTalkAt = TickAdd(Fake.tick, 800);
    S.AlertAt = noon;
    Fake.localTime = noon + 1;
    StepAlarm();
    StepSpeech();
    EXPECT_EQ(S.Talking, 0);
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(S.EyesClosedHold, 0);
    EXPECT_TRUE(Fake.played.empty());
    EXPECT_GE(Ahead(S.NextTalkAt), 2000);
    EXPECT_LE(Ahead(S.NextTalkAt), 3000) << "Activity has just been cleared";
}

TEST_F(Speech, AGreetingDueDuringTheRingingComesFirst) {
    S.AlarmRinging = 1;
    S.TalkInterval = 1000;
    S.GreetMode = GreetByHour;
    Fake.localTime = 1700006400 + 8 * 3600;   // 08:00
    StepClock();
    Due();
    StepSpeech();
    EXPECT_EQ(Fake.played.back(), 0);
    Due();
    StepSpeech();
    Due();
    StepSpeech();
    int32_t next = Fake.played.back();
    EXPECT_TRUE(next == 9 || next == 7 || next == 8) << next;
}
