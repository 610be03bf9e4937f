// The Alert dialog's portable half: the picker's display format made from a
// date mask, and what "Set Alert" and "No Alert" do to the alarm.
#include "ui/ui.h"

#include <string.h>

#include "app/state.h"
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
static void EndRinging() {
    if (S.AlarmRinging != 1)
        return;
    S.AlarmRinging = 0;
    S.Activity = S.SavedActivity;
    S.Muted = S.SavedMuted;
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
}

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
