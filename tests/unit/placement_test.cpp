#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/passes.h"

// Model 0: 150 x 99, anchor point 2 px right of the left edge and 11 px
// above the bottom. Home: the window at (598, 912) for the anchor (600, 1000).
// Every case runs each way: asked on every pass, where the system tells of
// no window (Wine); asked only when told, as Windows tells of each new
// window in front and of every move; and told of only one of the two
// kinds, so far. She must do the same every way.
class Placement : public ::testing::TestWithParam<int32_t> {
protected:
    enum : WindowRef { Editor = 300, Browser = 301, Taskbar = 200 };
    void SetUp() override {
        BehaviourReset();
        Fake.windowEvents = GetParam();
        S.Snap = 1;
        S.OnTaskbar = 1;
        S.WindowWidth = 150;
        S.WindowHeight = 99;
        S.AnchorOffset = PointI{2, 11};
        S.Anchor = PointI{600, 1000};
        S.TaskbarWindow = Taskbar;
        Fake.windowPos[MascotWindow] = PointI{598, 912};
        Fake.windowSize[MascotWindow] = SizeI{150, 99};
    }
    void Put(WindowRef w, int32_t left, int32_t top, int32_t width = 400, int32_t height = 300) {
        for (auto& r : Fake.rects)
            if (r.first == w) {
                r.second = RectI{left, top, left + width, top + height};
                return;
            }
        Fake.rects.push_back({w, RectI{left, top, left + width, top + height}});
    }
    // w comes to the front for one pass. Returns how often she was moved.
    int32_t Front(WindowRef w) {
        Fake.foreground = w;
        Fake.tick += 5;
        int32_t before = FakeCalls("move 0 ");
        StepPlacement();
        return FakeCalls("move 0 ") - before;
    }
    PointI Where() { return Fake.windowPos[MascotWindow]; }
};

static std::string WayName(const ::testing::TestParamInfo<int32_t>& way) {
    static const char* const names[] = {"Asked", "ToldFronts", "ToldMoves", "Told"};
    return names[way.param];
}
INSTANTIATE_TEST_SUITE_P(EveryWay, Placement, ::testing::Values(0, 1, 2, 3), WayName);

TEST_P(Placement, SeatsHerOnAWindowOrSendsHerHome) {
    struct Case {
        int32_t left, top, width;
        int32_t moves, onTaskbar, x, y;
        const char* why;
    } cases[] = {
        {100, 300, 400, 1, 0, 93, 218, "anchor 5 px left of the edge and 6 px below the top"},
        {100, 75, 400, 1, 1, 598, 912, "top 75 is too high: home"},
        {100, 76, 400, 1, 0, 93, -6, "top 76: seated with her top at -6"},
        {-21, 300, 400, 1, 1, 598, 912, "left -21 is too far left: home"},
        {-20, 300, 400, 1, 0, -27, 218, "left -20: seated"},
        {100, 300, 10, 0, 1, 598, 912, "10 px wide is ignored: she stays"},
        {100, 300, 11, 1, 0, 93, 218, "11 px wide is sat on"},
        {-8, -8, 1296, 1, 1, 598, 912, "a maximised window sends her home"},
        {-32000, -32000, 160, 1, 1, 598, 912, "a minimised window sends her home"},
        {2000, 5000, 400, 1, 0, 1993, 4918, "no test against the right or bottom edges"},
    };
    for (auto& c : cases) {
        SetUp();
        Put(Editor, c.left, c.top, c.width);
        EXPECT_EQ(Front(Editor), c.moves) << c.why;
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        EXPECT_EQ(Where().x, c.x) << c.why;
        EXPECT_EQ(Where().y, c.y) << c.why;
        EXPECT_EQ(S.ForegroundWindow, (WindowRef)Editor) << c.why;
        EXPECT_EQ(Front(Editor), 0) << c.why << ": a window that stays put is not looked at again";
    }
}

