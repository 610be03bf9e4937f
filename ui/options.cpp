// The Options dialog: model, cloth colour with a live preview picked from a
// palette beside the dialog, talk distance, away time, snapping and start
// with Windows. It runs a modal loop of its own while the main loop stands
// still; Save makes every change at once.
#include "ui/ui.h"

#include <string>

#include "base/convert.h"
#include "base/scale.h"
#include "base/state.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/sys.h"

int32_t AwayTimeFromText(const char* text) {
    int32_t n = TextToInt(text);
    if (n < 5)
        return 5;
    if (n > 60)
        return 60;
    return n;
}

// Black is the palette's frame, and a negative value is the system's answer
// for a pixel it could not read.
int32_t IsPickableColor(int32_t colour, int32_t picked) {
    return colour != picked && colour > 0 ? 1 : 0;
}

// What Save changes counts as the user's own; what it leaves as it was does
// not, so a file that could not be read keeps it.
void SaveOptions(const OptionsChoice& c) {
    const int32_t before[5] = {S.Model, S.ClothColor, S.VoiceDist, S.AwayTime, S.Snap};
    S.ClothColor = c.pickedColor;
    // The lists select nothing only when the settings file held a number
    // outside them; that number then stays as it was rather than becoming
    // -1, which would leave her without a model or a talk interval.
    if (c.distance >= 0)
        S.VoiceDist = c.distance;
    S.Snap = c.snap == 1 ? 1 : 0;
    if (S.Snap == 0)
        SysWatchWindows(0);   // told of the windows only while she follows them
    S.AwayTime = AwayTimeFromText(c.awayText.c_str());
    if (c.model >= 0 && c.model != S.Model)
        SwitchModel(c.model);     // she changes model standing on the same anchor point
    const int32_t after[5] = {S.Model, S.ClothColor, S.VoiceDist, S.AwayTime, S.Snap};
    const int32_t given[5] = {GivenModel, GivenColor, GivenDistance, GivenAway, GivenSnap};
    for (int32_t i = 0; i < 5; i++)
        if (after[i] != before[i])
            S.SettingsGiven |= given[i];
    SaveSettings();               // after Snap, whose new value decides the anchor update
    SysSetRunEntry(c.runAtStartup == 1 ? 1 : 0);   // written or deleted on every Save
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
}

enum { DialogWidth = 200, DialogHeight = 216, PaletteX = 200, PaletteY = 40, PaletteSize = 104 };

// In the order of creation, which is also the tab order.
static const ControlRow OptionsControls[] = {
    {ModelLabel, ControlText, 10, 10, 100, 14, "Nopi Model:"},
    {ModelCombo, ControlDropList, 80, 7, 110, 80, "Nopi kneels\nNopi sits"},
    {ColorLabel, ControlText, 10, 40, 100, 14, "Cloth Color:"},
    {ColorSwatch, ControlPictureFramed, 80, 37, 30, 16, ""},
    {PickColorButton, ControlToggle, 120, 37, 70, 20, "Pick Color"},
    {DistanceLabel, ControlText, 10, 70, 100, 14, "'Nopi' Distances:"},
    {DistanceCombo, ControlDropList, 120, 67, 70, 80, "short\nmiddle\nlong"},
    {AwayTimeLabel, ControlText, 10, 100, 120, 14, "Away after (5-60 Min):"},
    {AwayTimeEdit, ControlDigits, 120, 98, 70, 20, ""},
    {SnapCheck, ControlCheck, 10, 130, 180, 16, "Snap Nopi to active Window"},
    {RunAtStartupCheck, ControlCheck, 10, 160, 180, 16, "Run at Windows Startup"},
    {SaveButton, ControlDefaultPush, 10, 190, 60, 20, "Save"},
    {CancelButton, ControlPush, 130, 190, 60, 20, "Cancel"},
};

static const ControlRow PaletteControl = {PalettePicture, ControlPicture, 0, 0, 100, 100, ""};

// The working state of one run of the dialog.
static struct {
    int32_t end;
    int32_t pickedColor;
    PointI lastPickAt;         // pointer position of the last pixel read
    int32_t lastColour;        // the last pixel read
    WindowRef palettePicture;  // while the palette is open
    PointI lastDialogPos;      // outer left and top, for the palette to follow
} D;

static void OpenOptionsWindow() {
    std::string title = std::string(S.AppName) + " Options";
    SysOpenWindow(OptionsWindow, title.c_str(), 0, 0, DialogWidth, DialogHeight,
                  WindowCaption | WindowCentred | WindowTool | WindowScaled, -1);
    for (const ControlRow& row : OptionsControls) {
        if (row.number == ColorSwatch) {
            D.pickedColor = S.ClothColor;
            SysCreateImage(SwatchImage, 30, 16);
            SysFillImage(SwatchImage, D.pickedColor);
        }
        SysCreateControl(OptionsWindow, row);
    }
    SysSetPicture(ColorSwatch, SwatchImage);
    SysSetControlText(AwayTimeEdit, IntToText(S.AwayTime).c_str());
    SysSetListSelection(ModelCombo, S.Model);
    SysSetListSelection(DistanceCombo, S.VoiceDist);
    if (S.Snap == 1)
        SysSetChecked(SnapCheck, 1);
    if (SysRunEntryExists() == 1)
        SysSetChecked(RunAtStartupCheck, 1);
    // She stands at her anchor for as long as the dialog runs, so that the
    // preview shows even when she sat on a window.
    if (S.Snap == 1) {
        PlaceAtAnchor();
        ShowHer(1);
    }
    SysShowWindow(OptionsWindow);
}

