#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "assets/assets.h"
#include "base/ogg_decode.h"
#include "base/tick.h"
#include "tests/unit/passes.h"

class Voice : public ::testing::Test {
protected:
    void SetUp() override {
        BehaviourReset();
        S.ScreenWidth = 1280;
        S.MouthPos = PointI{51, 27};    // model 0
        S.MouthSize = SizeI{14, 8};
    }
};

TEST_F(Voice, PanFollowsHerMouthAcrossTheScreen) {
    struct Case {
        int32_t left, screenWidth, pan;
        const char* why;
    } cases[] = {
        {0, 1280, -69, "mouth at x 58 of 1280"},
        {1222, 1280, 75, "at the right edge"},
        {-200, 1280, -91, "(-142 x 150) / 1280 truncates toward zero to -16"},
        {2600, 1280, 236, "on a second display: beyond 100, the player limits it"},
        {582, 1280, 0, "her mouth in the middle"},
        {0, 0, 0, "no display width measured: centred, no division"},
        {INT32_MAX, 1, INT32_MAX, "absurd positions saturate rather than overflow"},
    };
    for (auto& c : cases) {
        S.ScreenWidth = c.screenWidth;
        Fake.windowPos[MascotWindow] = PointI{c.left, 300};
        PlayClip(6);
        EXPECT_EQ(Fake.soundPan[6], c.pan) << c.why;
        EXPECT_EQ(Fake.soundVolume[6], 100) << c.why;
    }
    EXPECT_EQ(Fake.played, std::vector<int32_t>(7, 6));
}

TEST_F(Voice, PlayClipStartsTheTalkTimeAndTheScheduleIfAny) {
    for (const ClipInfo& c : ClipCatalogue) {
        BehaviourReset();
        for (int32_t i = 0; i < 7; i++)
            S.LipSteps[i] = 900 + i;
        S.LipStep = 4;
        S.NextLipStepAt = 4242;
        S.Talking = 0;
        S.Muted = 1;   // PlayClip looks at no flag
        PlayClip(c.sound);
        EXPECT_EQ(Fake.played, std::vector<int32_t>{c.sound});
        EXPECT_EQ(S.NextTalkAt - Fake.tick, c.clipLength) << c.sound;
        if (c.lipSteps[0] > 0) {
            for (int32_t i = 0; i < 7; i++)
                EXPECT_EQ(S.LipSteps[i], c.lipSteps[i]) << c.sound;
            EXPECT_EQ(S.LipStep, 0) << c.sound;
            EXPECT_EQ(S.NextLipStepAt - Fake.tick, c.lipSteps[0]) << c.sound;
        } else {
            for (int32_t i = 0; i < 7; i++)
                EXPECT_EQ(S.LipSteps[i], 900 + i) << c.sound << ": left alone";
            EXPECT_EQ(S.LipStep, 4) << c.sound;
            EXPECT_EQ(S.NextLipStepAt, 4242) << c.sound;
        }
        EXPECT_EQ(S.MouthFrame, 0) << "the caller opens the mouth";
        EXPECT_EQ(S.Talking, 0);
    }
}

TEST_F(Voice, ClipRows) {
    for (int32_t sound : {3, 13, 14})
        for (int32_t col = 0; col < ClipColumns; col++)
            EXPECT_EQ(S.ClipTable[sound][col], 0) << sound;
    for (const ClipInfo& c : ClipCatalogue) {
        if (c.lipSteps[0] == 0)
            continue;
        int32_t sum = 0;
        for (int32_t d : c.lipSteps)
            sum += d;
        EXPECT_EQ(sum, c.clipLength) << "a schedule spans its talk time exactly: " << c.sound;
    }
    // Numbers outside the table touch nothing.
    MascotState before = S;
    FillClipRow(3);
    FillClipRow(-1);
    FillClipRow(15);
    PlayClip(-1);
    PlayClip(SoundCount);
    EXPECT_EQ(memcmp(&before, &S, sizeof S), 0);
    EXPECT_TRUE(Fake.played.empty());
}

TEST(ClipDecoding, EveryEmbeddedClipDecodesToItsLength) {
    for (const ClipInfo& c : ClipCatalogue) {
        Blob b = ClipData(c.sound);
        ASSERT_GT(b.size, 0u) << c.sound;
        PcmClip clip;
        ASSERT_EQ(DecodeOggVorbis(b.data, b.size, &clip), 1) << c.sound;
        EXPECT_EQ(clip.channels, 2) << c.sound;
        EXPECT_EQ(clip.rate, 44100) << c.sound;
        EXPECT_EQ(clip.samples.size(), (size_t)c.samples * 2) << c.sound;
    }
    EXPECT_EQ(ClipData(3).size, 0u);
}

TEST(ClipDecoding, ReadsExactlyItsOwnBytes) {
    // Two clips back to back: the first decodes to its own length only.
    Blob a = ClipData(0), b = ClipData(1);
    std::vector<unsigned char> joined(a.data, a.data + a.size);
    joined.insert(joined.end(), b.data, b.data + b.size);
    PcmClip clip;
    ASSERT_EQ(DecodeOggVorbis(joined.data(), a.size, &clip), 1);
    EXPECT_EQ(clip.samples.size(), (size_t)ClipCatalogue[0].samples * 2);
}