TEST_P(Placement, FollowsAWindowThatMoves) {
    Put(Editor, 100, 300);
    Front(Editor);
    Put(Editor, 140, 300);
    EXPECT_EQ(Front(Editor), 1);
    EXPECT_EQ(Where().x, 133);
    EXPECT_EQ(Where().y, 218);
    Put(Editor, 140, 300, 900, 700);
    EXPECT_EQ(Front(Editor), 0) << "a change of size alone is not a move";
    Put(Editor, 140, 40);
    EXPECT_EQ(Front(Editor), 1);
    EXPECT_EQ(S.OnTaskbar, 1) << "moved too high: home";
    Put(Editor, 140, 300);
    EXPECT_EQ(Front(Editor), 1);
    EXPECT_EQ(S.OnTaskbar, 0);
}

// Told, she asks for the window in front and its frame only when the
// system tells of a change, and once in 250 ms besides; asked, on every pass.
// Either way a move is followed on the very pass that first sees it.
// A window manager's late answer to a move of hers puts her window back
// where it stood before that move, and as the window she sits on stays put
// placement has no reason to look again. For a moment after each move of
// hers, a move she did not make is undone; long after, it is left alone.
TEST_P(Placement, AMoveSheDidNotMakeRightAfterHersIsUndone) {
    Put(Editor, 100, 300);
    ASSERT_EQ(Front(Editor), 1);
    ASSERT_EQ(Where().x, 93);
    ASSERT_EQ(Where().y, 218);
    Fake.windowPos[MascotWindow] = PointI{598, 912};   // back at home, where she stood before
    Front(Editor);
    StepPlaceWatch();
    EXPECT_EQ(Where().x, 93) << "seated again";
    EXPECT_EQ(Where().y, 218);
    Fake.tick += 2500;
    Fake.windowPos[MascotWindow] = PointI{300, 300};
    Front(Editor);
    StepPlaceWatch();
    EXPECT_EQ(Where().x, 300) << "long after her last move, left alone";
}

TEST_P(Placement, AsksWhenToldOrOnEveryPass) {
    Put(Editor, 100, 300);
    Front(Editor);
    int32_t front = Fake.frontAsked, frames = Fake.frameAsked;
    for (int32_t pass = 0; pass < 100; pass++)
        EXPECT_EQ(Front(Editor), 0);
    // 500 ms of passes: one look after 250 ms, or one on every pass.
    bool fronts = (GetParam() & FakeTellsFronts) != 0, moves = (GetParam() & FakeTellsMoves) != 0;
    EXPECT_EQ(Fake.frontAsked - front, fronts ? 1 : 100);
    EXPECT_EQ(Fake.frameAsked - frames, fronts && moves ? 1 : 100);
    Put(Editor, 160, 320);
    EXPECT_EQ(Front(Editor), 1) << "followed on the pass the move is told or seen";
    EXPECT_EQ(Where().x, 153);
    EXPECT_EQ(Where().y, 238);
    Put(Browser, 200, 500);
    EXPECT_EQ(Front(Browser), 1) << "another window in front, at once";
    EXPECT_EQ(Where().x, 193);
}

