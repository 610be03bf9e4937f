// A fake system for the unit tests: the clock, the input, the windows and
// controls, the menus, the pictures, the sounds and the settings file are
// plain fields a test sets and reads, and every call that acts on the
// system is logged as one line.
#pragma once

#include <stdint.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/state.h"
#include "runtime/sys.h"

struct FakeMenu {
    std::vector<MenuEntry> entries;   // as last built; texts copied below
    std::vector<std::string> texts;
};

struct FakeEvent {
    int32_t code, source, arg;
    int32_t time;                     // the input's tick, low 32 bits; 0 = one of the runtime's
};

enum { FakeTellsFronts = 1, FakeTellsMoves = 2 };

struct FakeSystem {
    int64_t tick;                     // SysTick, ms
    int32_t tickStep;                 // added to tick after every SysSleep and SysWaitPrecise
    int64_t clockUs;                  // SysClockUs; moved by every sleep and wait by what it took
    // How long each coming SysSleep takes, us, the first first; the last
    // one repeats. Empty: as long as asked, as under Wine.
    std::vector<int32_t> sleepTakesUs;
    int32_t preciseTimer;             // 1: SysWaitPrecise waits; 0: the system has no such timer
    int32_t lastInput;                // SysLastInputTick
    int64_t localTime;                // SysLocalTime
    int32_t anotherInstance;          // SysAnotherInstance
    void (*sessionEnd)();             // SysOnSessionEnd: what a test calls as the session ends
    std::string modulePath;           // SysModulePath
    WindowRef taskbar;                // SysFindTaskbar
    WindowRef handles[WindowCount];   // SysWindowHandle; 0 = not open; SysOpenWindow gives 100 + n
    std::string titles[WindowCount];
    PointI windowPos[WindowCount];    // outer left and top of our windows
    SizeI windowSize[WindowCount];
    int32_t visible[WindowCount];
    int32_t layered[WindowCount];     // SysLayerWindow
    WindowRef foreground;             // SysForegroundWindow; a show or an activation of ours takes it
    // 1: Windows' rule refuses her the foreground (the user is busy in
    // another program's window): a show or an activation leaves it as it is.
    int32_t foregroundRefused;
    std::vector<std::pair<WindowRef, RectI>> rects;  // SysWindowRect of other windows; SysWindowShown while there
    std::vector<std::pair<WindowRef, RectI>> frames; // SysWindowFrame; one without has its rectangle
    // What the system tells of while watched: every new window in front, every
    // move of a window, both as Windows does, or neither as Wine.
    int32_t windowEvents;             // FakeTellsFronts | FakeTellsMoves
    int32_t watching;                 // SysWatchWindows
    WindowRef toldFront;              // the window in front when SysFrontChanged last answered
    std::vector<std::pair<WindowRef, RectI>> toldRects, toldFrames;  // and the windows, SysWindowMoved
    int32_t frontAsked;               // SysForegroundWindow calls
    int32_t frameAsked;               // SysWindowFrame calls
    std::vector<WindowRef> shellWindows;             // SysIsShellWindow
    std::vector<WindowRef> cloaked;                  // SysIsCloaked
    // SysPollEvent pops from the front. With none left while the Alert or
    // Options dialog is open, the user closes it with its close box.
    std::vector<FakeEvent> events;
    int32_t secondaryButton;          // SysSecondaryButtonDown
    WindowRef underPointer;           // SysWindowUnderPointer
    PointI dragBy;                    // how far SysDragMascot moves her window
    PointI pointer;                   // SysPointerPos
    WindowRef atPointer;              // SysWindowAt, whatever the point
    int32_t screenColour;             // SysContextPixel on the screen's context
    FakeMenu menus[MenuCount];
    int32_t menuChoice;               // SysShowMenu: the item the user chooses in the next menu, -1 none
    int32_t menuHeldMs;               // how long the user keeps a menu open, ms
    int32_t trayRefusals;             // SysAddTrayIcon: how many more adds the shell does not take
    int32_t trayShown;                // SysTrayIconShown; a test sets 0 for an icon the shell lost
    WindowRef controls[ControlCount]; // SysControlHandle; 0 = not made; SysCreateControl gives 1000 + n
    std::string controlText[ControlCount];
    int32_t checked[ControlCount];
    int32_t listSelection[ControlCount];
    int64_t pickerTime[ControlCount];
    int32_t images[ImageCount];       // 1 while image n exists
    std::vector<SizeI> pictures;      // SysPictureFromPng: picture n + 1, its size from the file
    std::vector<int32_t> pictureParts; // the ModelPicture of a model each was made from; -1 none
    std::vector<PictureRef> drawn;    // pictures drawn since the last SysCreateGraphics
    std::vector<RectI> pushed;        // SysPushFrame: where each frame was shown, as it was shown
    int32_t soundVolume[SoundCount];
    int32_t soundPan[SoundCount];
    std::vector<int32_t> played;      // sound numbers in the order played
    int32_t soundDevice;              // SysSoundDevice: 1 while asked to be open
    std::vector<RectI> displays;      // SysDisplayRects; one 1280 x 1024 after FakeReset
    std::vector<int32_t> displayDpi;  // dpi of displays[i]; one without is at 96
    int32_t windowDpi[WindowCount];   // SysWindowDpi, 96 after FakeReset; a move of one of
                                      // ours onto a display of another dpi changes it and
                                      // posts DpiChanged, as the system tells such a window
    int32_t layoutDpi[WindowCount];   // SysLayoutDpi: the dpi a WindowScaled window opened at
    int32_t shellState;               // SysUserNotificationState
    WindowRef desktop;                // SysIsDesktopWindow
    std::vector<WindowRef> captioned; // SysWindowHasCaption
    std::vector<uint8_t> bodyAlpha;   // SysPictureAlpha: WindowWidth x WindowHeight, or empty
    int32_t settingsExists;
    std::string settingsFile;         // content read and written
    int32_t settingsWrites;           // saves that landed, either way
    int32_t readHeld;                 // reads of an existing file still to be turned back
    int32_t readsHeld;                // reads turned back so far
    // The settings file's obstacles: how many more tries each way is held
    // up, or refused for good; whether our temporary file lies beside it.
    int32_t replaceHeld, rewriteHeld, tempHeld;
    int32_t replaceRefused, rewriteRefused;
    int32_t tempExists;
    int32_t runEntry;                 // SysRunEntryExists; SysSetRunEntry sets it
    // The version resource of every file: its values by query path, empty
    // for a file without one.
    std::vector<std::pair<std::string, std::string>> version;
    std::vector<std::string> log;     // one line per acting call
};

extern FakeSystem Fake;

// Zeroes MascotState and the fake, opens the mascot window as handle 100,
// the About window as 104, and sets the tick to 1000000.
void FakeReset();

// Count of log lines that begin with prefix.
int32_t FakeCalls(const std::string& prefix);

// Posts an event with its detail for the next SysPollEvent.
void FakePostEvent(int32_t code, int32_t source = 0, int32_t arg = 0, int32_t time = 0);
