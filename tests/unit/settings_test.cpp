#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/state.h"
#include "tests/fake/fake_sys.h"
#include "ui/ui.h"

namespace {

struct Values {
    int32_t model, color, dist, away, snap, x, y;
};

const Values Defaults = {0, 10843246, 0, 5, 0, NoAnchor, NoAnchor};

Values Loaded() { return Values{S.Model, S.ClothColor, S.VoiceDist, S.AwayTime, S.Snap, S.Anchor.x, S.Anchor.y}; }

std::string Show(const Values& v) {
    char b[160];
    snprintf(b, sizeof b, "model %d color %d dist %d away %d snap %d anchor (%d, %d)", v.model, v.color,
             v.dist, v.away, v.snap, v.x, v.y);
    return b;
}

// Loads `file` (a copy: the reset empties the fake file) as the settings
// file. S starts from odd values so that nothing left in it passes for a
// value read.
Values LoadFrom(std::string file) {
    FakeReset();
    S.Model = S.ClothColor = S.VoiceDist = S.AwayTime = S.Snap = 77;
    S.Anchor = PointI{77, 77};
    Fake.settingsExists = 1;
    Fake.settingsFile = file;
    LoadSettings();
    return Loaded();
}

// Model 0's geometry, which turns a window position into an anchor.
void ModelZeroAt(int32_t left, int32_t top) {
    S.WindowWidth = 150;
    S.WindowHeight = 99;
    S.AnchorOffset = PointI{2, 11};
    Fake.windowPos[MascotWindow] = PointI{left, top};
    Fake.windowSize[MascotWindow] = SizeI{150, 99};
}

const char Example[] =
    "NopiModel = 0\r\nClothColor = 10843246\r\nVoiceDist = 0\r\nAwayTime = 5\r\n"
    "Snap = 0\r\nWinX = 500\r\nWinY = 1010\r\n";

}  // namespace

#define EXPECT_VALUES(got, want, why) EXPECT_EQ(Show(got), Show(want)) << why

TEST(Settings, MissingOrUnreadableFileGivesEveryDefault) {
    FakeReset();
    S.Model = S.AwayTime = 77;
    S.Anchor = PointI{5, 5};
    Fake.settingsExists = 0;
    LoadSettings();
    EXPECT_VALUES(Loaded(), Defaults, "no file");
    EXPECT_EQ(Fake.settingsWrites, 0) << "reading never writes";
}