// Beside the dialog's right edge, at the dialog's scale.
static PointI PaletteAt(PointI dialog) {
    int32_t dpi = SysLayoutDpi(OptionsWindow);
    return PointI{dialog.x + ScaleBy(PaletteX, dpi), dialog.y + ScaleBy(PaletteY, dpi)};
}

static void OpenPalette() {
    PointI at = PaletteAt(SysWindowPos(OptionsWindow));
    SysOpenWindow(PaletteWindow, "", at.x, at.y, PaletteSize, PaletteSize, WindowPopup | WindowTool | WindowScaled,
                  OptionsWindow);
    SysCreateControl(PaletteWindow, PaletteControl);
    SysSetPicture(PalettePicture, PaletteImage);
    SysShowWindowInactive(PaletteWindow);   // the dialog keeps the focus
    D.palettePicture = SysControlHandle(PalettePicture);
}

static void ClosePalette() {
    SysCloseWindow(PaletteWindow);
    D.palettePicture = 0;
    SysSetChecked(PickColorButton, 0);
}

// The colour under the pointer while it moves over the palette, shown on
// her at once.
static void PickStep() {
    PointI p;
    if (SysPointerPos(&p) != 1)
        return;
    if (SysWindowAt(p) == D.palettePicture && (p.x != D.lastPickAt.x || p.y != D.lastPickAt.y)) {
        D.lastPickAt = p;
        S.DrawingDC = SysScreenContext();
        if (S.DrawingDC != 0) {
            D.lastColour = SysContextPixel(S.DrawingDC, p.x, p.y);
            SysReleaseScreenContext(S.DrawingDC);
            S.DrawingDC = 0;
        }
    }
    if (IsPickableColor(D.lastColour, D.pickedColor) == 1) {
        D.pickedColor = D.lastColour;
        if (SysImageExists(SwatchImage) == 1) {
            SysFillImage(SwatchImage, D.pickedColor);
            SysSetPicture(ColorSwatch, SwatchImage);
        }
        SetClothTint(D.pickedColor);
        ComposeFrame(0, 0);
    }
}

static void UndoPreview() {
    SetClothTint(S.ClothColor);
    ComposeFrame(0, 0);
}

static void Save() {
    OptionsChoice c;
    c.pickedColor = D.pickedColor;
    c.model = SysListSelection(ModelCombo);
    c.distance = SysListSelection(DistanceCombo);
    c.snap = SysChecked(SnapCheck);
    c.runAtStartup = SysChecked(RunAtStartupCheck);
    c.awayText = SysControlText(AwayTimeEdit);
    SaveOptions(c);
}

static void FollowDialog() {
    if (SysWindowHandle(PaletteWindow) == 0)
        return;
    PointI at = SysWindowPos(OptionsWindow);
    if (at.x != D.lastDialogPos.x || at.y != D.lastDialogPos.y) {
        D.lastDialogPos = at;
        PointI to = PaletteAt(at);
        SysMoveWindow(PaletteWindow, to.x, to.y);
    }
}

static void Act(int32_t event) {
    switch (event) {
    case CloseRequested:
        UndoPreview();
        D.end = 1;
        break;
    case WindowMoved:
        FollowDialog();
        break;
    case ControlActivated:
        switch (S.EventSource) {
        case PalettePicture:
            ClosePalette();     // the colour picked last stays
            break;
        case PickColorButton:
            if (SysWindowHandle(PaletteWindow) != 0) {
                ClosePalette();
            } else {
                SysSetChecked(PickColorButton, 1);
                OpenPalette();
            }
            break;
        case CancelButton:
            UndoPreview();
            D.end = 1;
            break;
        case SaveButton:
            Save();
            D.end = 1;
            break;
        }
        break;
    default:
        // Tray clicks, menu choices and presses on her are lost meanwhile.
        break;
    }
}

void RunOptionsDialog() {
    D = {};
    OpenOptionsWindow();
    do {
        int32_t event = SysPollEvent(&S.EventSource, &S.EventArg, &S.EventTime);
        if (SysWindowHandle(PaletteWindow) != 0)
            PickStep();
        Act(event);
        StepSoundDevice();   // a clip due meanwhile starts on the first pass after the dialog
        StepPlaceWatch();    // shown at her anchor for the dialog, she stays there
        SysSleep(10);
    } while (D.end == 0);
    // The palette goes with the dialog that owns it.
    SysCloseWindow(OptionsWindow);
    D.palettePicture = 0;
    SysActivateWindow(MascotWindow);
}
