// Start-up over the fake, as Nopi.exe runs it, and her first second of life
// through the real passes that follow.
#include <gtest/gtest.h>

#include <string>

#include "base/random.h"
#include "tests/unit/passes.h"
#include "ui/ui.h"

namespace {

// Where a log line stands, or -1.
int32_t LineAt(const std::string& line) {
    for (size_t i = 0; i < Fake.log.size(); i++)
        if (Fake.log[i] == line)
            return (int32_t)i;
    return -1;
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        RandomSeed(21);
        Fake.localTime = 1700006400 + 9 * 3600;   // 09:00, the morning greeting
    }
};

}  // namespace

TEST_F(StartUpTest, AFirstStartOpensHerCentredInFrontOfEverything) {
    ASSERT_EQ(StartUp(), 1);
    EXPECT_STREQ(S.AppName, "Nopi");
    EXPECT_STREQ(S.AppVersion, "V1.6d (2009-02-21)");
    // Model 0's size comes from its body picture; the window takes it and
    // stands in the middle of the 1280 x 1024 screen.
    EXPECT_EQ(S.WindowWidth, 150);
    EXPECT_EQ(S.WindowHeight, 99);
    int32_t about = LineAt("about opened 507 461 265 102"), tray = LineAt("trayicon 4 7 Nopi");
    int32_t menus = LineAt("buildmenu 0"), her = LineAt("mascot opened 565 462 150 99");
    EXPECT_NE(about, -1);
    EXPECT_LT(about, tray) << "the tray icon's window first";
    EXPECT_LT(tray, menus);
    EXPECT_LT(menus, her) << "both menus before her window";
    EXPECT_EQ(Fake.titles[AboutWindow], "About Nopi");
    EXPECT_EQ(Fake.menus[TrayMenu].entries.size(), 8u);
    // Layered before the first frame, which is in the window before it shows.
    int32_t layered = LineAt("layer 0"), composed = LineAt("compose 0 0"), shown = LineAt("show 0");
    EXPECT_LT(layered, composed);
    EXPECT_LT(composed, shown);
    EXPECT_EQ(FakeCalls("show 4"), 0) << "About stays hidden";
    // The first anchor from the screen, AnchorOffset away from her own.
    EXPECT_EQ(S.Anchor.x, 1280 / 2 - 150 / 2);
    EXPECT_EQ(S.Anchor.y, 1024 / 2 + 99 / 2);
    EXPECT_EQ(S.NextTalkAt, Fake.tick + 1000);
    EXPECT_GE(S.NextBlinkAt, Fake.tick + 1000);
    EXPECT_LE(S.NextBlinkAt, Fake.tick + 4000);
    EXPECT_EQ(S.TalkInterval, 5000);
    EXPECT_EQ(S.OnTaskbar, 0);
    EXPECT_EQ(S.TaskbarWindow, Fake.taskbar);
    EXPECT_EQ(S.InputInfo.size, 8u);
    EXPECT_EQ(S.ClipTable[1][0], 929);
    EXPECT_EQ(Fake.settingsWrites, 0) << "a first start writes nothing";

    // A second later she greets with her eyes closing on that very pass.
    PassFor(1000);
    EXPECT_TRUE(Fake.played.empty()) << "not before the second is past";
    PassFor(5);
    ASSERT_EQ(Fake.played, std::vector<int32_t>{0});
    int32_t played = LineAt("play 0");
    ASSERT_LT(played + 1, (int32_t)Fake.log.size());
    EXPECT_EQ(Fake.log[played + 1], "compose 1 1") << "eyes half closed, mouth open, in one frame";
    PassFor(30);
    EXPECT_EQ(S.EyeFrame, 2) << "closed 25 ms later";
}