// The taskbars and the shell's panels, her About window (the foreground
// while her tray menu is open), her dialogs and her palette are never sat
// on: one of them in front while she sits sends her home on that very pass,
// and the window she sat on seats her again when it comes back, though it
// has not moved.
TEST_P(Placement, WindowsSheNeverSitsOn) {
    enum : WindowRef { SecondTaskbar = 401, StartMenu = 402, Elsewhere = 403 };
    struct Case {
        WindowRef front;
        int32_t moves, onTaskbar;
        const char* why;
    } cases[] = {
        {Taskbar, 1, 1, "a click on the taskbar sends her home"},
        {SecondTaskbar, 1, 1, "the taskbar of the display right of it, as the taskbar"},
        {StartMenu, 1, 1, "the Start menu, or search or the notifications, as the taskbar"},
        {Elsewhere, 0, 0, "a window on another virtual desktop in front: nothing to sit on nor to leave"},
        {104, 1, 1, "her tray menu brings her About window to the front: home"},
        {103, 1, 1, "her palette in front: home"},
        {102, 1, 1, "her Options dialog in front: home"},
        {100, 0, 0, "she herself in front: nothing changes"},
        {0, 0, 0, "no window in front for a moment: nothing changes"},
    };
    for (auto& c : cases) {
        SetUp();
        Fake.handles[PaletteWindow] = 103;
        Fake.displays.push_back(RectI{1280, 0, 2560, 1024});
        Put(SecondTaskbar, 1280, 984, 1280, 40);
        Put(StartMenu, 0, 400, 640, 584);
        Put(Elsewhere, 300, 400);
        Fake.shellWindows = {SecondTaskbar, StartMenu};
        Fake.cloaked = {Elsewhere};
        Put(Editor, 100, 300);
        Front(Editor);
        ASSERT_EQ(S.OnTaskbar, 0);
        if (c.front == 102)
            Fake.handles[OptionsWindow] = 102;
        EXPECT_EQ(Front(c.front), c.moves) << c.why;
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        if (c.onTaskbar == 1) {
            EXPECT_EQ(Where().x, 598) << c.why;
            EXPECT_EQ(Where().y, 912) << c.why;
            EXPECT_EQ(Front(c.front), 0) << c.why << ": at home it stays so";
            Fake.handles[OptionsWindow] = 0;
            // The rectangle she read of it makes the old window count as moved.
            EXPECT_EQ(Front(Editor), 1) << c.why << ": the same window seats her again";
            EXPECT_EQ(S.OnTaskbar, 0) << c.why;
            EXPECT_EQ(Where().x, 93) << c.why;
            EXPECT_EQ(Where().y, 218) << c.why;
        } else {
            EXPECT_EQ(Front(Editor), 0) << c.why << ": back to the window, nothing moved";
            EXPECT_EQ(Where().x, 93) << c.why;
        }
    }

    // A press on her tray icon brings the tray's own window (under Wine a
    // small one at the top of the screen, too high to sit on) to the front
    // a moment before her menu's owner: home on the first of those passes,
    // and nothing more until the window she sat on is in front again.
    enum : WindowRef { Tray = 400 };
    SetUp();
    Put(Editor, 100, 300);
    Put(Tray, 0, 0, 166, 45);
    Front(Editor);
    ASSERT_EQ(S.OnTaskbar, 0);
    S.Event = TrayClicked;
    EXPECT_EQ(Front(Tray), 1) << "the pass of the press on the tray icon";
    EXPECT_EQ(S.OnTaskbar, 1);
    S.Event = 0;
    EXPECT_EQ(Front(104), 0) << "her menu open, its owner in front";
    EXPECT_EQ(Front(Editor), 1) << "the menu closed and the window clicked: seated again";
    EXPECT_EQ(S.OnTaskbar, 0);
    EXPECT_EQ(Where().x, 93);
}

// Windows 10 and 11 give a window an invisible border of about 7 px round
// its visible frame, inside the rectangle the window has: she sits on the
// frame the user sees. Where the system reports no frame (Wine, older
// systems) the rectangle is the frame.
TEST_P(Placement, SheSitsOnTheVisibleFrame) {
    struct Case {
        RectI rect;
        bool framed;
        RectI frame;
        int32_t onTaskbar, x, y;
        const char* why;
    } cases[] = {
        {{93, 293, 507, 607}, true, {100, 300, 500, 600}, 0, 93, 218, "7 px of border: seated on the frame"},
        {{100, 300, 500, 600}, false, {}, 0, 93, 218, "no frame reported: the rectangle"},
        {{-27, 293, 387, 607}, true, {-20, 300, 380, 600}, 0, -27, 218, "its frame 20 px left of the screen"},
        {{-7, 293, 407, 607}, true, {0, 300, 400, 600}, 0, -7, 218, "snapped to the left edge, border beyond it"},
        {{-7, 69, 407, 607}, true, {0, 76, 400, 600}, 0, -7, -6, "its frame's top decides how high"},
        {{93, 69, 507, 607}, true, {100, 75, 500, 600}, 1, 598, 912, "a frame one px higher: home"},
    };
    for (auto& c : cases) {
        SetUp();
        Fake.rects = {{Editor, c.rect}};
        if (c.framed)
            Fake.frames = {{Editor, c.frame}};
        Front(Editor);
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        EXPECT_EQ(Where().x, c.x) << c.why;
        EXPECT_EQ(Where().y, c.y) << c.why;
    }
}

