// Her size at a display's scale: the rounding of every length, the set of
// pictures drawn at each scale and her geometry there, and the placement
// rules at a scale and on several displays, where coordinates left of and
// above the primary display are negative.
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "base/scale.h"
#include "render/render.h"
#include "tests/unit/passes.h"
#include "ui/ui.h"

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

// One home for an anchor at every scale and on every display: on one
// display at 100 % where the anchor says, cut off by the screen's edge or
// not; with several displays, or at another scale, kept above the bottom of
// the display her feet are on. Either way the anchor read back from her
// window is the one she was placed for, so a Save that did not move her
// writes the same file.
TEST_F(Displays, OneHomeForAnAnchorAtEveryScaleAndOnEveryDisplay) {
    const RectI right = {1280, 0, 2304, 768};
    const ModelSizes sizes[2] = {{{150, 99}, {47, 60}, {24, 9}, {14, 4}},
                                 {{158, 126}, {43, 59}, {21, 9}, {11, 4}}};
    struct Case {
        RectI second;
        int32_t dpi, model;
        PointI anchor, window;
        const char* why;
    } cases[] = {
        {{}, 96, 0, {600, 1013}, {598, 925}, "one display at 100 %: on the screen's bottom row"},
        {{}, 96, 0, {600, 1023}, {598, 935}, "one display at 100 %: 10 px cut off, as it always was"},
        {{}, 96, 1, {600, 1013}, {589, 914}, "sitting, 16 px cut off at 100 %"},
        {{}, 144, 0, {600, 1013}, {597, 875}, "150 %: kept above the edge, not 6 px below it"},
        {{}, 192, 0, {600, 1013}, {596, 826}, "200 %: 11 px below, kept"},
        {{}, 144, 1, {600, 1013}, {583, 835}, "150 %, sitting"},
        {right, 96, 0, {1642, 790}, {1640, 669}, "near the bottom of a shorter display beside"},
        {right, 96, 0, {1642, 900}, {1640, 669}, "feet in the dead space below it: its display is nearest"},
        {right, 96, 0, {1700, 600}, {1698, 512}, "well above its bottom: where the anchor says"},
        {right, 96, 1, {600, 1013}, {589, 898}, "two displays: the primary keeps her as every other does"},
    };
    for (auto& c : cases) {
        Layout(c.second, c.dpi, 96);
        S.Snap = 0;
        S.Model = c.model;
        SetModelGeometry(c.model, sizes[c.model]);
        S.Anchor = c.anchor;
        PlaceAtAnchor();
        EXPECT_EQ(Where().x, c.window.x) << c.why;
        EXPECT_EQ(Where().y, c.window.y) << c.why;
        EXPECT_EQ(HomePos().y, c.window.y) << c.why;
        // Options, Save, without a drag.
        Fake.settingsFile.clear();
        SaveSettings();
        EXPECT_EQ(S.Anchor.x, c.anchor.x) << c.why;
        EXPECT_EQ(S.Anchor.y, c.anchor.y) << c.why;
        std::string line = "WinY = " + std::to_string(c.anchor.y) + "\r\n";
        EXPECT_NE(Fake.settingsFile.find(line), std::string::npos) << c.why << ": " << Fake.settingsFile;
    }
}

// Dropped near the bottom of a shorter display, her feet give her home;
// her window is kept whole on that display at once, and every return home
// and every start puts it there again.
TEST_F(Displays, ADropHangingOffADisplayIsKeptOnIt) {
    Layout(RectI{1280, 0, 2304, 768}, 96, 96);
    S.Snap = 0;
    S.Anchor = PointI{1700, 600};
    PlaceAtAnchor();
    Fake.dragBy = PointI{-58, 190};   // her window to (1640, 702), 33 px below the display
    FakePostEvent(LeftButtonDown, MascotWindow);
    RunPass();
    EXPECT_EQ(S.Anchor.x, 1642);
    EXPECT_EQ(S.Anchor.y, 790) << "her feet where she was dropped";
    EXPECT_EQ(Where().x, 1640);
    EXPECT_EQ(Where().y, 669) << "her window whole on the display";
    EXPECT_NE(Fake.settingsFile.find("WinX = 1642\r\nWinY = 790\r\n"), std::string::npos);
    PassFor(2500);   // the late end of a drag is watched for meanwhile
    EXPECT_EQ(Fake.settingsWrites, 1) << "nothing more to save";
    EXPECT_EQ(Where().y, 669);
}

// An X window manager places a window it maps anew and keeps it on the
// screen: shown at home with her legs past the screen's edge, she would be
// moved up a little. For a moment after she is shown, such a move is
// undone and writes nothing; a drag that the manager ends late is still
// the user's and gives her home.
TEST_F(Displays, AMoveSheDidNotMakeAsSheIsShownIsUndone) {
    Layout({}, 96, 96);
    S.Snap = 0;
    S.Model = 1;
    SetModelGeometry(1, ModelSizes{{158, 126}, {43, 59}, {21, 9}, {11, 4}});
    S.Anchor = PointI{600, 1013};
    PlaceAtAnchor();
    ShowHer(0);
    Fake.windowPos[MascotWindow] = PointI{589, 898};   // the manager's place, kept on the screen
    PassFor(10);
    EXPECT_EQ(Where().y, 914) << "back where her anchor puts her";
    Fake.windowPos[MascotWindow] = PointI{589, 898};
    PassFor(2500);
    EXPECT_EQ(Where().y, 914) << "within the moment";
    Fake.windowPos[MascotWindow] = PointI{589, 898};
    PassFor(10);
    EXPECT_EQ(Where().y, 898) << "long after, a move is left alone";
    EXPECT_EQ(Fake.settingsWrites, 0);

    // A drag, and the manager's last word on it after the loop.
    PlaceAtAnchor();
    ShowHer(0);
    Fake.dragBy = PointI{0, -100};
    FakePostEvent(LeftButtonDown, MascotWindow);
    PassFor(5);
    ASSERT_EQ(S.Anchor.y, 913);
    Fake.windowPos[MascotWindow] = PointI{589, 700};
    PassFor(10);
    EXPECT_EQ(S.Anchor.y, 799) << "the drop the manager reported late";
    EXPECT_EQ(Where().y, 700);
}
