// A fake system for the unit tests: the clock, the input, the windows, the
// menus, the sounds and the settings file are plain fields a test sets and
// reads, and every call that acts on the system is logged as one line.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "app/state.h"
#include "runtime/sys.h"

struct FakeMenu {
    std::vector<MenuEntry> entries;   // as last built; texts copied below
    std::vector<std::string> texts;
};

struct FakeSystem {
    int64_t tick;                     // SysTick, ms
    int32_t tickStep;                 // added to tick after every SysSleep
    int32_t lastInput;                // SysLastInputTick
    int64_t localTime;                // SysLocalTime
    WindowRef handles[WindowCount];   // SysWindowHandle; 0 = not open
    PointI windowPos[WindowCount];    // outer left and top of our windows
    SizeI windowSize[WindowCount];
    int32_t visible[WindowCount];
    WindowRef foreground;             // SysForegroundWindow
    std::vector<std::pair<WindowRef, RectI>> rects;  // SysWindowRect of other windows
    std::vector<int32_t> events;      // SysPollEvent pops from the front
    std::vector<std::pair<int32_t, int32_t>> eventDetails;  // source, arg per event
    int32_t secondaryButton;          // SysSecondaryButtonDown
    WindowRef underPointer;           // SysWindowUnderPointer
    FakeMenu menus[MenuCount];
    int32_t soundVolume[SoundCount];
    int32_t soundPan[SoundCount];
    std::vector<int32_t> played;      // sound numbers in the order played
    std::vector<RectI> displays;      // SysDisplayRects; one 1280 x 1024 after FakeReset
    std::vector<uint8_t> bodyAlpha;   // BodyAlpha: WindowWidth x WindowHeight, or empty
    int32_t settingsExists;
    std::string settingsFile;         // content read and written
    int32_t settingsWrites;           // saves that landed, either way
    // The settings file's obstacles: how many more tries each way is held
    // up, or refused for good; whether our temporary file lies beside it.
    int32_t replaceHeld, rewriteHeld, tempHeld;
    int32_t replaceRefused, rewriteRefused;
    int32_t tempExists;
    int32_t runEntry;                 // SysRunEntryExists; SysSetRunEntry sets it
    std::vector<std::string> log;     // one line per acting call
};

extern FakeSystem Fake;

// Zeroes MascotState and the fake, opens the mascot window as handle 100,
// the About window as 104, and sets the tick to 1000000.
void FakeReset();

// Count of log lines that begin with prefix.
int32_t FakeCalls(const std::string& prefix);

// Posts an event with its detail for the next SysPollEvent.
void FakePostEvent(int32_t code, int32_t source = 0, int32_t arg = 0);