TEST_P(Placement, TwoWindowsAtTheSamePlace) {
    Put(Editor, 100, 300, 400, 300);
    Put(Browser, 100, 300, 900, 600);
    Front(Editor);
    EXPECT_EQ(Front(Browser), 0);
    EXPECT_EQ(Front(Editor), 0);
    EXPECT_EQ(S.OnTaskbar, 0);
    EXPECT_EQ(S.PrevForegroundPos.x, 100);
    EXPECT_EQ(S.ForegroundRect.right, 500);
}

TEST_P(Placement, NotFollowedWhileADialogIsOpen) {
    Put(Editor, 100, 300);
    Front(Editor);
    Fake.handles[OptionsWindow] = 102;
    Put(Browser, 300, 400);
    EXPECT_EQ(Front(Browser), 1);
    EXPECT_EQ(S.OnTaskbar, 1) << "while a dialog exists no window is followed";
}

TEST_P(Placement, AtHomeAnUnfollowedWindowChangesNothing) {
    EXPECT_EQ(Front(Taskbar), 0);
    EXPECT_EQ(S.OnTaskbar, 1);
    EXPECT_EQ(S.ForegroundRect.left, 0) << "nor is its rectangle read";
}

TEST_P(Placement, AnchorAndWindowPositionRoundTrip) {
    struct Case {
        int32_t ax, ay, left, top;
    } cases[] = {
        {600, 1000, 598, 912},
        {0, 0, -2, -88},
        {-1000, -1000, -1002, -1088},
    };
    for (auto& c : cases) {
        S.Anchor = PointI{c.ax, c.ay};
        PlaceAtAnchor();
        EXPECT_EQ(Where().x, c.left);
        EXPECT_EQ(Where().y, c.top);
        S.Anchor = PointI{1, 1};
        AnchorFromWindow();
        EXPECT_EQ(S.Anchor.x, c.ax);
        EXPECT_EQ(S.Anchor.y, c.ay);
    }
}

TEST_P(Placement, ExtremeRectanglesDoNoHarm) {
    struct Case {
        RectI r;
        int32_t moves;
    } cases[] = {
        {{INT32_MAX - 5, 300, INT32_MAX, 400}, 0},      // narrow at the far right
        {{INT32_MAX - 100, INT32_MAX - 100, INT32_MAX, INT32_MAX}, 1},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1},
    };
    for (auto& c : cases) {
        SetUp();
        Fake.rects = {{Editor, c.r}};
        EXPECT_EQ(Front(Editor), c.moves);
    }
}

// A picture shaped like model 0's (150 x 99): transparent in its first 20
// columns, its last two and its bottom two rows, a faint shadow in the seven
// rows above those, and solid elsewhere but for the face hole, which the
// eyes and the mouth fill.
static std::vector<uint8_t> ModelZeroLikeAlpha() {
    std::vector<uint8_t> a(150 * 99, 0);
    for (int32_t y = 0; y < 97; y++)
        for (int32_t x = 20; x < 148; x++)
            a[y * 150 + x] = y < 90 ? 255 : 60;
    for (int32_t y = 18; y < 27; y++)
        for (int32_t x = 45; x < 69; x++)
            a[y * 150 + x] = 0;
    for (int32_t y = 27; y < 31; y++)
        for (int32_t x = 51; x < 65; x++)
            a[y * 150 + x] = 0;
    return a;
}

