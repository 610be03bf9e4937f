// The Options dialog: model, cloth colour with a live preview picked from a
// palette beside the dialog, talk distance, away time, snapping and start
// with Windows. It runs a modal loop of its own while the main loop stands
// still.
#include "ui/ui.h"

#include <string>

#include "app/state.h"
#include "behaviour/behaviour.h"
#include "render/render.h"
#include "runtime/convert.h"
#include "runtime/sys.h"
#include "runtime/win32/rt.h"

enum { DialogWidth = 200, DialogHeight = 216, PaletteX = 200, PaletteY = 40, PaletteSize = 104 };

// In the order of creation, which is also the tab order.
static const ControlSpec OptionsControls[] = {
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

static const ControlSpec PaletteControl = {PalettePicture, ControlPicture, 0, 0, 100, 100, ""};

// The working state of one run of the dialog.
static struct {
    int32_t end;
    int32_t pickedColor;
    POINT lastPickAt;          // pointer position of the last pixel read
    int32_t lastColour;        // the last pixel read
    HWND palettePicture;       // while the palette is open
    PointI lastDialogPos;      // outer left and top, for the palette to follow
} D;

static void OpenOptionsWindow() {
    std::string title = std::string(S.AppName) + " Options";
    RtOpenWindow(OptionsWindow, title.c_str(), 0, 0, DialogWidth, DialogHeight,
                 WindowCaption | WindowCentred | WindowTool, -1);
    for (const ControlSpec& row : OptionsControls) {
        if (row.number == ColorSwatch) {
            D.pickedColor = S.ClothColor;
            RtCreateImage(SwatchImage, 30, 16);
            RtFillImage(SwatchImage, (COLORREF)D.pickedColor);
        }
        RtCreateControl(OptionsWindow, row);
    }
    RtSetPicture(ColorSwatch, SwatchImage);
    RtSetControlText(AwayTimeEdit, IntToText(S.AwayTime).c_str());
    RtSetListSelection(ModelCombo, S.Model);
    RtSetListSelection(DistanceCombo, S.VoiceDist);
    if (S.Snap == 1)
        RtSetChecked(SnapCheck, 1);
    if (SysRunEntryExists() == 1)
        RtSetChecked(RunAtStartupCheck, 1);
    // She stands at her anchor for as long as the dialog runs, so that the
    // preview shows even when she sat on a window.
    if (S.Snap == 1) {
        PlaceAtAnchor();
        SysShowWindow(MascotWindow);
    }
    SysShowWindow(OptionsWindow);
}

static void OpenPalette() {
    PointI at = SysWindowPos(OptionsWindow);
    RtOpenWindow(PaletteWindow, "", at.x + PaletteX, at.y + PaletteY, PaletteSize, PaletteSize,
                 WindowPopup | WindowTool, OptionsWindow);
    RtCreateControl(PaletteWindow, PaletteControl);
    RtSetPicture(PalettePicture, PaletteImage);
    // Shown without taking the focus from the dialog.
    ShowWindow(RtWindow(PaletteWindow), SW_SHOWNA);
    D.palettePicture = RtControl(PalettePicture);
}

static void ClosePalette() {
    RtCloseWindow(PaletteWindow);
    D.palettePicture = 0;
    RtSetChecked(PickColorButton, 0);
}

// The colour under the pointer while it moves over the palette, shown on
// her at once.
static void PickStep() {
    POINT p;
    if (!GetCursorPos(&p))
        return;
    if (WindowFromPoint(p) == D.palettePicture && (p.x != D.lastPickAt.x || p.y != D.lastPickAt.y)) {
        D.lastPickAt = p;
        S.DrawingDC = GetDC(0);
        if (S.DrawingDC != 0) {
            D.lastColour = (int32_t)GetPixel((HDC)S.DrawingDC, p.x, p.y);
            ReleaseDC(0, (HDC)S.DrawingDC);
            S.DrawingDC = 0;
        }
    }
    if (IsPickableColor(D.lastColour, D.pickedColor) == 1) {
        D.pickedColor = D.lastColour;
        if (RtImage(SwatchImage) != 0) {
            RtFillImage(SwatchImage, (COLORREF)D.pickedColor);
            RtSetPicture(ColorSwatch, SwatchImage);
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
    c.model = RtListSelection(ModelCombo);
    c.distance = RtListSelection(DistanceCombo);
    c.snap = RtChecked(SnapCheck);
    c.runAtStartup = RtChecked(RunAtStartupCheck);
    c.awayText = RtControlText(AwayTimeEdit);
    SaveOptions(c);
}

static void FollowDialog() {
    if (RtWindow(PaletteWindow) == 0)
        return;
    PointI at = SysWindowPos(OptionsWindow);
    if (at.x != D.lastDialogPos.x || at.y != D.lastDialogPos.y) {
        D.lastDialogPos = at;
        SysMoveWindow(PaletteWindow, at.x + PaletteX, at.y + PaletteY);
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
            if (RtWindow(PaletteWindow) != 0) {
                ClosePalette();
            } else {
                RtSetChecked(PickColorButton, 1);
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
        int32_t event = SysPollEvent();
        if (RtWindow(PaletteWindow) != 0)
            PickStep();
        Act(event);
        SysSleep(10);
    } while (D.end == 0);
    // The palette goes with the dialog that owns it.
    RtCloseWindow(OptionsWindow);
    D.palettePicture = 0;
    SetForegroundWindow(RtWindow(MascotWindow));
}
