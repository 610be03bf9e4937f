// The plain types and numbers that every floor shares: points, sizes and
// rectangles, references to what the system holds for us, and the numbers
// of her windows, controls, menus, items, images and sounds and of the
// events the poll returns. It includes nothing of ours. The numbers name
// the objects across the seam, whose implementations keep a table of each,
// so they live here on the ground floor rather than beside the code that
// makes each object: the dialogs' controls are numbered here, and laid out
// in ui/.
#pragma once

#include <stdint.h>

typedef uintptr_t WindowRef;    // a system window handle, 0 = none
typedef void* PictureRef;       // a decoded picture of the graphics library
typedef void* ContextRef;       // a device context: an image being drawn on, or the screen
typedef void* GraphicsRef;      // the graphics library's drawing on one context
typedef uintptr_t WorkerRef;    // a thread started for one job, 0 = none

struct PointI { int32_t x, y; };
struct SizeI { int32_t w, h; };
struct RectI { int32_t left, top, right, bottom; };

// Handed to the layered-window update as the system's BLENDFUNCTION.
struct BlendSpec { uint8_t op, flags, constantAlpha, alphaFormat; };

// Handed to the system's last-input query as its LASTINPUTINFO.
struct InputInfoRecord { uint32_t size; uint32_t tick; };

enum WindowNumber {
    MascotWindow = 0,
    AlertWindow = 1,
    OptionsWindow = 2,
    PaletteWindow = 3,
    AboutWindow = 4,
    WindowCount = 5
};

enum ControlNumber {
    AboutPicture = 0,
    AboutText = 1,
    ModelCombo = 2,
    ModelLabel = 3,
    PickColorButton = 4,
    ColorSwatch = 5,
    PalettePicture = 6,
    ColorLabel = 7,
    DistanceCombo = 8,
    DistanceLabel = 9,
    AwayTimeEdit = 10,
    AwayTimeLabel = 11,
    SnapCheck = 12,
    RunAtStartupCheck = 13,
    SaveButton = 14,
    CancelButton = 15,
    AlertPicker = 16,
    SetAlertButton = 17,
    NoAlertButton = 18,
    ControlCount = 19
};

enum MenuNumber { TrayMenu = 0, MascotMenu = 1, MenuCount = 2 };

enum MenuItem {
    ItemMute = 0,
    ItemFight = 1,
    ItemAlert = 2,
    ItemAlertTime = 3,
    ItemOptions = 4,
    ItemAbout = 5,
    ItemQuit = 6
};

enum ImageNumber {
    CanvasImage = 0,
    AboutImage = 6,
    TrayIconImage = 7,
    PaletteImage = 8,
    SwatchImage = 9,
    ImageCount = 10
};

enum { TrayIcon = 0 };

// Sounds 0, 1, 2 and 4..12 are voice clips; 3 has none, 13 and 14 are spare
// rows of the clip table.
enum { SoundCount = 15, ClipColumns = 8, LipStepCount = 7 };

// Codes that the event poll returns besides 0 (nothing waiting) and the raw
// numbers of other window messages.
enum EventCode {
    EventNone = 0,
    WindowMoved = 3,
    CloseRequested = 16,
    LeftButtonDown = 513,   // WM_LBUTTONDOWN, passed through
    RightButtonDown = 516,  // WM_RBUTTONDOWN, passed through
    ControlActivated = 13100,
    MenuChosen = 13101,
    TrayClicked = 13102,
    WindowActivated = 13104,
    DpiChanged = 13105        // one of our windows is now on a display of another scale; arg: dpi
};
