#include <gtest/gtest.h>

#include "base/convert.h"
#include "tests/fake/fake_sys.h"
#include "ui/ui.h"

TEST(Alert, PickerFormatFromMask) {
    struct Case {
        const char* mask;
        const char* format;
    } cases[] = {
        // The dialog's own mask.
        {"Time: %hh:%ii Date: %dd.%mm.%yy", "'Time: 'HH':'mm 'Date: 'dd.MM.yy"},
        // Every token; seconds are dropped but still end a quoted run.
        {"%yyyy-%yy-%mm-%dd %hh:%ii:%ss", "yyyy'-'yy'-'MM'-'dd HH':'mm':'"},
        {"%hh%ss%ii", "HHmm"},
        // Blank, comma and full stop stand outside a run, or inside one.
        {"%dd.%mm, %yy", "dd.MM, yy"},
        {"at %hh", "'at 'HH"},
        // A quote is doubled inside a run, opening one if need be.
        {"'%hh", "''''HH"},
        {"o'clock %hh", "'o''clock 'HH"},
        // Tokens are lower case only; anything else is quoted text.
        {"%HH:%ii", "'%HH:'mm"},
        {"%x%yyy", "'%x'yy'y'"},
        {"100%", "'100%'"},
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(PickerFormatFromMask(c.mask), c.format) << '"' << c.mask << '"';
}

class AlertButtons : public ::testing::Test {
protected:
    int64_t now = JoinTimestamp(DateFields{2009, 2, 21, 14, 5, 30});
    void SetUp() override {
        FakeReset();
        Fake.localTime = now;
        RebuildMenus();
    }
    size_t TrayEntries() { return Fake.menus[TrayMenu].entries.size(); }
};

TEST_F(AlertButtons, SetAlertTakesOnlyTheFuture) {
    struct Case {
        int64_t picked;
        int32_t taken;
        const char* why;
    } cases[] = {
        {now - 30, 0, "the picker's untouched minute, with 0 seconds, lies behind now"},
        {now, 0, "now itself is not later, to the second"},
        {now + 1, 1, "one second ahead"},
        {JoinTimestamp(DateFields{2009, 2, 21, 14, 6, 0}), 1, "the next minute"},
        {JoinTimestamp(DateFields{2040, 1, 1, 0, 0, 0}), 1, "past the 32-bit seconds"},
    };
    for (auto& c : cases) {
        SetUp();
        EXPECT_EQ(AlertSetPressed(c.picked), c.taken) << c.why;
        EXPECT_EQ(S.AlertAt, c.taken ? c.picked : 0) << c.why;
        EXPECT_EQ(FakeCalls("buildmenu 0"), 1 + c.taken) << "menus rebuilt only for a change: " << c.why;
        EXPECT_EQ(TrayEntries(), c.taken ? 9u : 8u) << c.why;
    }
}

TEST_F(AlertButtons, NoAlertClearsAndRebuildsEvenWithoutAnAlarm) {
    ClearAlert();
    EXPECT_EQ(S.AlertAt, 0);
    EXPECT_EQ(FakeCalls("buildmenu 0"), 2);

    S.Muted = 1;
    ASSERT_EQ(AlertSetPressed(now + 60), 1);
    ClearAlert();
    EXPECT_EQ(S.AlertAt, 0);
    EXPECT_EQ(TrayEntries(), 8u);
    EXPECT_EQ(SysMenuChecked(TrayMenu, ItemMute), 1) << "the rebuild keeps the mute mark";
}

// While the alarm rings, both buttons end the ringing as its stop rule would:
// otherwise a cleared alarm rings for ever, and a new one is cleared when the
// old ringing ends.
TEST_F(AlertButtons, EitherButtonEndsARingingAlarm) {
    struct Case {
        int32_t setNew;
        int64_t alertAfter;
        const char* why;
    } cases[] = {
        {0, 0, "No Alert: quiet, and no alarm left"},
        {1, now + 3600, "Set Alert: quiet now, the new alarm pending"},
    };
    for (auto& c : cases) {
        SetUp();
        S.AlertAt = now - 10;
        S.AlarmRinging = 1;
        S.Muted = 0;           // ringing overrides the mute ...
        S.SavedMuted = 1;      // ... that the user had set
        S.Activity = 0;
        S.SavedActivity = 1234;
        S.VoiceDist = 2;
        S.TalkInterval = 1000;
        if (c.setNew)
            ASSERT_EQ(AlertSetPressed(now + 3600), 1);
        else
            ClearAlert();
        EXPECT_EQ(S.AlarmRinging, 0) << c.why;
        EXPECT_EQ(S.AlertAt, c.alertAfter) << c.why;
        EXPECT_EQ(S.Muted, 1) << c.why;
        EXPECT_EQ(S.Activity, 1234) << c.why;
        EXPECT_EQ(S.TalkInterval, 15000) << c.why;
        EXPECT_EQ(SysMenuChecked(TrayMenu, ItemMute), 1) << c.why;
    }
}

TEST_F(AlertButtons, APendingAlarmIsLeftAloneByARefusal) {
    int64_t pending = now + 600;
    ASSERT_EQ(AlertSetPressed(pending), 1);
    EXPECT_EQ(AlertSetPressed(now - 60), 0);
    EXPECT_EQ(S.AlertAt, pending);
}
