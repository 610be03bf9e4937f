// Out of the way of fullscreen programs: which windows in front count as
// filling their display, her hiding and coming back, and what she holds
// meanwhile (her clips, a greeting) and what she doesn't (the alarm).
#include <gtest/gtest.h>

#include "tests/unit/passes.h"

class Fullscreen : public ::testing::Test {
protected:
    enum : WindowRef { Game = 300, Editor = 301, Desktop = 302 };
    void SetUp() override {
        BehaviourReset();
        Fake.displays = {RectI{0, 0, 1280, 1024}, RectI{-1024, 0, 0, 768}};
        Fake.desktop = Desktop;
        Put(Editor, RectI{100, 100, 700, 500});
        Fake.captioned = {Editor};
        Fake.visible[MascotWindow] = 1;
        Fake.windowPos[MascotWindow] = PointI{600, 900};   // on the primary display
        Fake.windowSize[MascotWindow] = SizeI{150, 99};
    }
    void Put(WindowRef w, RectI r) {
        for (auto& e : Fake.rects)
            if (e.first == w) {
                e.second = r;
                return;
            }
        Fake.rects.push_back({w, r});
    }
    // The window in front for one pass.
    void Front(WindowRef w) {
        Fake.foreground = w;
        Fake.tick += 5;
        RunPass();
    }
    // The window in front for as long as one look takes to come due.
    void FrontForALook(WindowRef w) {
        for (int32_t t = 0; t <= 250; t += 5)
            Front(w);
    }
    // Hidden behind a borderless program that fills her display.
    void BehindGame() {
        Put(Game, RectI{0, 0, 1280, 1024});
        FrontForALook(Game);
    }
};

TEST_F(Fullscreen, WhichWindowsFillTheirDisplay) {
    struct Case {
        RectI rect;
        int32_t captioned, desktop, shell, cloaked, fills;
        const char* why;
    } cases[] = {
        {{0, 0, 1280, 1024}, 0, 0, 0, 0, 1, "a borderless window as large as the primary display"},
        {{-8, -8, 1288, 1032}, 0, 0, 0, 0, 1, "larger than its display"},
        {{0, 0, 1280, 1023}, 0, 0, 0, 0, 0, "a pixel short of the bottom"},
        {{0, 0, 1280, 1024}, 1, 0, 0, 0, 0, "a maximised window with its caption (an autohidden taskbar)"},
        {{0, 0, 1280, 1024}, 0, 1, 0, 0, 0, "the desktop fills every screen and is no program"},
        {{100, 100, 700, 500}, 1, 0, 2, 0, 1, "the shell says a program fills the screen"},
        {{100, 100, 700, 500}, 1, 0, 3, 0, 1, "a Direct3D program runs full-screen"},
        {{100, 100, 700, 500}, 1, 0, 4, 0, 1, "presentation mode is on"},
        {{0, 0, 1280, 1024}, 0, 0, 5, 0, 1, "accepting notifications, the rectangle still decides"},
        {{100, 100, 700, 500}, 0, 0, 5, 0, 0, "and a small one is no fullscreen program"},
        {{0, 0, 1280, 1024}, 0, 0, 0, 1, 0, "one on another virtual desktop fills nothing the user sees"},
    };
    for (auto& c : cases) {
        SetUp();
        Put(Game, c.rect);
        if (c.captioned)
            Fake.captioned.push_back(Game);
        if (c.desktop)
            Fake.desktop = Game;
        Fake.shellState = c.shell;
        if (c.cloaked)
            Fake.cloaked = {Game};
        EXPECT_EQ(FillsHerDisplay(Game), c.fills == 1) << c.why;
    }
    // Her own windows never hide her, whatever the shell says.
    Fake.shellState = 2;
    for (int32_t i = 0; i < WindowCount; i++)
        Fake.handles[i] = 100 + i;
    Fake.rects.push_back({104, RectI{0, 0, 1280, 1024}});
    for (int32_t i = 0; i < WindowCount; i++)
        EXPECT_FALSE(FillsHerDisplay(100 + i)) << "window " << i;
    EXPECT_FALSE(FillsHerDisplay(0)) << "no window in front";
}

