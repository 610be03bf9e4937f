#include <gtest/gtest.h>

#include <vector>

#include "assets/assets.h"
#include "runtime/ogg_decode.h"
#include "runtime/tick.h"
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
