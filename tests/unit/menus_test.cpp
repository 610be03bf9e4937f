#include <gtest/gtest.h>

#include "base/convert.h"
#include "tests/fake/fake_sys.h"
#include "ui/ui.h"

// One line per entry as the fake recorded it: "item text" with " [x]" for
// a check mark, "-" for a separator.
static std::vector<std::string> Layout(int32_t menu) {
    std::vector<std::string> lines;
    for (auto& e : Fake.menus[menu].entries)
        lines.push_back(e.item < 0 ? std::string("-")
                                   : std::to_string(e.item) + " " + e.text + (e.checked == 1 ? " [x]" : ""));
    return lines;
}

TEST(Menus, LayoutFollowsAlertMuteAndFight) {
    const int64_t at = JoinTimestamp(DateFields{2009, 2, 21, 14, 5, 0});
    struct Case {
        int64_t alertAt;
        int32_t muted, fight;
        std::vector<std::string> tray, mascot;
        const char* why;
    } cases[] = {
        {0, 0, 0,
         {"0 Mute Nopi", "1 Fight Mode", "-", "2 Set Alert", "4 Options", "5 About", "-", "6 Quit"},
         {"0 Mute Nopi", "1 Fight Mode"},
         "no alarm: eight entries, nothing checked"},
        {at, 0, 0,
         {"0 Mute Nopi", "1 Fight Mode", "-", "2 Stop Alert", "3 > 14:05 21.02.09", "4 Options",
          "5 About", "-", "6 Quit"},
         {"0 Mute Nopi", "1 Fight Mode"},
         "a pending alarm: nine entries with its time"},
        {at, 1, 1,
         {"0 Mute Nopi [x]", "1 Fight Mode [x]", "-", "2 Stop Alert", "3 > 14:05 21.02.09",
          "4 Options", "5 About", "-", "6 Quit"},
         {"0 Mute Nopi [x]", "1 Fight Mode [x]"},
         "the marks follow the flags in both menus"},
        {0, 1, 0,
         {"0 Mute Nopi [x]", "1 Fight Mode", "-", "2 Set Alert", "4 Options", "5 About", "-", "6 Quit"},
         {"0 Mute Nopi [x]", "1 Fight Mode"},
         "muted survives clearing the alarm"},
        {1, 0, 1,
         {"0 Mute Nopi", "1 Fight Mode [x]", "-", "2 Stop Alert", "3 > 00:00 01.01.70", "4 Options",
          "5 About", "-", "6 Quit"},
         {"0 Mute Nopi", "1 Fight Mode [x]"},
         "Stop Alert leaves 1, a moment long past, until the alarm step clears it"},
        {-5, 0, 0,
         {"0 Mute Nopi", "1 Fight Mode", "-", "2 Set Alert", "4 Options", "5 About", "-", "6 Quit"},
         {"0 Mute Nopi", "1 Fight Mode"},
         "a negative moment counts as no alarm"},
    };
    for (auto& c : cases) {
        FakeReset();
        S.AlertAt = c.alertAt;
        S.Muted = c.muted;
        S.FightMode = c.fight;
        RebuildMenus();
        EXPECT_EQ(Layout(TrayMenu), c.tray) << c.why;
        EXPECT_EQ(Layout(MascotMenu), c.mascot) << c.why;
    }
}

TEST(Menus, RebuildReplacesBothMenusEveryTime) {
    FakeReset();
    S.AlertAt = JoinTimestamp(DateFields{2009, 3, 1, 7, 5, 0});
    RebuildMenus();
    S.AlertAt = 0;
    RebuildMenus();
    EXPECT_EQ(FakeCalls("buildmenu 0"), 2);
    EXPECT_EQ(FakeCalls("buildmenu 1"), 2);
    EXPECT_EQ(Fake.menus[TrayMenu].entries.size(), 8u) << "the time item goes with the alarm";
}

TEST(Menus, AlertItemText) {
    struct Case {
        DateFields when;
        const char* text;
    } cases[] = {
        {{2009, 3, 1, 7, 5, 0}, "> 07:05 01.03.09"},    // leading zeros, 24-hour form
        {{2009, 2, 21, 14, 5, 59}, "> 14:05 21.02.09"},  // seconds are not shown
        {{2000, 12, 31, 23, 59, 0}, "> 23:59 31.12.00"},  // the year's last two digits
        {{2040, 6, 15, 0, 0, 0}, "> 00:00 15.06.40"},    // past the 32-bit seconds
    };
    for (auto& c : cases)
        EXPECT_EQ(AlertItemText(JoinTimestamp(c.when)), c.text);
}
