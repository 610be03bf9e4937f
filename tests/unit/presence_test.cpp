#include <gtest/gtest.h>

#include <algorithm>

#include "base/random.h"
#include "base/tick.h"
#include "tests/unit/passes.h"
#include "ui/ui.h"

// 2023-11-15 00:00:00 local time.
static const int64_t Day = 1700006400;
static int64_t At(int32_t h, int32_t m, int32_t s = 0) { return Day + h * 3600 + m * 60 + s; }

static const int32_t Hour = 3600000;

class Presence : public ::testing::Test {
protected:
    void SetUp() override {
        BehaviourReset();
        RandomSeed(3);
    }
    // New input after `idle` ms without any.
    void ReturnAfter(uint32_t idle) {
        S.LastActiveAt = Fake.tick;
        Fake.tick += idle;
        Fake.lastInput = (int32_t)Fake.tick;
        StepPresence();
    }
};

enum Outcome { Nothing, Greeting, WelcomeBack };

TEST_F(Presence, ReturnRules) {
    struct Case {
        uint32_t idle;
        int32_t hour;
        int32_t midnight;
        int32_t awayTime;
        int32_t muted;
        Outcome outcome;
        const char* why;
    } cases[] = {
        {12u * Hour, 13, 1, 1000, 0, Nothing, "exactly 12 hours does not count"},
        {12u * Hour + 1, 13, 1, 1000, 0, Greeting, "12 hours and 1 ms across a midnight"},
        {12u * Hour + 1, 13, 0, 1000, 0, Nothing, "12 hours without a midnight"},
        {17u * Hour, 13, 1, 5, 0, Greeting, "back at 13:00 after 17 hours with a midnight"},
        {8u * Hour, 11, 0, 1000, 0, Nothing, "exactly 8 hours"},
        {8u * Hour + 1, 11, 0, 1000, 0, Greeting, "8 hours and 1 ms before noon"},
        {8u * Hour + 1, 12, 0, 1000, 0, Nothing, "8 hours at noon"},
        {6u * Hour, 8, 0, 1000, 0, Nothing, "exactly 6 hours"},
        {6u * Hour + 1, 8, 0, 1000, 0, Greeting, "6 hours and 1 ms before nine"},
        {6u * Hour + 1, 9, 0, 1000, 0, Nothing, "6 hours at nine"},
        {4u * Hour, 6, 0, 1000, 0, Nothing, "exactly 4 hours"},
        {4u * Hour + 1, 6, 0, 1000, 0, Greeting, "4 hours and 1 ms before seven"},
        {4u * Hour + 1, 7, 0, 1000, 0, Nothing, "4 hours at seven"},
        {300000, 15, 0, 5, 0, Nothing, "exactly AwayTime"},
        {300001, 15, 0, 5, 0, WelcomeBack, "AwayTime and 1 ms"},
        {300001, 15, 0, 5, 1, Nothing, "muted: no welcome back"},
        {3600001, 15, 0, 60, 0, WelcomeBack, "the longest away time"},
        {8u * Hour + 60000, 11, 0, 5, 0, Greeting, "back at 11:00 after 8 h 1 min: both rules, the greeting wins"},
        {8u * Hour + 60000, 12, 0, 5, 0, WelcomeBack, "back at 12:00 after the same: welcome back"},
        {8u * Hour + 60000, 11, 0, 5, 1, Greeting, "muted: the greeting is still scheduled"},
        {4000000000u, 15, 0, 5, 0, WelcomeBack, "46 days idle still count as idle"},
        {2, 15, 0, 0, 0, WelcomeBack, "an away time of 0 from a hand-edited file"},
        {0x7FFFFFFFu, 15, 0, 1000000000, 0, Nothing, "an absurd away time does not overflow"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.GreetMode = GreetRandom;
        S.Talking = 1;
        S.MouthFrame = 1;
        S.EyesClosedHold = 1;
        S.LipSteps[0] = 77;
        S.MidnightSeen = c.midnight;
        S.Hour = c.hour;
        S.AwayTime = c.awayTime;
        S.Muted = c.muted;
        int64_t talkAt = S.NextTalkAt = 12345;
        ReturnAfter(c.idle);
        switch (c.outcome) {
        case Nothing:
            EXPECT_EQ(S.GreetMode, GreetRandom) << c.why;
            EXPECT_EQ(S.NextTalkAt, talkAt) << c.why;
            EXPECT_EQ(S.Talking, 1) << c.why;
            break;
        case Greeting:
        case WelcomeBack:
            EXPECT_EQ(S.GreetMode, c.outcome == Greeting ? 0 : 2) << c.why;
            EXPECT_EQ(S.NextTalkAt, TickAdd(Fake.tick, 1000)) << c.why;
            EXPECT_EQ(S.Talking, 0) << c.why;
            break;
        }
        // The clip that may be running keeps its face.
        EXPECT_EQ(S.MouthFrame, 1) << c.why;
        EXPECT_EQ(S.EyesClosedHold, 1) << c.why;
        EXPECT_EQ(S.LipSteps[0], 77) << c.why;
        EXPECT_EQ(S.MidnightSeen, 0) << c.why;
        EXPECT_EQ(S.LastActiveAt, Fake.tick) << c.why;
        EXPECT_EQ(S.Now, Fake.tick) << c.why;
    }
}

TEST_F(Presence, ClockGivesTheHourAndSeesMidnight) {
    struct Case {
        int64_t date;
        int32_t hour, midnight;
    } cases[] = {
        {At(23, 59, 59), 23, 0},
        {At(0, 0, 0), 0, 1},           // the one second that counts
        {At(0, 0, 1), 0, 0},
        {At(11, 59, 59), 11, 0},
        {At(12, 0, 0), 12, 0},
        {0, 0, 1},                     // 1970-01-01 00:00:00
        {-1, 23, 0},                   // 1969-12-31 23:59:59
        {-86400, 0, 1},
        {At(13, 0) + 30LL * 365 * 86400, 13, 0},   // past 2038
    };
    for (auto& c : cases) {
        S.MidnightSeen = 0;
        Fake.localTime = c.date;
        StepClock();
        EXPECT_EQ(S.Hour, c.hour) << c.date;
        EXPECT_EQ(S.MidnightSeen, c.midnight) << c.date;
    }
    // Once seen it stays until the next input.
    Fake.localTime = At(0, 0, 0);
    StepClock();
    Fake.localTime = At(0, 0, 1);
    StepClock();
    EXPECT_EQ(S.MidnightSeen, 1);
    ReturnAfter(1000);
    EXPECT_EQ(S.MidnightSeen, 0);
}

TEST_F(Presence, ActivityStaysInItsBounds) {
    struct Case {
        int32_t start, inputPasses, idlePasses, end;
    } cases[] = {
        {0, 1, 0, 25},
        {0, 0, 5, 0},            // never below 0
        {1, 0, 1, 0},
        {2, 0, 1, 1},
        {39990, 1, 0, 40000},    // never above 40000
        {40000, 3, 0, 40000},
        {40000, 0, 10, 39990},
        {100, 2, 30, 120},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.Activity = c.start;
        for (int32_t i = 0; i < c.inputPasses; i++) {
            Fake.tick += 5;
            Fake.lastInput = (int32_t)Fake.tick;
            StepPresence();
        }
        for (int32_t i = 0; i < c.idlePasses; i++)
            StepPresence();
        EXPECT_EQ(S.Activity, c.end) << c.start;
    }
    // A busy user: input on every pass climbs to the top and stays there.
    BehaviourReset();
    for (int32_t i = 0; i < 3000; i++) {
        Fake.tick += 5;
        Fake.lastInput = (int32_t)Fake.tick;
        StepPresence();
        ASSERT_LE(S.Activity, 40000);
    }
    EXPECT_EQ(S.Activity, 40000);
}

TEST_F(Presence, FirstPass) {
    // Start-up: LastInputTick 0, LastActiveAt the start-up tick; the user
    // typed a moment before.
    S.LastInputTick = 0;
    S.LastActiveAt = Fake.tick;
    Fake.lastInput = (int32_t)(Fake.tick - 300);
    Fake.tick += 5;
    S.GreetMode = GreetByHour;
    int64_t talkAt = S.NextTalkAt = TickAdd(Fake.tick, 995);
    StepPresence();
    EXPECT_EQ(S.Activity, 25);
    EXPECT_EQ(S.LastInputTick, Fake.lastInput);
    EXPECT_EQ(S.NextTalkAt, talkAt) << "no rule fires on an idle time of about 0";
    EXPECT_EQ(S.LastActiveAt, Fake.tick);
}

class Alarm : public Presence {
protected:
    void SetUp() override {
        Presence::SetUp();
        S.VoiceDist = 1;
        S.TalkInterval = 10000;
        RebuildMenus();
    }
    void PassAt(int64_t date) {
        Fake.localTime = date;
        Fake.tick += 5;
        StepAlarm();
        StepMenus();   // as the pass does right after it
    }
    std::string AlertItem() { return Fake.menus[TrayMenu].texts[3]; }
};

TEST_F(Alarm, RingsFromTheFirstSecondAfterItsTimeFor90Seconds) {
    S.AlertAt = At(12, 0, 0);
    S.Activity = 1234;
    S.Muted = 1;
    RebuildMenus();
    ASSERT_EQ(AlertItem(), "Stop Alert");
    PassAt(At(12, 0, 0));
    EXPECT_EQ(S.AlarmRinging, 0) << "not at the second itself";
    PassAt(At(12, 0, 1));
    EXPECT_EQ(S.AlarmRinging, 1);
    EXPECT_EQ(S.TalkInterval, 1000);
    EXPECT_TRUE(TickDue(Fake.tick, S.NextTalkAt)) << "speech acts on this very pass";
    EXPECT_EQ(S.SavedActivity, 1234);
    EXPECT_EQ(S.Activity, 0);
    EXPECT_EQ(S.SavedMuted, 1);
    EXPECT_EQ(S.Muted, 0) << "she rings although muted";

    S.Activity = 50;
    S.Muted = 1;   // the user mutes her during the ringing
    PassAt(At(12, 1, 30));
    EXPECT_EQ(S.AlarmRinging, 1) << "AlertAt + 90 is not yet later";
    EXPECT_EQ(S.Muted, 1);
    int64_t talkAt = S.NextTalkAt;
    PassAt(At(12, 1, 31));
    EXPECT_EQ(S.AlarmRinging, 0);
    EXPECT_EQ(S.AlertAt, 0);
    EXPECT_EQ(S.Activity, 1234);
    EXPECT_EQ(S.Muted, 1) << "as it was when the ringing began";
    EXPECT_EQ(S.TalkInterval, 10000);
    EXPECT_EQ(S.NextTalkAt, talkAt) << "the pause drawn while ringing still applies";
    EXPECT_EQ(AlertItem(), "Set Alert") << "the menus were rebuilt";
    EXPECT_EQ(Fake.menus[TrayMenu].texts[4], "Options") << "without the alarm's time item";
}

TEST_F(Alarm, MutedBeforeOrDuringTheRinging) {
    struct Case {
        int32_t mutedBefore, mutedDuring, mutedAfter;
    } cases[] = {
        {0, 0, 0},
        {0, 1, 0},   // muting during the ringing silences only the ringing
        {1, 0, 1},
        {1, 1, 1},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.AlertAt = At(7, 0);
        S.Muted = c.mutedBefore;
        PassAt(At(7, 0, 1));
        ASSERT_EQ(S.Muted, 0);
        S.Muted = c.mutedDuring;
        PassAt(At(7, 2));
        EXPECT_EQ(S.Muted, c.mutedAfter);
    }
}

// Stopped in the middle of a clip, she goes back to being muted as the Mute
// item mutes her, mouth closed; unmuted all along, the clip's talk time
// runs to its end.
TEST_F(Alarm, StoppedMidClip) {
    struct Case {
        int32_t mutedBefore, talking, mouth;
    } cases[] = {
        {1, 0, 0},
        {0, 1, 1},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.AlertAt = At(7, 0);
        S.Muted = c.mutedBefore;
        PassAt(At(7, 0, 1));
        S.Talking = 1;
        S.MouthFrame = 1;
        PassAt(At(7, 1, 31));
        ASSERT_EQ(S.AlarmRinging, 0);
        EXPECT_EQ(S.Talking, c.talking) << "muted before: " << c.mutedBefore;
        EXPECT_EQ(S.MouthFrame, c.mouth) << "muted before: " << c.mutedBefore;
    }
}

// A dialog or menu open at the alarm's time holds every pass back. The
// ringing then starts on the first pass after it and lasts its full 90 s
// from there, however long the dialog stayed open.
TEST_F(Alarm, ADialogOpenAtItsTimeDelaysButNeverShortensIt) {
    struct Case {
        int32_t minute, second;
        const char* why;
    } cases[] = {
        {0, 30, "closed within the ringing's 90 s"},
        {5, 0, "closed long after the 90 s"},
        {1, 31, "closed the second the ringing would have ended"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.AlertAt = At(12, 0);
        const int64_t first = At(12, c.minute, c.second);
        PassAt(first);
        EXPECT_EQ(S.AlarmRinging, 1) << c.why << ": starts on the first pass after the dialog";
        PassAt(first + 89);
        EXPECT_EQ(S.AlarmRinging, 1) << c.why << ": still ringing 89 s later";
        PassAt(first + 90);
        EXPECT_EQ(S.AlarmRinging, 0) << c.why << ": 90 s after its start";
        EXPECT_EQ(S.AlertAt, 0) << c.why;
    }
}

TEST_F(Alarm, NoAlarmAndAlarmsPast2038) {
    PassAt(At(12, 0));
    EXPECT_EQ(S.AlarmRinging, 0) << "AlertAt 0: none set";
    const int64_t late = 2147483647LL + 3600;   // 2038-01-19 04:14:07
    S.AlertAt = late;
    PassAt(late);
    EXPECT_EQ(S.AlarmRinging, 0);
    PassAt(late + 1);
    EXPECT_EQ(S.AlarmRinging, 1);
    PassAt(late + 91);
    EXPECT_EQ(S.AlarmRinging, 0);
}

// During the ringing Muted is 0, so a return after AwayTime says welcome back.
TEST_F(Alarm, WelcomeBackDuringTheRinging) {
    S.Muted = 1;
    S.AlertAt = At(15, 0);
    PassAt(At(15, 0, 1));
    S.Hour = 15;
    S.GreetMode = GreetRandom;
    ReturnAfter(10 * 60000);
    EXPECT_EQ(S.GreetMode, GreetWelcomeBack);
}
