#include <gtest/gtest.h>

#include "app/app.h"
#include "base/tick.h"
#include "render/render.h"
#include "tests/unit/passes.h"
#include "ui/ui.h"

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        RebuildMenus();
    }
    void Dispatch(int32_t event, int32_t arg = 0) {
        S.Event = event;
        S.EventArg = arg;
        DispatchEvent();
    }
};

TEST_F(MainLoop, MuteAndFightToggleBothMenusByTheTrayCheckMark) {
    S.Talking = 1;
    S.MouthFrame = 1;
    Dispatch(MenuChosen, ItemMute);
    EXPECT_EQ(S.Muted, 1);
    EXPECT_EQ(S.Talking, 0);
    EXPECT_EQ(S.MouthFrame, 0);
    EXPECT_EQ(S.Redraw, 0) << "the closed mouth waits for the next frame a step asks for";
    EXPECT_EQ(SysMenuChecked(TrayMenu, ItemMute), 1);
    EXPECT_EQ(SysMenuChecked(MascotMenu, ItemMute), 1);

    // A rebuild keeps the marks equal to the flags, so the toggle goes on
    // switching the right way.
    RebuildMenus();
    Dispatch(MenuChosen, ItemMute);
    EXPECT_EQ(S.Muted, 0);
    EXPECT_EQ(SysMenuChecked(MascotMenu, ItemMute), 0);

    Dispatch(MenuChosen, ItemFight);
    EXPECT_EQ(S.FightMode, 1);
    EXPECT_EQ(SysMenuChecked(MascotMenu, ItemFight), 1);
    Dispatch(MenuChosen, ItemFight);
    EXPECT_EQ(S.FightMode, 0);
    EXPECT_EQ(SysMenuChecked(TrayMenu, ItemFight), 0);
}

TEST_F(MainLoop, PressDragsAndSavesOnlyAtHomeOrWithoutSnap) {
    struct Case {
        int32_t snap, onTaskbar, event, saves;
        PointI by;        // how far the drag moves her
        int32_t given;    // what the user has then set
        const char* why;
    } cases[] = {
        {0, 0, LeftButtonDown, 1, {0, 0}, 0, "snapping off: every press drags and saves"},
        {0, 0, RightButtonDown, 1, {0, 0}, 0, "the right button is treated like the left"},
        {0, 0, LeftButtonDown, 1, {30, -20}, GivenAnchor, "a drag that moves her gives her home"},
        {1, 1, LeftButtonDown, 1, {0, 0}, 0, "at home with snapping on"},
        {1, 0, LeftButtonDown, 0, {30, -20}, 0, "seated on a window she can't be dragged"},
        {1, 0, RightButtonDown, 0, {0, 0}, 0, "nor with the right button"},
    };
    for (auto& c : cases) {
        FakeReset();
        S.Snap = c.snap;
        S.OnTaskbar = c.onTaskbar;
        Fake.dragBy = c.by;
        Dispatch(c.event);
        EXPECT_EQ(FakeCalls("drag"), c.saves) << c.why;
        EXPECT_EQ(Fake.settingsWrites, c.saves) << c.why;
        EXPECT_EQ(S.SettingsGiven, c.given) << c.why;
        ASSERT_FALSE(Fake.log.empty());
        EXPECT_EQ(Fake.log.back(), "returnkeyboard") << c.why << ": the press answered, the keyboard goes back";
    }
}