// A video on one monitor leaves her on another in sight. The shell says
// only that a full-screen program runs somewhere: that counts for the
// window in front where it stands on her display.
TEST_F(Fullscreen, OnlyAProgramOnHerDisplayHidesHer) {
    const PointI primary = {600, 900}, left = {-600, 600};
    struct Case {
        RectI rect;
        int32_t captioned, shell;
        PointI her;
        int32_t hides;
        const char* why;
    } cases[] = {
        {{-1024, 0, 0, 768}, 0, 0, primary, 0, "a video filling the display left of hers"},
        {{-1024, 0, 0, 768}, 0, 0, left, 1, "the same video on the display she stands on, at negative x"},
        {{0, 0, 1280, 1024}, 0, 0, left, 0, "the primary filled while she stands left of it"},
        {{-1024, 0, 1280, 1024}, 0, 0, primary, 1, "one window over both displays fills hers too"},
        {{100, 100, 700, 500}, 1, 2, primary, 1, "the shell's full-screen program, the window in front on her display"},
        {{-900, 100, -300, 500}, 1, 2, primary, 0, "the shell's full-screen program, the window in front on another"},
        {{-900, 100, -300, 500}, 1, 3, primary, 0, "a Direct3D program full-screen on another display"},
        {{-900, 100, -300, 500}, 1, 3, left, 1, "and on hers"},
        {{-900, 100, -300, 500}, 1, 4, primary, 1, "presentation settings hold for every display"},
    };
    for (auto& c : cases) {
        SetUp();
        Put(Game, c.rect);
        if (c.captioned)
            Fake.captioned.push_back(Game);
        Fake.shellState = c.shell;
        Fake.windowPos[MascotWindow] = c.her;
        EXPECT_EQ(FillsHerDisplay(Game), c.hides == 1) << c.why;
    }
}

TEST_F(Fullscreen, SheHidesAndComesBackQuietly) {
    Put(Game, RectI{0, 0, 1280, 1024});
    FrontForALook(Editor);
    EXPECT_EQ(S.Hidden, 0);
    FrontForALook(Game);
    EXPECT_EQ(S.Hidden, 1);
    EXPECT_EQ(Fake.visible[MascotWindow], 0);
    EXPECT_EQ(FakeCalls("hide 0"), 1);

    // A moment without a window in front is no change.
    FrontForALook(0);
    EXPECT_EQ(S.Hidden, 1);
    FrontForALook(Game);
    EXPECT_EQ(FakeCalls("hide 0"), 1) << "hidden once";

    // Hidden she costs nothing: her blinks go on, no frame is drawn.
    int32_t frames = FakeCalls("compose");
    for (int32_t t = 0; t < 10000; t += 5)
        Front(Game);
    EXPECT_EQ(FakeCalls("compose"), frames);

    FrontForALook(Editor);
    EXPECT_EQ(S.Hidden, 0);
    EXPECT_EQ(Fake.visible[MascotWindow], 1);
    EXPECT_EQ(FakeCalls("showinactive 0"), 1) << "back without taking the keyboard";
    EXPECT_EQ(FakeCalls("show 0"), 0);
    EXPECT_GT(FakeCalls("compose"), frames) << "her frame as she is now";
}

// The window she hid for goes, and no window takes the foreground after it
// (a game that closes onto an empty desktop): she is back within a look,
// however it went, with snapping on or off.
TEST_F(Fullscreen, BackWhenTheWindowSheHidForGoesAndNothingComesToTheFront) {
    struct Case {
        int32_t snap;
        RectI after;   // its rectangle afterwards; an empty one: closed, hidden or minimised
        const char* why;
    } cases[] = {
        {0, {0, 0, 0, 0}, "closed"},
        {1, {0, 0, 0, 0}, "closed, snapping on"},
        {0, {100, 100, 700, 500}, "a window again, its full-screen mode left"},
        {1, {100, 100, 700, 500}, "the same, snapping on"},
    };
    for (auto& c : cases) {
        SetUp();
        S.Snap = c.snap;
        S.OnTaskbar = c.snap;
        BehindGame();
        ASSERT_EQ(S.Hidden, 1) << c.why;
        if (c.after.right > c.after.left)
            Put(Game, c.after);
        else
            Fake.rects.clear();
        FrontForALook(0);
        EXPECT_EQ(S.Hidden, 0) << c.why;
        EXPECT_EQ(Fake.visible[MascotWindow], 1) << c.why;
        EXPECT_EQ(FakeCalls("showinactive 0"), 1) << c.why;
    }
    // While it is still there, a moment without a window in front changes
    // nothing (SheHidesAndComesBackQuietly), and while she shows, nothing
    // in front is not looked at.
    SetUp();
    FrontForALook(Editor);
    Fake.log.clear();
    FrontForALook(0);
    EXPECT_EQ(FakeCalls("show"), 0);
    EXPECT_EQ(S.Hidden, 0);
}