// She opens at a saved anchor only where a 20 x 20 square of her solid
// picture would show; her window at the anchor is at left x - 2, top y - 88.
TEST(Anchor, WhereTooLittleOfHerShowsItIsForgotten) {
    const std::vector<RectI> one = {{0, 0, 1280, 1024}};
    const std::vector<RectI> two = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
    const std::vector<RectI> left = {{0, 0, 1280, 1024}, {-1920, -56, 0, 1024}};
    const std::vector<uint8_t> her = ModelZeroLikeAlpha(), none;
    struct Case {
        std::vector<RectI> displays;
        const std::vector<uint8_t>* alpha;
        PointI anchor;
        int32_t kept;
        const char* why;
    } cases[] = {
        {one, &her, {500, 1010}, 1, "on the screen"},
        {one, &her, {40, -1000}, 0, "WinX without WinY: far above the screen"},
        {one, &her, {1264, 500}, 0, "18 columns of her window on the right edge: all margin"},
        {one, &her, {1243, 500}, 0, "19 solid columns show"},
        {one, &her, {1242, 500}, 1, "20 solid columns show"},
        {one, &her, {-147, 500}, 0, "one column on the left edge, her last: margin"},
        {one, &her, {-127, 500}, 0, "19 solid columns on the left"},
        {one, &her, {-126, 500}, 1, "20 solid columns on the left"},
        {one, &her, {500, -10}, 0, "her bottom row at the top of the screen: margin"},
        {one, &her, {500, 17}, 0, "19 solid rows at the top"},
        {one, &her, {500, 18}, 1, "20 solid rows at the top"},
        {one, &her, {500, 1093}, 0, "19 solid rows at the bottom, her shadow below them"},
        {one, &her, {500, 1092}, 1, "20 solid rows at the bottom"},
        {two, &her, {1272, 500}, 1, "across the seam of two displays"},
        {two, &her, {2000, 500}, 1, "on a second display"},
        {one, &her, {2000, 500}, 0, "that display unplugged"},
        {left, &her, {-1000, 500}, 1, "on a display left of the primary"},
        {one, &her, {INT32_MIN, INT32_MAX}, 0, "the ends of the range, without overflow"},
        {one, &her, {INT32_MAX, INT32_MIN}, 0, "the other ends"},
        {{}, &her, {500, 1010}, 0, "no display at all"},
        {{}, &her, {NoAnchor, NoAnchor}, 1, "no anchor stays as it is"},
        {one, &none, {-147, 500}, 0, "without a picture her whole window counts: 3 columns"},
        {one, &none, {-126, 500}, 1, "22 columns of it"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.displays = c.displays;
        Fake.bodyAlpha = *c.alpha;
        S.WindowWidth = 150;
        S.WindowHeight = 99;
        S.AnchorOffset = PointI{2, 11};
        S.EyePos = PointI{45, 18};
        S.EyeSize = SizeI{24, 9};
        S.MouthPos = PointI{51, 27};
        S.MouthSize = SizeI{14, 4};
        S.Anchor = c.anchor;
        ForgetAnchorOffDisplays();
        PointI want = c.kept == 1 ? c.anchor : PointI{NoAnchor, NoAnchor};
        EXPECT_EQ(S.Anchor.x, want.x) << c.why;
        EXPECT_EQ(S.Anchor.y, want.y) << c.why;
    }

    // The face hole is transparent in the body picture, but the eyes and the
    // mouth fill it: a picture with nothing solid but its eyes shows enough
    // when they are 20 x 20, and not at 19 x 20.
    for (int32_t eyeWidth : {20, 19}) {
        FakeReset();
        Fake.bodyAlpha.assign(150 * 99, 0);
        S.WindowWidth = 150;
        S.WindowHeight = 99;
        S.AnchorOffset = PointI{2, 11};
        S.EyePos = PointI{45, 18};
        S.EyeSize = SizeI{eyeWidth, 20};
        S.Anchor = PointI{500, 500};
        ForgetAnchorOffDisplays();
        EXPECT_EQ(S.Anchor.x, eyeWidth == 20 ? 500 : NoAnchor) << "eyes " << eyeWidth << " wide";
    }
}