// Under an X window manager her window's last place can reach her after the
// system's move loop has returned and the drag's save was written: that
// place is saved too, as long as it is the drag's.
TEST(Pass, ADragThatEndsLateIsSavedWhereItEnded) {
    struct Case {
        int32_t snap, onTaskbarAfter, lateMs;
        PointI home;          // WinX, WinY at the end
        int32_t writes;
        const char* why;
    } cases[] = {
        {0, 0, 300, {242, 308}, 2, "the manager's last move comes after the loop"},
        {1, 1, 300, {242, 308}, 2, "at home with snapping on"},
        {0, 0, 5000, {502, 488}, 1, "a move long after the drag is none of it"},
        {1, 0, 300, {502, 488}, 1, "seated on a window by then: her place says nothing of her home"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        LoadModel(0);
        S.Snap = c.snap;
        S.OnTaskbar = 1;
        S.NextTalkAt = Fake.tick + 600000;
        S.NextBlinkAt = Fake.tick + 600000;
        Fake.windowPos[MascotWindow] = PointI{500, 400};   // where the loop leaves her
        FakePostEvent(LeftButtonDown, MascotWindow);
        PassFor(5);
        ASSERT_EQ(Fake.settingsWrites, 1) << c.why;
        PassFor(c.lateMs);
        S.OnTaskbar = c.onTaskbarAfter;
        Fake.windowPos[MascotWindow] = PointI{240, 220};   // where the manager put her
        PassFor(100);
        EXPECT_EQ(Fake.settingsWrites, c.writes) << c.why;
        EXPECT_EQ(S.Anchor.x, c.home.x) << c.why;
        EXPECT_EQ(S.Anchor.y, c.home.y) << c.why;
        PassFor(3000);
        EXPECT_EQ(Fake.settingsWrites, c.writes) << c.why << ": once saved, nothing more";
    }
}

// "Stop Alert" cancels a pending alarm without a sound, muted or not, and
// ends a ringing one at once; either way the menus read "Set Alert" again.
TEST_F(MainLoop, StopAlertCancelsSilentlyOrEndsTheRinging) {
    const int64_t noon = 1700006400 + 12 * 3600;   // 2023-11-15 12:00:00
    struct Case {
        int32_t ringing, muted;
        const char* why;
    } cases[] = {
        {0, 0, "pending"},
        {0, 1, "pending while muted"},
        {1, 0, "ringing"},
        {1, 1, "ringing, muted before it began"},
    };
    for (auto& c : cases) {
        BehaviourReset();
        S.Muted = c.muted;
        S.GreetMode = GreetRandom;
        S.NextTalkAt = TickAdd(Fake.tick, 60000);
        S.NextBlinkAt = TickAdd(Fake.tick, 60000);
        Fake.localTime = noon;
        S.AlertAt = noon + (c.ringing ? -10 : 600);
        RebuildMenus();
        PassFor(100);   // rings, where its time has come
        ASSERT_EQ(S.AlarmRinging, c.ringing) << c.why;
        size_t playedBefore = Fake.played.size();
        Dispatch(MenuChosen, ItemAlert);
        EXPECT_EQ(S.AlertAt, 0) << c.why;
        EXPECT_EQ(S.AlarmRinging, 0) << c.why;
        EXPECT_EQ(S.Muted, c.muted) << c.why;
        EXPECT_EQ(Fake.menus[TrayMenu].texts[3], "Set Alert") << c.why;
        S.Talking = 0;
        PassFor(10000);
        if (c.muted == 1)
            EXPECT_EQ(Fake.played.size(), playedBefore) << c.why << ": silent after Stop Alert";
        else
            EXPECT_LE(Fake.played.size(), playedBefore + 1) << c.why << ": her own pace again, no alarm clips";
    }
}

TEST_F(MainLoop, EventsAndItems) {
    Dispatch(TrayClicked, 0);
    Dispatch(TrayClicked, 1);
    Dispatch(TrayClicked, 2);
    Dispatch(TrayClicked, 3);
    EXPECT_EQ(FakeCalls("showmenu 0 4"), 2) << "presses open the tray menu, double-clicks nothing";

    Dispatch(CloseRequested);
    EXPECT_EQ(FakeCalls("hide 4"), 1);

    Dispatch(MenuChosen, ItemAbout);
    EXPECT_EQ(FakeCalls("show 4"), 1);

    Dispatch(MenuChosen, ItemAlert);
    EXPECT_EQ(FakeCalls("alert"), 1) << "no alarm set: the item reads Set Alert";
    S.AlertAt = 1234567;
    Dispatch(MenuChosen, ItemAlert);
    EXPECT_EQ(S.AlertAt, 0) << "Stop Alert clears the alarm";
    EXPECT_EQ(FakeCalls("alert"), 1);
    Dispatch(MenuChosen, ItemAlertTime);
    EXPECT_EQ(FakeCalls("alert"), 2);

    S.Snap = 1;
    Dispatch(MenuChosen, ItemOptions);
    EXPECT_EQ(FakeCalls("hide 0"), 1) << "with snapping on she hides while Options runs";
    EXPECT_EQ(FakeCalls("options"), 1);

    Dispatch(MenuChosen, 7);
    Dispatch(MenuChosen, -1);
    EXPECT_EQ(S.Quit, 0);
    Dispatch(MenuChosen, ItemQuit);
    EXPECT_EQ(S.Quit, 1);
    EXPECT_EQ(Fake.settingsWrites, 0) << "nothing is saved on the way out";
}

TEST_F(MainLoop, MascotMenuOpensForAPressOnHerWhileSheIsInFront) {
    WindowRef her = Fake.handles[MascotWindow];
    struct Case {
        int32_t button;
        WindowRef foreground, underPointer;
        int32_t opens;
        const char* why;
    } cases[] = {
        {1, her, her, 1, "held on her while she is in front"},
        {1, 555, her, 0, "another window is in front"},
        {1, her, 777, 0, "pressed on the tray icon while she is in front"},
        {0, her, her, 0, "no button held"},
    };
    for (auto& c : cases) {
        Fake.log.clear();
        Fake.secondaryButton = c.button;
        Fake.foreground = c.foreground;
        Fake.underPointer = c.underPointer;
        S.SecondaryPressTaken = 1;   // its press taken on an earlier pass
        StepMascotMenu();
        EXPECT_EQ(FakeCalls("showmenu 1 0"), c.opens) << c.why;
        EXPECT_EQ(FakeCalls("returnkeyboard"), c.opens) << c.why << ": the keyboard goes back once the menu closes";
    }
}

TEST_F(MainLoop, AQuitPassStillDrawsAndSleeps) {
    FakePostEvent(MenuChosen, 0, ItemQuit);
    S.Redraw = 1;
    // No blink or clip falls due on this pass, so the frame shows the
    // pictures as they were.
    S.NextBlinkAt = Fake.tick + 10000;
    S.NextTalkAt = Fake.tick + 10000;
    RunMainLoop();
    ASSERT_GE(Fake.log.size(), 2u);
    EXPECT_EQ(Fake.log[Fake.log.size() - 2], "compose 0 0");
    EXPECT_EQ(Fake.log.back(), "sleep 5");
    EXPECT_EQ(S.Redraw, 0);
}

// A drag's save that another program held up is tried again by the passes
// that follow, which go on at their pace meanwhile.
TEST_F(MainLoop, PassesTryAHeldSaveAgain) {
    Fake.tickStep = 5;
    Fake.replaceHeld = 1;
    FakePostEvent(LeftButtonDown);
    for (int32_t i = 0; i < 40; i++)
        FakePostEvent(EventNone);
    FakePostEvent(MenuChosen, 0, ItemQuit);
    RunMainLoop();
    EXPECT_EQ(FakeCalls("replace"), 2) << "the drag's try, and one 100 ms later";
    EXPECT_EQ(Fake.settingsWrites, 1);
    EXPECT_EQ(FakeCalls("sleep"), 42) << "one 5 ms rest per pass, and no other wait";
}

// The steps of a pass talk through the record, and a later step sees on the
// same pass what an earlier one set: each row is something she does on the
// very pass that depends on one step coming before another.
static const int64_t AtNoon = 1700006400 + 12 * 3600;   // 2023-11-15 12:00:00
static const WindowRef Editor = 300;

TEST(Pass, EachStepSeesWhatTheStepsBeforeItSet) {
    struct Case {
        const char* why;
        void (*arrange)();
        bool (*holds)();
    } cases[] = {
        {"alarm before speech: the first alarm clip starts on the pass the alarm does",
         [] {
             Fake.localTime = AtNoon;
             S.AlertAt = AtNoon - 1;
             S.NextTalkAt = Fake.tick + 60000;
         },
         [] { return S.AlarmRinging == 1 && Fake.played.size() == 1 && Fake.played[0] != 4; }},
        {"speech before blink: a greeting's eye hold closes her eyes in its first frame",
         [] { S.GreetMode = GreetByHour; },
         [] { return FakeCalls("compose 1 1") == 1; }},
        {"placement before speech: a clip's pan comes from the seat she moved to",
         [] {
             S.Snap = 1;
             Fake.foreground = Editor;
             Fake.rects.push_back({Editor, RectI{1000, 300, 1400, 600}});
         },
         [] { return Fake.windowPos[MascotWindow].x == 993 && Fake.soundPan[Fake.played.at(0)] == 48; }},
        {"presence before speech: a return that earns a welcome back puts off the clip that was due",
         [] {
             S.LastActiveAt = Fake.tick - 10 * 60000;
             Fake.lastInput = 12345;
         },
         [] { return Fake.played.empty() && S.GreetMode == GreetWelcomeBack; }},
        {"alarm's end before the menus: the tray menu opens reading Set Alert again",
         [] {
             Fake.localTime = AtNoon;
             S.AlertAt = AtNoon - 100;
             S.AlarmRinging = 1;
             S.AlarmEndsAt = AtNoon - 10;
             S.NextTalkAt = Fake.tick + 60000;
             FakePostEvent(TrayClicked, AboutWindow, 0);
         },
         [] {
             int32_t built = -1, shown = -1;
             for (size_t i = 0; i < Fake.log.size(); i++) {
                 if (Fake.log[i] == "buildmenu 0")
                     built = (int32_t)i;
                 if (Fake.log[i] == "showmenu 0 4" && shown < 0)
                     shown = (int32_t)i;
             }
             return built >= 0 && built < shown && Fake.menus[TrayMenu].texts[3] == "Set Alert";
         }},
        {"her menu before the press's drag: a right press on her opens it first",
         [] {
             Fake.foreground = Fake.handles[MascotWindow];
             Fake.underPointer = Fake.handles[MascotWindow];
             FakePostEvent(RightButtonDown, MascotWindow, 0, 777);
             S.NextTalkAt = Fake.tick + 60000;
         },
         [] {
             int32_t menu = -1, drag = -1;
             for (size_t i = 0; i < Fake.log.size(); i++) {
                 if (Fake.log[i] == "showmenu 1 0")
                     menu = (int32_t)i;
                 if (Fake.log[i] == "drag secondary")
                     drag = (int32_t)i;
             }
             return menu >= 0 && menu < drag;
         }},
    };
    for (auto& c : cases) {
        BehaviourReset();
        LoadModel(0);
        RebuildMenus();
        S.ScreenWidth = 1280;
        S.Anchor = PointI{600, 1000};
        S.GreetMode = GreetRandom;
        S.NextTalkAt = TickAlreadyDue(Fake.tick);
        S.NextBlinkAt = Fake.tick + 60000;
        c.arrange();
        Fake.log.clear();
        RunPass();
        EXPECT_TRUE(c.holds()) << c.why;
    }
}

// What the user chose in a menu is done before the passes go on: a clip that
// fell due while the menu was open does not start ahead of the choice.
TEST(Pass, AChoiceInTheMenuComesBeforeTheClipThatFellDueMeanwhile) {
    struct Case {
        const char* why;
        int32_t item;
        int64_t alertAt;     // from noon; 0 = no alarm
        int32_t ringing;
        bool (*holds)();
    } cases[] = {
        {"Stop Alert on the ringing alarm: nothing more is said", ItemAlert, -10, 1,
         [] { return Fake.played.empty() && S.AlarmRinging == 0 && S.Muted == 1; }},
        {"Stop Alert on an alarm whose time came while the menu was open: it never rings", ItemAlert, 1, 0,
         [] { return Fake.played.empty() && S.AlarmRinging == 0 && S.AlertAt == 0; }},
        {"Mute Nopi: silent", ItemMute, 0, 0, [] { return Fake.played.empty() && S.Muted == 1; }},
        {"Fight Mode: the clip that was due comes from the fight set", ItemFight, 0, 0,
         [] {
             return Fake.played.size() == 1 &&
                    (Fake.played[0] == 10 || Fake.played[0] == 12 || Fake.played[0] == 5);
         }},
    };
    for (auto& c : cases) {
        BehaviourReset();
        LoadModel(0);
        S.ScreenWidth = 1280;
        S.Anchor = PointI{600, 1000};
        S.GreetMode = GreetRandom;
        S.NextBlinkAt = Fake.tick + 60000;
        Fake.localTime = AtNoon;
        if (c.alertAt != 0) {
            // Muted before the alarm, which speaks all the same while it rings.
            S.AlertAt = AtNoon + c.alertAt;
            S.SavedMuted = 1;
            S.Muted = c.ringing == 1 ? 0 : 1;
            S.AlarmRinging = c.ringing;
            S.AlarmEndsAt = S.AlertAt + 89;
        }
        S.NextTalkAt = Fake.tick + 1000;   // her next clip, 1 s ahead
        RebuildMenus();
        // The tray menu stays open 3 s, past her next clip's time, and the
        // user picks the item.
        FakePostEvent(TrayClicked, AboutWindow, 0);
        Fake.menuHeldMs = 3000;
        Fake.menuChoice = c.item;
        RunPass();
        ASSERT_EQ(FakeCalls("showmenu 0 4"), 1) << c.why;
        Fake.menuHeldMs = 0;
        PassFor(c.item == ItemFight ? 5 : 10000);
        EXPECT_TRUE(c.holds()) << c.why;
    }
}

// The secondary button counts as held on the pass that took its press, as
// the read of the button can lag behind a press whose message is in hand;
// not, though, for a press made before her last menu opened, which that
// menu answered. Held down, it counts only once its press was taken: a menu
// opened before would meet the press in its own loop.
TEST(Pass, APressOnHerOpensHerMenuOnce) {
    struct Case {
        int32_t event, button, time, menuShown;
        int32_t opens;
        const char* why;
    } cases[] = {
        {EventNone, 1, 0, 4000, 0, "the button read down, its press not yet taken"},
        {RightButtonDown, 0, 5000, 0, 1, "the press in hand, its button already up to the read"},
        {RightButtonDown, 0, 5000, 4000, 1, "made after her last menu opened"},
        {RightButtonDown, 0, 4000, 4000, 0, "made as her last menu opened: answered by it"},
        {RightButtonDown, 0, 3000, 4000, 0, "made before: it waited behind her activation"},
        {RightButtonDown, 0, 0, 4000, 1, "a press of the runtime's own has no time"},
        {LeftButtonDown, 0, 5000, 0, 0, "the primary button opens nothing"},
    };
    for (auto& c : cases) {
        FakeReset();
        S.SecondaryPressTaken = 0;
        Fake.foreground = Fake.handles[MascotWindow];
        Fake.underPointer = Fake.handles[MascotWindow];
        Fake.secondaryButton = c.button;
        S.MenuShown = c.menuShown != 0;
        S.MenuShownAt = c.menuShown;
        S.Event = c.event;
        S.EventTime = c.time;
        StepMascotMenu();
        EXPECT_EQ(FakeCalls("showmenu 1 0"), c.opens) << c.why;
    }

    // Held on, the press taken on an earlier pass (her activation came
    // after it): the menu opens, and again after it closes for as long as
    // the button stays down; let go, the next hold waits for its press.
    FakeReset();
    S.SecondaryPressTaken = 0;
    Fake.foreground = Fake.handles[MascotWindow];
    Fake.underPointer = Fake.handles[MascotWindow];
    Fake.secondaryButton = 1;
    S.Event = WindowActivated;
    StepMascotMenu();
    EXPECT_EQ(FakeCalls("showmenu 1 0"), 0) << "its press still to be taken";
    S.Event = RightButtonDown;
    S.EventTime = 0;
    StepMascotMenu();
    S.Event = EventNone;
    StepMascotMenu();
    EXPECT_EQ(FakeCalls("showmenu 1 0"), 2) << "while held, again and again";
    Fake.secondaryButton = 0;
    StepMascotMenu();
    Fake.secondaryButton = 1;
    StepMascotMenu();
    EXPECT_EQ(FakeCalls("showmenu 1 0"), 2) << "a new hold waits for its own press";
}
