// "Nopi.ini": the reader takes what a person may type by hand, the writer
// always produces the same seven lines. Only the file access itself lives on
// the system side; everything about its text is here.
#include "ui/ui.h"

#include <string.h>

#include "base/convert.h"
#include "base/state.h"
#include "base/tick.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/sys.h"

// The seven keys in the order they are written and read, with the value a
// missing key reads as, and the user's setting each belongs to. A missing
// WinX, or an empty one, reads as no anchor at all, whatever WinY holds.
struct SettingRow {
    const char* key;
    int32_t missing;   // the value of a missing key
    int32_t* field;
    int32_t given;     // GivenSetting
};
static const SettingRow SettingRows[] = {
    {"NopiModel", 0, &S.Model, GivenModel},
    {"ClothColor", 10843246, &S.ClothColor, GivenColor},
    {"VoiceDist", 0, &S.VoiceDist, GivenDistance},
    {"AwayTime", 5, &S.AwayTime, GivenAway},
    {"Snap", 0, &S.Snap, GivenSnap},
    {"WinX", NoAnchor, &S.Anchor.x, GivenAnchor},
    {"WinY", NoAnchor, &S.Anchor.y, GivenAnchor},
};
enum {
    SettingCount = sizeof SettingRows / sizeof SettingRows[0],
    ModelRow = 0,
    ColorRow = 1,
    SnapRow = 4,
    WinXRow = 5,
    WinYRow = 6,
};

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

static char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// Our keys are ASCII, so folding ASCII letters is all "any letter case"
// needs; a byte outside ASCII never matches one of them.
static bool SameKey(const char* text, size_t length, const char* key) {
    size_t i = 0;
    for (; i < length; i++)
        if (key[i] == 0 || Upper(text[i]) != Upper(key[i]))
            return false;
    return key[i] == 0;
}

// One pass over the bytes, never treating them as a C string: a NUL is an
// ordinary byte, so one stray NUL can't hide the lines after it. Every byte
// is looked at a bounded number of times, whatever the lines' lengths.
//
// A file that starts with the UTF-8 byte-order mark is read from after it.
// Its values then count as UTF-8, but that changes nothing we can see: every
// value is a number, and the digits, signs, "$", "%", blanks and tabs that a
// number is made of are the same bytes in UTF-8 and in every ANSI code page,
// while any other character ends the number in both.
//
// A line without "=" is not an entry: it is passed over like a note, so it
// neither sets a key to an empty value nor hides a proper line further down.
void FindSettings(const char* data, size_t size, const char* const* keys, int32_t count,
                  SettingText* found) {
    for (int32_t i = 0; i < count; i++)
        found[i] = SettingText{0, data, 0};
    int32_t missing = count;
    size_t p = 0;
    if (size >= 3 && (uint8_t)data[0] == 0xEF && (uint8_t)data[1] == 0xBB && (uint8_t)data[2] == 0xBF)
        p = 3;
    while (p < size && missing > 0) {
        while (p < size && IsLineEnd(data[p]))
            p++;
        size_t start = p;
        while (p < size && !IsLineEnd(data[p]))
            p++;
        size_t end = p;

        while (start < end && IsBlank(data[start]))
            start++;
        if (start == end || data[start] == ';')
            continue;
        if (data[start] == '[')
            break;  // only what stands above the first group is ours
        const char* equals = (const char*)memchr(data + start, '=', end - start);
        if (equals == 0)
            continue;
        size_t keyEnd = (size_t)(equals - data);
        while (keyEnd > start && IsBlank(data[keyEnd - 1]))
            keyEnd--;
        size_t value = (size_t)(equals - data) + 1;
        while (value < end && IsBlank(data[value]))
            value++;
        size_t valueEnd = end;
        while (valueEnd > value && IsBlank(data[valueEnd - 1]))
            valueEnd--;

        for (int32_t i = 0; i < count; i++) {
            if (found[i].present == 0 && SameKey(data + start, keyEnd - start, keys[i])) {
                found[i] = SettingText{1, data + value, valueEnd - value};
                missing--;
                break;
            }
        }
    }
}

