#include <gtest/gtest.h>

#include "tests/fake/fake_sys.h"
#include "ui/ui.h"

TEST(Options, AwayTimeIsHeldBetweenFiveAndSixty) {
    struct Case {
        const char* text;
        int32_t minutes;
    } cases[] = {
        {"", 5},             // an empty field
        {"0", 5},
        {"4", 5},
        {"5", 5},            // the bounds stay as they are
        {"60", 60},
        {"61", 60},
        {"75", 60},
        {"30", 30},
        {"007", 7},          // leading zeros
        {"4294967301", 5},   // wraps to 5 in 32 bits, like every number of the settings
        {"2147483648", 5},   // wraps negative
    };
    for (auto& c : cases)
        EXPECT_EQ(AwayTimeFromText(c.text), c.minutes) << '"' << c.text << '"';
}

TEST(Options, PickTakesOnlyNewRealColours) {
    struct Case {
        int32_t colour, picked, taken;
        const char* why;
    } cases[] = {
        {0x00A5746E, 0x00123456, 1, "a new colour"},
        {0x00A5746E, 0x00A5746E, 0, "the colour already picked"},
        {0, 0x00123456, 0, "black, the palette's frame"},
        {-1, 0x00123456, 0, "the invalid colour of an unreadable pixel"},
        {(int32_t)0x80000000, 0x00123456, 0, "any negative value"},
        {1, 0x00123456, 1, "the darkest red is still a colour"},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsPickableColor(c.colour, c.picked), c.taken) << c.why;
}

class OptionsSave : public ::testing::Test {
protected:
    OptionsChoice c;
    void SetUp() override {
        FakeReset();
        S.Model = 0;
        S.ClothColor = 10843246;
        S.VoiceDist = 0;
        S.AwayTime = 5;
        S.Snap = 0;
        S.Anchor = PointI{600, 700};
        S.AnchorOffset = PointI{10, 5};
        S.WindowHeight = 99;
        Fake.windowPos[MascotWindow] = PointI{590, 606};   // standing at her anchor
        c.pickedColor = 0x0000FF00;
        c.model = 0;
        c.distance = 1;
        c.snap = 0;
        c.runAtStartup = 0;
        c.awayText = "20";
    }
    // The acting calls of Save, in order. A change of model ends with her
    // window moved and sized for the new one, the one place that happens.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (auto& l : Fake.log)
            if (l.rfind("movesize 0 ", 0) == 0)
                calls.push_back("switchmodel " + std::to_string(S.Model));
            else if (l == "writesettings" || l.rfind("runentry", 0) == 0)
                calls.push_back(l);
        return calls;
    }
};

TEST_F(OptionsSave, StoresEveryValueThenTheFileThenTheRunEntry) {
    c.model = 1;
    c.runAtStartup = 1;
    SaveOptions(c);
    EXPECT_EQ(S.ClothColor, 0x0000FF00);
    EXPECT_EQ(S.VoiceDist, 1);
    EXPECT_EQ(S.AwayTime, 20);
    EXPECT_EQ(S.Model, 1);
    EXPECT_EQ(S.TalkInterval, 10000);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"switchmodel 1", "writesettings", "runentry 1"}));
    EXPECT_NE(Fake.settingsFile.find("ClothColor = 65280\r\n"), std::string::npos) << Fake.settingsFile;
    EXPECT_NE(Fake.settingsFile.find("NopiModel = 1\r\n"), std::string::npos) << Fake.settingsFile;
}

TEST_F(OptionsSave, WithoutChangesStillRewritesAndDeletesTheEntry) {
    c.pickedColor = S.ClothColor;
    c.distance = 0;
    c.awayText = "5";
    Fake.runEntry = 1;
    SaveOptions(c);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"writesettings", "runentry 0"}))
        << "the same model is not loaded again";
    EXPECT_EQ(Fake.runEntry, 0);
    EXPECT_EQ(S.TalkInterval, 5000);
}

TEST_F(OptionsSave, SnapIsStoredBeforeTheAnchorIsTakenFromTheWindow) {
    struct Case {
        int32_t snapBefore, snapChosen, onTaskbar;
        PointI anchor;
        const char* why;
    } cases[] = {
        {0, 0, 0, {600, 700}, "snapping off: the anchor comes from where she stands"},
        {0, 1, 0, {1, 2}, "snapping just switched on while not at home: the anchor stays"},
        {1, 0, 0, {600, 700}, "snapping just switched off: taken from the window"},
    };
    for (auto& k : cases) {
        SetUp();
        S.Anchor = k.anchor.x == 1 ? PointI{1, 2} : S.Anchor;
        S.Snap = k.snapBefore;
        S.OnTaskbar = k.onTaskbar;
        c.snap = k.snapChosen;
        SaveOptions(c);
        EXPECT_EQ(S.Snap, k.snapChosen) << k.why;
        EXPECT_EQ(S.Anchor.x, k.anchor.x) << k.why;
        EXPECT_EQ(S.Anchor.y, k.anchor.y) << k.why;
    }
}

// A model or distance outside the lists leaves the lists without a selection;
// Save then keeps the stored numbers rather than storing -1.
TEST_F(OptionsSave, NoSelectionKeepsTheStoredNumber) {
    S.Model = 5;
    S.VoiceDist = 7;
    c.model = -1;
    c.distance = -1;
    SaveOptions(c);
    EXPECT_EQ(S.Model, 5);
    EXPECT_EQ(S.VoiceDist, 7);
    EXPECT_EQ(FakeCalls("movesize 0 "), 0) << "no model is switched to";
    EXPECT_EQ(S.TalkInterval, 40000);
}