TEST(Settings, ReaderSyntax) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string file;
        Values want;
        const char* why;
    } cases[] = {
        {"", Defaults, "an empty file"},
        {bom, Defaults, "a file of only the byte-order mark"},
        {Example, {0, 10843246, 0, 5, 0, 500, 1010}, "what the writer writes"},
        {bom + Example, {0, 10843246, 0, 5, 0, 500, 1010}, "the same after a byte-order mark"},
        {bom + "Snap = 1\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "the key right after the mark is found"},
        {"\r\n" + bom + "Snap = 1\r\n", Defaults, "a mark that is not at the very start is part of the key"},
        {bom + "AwayTime = 1\xC3\xA9" "2\r\n", {0, 10843246, 0, 1, 0, NoAnchor, NoAnchor},
         "a non-ASCII character ends the number"},
        {"WinX =\r\nWinY = 300\r\n", Defaults, "an empty WinX means no anchor; WinY is ignored"},
        {"WinX = \t \r\nWinY = 300\r\n", Defaults, "blanks only are empty too"},
        {"WinX = 40\r\n", {0, 10843246, 0, 5, 0, 40, -1000}, "WinX without WinY gives y -1000"},
        {"WinY = 40\r\n", Defaults, "WinY without WinX is not consulted"},
        {"WinX = abc\r\nWinY = 7\r\n", {0, 10843246, 0, 5, 0, 0, 7}, "a non-empty WinX that is no number is 0"},
        {" \tawaytime \t=\t 30 \t\r\n", {0, 10843246, 0, 30, 0, NoAnchor, NoAnchor},
         "lower case, blanks and tabs around key, equals sign and value"},
        {"AwayTime = 0\r\n", {0, 10843246, 0, 0, 0, NoAnchor, NoAnchor}, "no range is enforced"},
        {"VoiceDist = 1\r\n[x]\r\nSnap = 1\r\n", {0, 10843246, 1, 5, 0, NoAnchor, NoAnchor},
         "only entries above the first group are seen"},
        {"  [x\r\nSnap = 1\r\n", Defaults, "an indented, unclosed group line still ends our part"},
        {";Snap = 1\r\n  ; Snap = 1\r\n\t;AwayTime=9\r\n", Defaults, "comments, indented or not"},
        {"Snap = 1\r\nSNAP = 0\r\nsnap = 0\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "the first of two equal keys wins"},
        {"ClothColor =\r\n", {0, 0, 0, 5, 0, NoAnchor, NoAnchor}, "a present empty value is not the default"},
        {"ClothColor\r\n", Defaults, "a line without '=' is no entry: the default stays"},
        {"Snap\r\nSnap = 1\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "nor does it hide the proper line below"},
        {"Win X = 5\r\n= 6\r\n", Defaults, "a key with a blank inside, and an empty key, match nothing"},
        {"Snap = 1\rAwayTime = 9\nVoiceDist = 2\r\r\n\n\r\nNopiModel = 1",
         {1, 10843246, 2, 9, 1, NoAnchor, NoAnchor}, "CR, LF, any run of them; no end at the last line"},
        {"AwayTime = 30min\r\nClothColor = $1F\r\nVoiceDist = %101\r\nWinX = -12\r\nWinY = abc\r\n",
         {0, 31, 5, 30, 0, -12, 0}, "number conversion"},
        {"WinX = 2147483648\r\nWinY = -2147483649\r\n", {0, 10843246, 0, 5, 0, INT32_MIN, INT32_MAX},
         "numbers wrap around in 32 bits"},
        {"Snap = =1\r\nAwayTime = 7 ; seven\r\n", {0, 10843246, 0, 7, 0, NoAnchor, NoAnchor},
         "the value runs to the end of the line, and only its number counts"},
        {"NopiModel = 1\r\n", {1, 10843246, 0, 5, 0, NoAnchor, NoAnchor}, "model 1"},
        {"NopiModel = 2\r\n", Defaults, "a model that does not exist is taken as 0"},
        {"NopiModel = -1\r\n", Defaults, "so is a negative one"},
        {"NopiModel = $1\r\n", {1, 10843246, 0, 5, 0, NoAnchor, NoAnchor}, "the check follows conversion"},
        {"Snap = 2\r\n", Defaults, "a snap other than 1 is off"},
        {"Snap = -1\r\n", Defaults, "a negative one too"},
        {"Snap = $1\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor}, "after conversion, as for the model"},
        {std::string("Snap\0 = 1\r\n", 11), Defaults, "a NUL inside a key: no match"},
        {std::string("AwayTime = 3\0" "7\r\n", 15), {0, 10843246, 0, 3, 0, NoAnchor, NoAnchor},
         "a NUL ends the number"},
        {std::string("\0;\0\r\nSnap = 1\r\n", 15), {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "a NUL does not end the file"},
    };
    for (auto& c : cases)
        EXPECT_VALUES(LoadFrom(c.file), c.want, c.why);
}

// Lines far longer than any buffer a reader might be tempted to use, and
// files of 10 MB shaped to make a careless reader go quadratic.
TEST(Settings, LongLinesAndLargeFiles) {
    const size_t mb = 1 << 20;
    std::string entries10 = "", blanks10(10 * mb, ' ');
    while (entries10.size() < 10 * mb)
        entries10 += "Other = 1\r\n";
    struct Case {
        std::string file;
        Values want;
        const char* why;
    } cases[] = {
        {";" + std::string(mb, 'x') + "\r\nSnap = 1\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "a 1 MB comment line"},
        {"AwayTime = 30" + std::string(mb, ' ') + "\r\n", {0, 10843246, 0, 30, 0, NoAnchor, NoAnchor},
         "a 1 MB run of trailing blanks"},
        {"WinX = " + std::string(mb, '0') + "42\r\n", {0, 10843246, 0, 5, 0, 42, -1000},
         "a million leading zeros"},
        {std::string(mb, 'S') + "nap = 1\r\n", Defaults, "a 1 MB key matches nothing"},
        {entries10 + "Snap = 1\r\n", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "10 MB of other entries, ours at the end"},
        {entries10 + "[g]\r\nSnap = 1\r\n", Defaults, "the same below a group"},
        {std::string(10 * mb, '\n') + "Snap = 1", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor},
         "10 MB of line ends"},
        {blanks10 + "Snap = 1", {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor}, "10 MB of leading blanks"},
        {"Snap = 1" + blanks10, {0, 10843246, 0, 5, 1, NoAnchor, NoAnchor}, "10 MB of trailing blanks"},
        {std::string(10 * mb, '='), Defaults, "10 MB of equals signs on one line"},
    };
    for (auto& c : cases)
        EXPECT_VALUES(LoadFrom(c.file), c.want, c.why);
}

TEST(Settings, WriterIsByteExact) {
    FakeReset();
    S.Model = 0;
    S.ClothColor = 10843246;
    S.VoiceDist = 0;
    S.AwayTime = 5;
    S.Snap = 0;
    ModelZeroAt(498, 922);  // her anchor point stands at (500, 1010)
    SaveSettings();
    EXPECT_EQ(Fake.settingsWrites, 1);
    EXPECT_EQ(Fake.settingsFile, std::string(Example));
    EXPECT_EQ(Fake.settingsFile.size(), 102u);

    S.Model = 1;
    S.ClothColor = INT32_MIN;
    S.Snap = 1;
    S.OnTaskbar = 0;
    S.Anchor = PointI{-300, 0};
    SaveSettings();
    EXPECT_EQ(Fake.settingsFile,
              "NopiModel = 1\r\nClothColor = -2147483648\r\nVoiceDist = 0\r\nAwayTime = 5\r\n"
              "Snap = 1\r\nWinX = -300\r\nWinY = 0\r\n");
}

TEST(Settings, SaveTakesTheAnchorFromTheWindowOnlyAtHome) {
    struct Case {
        int32_t snap, onTaskbar;
        PointI anchor;
        const char* why;
    } cases[] = {
        {0, 0, {500, 1010}, "snapping off: where she stands is home"},
        {0, 1, {500, 1010}, "snapping off, whatever OnTaskbar says"},
        {1, 1, {500, 1010}, "snapping on and at home"},
        {1, 0, {40, 50}, "seated on a window: the loaded anchor is kept"},
    };
    for (auto& c : cases) {
        FakeReset();
        S.Snap = c.snap;
        S.OnTaskbar = c.onTaskbar;
        S.Anchor = PointI{40, 50};
        ModelZeroAt(498, 922);
        SaveSettings();
        EXPECT_EQ(S.Anchor.x, c.anchor.x) << c.why;
        EXPECT_EQ(S.Anchor.y, c.anchor.y) << c.why;
        Fake.settingsExists = 1;
        LoadSettings();
        EXPECT_EQ(S.Anchor.x, c.anchor.x) << c.why << " (as written)";
        EXPECT_EQ(S.Anchor.y, c.anchor.y) << c.why << " (as written)";
    }
}

// A hand-edited file comes back as the seven lines with the values it held,
// and extreme values survive the trip.
TEST(Settings, SaveThenLoadGivesTheSameValues) {
    struct Case {
        std::string before;
        Values values, want;
        const char* why;
    } cases[] = {
        {"", {1, INT32_MAX, INT32_MIN, -300, 1, INT32_MIN, INT32_MAX},
         {1, INT32_MAX, INT32_MIN, -300, 1, INT32_MIN, INT32_MAX}, "the ends of the range"},
        {"", {0, INT32_MIN, INT32_MAX, INT32_MIN, 1, -300, -300},
         {0, INT32_MIN, INT32_MAX, INT32_MIN, 1, -300, -300}, "the other ends"},
        {"", {0, 0, 0, 0, 1, NoAnchor, NoAnchor}, {0, 0, 0, 0, 1, NoAnchor, NoAnchor},
         "no anchor stays no anchor"},
        {"", {0, 1, 2, 3, 1, NoAnchor, 5}, {0, 1, 2, 3, 1, NoAnchor, 5}, "x -1000 alone is an anchor"},
        {"", {9, 1, 2, 3, 1, 5, 6}, {0, 1, 2, 3, 1, 5, 6}, "a model that does not exist comes back as 0"},
        {"", {1, 1, 2, 3, INT32_MAX, 5, 6}, {1, 1, 2, 3, 0, 5, 6}, "so does a snap other than 1"},
        {"; mine\r\n[Other]\r\nKey = 1\r\nsnap=0\r\n", {1, 2, 3, 4, 1, 6, 7}, {1, 2, 3, 4, 1, 6, 7},
         "whatever the file held before is gone"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.settingsExists = 1;
        Fake.settingsFile = c.before;
        S.Model = c.values.model;
        S.ClothColor = c.values.color;
        S.VoiceDist = c.values.dist;
        S.AwayTime = c.values.away;
        S.Snap = c.values.snap;
        S.OnTaskbar = 0;
        S.Anchor = PointI{c.values.x, c.values.y};
        if (c.values.snap == 0)
            ModelZeroAt(c.values.x - 2, c.values.y - 88);
        SaveSettings();
        EXPECT_EQ(Fake.settingsFile.find("Key"), std::string::npos) << c.why;
        EXPECT_VALUES(LoadFrom(Fake.settingsFile), c.want, c.why);
    }
}

namespace {

// The calls to the settings file, in order, with the millisecond each was
// made at, counted from the save; "sleep" too, which the steps never call.
struct Call {
    std::string what;
    int64_t at;
};
std::vector<Call> FileCalls(int64_t start) {
    std::vector<Call> calls;
    for (auto& line : Fake.log) {
        size_t blank = line.find(' ');
        std::string what = line.substr(0, blank);
        if (what == "replace" || what == "rewrite" || what == "removetemp")
            calls.push_back(Call{what, std::stoll(line.substr(blank + 1)) - start});
        else if (what == "sleep")
            calls.push_back(Call{what, -1});
    }
    return calls;
}

std::string Names(const std::vector<Call>& calls) {
    std::string s;
    for (auto& c : calls)
        s += (s.empty() ? "" : " ") + c.what;
    return s;
}

// Her settings with snapping on while seated, so that a save keeps the
// anchor and needs no window.
void SeatedSettings(int32_t colour) {
    S.Snap = 1;
    S.OnTaskbar = 0;
    S.ClothColor = colour;
    S.Anchor = PointI{300, 400};
}

// Passes of the main loop for `ms` milliseconds, one each millisecond.
void Passes(int64_t ms) {
    for (int64_t i = 0; i < ms; i++) {
        Fake.tick++;
        StepSaveSettings();
    }
}

}  // namespace

// A save that another program's hold turns back lands on a later pass, by
// the replace once the hold ends or, while it keeps failing, in place; only
// a save refused both ways for good is given up. No try ever waits.
TEST(Settings, HeldSaveLandsOnLaterPasses) {
    struct Case {
        int32_t replaceHeld, rewriteHeld, tempHeld, replaceRefused, rewriteRefused;
        const char* calls;
        int32_t lands;
        const char* why;
    } cases[] = {
        {0, 0, 0, 0, 0, "replace", 1, "nothing in the way"},
        {2, 0, 0, 0, 0, "replace replace replace removetemp", 1,
         "a scanner lets go of our new file: it lands, then nothing else of ours is left"},
        {99, 0, 0, 0, 0, "replace replace replace replace rewrite removetemp", 1,
         "a reader keeps Nopi.ini open: in place from the fourth try, then our new file goes"},
        {99, 2, 0, 0, 0,
         "replace replace replace replace rewrite replace rewrite replace rewrite removetemp", 1,
         "a reader that lets no one write in place for a while"},
        {99, 0, 2, 0, 0, "replace replace replace replace rewrite removetemp removetemp removetemp", 1,
         "our new file itself held for a while after the save landed"},
        {0, 0, 0, 1, 0, "replace rewrite", 1, "a folder that takes no new file: in place at once"},
        {0, 0, 0, 1, 1, "replace rewrite", 0, "refused both ways: given up, as before"},
        {99, 0, 0, 0, 1, "replace replace replace replace rewrite replace rewrite replace rewrite", 0,
         "held one way and refused the other: tried on, as the hold may end"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.replaceHeld = c.replaceHeld;
        Fake.rewriteHeld = c.rewriteHeld;
        Fake.tempHeld = c.tempHeld;
        Fake.replaceRefused = c.replaceRefused;
        Fake.rewriteRefused = c.rewriteRefused;
        int64_t start = Fake.tick;
        SeatedSettings(255);
        SaveSettings();
        Passes(3200);
        std::vector<Call> calls = FileCalls(start);
        EXPECT_EQ(Names(calls), c.calls) << c.why;
        EXPECT_EQ(Fake.settingsWrites, c.lands) << c.why;
        if (c.lands == 1)
            EXPECT_NE(Fake.settingsFile.find("ClothColor = 255\r\n"), std::string::npos) << c.why;
        int32_t over = c.lands == 1 || (c.replaceRefused == 1 && c.rewriteRefused == 1);
        EXPECT_EQ(S.SavePending, over ? 0 : 1) << c.why;
        EXPECT_EQ(Fake.tempExists, over ? 0 : 1) << c.why << ": our new file goes once the save is over";
        // Tries begin 100 ms apart and grow to 2 s apart: 0, 100, 300, 700,
        // 1500, 3100 (due on the first pass after each).
        const int64_t starts[] = {0, 101, 302, 703, 1504, 3105};
        int64_t tryIndex = -1, lastAt = -1;
        for (auto& call : calls) {
            ASSERT_NE(call.what, "sleep") << c.why << ": a pass never waits";
            if (call.at != lastAt)
                tryIndex++;
            lastAt = call.at;
            ASSERT_LT(tryIndex, 6) << c.why;
            EXPECT_EQ(call.at, starts[tryIndex]) << c.why << ": try " << tryIndex;
        }
    }
}

// What lands is what S holds at the try: a second save while the first is
// held counts on with the first's tries, and its values win.
TEST(Settings, TheNewestSettingsLand) {
    FakeReset();
    Fake.replaceHeld = 99;
    Fake.rewriteHeld = 2;
    SeatedSettings(255);
    SaveSettings();
    Passes(800);   // four tries, the last in place
    EXPECT_EQ(Fake.settingsWrites, 0);
    SeatedSettings(65280);
    SaveSettings();   // the fifth try, in place at once
    EXPECT_EQ(Fake.settingsWrites, 0);
    Passes(3000);
    EXPECT_EQ(Fake.settingsWrites, 1);
    EXPECT_NE(Fake.settingsFile.find("ClothColor = 65280\r\n"), std::string::npos) << Fake.settingsFile;
    EXPECT_EQ(S.SavePending, 0);
}

// Quit saves nothing of itself, but gives a save still held up a last try
// of at most half a second, in place at once, and removes our new file.
TEST(Settings, QuitGivesAHeldSaveAShortLastTry) {
    struct Case {
        int32_t save, rewriteHeld, tempHeld;
        int32_t lands;
        int64_t atMost;   // ms of the last try
        const char* why;
    } cases[] = {
        {0, 0, 0, 0, 0, "nothing held up: nothing tried, no wait"},
        {1, 4, 0, 1, 200, "the reader lets go within the last try"},
        {1, 99, 0, 0, 500, "it does not: Quit stays prompt"},
        {1, 4, 99, 1, 500, "our new file stays held: it is tried for, then left to the next start"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.tickStep = 50;   // each sleep of the last try takes its time
        Fake.replaceHeld = 99;
        Fake.rewriteHeld = c.rewriteHeld;
        Fake.tempHeld = c.tempHeld;
        if (c.save == 1) {
            SeatedSettings(255);
            SaveSettings();
            Passes(50);
        }
        int64_t before = Fake.tick;
        FinishSavingSettings();
        EXPECT_EQ(Fake.settingsWrites, c.lands) << c.why;
        EXPECT_LE(Fake.tick - before, c.atMost) << c.why;
        EXPECT_EQ(S.SavePending, 0) << c.why;
        EXPECT_GE(FakeCalls("removetemp"), c.save) << c.why;
        if (c.tempHeld == 0)
            EXPECT_EQ(Fake.tempExists, 0) << c.why << ": no new file of ours left";
        if (c.save == 0)
            EXPECT_TRUE(Fake.log.empty()) << c.why;
        else
            EXPECT_EQ(FakeCalls("hide 0"), 1) << c.why << ": she leaves the screen first";
    }
}

// A new file left by a save that a kill cut off goes at start-up, or on a
// later pass while another program holds it.
TEST(Settings, StartUpRemovesALeftNewFile) {
    FakeReset();
    Fake.tempExists = 1;
    Fake.tempHeld = 1;
    LoadSettings();
    EXPECT_EQ(FakeCalls("removetemp"), 1);
    EXPECT_EQ(Fake.tempExists, 1);
    Passes(150);
    EXPECT_EQ(FakeCalls("removetemp"), 2);
    EXPECT_EQ(Fake.tempExists, 0);
    EXPECT_EQ(S.TempLeft, 0);
    Passes(5000);
    EXPECT_EQ(FakeCalls("removetemp"), 2) << "and then nothing more is tried";
    EXPECT_EQ(Fake.settingsWrites, 0) << "reading writes nothing";
}

namespace {

// A user's own settings, none of them a default.
const char Users[] =
    "NopiModel = 1\r\nClothColor = 65280\r\nVoiceDist = 2\r\nAwayTime = 17\r\nSnap = 0\r\n"
    "WinX = 300\r\nWinY = 400\r\n";
const Values UsersValues = {1, 65280, 2, 17, 0, 300, 400};

// Reads that start-up makes of a file that stays held: the first and the
// forty it waits for.
constexpr int32_t StartReads = 41;

}  // namespace

// A Nopi.ini that is there but can't be read (another program holds it
// sharing nothing, or locks it) is not an empty one: start-up waits two
// seconds for it, then comes up with stand-ins and reads it later. A file
// that is missing or empty gives the defaults at once, as ever.
TEST(Settings, StartUpWaitsAMomentForAFileItCantRead) {
    struct Case {
        int32_t exists;
        std::string file;
        int32_t held;   // reads turned back
        Values want;
        int32_t unread, waits;
        const char* why;
    } cases[] = {
        {1, Users, 0, UsersValues, 0, 0, "read at once"},
        {1, Users, 40, UsersValues, 0, 40, "held for two seconds: waited for"},
        {1, Users, StartReads, Defaults, 1, 40, "held longer: stand-ins, and the file is read later"},
        {0, "", 0, Defaults, 0, 0, "no file: the defaults, without a wait"},
        {1, "", 0, Defaults, 0, 0, "an empty file: the same"},
    };
    for (auto& c : cases) {
        FakeReset();
        S.Model = S.ClothColor = S.VoiceDist = S.AwayTime = S.Snap = 77;
        Fake.settingsExists = c.exists;
        Fake.settingsFile = c.file;
        Fake.readHeld = c.held;
        LoadSettings();
        EXPECT_VALUES(Loaded(), c.want, c.why);
        EXPECT_EQ(S.SettingsUnread, c.unread) << c.why;
        EXPECT_EQ(FakeCalls("sleep 50"), c.waits) << c.why;
        EXPECT_EQ(Fake.settingsWrites, 0) << c.why;
    }
}

// What the user sets while the file can't be read is written over what it
// holds once it can be, and nothing else: never before it was read, and
// never the stand-ins she came up with. Quit's last try reads it first too.
TEST(Settings, AFileNotReadGetsOnlyWhatTheUserSet) {
    enum { Drag, ColourOnly, Nothing };
    struct Case {
        int32_t user;
        int32_t heldAfter;   // reads turned back after start-up's
        int32_t quit;        // 1: Quit right after, 0: passes
        const char* file;    // Nopi.ini at the end
        const char* why;
    } cases[] = {
        {Drag, 3, 0,
         "NopiModel = 1\r\nClothColor = 65280\r\nVoiceDist = 2\r\nAwayTime = 17\r\nSnap = 0\r\n"
         "WinX = 500\r\nWinY = 1010\r\n",
         "a drag: her new home, and everything else as the file has it"},
        {ColourOnly, 3, 0,
         "NopiModel = 1\r\nClothColor = 255\r\nVoiceDist = 2\r\nAwayTime = 17\r\nSnap = 0\r\n"
         "WinX = 300\r\nWinY = 400\r\n",
         "Options with only the colour changed: the colour, and the file's home"},
        {Nothing, 3, 0, Users, "nothing set: nothing written, the file read all the same"},
        {Drag, 1000000, 1, Users, "Quit while the hold lasts: nothing written"},
        {Drag, 2, 1,
         "NopiModel = 1\r\nClothColor = 65280\r\nVoiceDist = 2\r\nAwayTime = 17\r\nSnap = 0\r\n"
         "WinX = 500\r\nWinY = 1010\r\n",
         "Quit as the hold ends: the drag lands on the file's values"},
    };
    for (auto& c : cases) {
        FakeReset();
        Fake.settingsExists = 1;
        Fake.settingsFile = Users;
        Fake.readHeld = StartReads + c.heldAfter;
        LoadSettings();
        ASSERT_EQ(S.SettingsUnread, 1) << c.why;
        ModelZeroAt(498, 922);   // her anchor point stands at (500, 1010)
        if (c.user == Drag) {
            S.SettingsGiven |= GivenAnchor;
            SaveSettings();
        } else if (c.user == ColourOnly) {
            OptionsChoice choice = {255, 0, 0, 0, 0, "5"};
            SaveOptions(choice);
            EXPECT_EQ(S.SettingsGiven, GivenColor) << c.why << ": only what changed is the user's";
        }
        EXPECT_EQ(Fake.settingsWrites, 0) << c.why << ": not before the file is read";
        if (c.quit == 1) {
            Fake.tickStep = 50;
            FinishSavingSettings();
        } else {
            Passes(5000);
        }
        EXPECT_EQ(Fake.settingsFile, c.file) << c.why;
        EXPECT_EQ(Fake.settingsWrites, c.user != Nothing && std::string(c.file) != Users ? 1 : 0) << c.why;
        if (c.heldAfter < 100) {
            EXPECT_EQ(S.SettingsUnread, 0) << c.why;
            EXPECT_EQ(S.Model, 1) << c.why << ": she takes the file's model";
            EXPECT_EQ(S.AwayTime, 17) << c.why;
        }
    }
}