void SettingsFromText(const char* data, size_t size) {
    const char* keys[SettingCount];
    for (int32_t i = 0; i < SettingCount; i++)
        keys[i] = SettingRows[i].key;
    SettingText found[SettingCount];
    FindSettings(data, size, keys, SettingCount, found);

    for (int32_t i = 0; i < SettingCount; i++) {
        if (i == WinXRow || i == WinYRow)
            continue;
        *SettingRows[i].field = found[i].present == 1 ? TextToInt(found[i].text, found[i].length)
                                                       : SettingRows[i].missing;
    }

    // A missing WinX and an empty one alike mean that no anchor was saved;
    // then WinY is not looked at.
    if (found[WinXRow].length == 0) {
        S.Anchor = NoAnchorPoint;
    } else {
        S.Anchor.x = TextToInt(found[WinXRow].text, found[WinXRow].length);
        S.Anchor.y = found[WinYRow].present == 1 ? TextToInt(found[WinYRow].text, found[WinYRow].length)
                                                 : SettingRows[WinYRow].missing;
    }

    // Any other number would leave her without pictures and without a
    // window size.
    if (!ModelExists(S.Model))
        S.Model = 0;
    // Snap is tested for 1 and for 0: any other value would be neither, and
    // she could then neither be dragged nor follow a window.
    if (S.Snap != 1)
        S.Snap = 0;
}

static void TrySave(int32_t inPlace);
static int64_t RetryDelay(int32_t tries);

// A scanner or a sync client that holds the file when she starts with
// Windows mostly lets go within moments: start-up waits for it this long
// before she comes up without what the file holds.
enum { StartReadTries = 40, StartReadStepMs = 50 };

// The file's bytes live only while they are read: a large hand-made file
// must not stay in memory for as long as she runs.
void LoadSettings() {
    std::string file;
    int32_t read = SysReadSettingsFile(&file);
    for (int32_t i = 0; read == ReadHeld && i < StartReadTries; i++) {
        SysSleep(StartReadStepMs);
        read = SysReadSettingsFile(&file);
    }
    if (read != ReadDone)
        file.clear();
    SettingsFromText(file.data(), file.size());
    // A file she could not read is not an empty one: what she holds now
    // are stand-ins, never to be written over it, and she reads it again
    // on later passes and before any save.
    S.SettingsUnread = read == ReadHeld ? 1 : 0;
    S.SettingsGiven = 0;
    S.ReadTries = 1;
    S.NextReadAt = TickAdd(SysTick(), RetryDelay(S.ReadTries));
    // A save that a kill cut off may have left its new file; it goes now,
    // or on later passes while another program holds it.
    S.TempLeft = 1;
    TrySave(0);
}

// 1 while FinishSavingSettings runs: she is on her way out, and what a late
// read brings is only written, not shown.
static int32_t Finishing;

static void ShowLateSettings(const int32_t* before);

// 1 once the file's values are in S: read at start-up, or now. What the user
// has set since start-up stays as set; the rest is what the file holds. A
// file that holds no anchor leaves the one she took from the screen.
static int32_t ReadLate() {
    if (S.SettingsUnread == 0)
        return 1;
    std::string file;
    int32_t read = SysReadSettingsFile(&file);
    if (read == ReadHeld)
        return 0;
    if (read != ReadDone)
        file.clear();
    int32_t before[SettingCount];
    for (int32_t i = 0; i < SettingCount; i++)
        before[i] = *SettingRows[i].field;
    SettingsFromText(file.data(), file.size());
    bool noAnchor = NoAnchorStored(S.Anchor);
    for (int32_t i = 0; i < SettingCount; i++)
        if ((S.SettingsGiven & SettingRows[i].given) != 0 || (noAnchor && SettingRows[i].given == GivenAnchor))
            *SettingRows[i].field = before[i];
    S.SettingsUnread = 0;
    if (Finishing == 0)
        ShowLateSettings(before);
    return 1;
}

// She came up with stand-ins for what she could not read; now she looks as
// the file says, as if she had read it at start-up.
static void ShowLateSettings(const int32_t* before) {
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
    if (S.Snap == 1 && before[SnapRow] != 1)
        S.OnTaskbar = 1;   // snapping starts at home
    ShowNewLook(before[ModelRow], before[ColorRow], PointI{before[WinXRow], before[WinYRow]});
}

std::string SettingsFileText() {
    std::string text;
    for (auto& row : SettingRows) {
        text += row.key;
        text += " = ";
        text += IntToText(*row.field);
        text += "\r\n";
    }
    return text;
}

