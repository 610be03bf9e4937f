// The Alert dialog's date and time picker, read and written in timestamps.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/convert.h"
#include "base/state.h"
#include "runtime/win32/rt.h"
#include "ui/ui.h"

TEST(AlertPicker, ReadsBackWhatWasWrittenWithoutSeconds) {
    SysStart();
    SysOpenWindow(AlertWindow, "Nopi Alert", 0, 0, 200, 66, WindowCaption | WindowTool, -1);
    ControlRow row = {AlertPicker, ControlDatePicker, 10, 10, 180, 20, ""};
    ASSERT_NE(SysCreateControl(AlertWindow, row), (WindowRef)0);
    struct Case {
        DateFields written;
        DateFields read;
        const char* why;
    } cases[] = {
        {{2009, 2, 21, 14, 5, 0}, {2009, 2, 21, 14, 5, 0}, "an ordinary moment"},
        {{2009, 2, 21, 14, 5, 59}, {2009, 2, 21, 14, 5, 0}, "seconds become 0"},
        {{2038, 1, 19, 3, 14, 7}, {2038, 1, 19, 3, 14, 0}, "the last minute of 32-bit seconds"},
        {{2038, 1, 19, 3, 15, 0}, {2038, 1, 19, 3, 15, 0}, "just past it"},
        {{2100, 3, 1, 0, 0, 0}, {2100, 3, 1, 0, 0, 0}, "a century on, after a non-leap February"},
        {{2040, 2, 29, 23, 59, 0}, {2040, 2, 29, 23, 59, 0}, "a leap day past 2038"},
    };
    for (auto& c : cases) {
        SysSetPickerTime(AlertPicker, JoinTimestamp(c.written));
        EXPECT_EQ(SysPickerTime(AlertPicker), JoinTimestamp(c.read)) << c.why;
    }
    SysShutdown();
}
