// Her size at a display's scale: the rounding of every length, the set of
// pictures drawn at each scale and her geometry there, and the placement
// rules at a scale and on several displays, where coordinates left of and
// above the primary display are negative.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "render/render.h"
#include "runtime/scale.h"
#include "tests/unit/passes.h"

TEST(Scale, LengthsRoundToTheNearestPixel) {
    struct Case {
        int32_t length, dpi, want;
        const char* why;
    } cases[] = {
        {150, 96, 150, "100 % changes nothing"},
        {99, 0, 99, "a scale not read yet counts as 100 %"},
        {99, 144, 149, "148.5 rounds up"},
        {150, 144, 225, "150 %"},
        {99, 192, 198, "200 %"},
        {11, 120, 14, "125 %: 13.75"},
        {5, 144, 8, "7.5 rounds away from zero"},
        {-5, 144, -8, "and so does -7.5: a length and its negative scale alike"},
        {-20, 144, -30, "the left threshold"},
        {2000000000, 192, INT32_MAX, "kept in 32 bits"},
        {-2000000000, 192, INT32_MIN, "both ways"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ScaleBy(c.length, c.dpi), c.want) << c.why;
}

// Every scale Display settings offers a display stays as the system gives
// it; what no display can have is bounded.
TEST(Scale, OnlyAScaleTheDisplayCanHave) {
    struct Case {
        int32_t dpi, w, h, want;
        const char* why;
    } cases[] = {
        {96, 1280, 1024, 96, "100 % as it is"},
        {0, 1280, 1024, 96, "a scale not read counts as 100 %"},
        {-1, 1280, 1024, 96, "and so does 0xFFFFFFFF"},
        {1, 1280, 1024, 96, "less than 100 % is not offered"},
        {144, 1280, 1024, 144, "150 % on 1280 x 1024"},
        {480, 1280, 1024, 153, "500 % on it would leave less than 800 x 600"},
        {10000, 1280, 1024, 153, "nor more"},
        {INT32_MAX, 1280, 1024, 153, "nor the most a number holds"},
        {120, 1366, 768, 120, "125 % on 1366 x 768, its largest"},
        {168, 1920, 1080, 168, "175 % on 1920 x 1080, its largest"},
        {168, 1080, 1920, 168, "the same display turned upright"},
        {216, 2560, 1440, 216, "225 % on 2560 x 1440"},
        {336, 3840, 2160, 336, "350 % on 3840 x 2160, its largest"},
        {480, 7680, 4320, 480, "500 % on 7680 x 4320"},
        {960, 7680, 4320, 480, "and no more anywhere"},
        {144, 800, 600, 96, "an 800 x 600 display has 100 % only"},
        {144, 640, 480, 96, "a smaller one too"},
        {600, 0, 0, 480, "a display not known: 500 % at most"},
    };
    for (auto& c : cases)
        EXPECT_EQ(DpiTheDisplayCanHave(c.dpi, c.w, c.h), c.want) << c.why;
}

TEST(Scale, PicturesComeFromTheSetAtLeastAsLarge) {
    struct Case {
        int32_t dpi, set;
    } cases[] = {
        {72, PictureSet1x}, {96, PictureSet1x}, {97, PictureSet2x},
        {144, PictureSet2x}, {192, PictureSet2x}, {288, PictureSet2x},   // past 2x: the largest
    };
    for (auto& c : cases)
        EXPECT_EQ(PictureSetFor(c.dpi), c.set) << c.dpi << " dpi";
}

TEST(Scale, HerGeometryAtEachScale) {
    const ModelSizes sizes[2] = {{{150, 99}, {47, 60}, {24, 9}, {14, 4}},
                                 {{158, 126}, {43, 59}, {21, 9}, {11, 4}}};
    struct Case {
        int32_t model, dpi;
        SizeI window;
        PointI anchorOffset, eyePos;
        SizeI eye;
        PointI mouthPos;
        SizeI mouth;
    } cases[] = {
        {0, 96, {150, 99}, {2, 11}, {45, 18}, {24, 9}, {51, 27}, {14, 4}},        // the 1x pictures
        {0, 144, {225, 149}, {3, 17}, {68, 27}, {36, 14}, {77, 41}, {21, 6}},
        {0, 192, {300, 198}, {4, 22}, {90, 36}, {48, 18}, {102, 54}, {28, 8}},    // the 2x pictures
        {1, 144, {237, 189}, {17, 41}, {66, 23}, {32, 14}, {77, 36}, {17, 6}},
        {1, 192, {316, 252}, {22, 54}, {88, 30}, {42, 18}, {102, 48}, {22, 8}},
    };
    for (auto& c : cases) {
        memset(&S, 0, sizeof S);
        S.Dpi = c.dpi;
        SetModelGeometry(c.model, sizes[c.model]);
        EXPECT_EQ(S.WindowWidth, c.window.w) << c.model << " at " << c.dpi;
        EXPECT_EQ(S.WindowHeight, c.window.h) << c.model << " at " << c.dpi;
        EXPECT_EQ(S.AnchorOffset.x, c.anchorOffset.x);
        EXPECT_EQ(S.AnchorOffset.y, c.anchorOffset.y);
        EXPECT_EQ(S.EyePos.x, c.eyePos.x);
        EXPECT_EQ(S.EyePos.y, c.eyePos.y);
        EXPECT_EQ(S.EyeSize.w, c.eye.w);
        EXPECT_EQ(S.EyeSize.h, c.eye.h);
        EXPECT_EQ(S.MouthPos.x, c.mouthPos.x);
        EXPECT_EQ(S.MouthPos.y, c.mouthPos.y);
        EXPECT_EQ(S.MouthSize.w, c.mouth.w);
        EXPECT_EQ(S.MouthSize.h, c.mouth.h);
        EXPECT_EQ(S.TintDivisor, ModelTable[c.model].tintDivisor) << "the tint has no size";

        // Loaded from the embedded pictures, the same geometry, from the set
        // for the scale.
        FakeReset();
        S.Dpi = c.dpi;
        LoadModel(c.model);
        EXPECT_EQ(S.PictureSet, PictureSetFor(c.dpi));
        EXPECT_EQ(SysPictureSize(S.BodyImage).w, sizes[c.model].body.w * PictureSetScale[S.PictureSet]);
        EXPECT_EQ(S.WindowWidth, c.window.w) << c.model << " at " << c.dpi << ", loaded";
        EXPECT_EQ(S.WindowHeight, c.window.h) << c.model << " at " << c.dpi << ", loaded";
        EXPECT_EQ(S.MouthPos.x, c.mouthPos.x);
        EXPECT_EQ(S.EyeSize.h, c.eye.h);
    }
}

// Model 0 with snapping on, at home at (600, 1000) on the primary display,
// and a second display where a user might put it.
class Displays : public ::testing::Test {
protected:
    enum : WindowRef { Editor = 300 };
    void SetUp() override { Layout({}, 96, 96); }
    void Layout(RectI second, int32_t primaryDpi, int32_t secondDpi) {
        BehaviourReset();
        S.Snap = 1;
        S.OnTaskbar = 1;
        S.Dpi = primaryDpi;
        const ModelSizes model0 = {{150, 99}, {47, 60}, {24, 9}, {14, 4}};
        SetModelGeometry(0, model0);
        S.Anchor = PointI{600, 1000};
        Fake.displays = {RectI{0, 0, 1280, 1024}};
        Fake.displayDpi = {primaryDpi, secondDpi};
        if (second.right > second.left)
            Fake.displays.push_back(second);
        Fake.windowSize[MascotWindow] = SizeI{S.WindowWidth, S.WindowHeight};
        Fake.windowDpi[MascotWindow] = primaryDpi;
        PlaceAtAnchor();
        Fake.events.clear();
    }
    // Puts the editor at (left, top), 400 x 300, in front for a pass.
    void Front(int32_t left, int32_t top) {
        Fake.rects = {{Editor, RectI{left, top, left + 400, top + 300}}};
        Fake.foreground = Editor;
        Fake.tick += 5;
        StepPlacement();
    }
    PointI Where() { return Fake.windowPos[MascotWindow]; }
};

TEST_F(Displays, EveryRuleJudgedOnTheDisplayThatHoldsTheWindow) {
    const RectI left = {-1024, 0, 0, 768}, right = {1280, 0, 2304, 768}, above = {128, -768, 1152, 0};
    struct Case {
        RectI second;
        int32_t windowLeft, windowTop;
        int32_t onTaskbar, x, y;
        const char* why;
    } cases[] = {
        // On the primary display every rule is the one for a single screen,
        // whatever lies beside it.
        {left, -21, 300, 1, 598, 912, "left of it: 21 px past the primary's left edge is too far"},
        {left, -20, 300, 0, -27, 218, "left of it: -20 seats her, as on one screen"},
        {above, 100, 75, 1, 598, 912, "below it: top 75 is too high on the primary"},
        {above, 100, 76, 0, 93, -6, "below it: top 76 seats her with her top 6 px above"},
        {right, 2000, 300, 0, 1993, 218, "a window on the right display is sat on"},
        // On the second display the same rules, against its own edges.
        {left, -1000, 300, 0, -1007, 218, "a window on the left display is sat on"},
        {left, -1044, 300, 0, -1051, 218, "20 px past the left display's edge still seats her"},
        {left, -1045, 300, 1, 598, 912, "21 px past it is too far"},
        {right, 1259, 300, 1, 598, 912, "mostly on the right display: 21 px past its left edge"},
        {right, 1260, 300, 0, 1253, 218, "20 px past it: seated"},
        {above, 300, -600, 0, 293, -682, "a window on the display above is sat on"},
        {above, 300, -693, 1, 598, 912, "75 px below the top of the display above is too high"},
        {above, 300, -692, 0, 293, -774, "76 px below it seats her 6 px above its top"},
        {above, -32000, -32000, 1, 598, 912, "a minimised window still sends her home"},
    };
    for (auto& c : cases) {
        Layout(c.second, 96, 96);
        Front(c.windowLeft, c.windowTop);
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        EXPECT_EQ(Where().x, c.x) << c.why;
        EXPECT_EQ(Where().y, c.y) << c.why;
    }
}

TEST_F(Displays, TheRulesAtAScale) {
    // At 150 % her window is 225 x 149, her anchor point 3 px right and 17
    // px up from its corner, she sits 8 px left of the edge and 9 px below
    // the top, and a window is too high below a top of 149 - 17 - 18 = 114.
    struct Case {
        int32_t windowLeft, windowTop;
        int32_t onTaskbar, x, y;
        const char* why;
    } cases[] = {
        {100, 300, 0, 89, 177, "seated: 100 - 3 - 8, 300 - 149 + 17 + 9"},
        {100, 113, 1, 597, 868, "too high; home is the anchor less her scaled offsets"},
        {100, 114, 0, 89, -9, "her top 9 px above the screen: seated"},
        {-31, 300, 1, 597, 868, "31 px past the edge is too far at 150 %"},
        {-30, 300, 0, -41, 177, "30 px is not"},
    };
    for (auto& c : cases) {
        Layout({}, 144, 144);
        Front(c.windowLeft, c.windowTop);
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        EXPECT_EQ(Where().x, c.x) << c.why;
        EXPECT_EQ(Where().y, c.y) << c.why;
    }
}

TEST_F(Displays, SeatedOnADisplayOfAnotherScaleSheIsToldSo) {
    Layout(RectI{1280, 0, 2304, 768}, 96, 144);
    Front(1500, 300);
    ASSERT_EQ(S.OnTaskbar, 0);
    ASSERT_EQ(Fake.events.size(), 1u) << "the system tells a window that moved to another scale";
    EXPECT_EQ(Fake.events[0].code, DpiChanged);
    EXPECT_EQ(Fake.events[0].source, MascotWindow);
    EXPECT_EQ(Fake.events[0].arg, 144);

    // At her new scale she sits on the same window by the rules at 150 %.
    S.Dpi = 144;
    const ModelSizes model0 = {{150, 99}, {47, 60}, {24, 9}, {14, 4}};
    SetModelGeometry(0, model0);
    SitAgain();
    EXPECT_EQ(Where().x, 1500 - 3 - 8);
    EXPECT_EQ(Where().y, 300 - 149 + 17 + 9);
    Front(200, 300);
    EXPECT_EQ(Fake.events.back().arg, 96) << "and back on the primary, its scale again";
}

TEST_F(Displays, HomeScaleIsTheDisplayUnderHerFeet) {
    Layout(RectI{-1024, 0, 0, 768}, 96, 192);
    S.Anchor = PointI{-500, 740};
    EXPECT_EQ(DpiAtAnchor(), 192) << "an anchor on the left display's taskbar";
    S.Anchor = PointI{600, 1000};
    EXPECT_EQ(DpiAtAnchor(), 96);
    S.Anchor = PointI{NoAnchor, NoAnchor};
    EXPECT_EQ(DpiAtAnchor(), 96) << "centred on the primary display";
}

TEST_F(Displays, ToldOfAnotherScaleSheTakesItWhereSheStands) {
    struct Case {
        int32_t snap, onTaskbar;
        PointI feet144;
        const char* why;
    } cases[] = {
        {0, 0, {600, 1000}, "snapping off: her feet stay where they were"},
        {1, 1, {600, 1000}, "at home: her feet on her anchor"},
        {1, 0, {300 - 8, 400 + 9}, "seated: on the same window by the rules at 150 %"},
    };
    for (auto& c : cases) {
        Layout({}, 96, 96);
        S.Model = 0;
        LoadModel(0);
        S.Snap = c.snap;
        S.OnTaskbar = c.onTaskbar;
        S.ForegroundRect = RectI{300, 400, 700, 700};
        if (c.snap == 1 && c.onTaskbar == 0)
            SitAgain();
        else
            PlaceAtAnchor();
        Fake.pushed.clear();
        FakePostEvent(DpiChanged, MascotWindow, 144);
        RunPass();
        EXPECT_EQ(S.Dpi, 144) << c.why;
        EXPECT_EQ(S.WindowWidth, 225) << c.why;
        EXPECT_EQ(S.PictureSet, PictureSet2x) << c.why;
        PointI at = Fake.windowPos[MascotWindow];
        EXPECT_EQ(at.x + S.AnchorOffset.x, c.feet144.x) << c.why;
        EXPECT_EQ(at.y + S.WindowHeight - S.AnchorOffset.y, c.feet144.y) << c.why;
        // Not for a moment at her new size where her old one stood.
        ASSERT_FALSE(Fake.pushed.empty()) << c.why;
        for (const RectI& f : Fake.pushed)
            EXPECT_TRUE(f.left == at.x && f.top == at.y && f.right - f.left == 225)
                << c.why << ": a frame at " << f.left << ", " << f.top << ", " << f.right - f.left << " wide";
        EXPECT_EQ(S.Anchor.x, 600) << c.why << ": the anchor is a point on the screen";
        EXPECT_EQ(Fake.settingsWrites, 0) << c.why;
    }
}

TEST_F(Displays, NoSwingingBetweenTwoScales) {
    Layout({}, 96, 96);
    S.Model = 0;
    LoadModel(0);
    PlaceAtAnchor();
    S.Dpi = 96;
    RescaleTo(144);
    ASSERT_EQ(S.Dpi, 144);
    Fake.tick += 500;
    RescaleTo(96);
    EXPECT_EQ(S.Dpi, 144) << "straight back to the scale she just left: kept";
    RescaleTo(192);
    EXPECT_EQ(S.Dpi, 192) << "any other scale is taken at once";
    Fake.tick += 1001;
    RescaleTo(144);
    EXPECT_EQ(S.Dpi, 144) << "back after a second: taken";
}