// Closed, hidden or minimised while in front, the window she hid for is on
// its way out: the system is about to give the foreground to the next
// window, which would be hers were she already shown. She waits for that,
// though not for ever.
TEST_F(Fullscreen, AWindowOnItsWayOutIsLeftToPassTheForegroundOn) {
    struct Case {
        int32_t snap;
        WindowRef next;   // in front after it; Game: it stays there, hidden
        const char* why;
    } cases[] = {
        {0, 0, "onto nothing"},
        {1, 0, "onto nothing, snapping on"},
        {0, Editor, "onto another window"},
        {1, Editor, "onto another window, snapping on"},
        {0, Game, "never passed on: back anyway"},
        {1, Game, "never passed on, snapping on: back anyway"},
    };
    for (auto& c : cases) {
        SetUp();
        S.Snap = c.snap;
        S.OnTaskbar = c.snap;
        BehindGame();
        ASSERT_EQ(S.Hidden, 1) << c.why;
        Fake.rects = {{Editor, RectI{100, 100, 700, 500}}};   // Game no longer shown
        int32_t ms = 0;
        for (; ms < 500; ms += 5)
            Front(Game);
        EXPECT_EQ(S.Hidden, 1) << c.why << ": still in front, it has not passed the foreground on";
        EXPECT_EQ(FakeCalls("showinactive 0"), 0) << c.why;
        for (; S.Hidden == 1 && ms < 5000; ms += 5)
            Front(c.next);
        EXPECT_EQ(S.Hidden, 0) << c.why;
        EXPECT_LE(ms, c.next == Game ? 2000 : 500 + 255) << c.why;
        EXPECT_EQ(FakeCalls("showinactive 0"), 1) << c.why;
    }
}

TEST_F(Fullscreen, LooksAFewTimesASecond) {
    struct Case {
        int32_t snap;
        const char* why;
    } cases[] = {
        {0, "snapping off: she asks for the window in front a few times a second"},
        {1, "snapping on: placement reads it on every pass, and a new one is judged at once"},
    };
    for (auto& c : cases) {
        SetUp();
        S.Snap = c.snap;
        S.OnTaskbar = c.snap;
        Put(Game, RectI{0, 0, 1280, 1024});
        FrontForALook(Editor);
        int32_t passes = 0;
        for (; S.Hidden == 0 && passes < 100; passes++)
            Front(Game);
        EXPECT_EQ(S.Hidden, 1) << c.why;
        EXPECT_LE(passes, c.snap == 1 ? 1 : 51) << c.why;

        // A window going fullscreen where it stands (a video player's
        // full-screen button) is seen within a look.
        FrontForALook(Editor);
        ASSERT_EQ(S.Hidden, 0);
        Fake.captioned.clear();
        Put(Editor, RectI{0, 0, 1280, 1024});
        passes = 0;
        for (; S.Hidden == 0 && passes < 100; passes++)
            Front(Editor);
        EXPECT_EQ(S.Hidden, 1) << c.why;
        EXPECT_LE(passes, 51) << c.why;
    }
}

TEST_F(Fullscreen, SheHoldsHerClipsButNotTheAlarm) {
    BehindGame();
    ASSERT_EQ(S.Hidden, 1);

    // Her greeting and any chatter wait while she is out of sight.
    S.GreetMode = GreetByHour;
    S.NextTalkAt = Fake.tick + 100;
    for (int32_t t = 0; t < 60000; t += 5)
        Front(Game);
    EXPECT_TRUE(Fake.played.empty());
    EXPECT_EQ(S.GreetMode, GreetByHour) << "the greeting is held, not lost";

    // An alarm that comes due rings all the same.
    S.AlertAt = Fake.localTime + 10;
    Fake.localTime += 11;
    Front(Game);
    EXPECT_EQ(S.AlarmRinging, 1);
    for (int32_t t = 0; t < 5000 && Fake.played.empty(); t += 5)
        Front(Game);
    ASSERT_FALSE(Fake.played.empty()) << "the alarm must not be lost";
    EXPECT_EQ(S.Hidden, 1) << "it rings without showing her";
}

TEST_F(Fullscreen, BackInSightSheSpeaksWhatWasHeldASecondLater) {
    BehindGame();
    S.GreetMode = GreetWelcomeBack;   // a welcome back earned meanwhile
    S.NextTalkAt = Fake.tick + 100;
    for (int32_t t = 0; t < 3000; t += 5)
        Front(Game);
    while (S.Hidden == 1)
        Front(Editor);
    EXPECT_TRUE(Fake.played.empty()) << "not the moment she reappears";
    int64_t back = Fake.tick;
    while (Fake.played.empty() && Fake.tick < back + 5000)
        Front(Editor);
    ASSERT_EQ(Fake.played.size(), 1u);
    EXPECT_EQ(Fake.played[0], 4) << "welcome back";
    EXPECT_GT(Fake.tick - back, 1000);
    EXPECT_LE(Fake.tick - back, 1010);
}

TEST_F(Fullscreen, AClipPlayingWhenSheHidesEndsOnTime) {
    S.NextTalkAt = Fake.tick;
    Front(Editor);
    Front(Editor);
    ASSERT_EQ(S.Talking, 1);
    BehindGame();
    ASSERT_EQ(S.Hidden, 1);
    for (int32_t t = 0; t < 3000; t += 5)
        Front(Game);
    EXPECT_EQ(S.Talking, 0) << "its talk time ends, and the mouth closes, hidden or not";
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(Fake.played.size(), 1u);
}