// Without a stored anchor her window opens centred with its bottom-left
// corner on the anchor she takes from the screen, whatever the sizes'
// parity: her first way home is then AnchorOffset long, no pixel more.
TEST_F(StartUpTest, CentredSheOpensOnTheAnchorSheTakesFromTheScreen) {
    struct Case {
        SizeI display;
        int32_t dpi, model;
        PointI anchor;   // display / 2 - width / 2, display / 2 + height / 2
        const char* why;
    } cases[] = {
        {{1280, 1024}, 96, 0, {565, 561}, "150 x 99 on an even display"},
        {{1281, 1025}, 96, 0, {565, 561}, "an odd height on an odd display"},
        {{1920, 1200}, 144, 0, {848, 674}, "225 x 149: an odd width on an even display"},
        {{1919, 1199}, 144, 1, {841, 693}, "237 x 189, both odd"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.displays = {RectI{0, 0, c.display.w, c.display.h}};
        Fake.displayDpi = {c.dpi};
        Fake.windowDpi[MascotWindow] = c.dpi;
        Fake.settingsExists = 1;
        Fake.settingsFile = "NopiModel = " + std::to_string(c.model) + "\r\n";
        ASSERT_EQ(StartUp(), 1) << c.why;
        EXPECT_EQ(S.Anchor.x, c.anchor.x) << c.why;
        EXPECT_EQ(S.Anchor.y, c.anchor.y) << c.why;
        PointI at = Fake.windowPos[MascotWindow];
        EXPECT_EQ(at.x, S.Anchor.x) << c.why;
        EXPECT_EQ(at.y + S.WindowHeight, S.Anchor.y) << c.why;
    }
}

TEST_F(StartUpTest, SettingsDecideWhereAndHowSheOpens) {
    struct Case {
        std::string ini;
        std::string opened;     // her window's line
        int32_t onTaskbar;
        const char* why;
    } cases[] = {
        {"WinX = 600\r\nWinY = 1000\r\n", "mascot opened 598 912 150 99", 0, "at the saved anchor"},
        {"Snap = 1\r\nWinX = 600\r\nWinY = 1000\r\n", "mascot opened 598 912 150 99", 1, "snapping starts at home"},
        {"NopiModel = 1\r\nWinX = 600\r\nWinY = 1000\r\n", "mascot opened 589 901 158 126", 0, "she sits"},
        {"WinX = 9000\r\nWinY = 1000\r\n", "mascot opened 565 462 150 99", 0, "an anchor off every display is forgotten"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.settingsExists = 1;
        Fake.settingsFile = c.ini;
        ASSERT_EQ(StartUp(), 1) << c.why;
        EXPECT_NE(LineAt(c.opened), -1) << c.why;
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
    }
}

// Started while another program holds Nopi.ini for longer than start-up
// waits: she comes up as the defaults say, and once the file can be read
// she takes what it holds, at the place it names, without taking the
// foreground from the user.
TEST_F(StartUpTest, AFileReadLateIsShownWithoutTakingTheForeground) {
    Fake.settingsExists = 1;
    Fake.settingsFile = "NopiModel = 1\r\nClothColor = 65280\r\nWinX = 600\r\nWinY = 1000\r\n";
    Fake.readHeld = 41 + 2;
    ASSERT_EQ(StartUp(), 1);
    EXPECT_NE(LineAt("mascot opened 565 462 150 99"), -1) << "centred, as model 0";
    Fake.log.clear();
    PassFor(1000);   // read again 100, 300 and 700 ms after start-up
    EXPECT_EQ(S.SettingsUnread, 0);
    EXPECT_EQ(S.Model, 1);
    EXPECT_EQ(S.ClothColor, 65280);
    EXPECT_EQ(S.WindowWidth, 158) << "model 1's picture";
    EXPECT_NE(LineAt("movesize 0 589 901 158 126"), -1) << "at the file's anchor";
    EXPECT_NE(LineAt("showinactive 0"), -1);
    EXPECT_EQ(FakeCalls("show 0"), 0) << "the foreground stays the user's";
    EXPECT_EQ(FakeCalls("activate"), 0);
    EXPECT_EQ(Fake.settingsWrites, 0) << "reading writes nothing";
}

// Started at logon while a slide show or a game fills the screen: she
// neither shows over it nor takes the foreground from it, and greets no one
// until it is gone; then she comes without taking the keyboard and greets a
// second later.
TEST_F(StartUpTest, BehindAFullscreenProgramSheStartsHiddenAndQuiet) {
    enum : WindowRef { Show = 300 };
    for (int32_t snap : {0, 1}) {
        SetUp();
        Fake.settingsExists = 1;
        Fake.settingsFile = snap == 1 ? "Snap = 1\r\n" : "";
        Fake.rects = {{Show, RectI{0, 0, 1280, 1024}}};
        Fake.foreground = Show;
        ASSERT_EQ(StartUp(), 1);
        EXPECT_EQ(S.Hidden, 1) << snap;
        EXPECT_EQ(FakeCalls("show 0"), 0) << snap << ": not shown over it";
        EXPECT_EQ(FakeCalls("activate"), 0) << snap;
        PassFor(5000);
        EXPECT_EQ(Fake.visible[MascotWindow], 0) << snap;
        EXPECT_TRUE(Fake.played.empty()) << snap << ": her greeting waits";
        EXPECT_EQ(Fake.foreground, (WindowRef)Show) << snap;

        // It closes onto an empty desktop: nothing in front.
        Fake.rects.clear();
        Fake.foreground = 0;
        int64_t gone = Fake.tick;
        while (S.Hidden == 1 && Fake.tick < gone + 1000)
            PassFor(5);
        EXPECT_LE(Fake.tick - gone, 250) << snap << ": within a look";
        EXPECT_EQ(FakeCalls("showinactive 0"), 1) << snap << ": back without the keyboard";
        EXPECT_EQ(FakeCalls("show 0"), 0) << snap;
        int64_t back = Fake.tick;
        while (Fake.played.empty() && Fake.tick < back + 3000)
            PassFor(5);
        EXPECT_EQ(Fake.played, std::vector<int32_t>{0}) << snap << ": the greeting by the hour";
        EXPECT_GT(Fake.tick - back, 1000) << snap;
    }
}

TEST_F(StartUpTest, AYearAfterAFullStopShowsWithTwoDigits) {
    Fake.version = {{"\\\\StringFileInfo\\\\000004E4\\\\ProductVersion", "V1.6.2009"}};
    ASSERT_EQ(StartUp(), 1);
    EXPECT_STREQ(S.AppVersion, "V1.6.09");
    Fake.version.clear();
    ASSERT_EQ(StartUp(), 1);
    EXPECT_STREQ(S.AppVersion, "") << "no version resource";
}

TEST_F(StartUpTest, ASecondInstanceLeavesAtOnce) {
    Fake.anotherInstance = 1;
    Fake.settingsExists = 1;
    Fake.settingsFile = "Snap = 1\r\n";
    EXPECT_EQ(StartUp(), 0);
    EXPECT_EQ(Fake.log, std::vector<std::string>{"start"}) << "no window, no tray icon, no sound";
    EXPECT_EQ(S.Snap, 0) << "no file read";
}

// A logoff or a shutdown ends her without Quit: a save still held up gets
// the same short last try there, and with none nothing is saved or done.
TEST_F(StartUpTest, TheSessionsEndGivesAHeldSaveItsLastTry) {
    for (int32_t held : {0, 1}) {
        FakeReset();
        ASSERT_EQ(StartUp(), 1);
        ASSERT_NE(Fake.sessionEnd, nullptr);
        Fake.tickStep = 50;
        if (held == 1) {
            Fake.replaceHeld = 99;
            Fake.rewriteHeld = 3;
            S.Snap = 1;   // seated, so that the save keeps the anchor
            SaveSettings();
            ASSERT_EQ(Fake.settingsWrites, 0);
        }
        Fake.log.clear();
        Fake.sessionEnd();
        EXPECT_EQ(Fake.settingsWrites, held) << held;
        EXPECT_EQ(S.SavePending, 0) << held;
        EXPECT_EQ(FakeCalls("hide 0"), held) << held << ": she leaves the screen first";
        if (held == 0)
            EXPECT_TRUE(Fake.log.empty()) << "nothing held up: nothing done";
    }
}

TEST_F(StartUpTest, ShutDownTriesAHeldSaveLastAndStopsTheGraphics) {
    ASSERT_EQ(StartUp(), 1);
    Fake.replaceHeld = 1;
    SaveSettings();
    ASSERT_EQ(Fake.settingsWrites, 0);
    ShutDown();
    EXPECT_EQ(Fake.settingsWrites, 1);
    EXPECT_EQ(Fake.log.back(), "stopgraphics 77");
    EXPECT_EQ(S.BodyImage, nullptr) << "her pictures go before the library";
}

// Started at logon, she may ask for her tray icon before the shell is ready
// to take it, and the shell's word that it made its notification area came
// before her or never comes: without the icon Options, Alert, About and
// Quit are out of reach. It is tried again, soon at first, then less often.
TEST_F(StartUpTest, TheTrayIconIsTriedAgainUntilTheShellTakesIt) {
    Fake.trayRefusals = 5;
    ASSERT_EQ(StartUp(), 1);
    int64_t start = Fake.tick;
    std::vector<int64_t> tries = {0};
    for (int32_t n = 1; Fake.tick - start < 90000; PassFor(5))
        if (FakeCalls("trayicon") > n) {
            n = FakeCalls("trayicon");
            tries.push_back(Fake.tick - start);
        }
    // Each on the first pass after its wait: 1, 2, 4, 8 and 16 s.
    EXPECT_EQ(tries, (std::vector<int64_t>{0, 1005, 3010, 7015, 15020, 31025}))
        << "a second after the first, doubling to 16 s, and no more once taken";
    EXPECT_EQ(Fake.trayShown, 1);

    // The shell made its notification area anew and did not take the icon
    // the runtime gave it again: the next pass tries, and so on.
    Fake.trayShown = 0;
    Fake.trayRefusals = 1;
    int32_t before = FakeCalls("trayicon");
    PassFor(5);
    EXPECT_EQ(FakeCalls("trayicon"), before + 1);
    PassFor(1000);
    EXPECT_EQ(FakeCalls("trayicon"), before + 1);
    PassFor(5);
    EXPECT_EQ(FakeCalls("trayicon"), before + 2) << "a second later";
    PassFor(20000);
    EXPECT_EQ(FakeCalls("trayicon"), before + 2);
    EXPECT_EQ(Fake.trayShown, 1);
}

// Her first show activates her, as the design has it, where Windows lets it:
// started at logon while the user already types in another program's
// window, she is refused the foreground (Windows lets a process take it only
// while it is the foreground process, was started by it or had the last
// input). The window in front is then the user's, and with snapping on she
// sits on it at once.
TEST_F(StartUpTest, HerFirstShowIsRefusedTheForegroundWhileTheUserWorksElsewhere) {
    enum : WindowRef { Editor = 300 };
    struct Case {
        int32_t refused;
        WindowRef front;
        int32_t onTaskbar, x, y;
        const char* why;
    } cases[] = {
        {0, 100, 1, 598, 912, "her show takes the foreground: she herself in front, at home"},
        {1, Editor, 0, 93, 218, "refused: the user's window stays in front, and she sits on it"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.settingsExists = 1;
        Fake.settingsFile = "Snap = 1\r\nWinX = 600\r\nWinY = 1000\r\n";
        Fake.foreground = Editor;
        Fake.rects = {{Editor, RectI{100, 300, 500, 600}}};
        Fake.foregroundRefused = c.refused;
        ASSERT_EQ(StartUp(), 1) << c.why;
        PassFor(200);
        EXPECT_EQ(Fake.foreground, c.front) << c.why;
        EXPECT_EQ(S.OnTaskbar, c.onTaskbar) << c.why;
        EXPECT_EQ(Fake.windowPos[MascotWindow].x, c.x) << c.why;
        EXPECT_EQ(Fake.windowPos[MascotWindow].y, c.y) << c.why;
    }
}