TEST(ClipDecoding, WhatCannotBeDecodedGivesNothing) {
    Blob a = ClipData(0);
    std::vector<unsigned char> garbage(a.data, a.data + a.size);
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] ^= 0x5A;
    std::vector<unsigned char> headerOnly(a.data, a.data + 64);
    struct Case {
        const unsigned char* data;
        size_t size;
        const char* why;
    } cases[] = {
        {nullptr, 0, "nothing at all"},
        {a.data, 0, "no bytes"},
        {headerOnly.data(), headerOnly.size(), "cut inside the headers"},
        {garbage.data(), garbage.size(), "not an Ogg stream"},
    };
    for (auto& c : cases) {
        PcmClip clip;
        clip.channels = 9;
        clip.samples.assign(10, 1);
        EXPECT_EQ(DecodeOggVorbis(c.data, c.size, &clip), 0) << c.why;
        EXPECT_EQ(clip.channels, 0) << c.why;
        EXPECT_TRUE(clip.samples.empty()) << c.why;
    }
}

// When the sound device must be open: only ahead of, during and just after
// a clip, so that an idle mascot keeps none open.
TEST_F(Voice, SoundDeviceOpenOnlyAroundHerClips) {
    const int64_t now = 1000000;
    const int64_t NoAlert = INT64_MIN;
    struct Case {
        int64_t nextTalkIn;    // NextTalkAt - now
        int32_t talking, muted, ringing;
        int64_t alertIn;       // AlertAt - local time, s; NoAlert = none
        int64_t soundEndsIn;   // SoundEndsAt - now
        int32_t needed;
        const char* why;
    } cases[] = {
        {10000, 0, 0, 0, NoAlert, -5000, 0, "a pause of 10 s ahead: closed"},
        {151, 0, 0, 0, NoAlert, -5000, 0, "just beyond the lead"},
        {150, 0, 0, 0, NoAlert, -5000, 1, "the lead: opening takes up to 30 ms"},
        {-60000, 0, 0, 0, NoAlert, -5000, 1, "a clip overdue after a dialog or an unmute"},
        {-60000, 0, 1, 0, NoAlert, -5000, 0, "muted: nothing starts, however overdue"},
        {100, 1, 0, 0, NoAlert, -5000, 0, "the end of a talk time starts no sound"},
        {10000, 1, 0, 0, NoAlert, 400, 1, "her clip sounds"},
        {10000, 0, 0, 0, NoAlert, -200, 1, "just after its audio ended: the system still plays it out"},
        {10000, 0, 0, 0, NoAlert, -201, 0, "and then let go"},
        {10000, 0, 1, 0, NoAlert, 400, 1, "muted while it plays: it plays to its end"},
        {2500, 0, 0, 1, NoAlert, -5000, 1, "ringing: clips 2 to 3 s apart, kept open"},
        {10000, 0, 1, 0, 1, -5000, 0, "an alarm 1 s ahead: not yet"},
        {10000, 0, 1, 0, 0, -5000, 1, "an alarm whose second has come, muted or not"},
        {10000, 0, 1, 0, -3, -5000, 1, "one held up past its time by a menu"},
    };
    for (const Case& c : cases) {
        BehaviourReset();
        Fake.tick = now;
        S.NextTalkAt = now + c.nextTalkIn;
        S.Talking = c.talking;
        S.Muted = c.muted;
        S.AlarmRinging = c.ringing;
        S.AlertAt = c.alertIn == NoAlert ? 0 : Fake.localTime + c.alertIn;
        S.SoundEndsAt = now + c.soundEndsIn;
        EXPECT_EQ(SoundDeviceNeeded(), c.needed) << c.why;
    }
}

// Over her first minute: the device is asked for once before each clip and
// let go after it, and it is open whenever a clip starts.
TEST_F(Voice, SoundDeviceOpenWheneverAClipStarts) {
    Fake.tick = 1000000;
    S.NextTalkAt = Fake.tick + 1000;
    S.NextBlinkAt = Fake.tick + 2000;
    int32_t opened = 0, closed = 0, playedOpen = 0;
    size_t seen = 0;
    for (int32_t t = 0; t < 60000; t += 5) {
        Fake.tick += 5;
        RunPass();
        for (; seen < Fake.log.size(); seen++) {
            const std::string& line = Fake.log[seen];
            opened += line == "sound device open";
            closed += line == "sound device closed";
            if (line.rfind("play ", 0) == 0)
                playedOpen += Fake.soundDevice;
        }
    }
    EXPECT_EQ((int32_t)Fake.played.size(), playedOpen) << "every clip found the device open";
    EXPECT_GE(Fake.played.size(), 4u) << "the greeting and a clip every 10 to 15 s";
    EXPECT_EQ(opened, (int32_t)Fake.played.size()) << "opened once for each clip";
    EXPECT_GE(closed, opened - 1) << "and let go after each";
}

// A menu or a drag stops the passes: the device opens before it, so that a
// clip that came due meanwhile sounds on the first pass after, and that
// pass lets it go again when nothing is due.
TEST_F(Voice, SoundDeviceOpensAheadOfAMenuAndGoesAfter) {
    Fake.tick = 1000000;
    S.NextTalkAt = Fake.tick + 60000;
    S.NextBlinkAt = Fake.tick + 60000;
    RunPass();
    EXPECT_EQ(Fake.soundDevice, 0);
    Fake.events.push_back(FakeEvent{TrayClicked, 0, 0, 0});
    Fake.tick += 5;
    RunPass();
    auto menu = std::find(Fake.log.begin(), Fake.log.end(), "sound device open");
    ASSERT_NE(menu, Fake.log.end()) << "opened for the menu";
    EXPECT_NE(std::find(menu, Fake.log.end(), "sound device closed"), Fake.log.end())
        << "and let go by the same pass, nothing being due";
}
