// The Alert dialog: a date and time picker and two buttons, run as a modal
// loop of its own while the main loop stands still.
#include "ui/ui.h"

#include "runtime/win32/rt.h"

#include <commctrl.h>

#include <string>

#include "app/state.h"
#include "runtime/convert.h"
#include "runtime/sys.h"

static const ControlSpec AlertControls[] = {
    {AlertPicker, ControlDatePicker, 10, 10, 180, 20, ""},
    {SetAlertButton, ControlDefaultPush, 10, 40, 60, 20, "Set Alert"},
    {NoAlertButton, ControlPush, 130, 40, 60, 20, "No Alert"},
};

static SYSTEMTIME SystemTimeOf(int64_t timestamp) {
    DateFields f = SplitTimestamp(timestamp);
    SYSTEMTIME t = {};
    t.wYear = (WORD)f.year;
    t.wMonth = (WORD)f.month;
    t.wDay = (WORD)f.day;
    t.wHour = (WORD)f.hour;
    t.wMinute = (WORD)f.minute;
    t.wSecond = (WORD)f.second;
    // 1970-01-01 was a Thursday.
    int64_t days = timestamp >= 0 ? timestamp / 86400 : -((-timestamp + 86399) / 86400);
    t.wDayOfWeek = (WORD)(((days + 4) % 7 + 7) % 7);
    return t;
}

void SetPickerTimestamp(int32_t control, int64_t timestamp) {
    SYSTEMTIME t = SystemTimeOf(timestamp);
    t.wSecond = 0;
    t.wMilliseconds = 0;
    if (HWND c = RtControl(control))
        SendMessageA(c, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
}

int64_t PickerTimestamp(int32_t control) {
    SYSTEMTIME t = {};
    HWND c = RtControl(control);
    if (c == 0 || SendMessageA(c, DTM_GETSYSTEMTIME, 0, (LPARAM)&t) != GDT_VALID)
        return 0;
    DateFields f = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, 0};
    return JoinTimestamp(f);
}

// Alarm times are counted in 64 bits, so the picker offers every year up to
// its own limit; nothing before 1970 could be a moment in the future.
static void SetPickerRange(int32_t control) {
    SYSTEMTIME range[2] = {SystemTimeOf(0), SystemTimeOf(JoinTimestamp(DateFields{9999, 12, 31, 23, 59, 59}))};
    if (HWND c = RtControl(control))
        SendMessageA(c, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, (LPARAM)range);
}

static void OpenAlertWindow() {
    std::string title = std::string(S.AppName) + " Alert";
    RtOpenWindow(AlertWindow, title.c_str(), 0, 0, 200, 66, WindowCaption | WindowCentred | WindowTool, -1);
    RtCreateControl(AlertWindow, AlertControls[0]);
    std::string format = PickerFormatFromMask(AlertMask);
    if (HWND c = RtControl(AlertPicker))
        SendMessageA(c, DTM_SETFORMATA, 0, (LPARAM)format.c_str());
    SetPickerRange(AlertPicker);
    SetPickerTimestamp(AlertPicker, SysLocalTime());
    if (S.AlertAt > 0)
        SetPickerTimestamp(AlertPicker, S.AlertAt);
    RtCreateControl(AlertWindow, AlertControls[1]);
    RtCreateControl(AlertWindow, AlertControls[2]);
    SysShowWindow(AlertWindow);
}

void RunAlertDialog() {
    OpenAlertWindow();
    int32_t end = 0;
    do {
        int32_t event = SysPollEvent();
        if (event == CloseRequested) {
            end = 1;
        } else if (event == ControlActivated && S.EventSource == SetAlertButton) {
            // A moment not in the future is refused without a word; the
            // user corrects the picker and tries again.
            end = AlertSetPressed(PickerTimestamp(AlertPicker));
        } else if (event == ControlActivated && S.EventSource == NoAlertButton) {
            ClearAlert();
            end = 1;
        }
        SysSleep(5);
    } while (end == 0);
    RtCloseWindow(AlertWindow);
    SetForegroundWindow(RtWindow(MascotWindow));
}
