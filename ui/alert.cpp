// The Alert dialog: a date and time picker and two buttons, run as a modal
// loop of its own while the main loop stands still; the picker's display
// format made from a date mask, and what "Set Alert" and "No Alert" do.
#include "ui/ui.h"

#include <string.h>

#include <string>

#include "base/convert.h"
#include "base/state.h"
#include "behaviour/behaviour.h"
#include "runtime/sys.h"

const char AlertMask[] = "Time: %hh:%ii Date: %dd.%mm.%yy";

// The picker knows no seconds field here, so "%ss" gives nothing.
static const struct {
    const char* token;
    const char* format;
} PickerTokens[] = {
    {"%yyyy", "yyyy"}, {"%yy", "yy"}, {"%mm", "MM"}, {"%dd", "dd"},
    {"%hh", "HH"},     {"%ii", "mm"}, {"%ss", ""},
};

// Letters are the picker's own format characters, so every other character
// of the mask goes into a quoted run, where a quote is written twice.
std::string PickerFormatFromMask(const char* mask) {
    std::string out;
    bool quoted = false;
    for (const char* p = mask; *p;) {
        bool matched = false;
        for (auto& t : PickerTokens) {
            size_t n = strlen(t.token);
            if (strncmp(p, t.token, n) == 0) {
                if (quoted) {
                    out += '\'';
                    quoted = false;
                }
                out += t.format;
                p += n;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        char c = *p++;
        if (c == ' ' || c == ',' || c == '.') {
            out += c;
            continue;
        }
        if (!quoted) {
            out += '\'';
            quoted = true;
        }
        if (c == '\'')
            out += "''";
        else
            out += c;
    }
    if (quoted)
        out += '\'';
    return out;
}

// The dialog can be reached while the alarm rings. Its stop rule fires only
// while an alarm is set, so a cleared alarm would ring on for ever, and a
// new time would be cleared by the end of the old ringing, with the user's
// mute held back all along. Either button therefore ends the ringing first,
// as the stop rule does, and the new setting starts from a quiet mascot.
int32_t AlertSetPressed(int64_t picked) {
    if (picked <= SysLocalTime())
        return 0;
    EndRinging();
    S.AlertAt = picked;
    RebuildMenus();
    return 1;
}

void ClearAlert() {
    EndRinging();
    S.AlertAt = 0;
    RebuildMenus();
}

static const ControlRow AlertControls[] = {
    {AlertPicker, ControlDatePicker, 10, 10, 180, 20, ""},
    {SetAlertButton, ControlDefaultPush, 10, 40, 60, 20, "Set Alert"},
    {NoAlertButton, ControlPush, 130, 40, 60, 20, "No Alert"},
};

static void OpenAlertWindow() {
    std::string title = std::string(S.AppName) + " Alert";
    SysOpenWindow(AlertWindow, title.c_str(), 0, 0, 200, 66,
                  WindowCaption | WindowCentred | WindowTool | WindowScaled, -1);
    SysCreateControl(AlertWindow, AlertControls[0]);
    SysSetPickerFormat(AlertPicker, PickerFormatFromMask(AlertMask).c_str());
    // Alarm times are counted in 64 bits, so the picker offers every year up
    // to its own limit; nothing before 1970 could be a moment in the future.
    SysSetPickerRange(AlertPicker, 0, JoinTimestamp(DateFields{9999, 12, 31, 23, 59, 59}));
    SysSetPickerTime(AlertPicker, SysLocalTime());
    if (S.AlertAt > 0)
        SysSetPickerTime(AlertPicker, S.AlertAt);
    SysCreateControl(AlertWindow, AlertControls[1]);
    SysCreateControl(AlertWindow, AlertControls[2]);
    SysShowWindow(AlertWindow);
}

void RunAlertDialog() {
    OpenAlertWindow();
    int32_t end = 0;
    do {
        int32_t event = SysPollEvent(&S.EventSource, &S.EventArg, &S.EventTime);
        if (event == CloseRequested) {
            end = 1;
        } else if (event == ControlActivated && S.EventSource == SetAlertButton) {
            // A moment not in the future is refused without a word; the
            // user corrects the picker and tries again.
            end = AlertSetPressed(SysPickerTime(AlertPicker));
        } else if (event == ControlActivated && S.EventSource == NoAlertButton) {
            ClearAlert();
            end = 1;
        }
        StepSoundDevice();   // a clip due meanwhile starts on the first pass after the dialog
        SysSleep(5);
    } while (end == 0);
    SysCloseWindow(AlertWindow);
    SysActivateWindow(MascotWindow);
}