// A save that another program's hold on the file turned back is tried
// again on later passes, each try one attempt that never waits: after
// 100 ms, then twice as long each time up to 2 s, which costs next to
// nothing while an editor keeps the file open for hours. From the fourth
// try on (0.7 s after the save), a replace that still can't get through
// gives way to writing the file in place.
enum {
    FirstRetryMs = 100,
    LongestRetryMs = 2000,
    InPlaceFromTry = 3,
    LastTryMs = 500,       // at Quit
    LastTryStepMs = 50,
};

static int64_t RetryDelay(int32_t tries) {
    int64_t ms = FirstRetryMs;
    for (int32_t i = 1; i < tries && ms < LongestRetryMs; i++)
        ms *= 2;
    return ms < LongestRetryMs ? ms : (int64_t)LongestRetryMs;
}

// 1 once the tries turned back so far call for writing in place.
static int32_t InPlaceNext() { return S.SaveTries >= InPlaceFromTry ? 1 : 0; }

// One try to make the file hold the settings in S. The text is made anew
// from S each time, so a later save's values win over an earlier one's.
static int32_t WriteSettingsNow(int32_t inPlace) {
    std::string text = SettingsFileText();
    int32_t replaced = SysReplaceSettingsFile(text.data(), text.size());
    // Our new file is gone into its place; what else of ours may still lie
    // beside it (a killed save's, held when start-up looked) goes after.
    if (replaced == FileDone)
        return FileDone;
    if (replaced == FileHeld)
        S.TempLeft = 1;   // our new file waits beside the old one
    if (replaced == FileHeld && inPlace == 0)
        return FileHeld;
    int32_t rewritten = SysRewriteSettingsFile(text.data(), text.size());
    // In place refused while the replace is only held up: that may still
    // get through.
    return rewritten == FileRefused && replaced == FileHeld ? FileHeld : rewritten;
}

static void RemoveTemp() {
    if (S.TempLeft == 1 && SysRemoveSettingsTemp() == FileDone)
        S.TempLeft = 0;
}

// A save that lands or is refused for good is over; S keeps the values
// either way, for the rest of the run.
//
// Nothing is written before the file has been read: a save of a file that
// could not be read waits, held up like any other, until it can be.
static void TrySave(int32_t inPlace) {
    if (S.SavePending == 1 && ReadLate() == 1 && WriteSettingsNow(inPlace) != FileHeld)
        S.SavePending = 0;
    if (S.SavePending == 0)
        RemoveTemp();
    if (S.SavePending == 1 || S.TempLeft == 1) {
        S.SaveTries++;
        S.NextSaveAt = TickAdd(SysTick(), RetryDelay(S.SaveTries));
    } else {
        S.SaveTries = 0;
    }
}

// A save while another is still held up counts on with its tries: the
// obstacle is the same, and a user dragging her again and again must not
// keep the file from ever being written in place.
void WriteSettings() {
    if (S.SavePending == 0)
        S.SaveTries = 0;
    S.SavePending = 1;
    TrySave(InPlaceNext());
}

void SaveSettings() {
    if (StandsAtAnchor())
        AnchorFromWindow();
    WriteSettings();
}

// A file that could not be read is read again by itself while no save waits
// (a save reads it first), on the same growing steps as a held save.
void StepSaveSettings() {
    int64_t now = SysTick();
    if ((S.SavePending == 1 || S.TempLeft == 1) && TickDue(now, S.NextSaveAt))
        TrySave(InPlaceNext());
    if (S.SettingsUnread == 1 && S.SavePending == 0 && TickDue(now, S.NextReadAt) && ReadLate() == 0) {
        S.ReadTries++;
        S.NextReadAt = TickAdd(now, RetryDelay(S.ReadTries));
    }
}

// Nothing is saved at Quit, but a user who dragged her and then quit while
// another program held the file expects to find her there: a save still
// held up gets a last try of half a second, in place at once. She leaves
// the screen first, so that Quit looks as prompt as ever. Our new file goes
// whatever became of the save, so none is left behind.
void FinishSavingSettings() {
    if (S.SavePending == 0 && S.TempLeft == 0)
        return;
    Finishing = 1;
    SysHideWindow(MascotWindow);
    int64_t end = TickAdd(SysTick(), LastTryMs);
    for (;;) {
        TrySave(1);
        if ((S.SavePending == 0 && S.TempLeft == 0) || !TickDue(end, TickAdd(SysTick(), LastTryStepMs)))
            break;
        SysSleep(LastTryStepMs);
    }
    S.SavePending = 0;
    RemoveTemp();
    Finishing = 0;
}
