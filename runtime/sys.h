// The narrow seam between the portable core and the system. The core calls
// only these plain functions; runtime/win32/sys_win.cpp implements them over
// Win32 and the unit tests link a fake that records calls and lets a test
// set the clock, the input, the windows and the files.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

#include "app/state.h"

// --- clocks -------------------------------------------------------------
int64_t SysTick();               // millisecond tick since system start; never wraps
// The low 32 bits of the tick at the user's last keyboard or mouse input:
// only ever compared with its previous value.
int32_t SysLastInputTick();
int64_t SysLocalTime();          // local date and time, s since 1970 counted as if UTC
void SysSleep(int32_t ms);

// --- windows ------------------------------------------------------------
WindowRef SysWindowHandle(int32_t window);      // 0 while that window is not open
WindowRef SysForegroundWindow();
RectI SysWindowRect(WindowRef window);          // outer screen rectangle
PointI SysWindowPos(int32_t window);            // outer left and top on the screen
// Moves without activating and without touching the stacking order.
void SysMoveWindow(int32_t window, int32_t left, int32_t top);
void SysMoveSizeWindow(int32_t window, int32_t left, int32_t top, int32_t w, int32_t h);
void SysShowWindow(int32_t window);             // a normal show, which activates
void SysHideWindow(int32_t window);
// The displays' rectangles on the screen, at most max of them; the count.
int32_t SysDisplayRects(RectI* rects, int32_t max);

// --- input and menus ----------------------------------------------------
// Takes one event without waiting; fills S.EventSource and S.EventArg.
int32_t SysPollEvent();
int32_t SysSecondaryButtonDown();               // 1 while the secondary button is held
WindowRef SysWindowUnderPointer();              // the top-level window the pointer is over
// The system's move loop for MascotWindow; returns when the drag ends.
void SysDragMascot();
// A press on her makes her the active window, which her menu and the drag
// need; once the press is answered the keyboard goes back to the window
// that had it, if she still has it.
void SysReturnKeyboard();

struct MenuEntry {
    int32_t item;         // item number reported when chosen; -1 = separator
    const char* text;
    int32_t checked;
};
void SysBuildMenu(int32_t menu, const MenuEntry* entries, int32_t count);
int32_t SysMenuChecked(int32_t menu, int32_t item);
void SysSetMenuCheck(int32_t menu, int32_t item, int32_t checked);
// Brings the owner to the front and tracks the menu at the pointer; returns
// when the menu closes, the choice arriving later as a MenuChosen event.
void SysShowMenu(int32_t menu, int32_t ownerWindow);

// --- sounds by number ---------------------------------------------------
void SysSoundVolume(int32_t sound, int32_t volume);  // 0..100
void SysSoundPan(int32_t sound, int32_t pan);        // -100..100, limited by the player
void SysSoundPlay(int32_t sound);                    // from the start, once

// --- the settings file beside the executable ----------------------------
// Reads the whole file into *text, the caller's, so that what reading took
// goes with it; past 64 MB the rest is not read. Returns 0 when the file is
// missing or unreadable.
int32_t SysReadSettingsFile(std::string* text);
// Each write below is one try that never waits, and says how it went.
enum FileTry {
    FileHeld = 0,      // another program's hold on a file stood in the way: try again later
    FileDone = 1,      // the file holds the text
    FileRefused = 2,   // this way can't work: nothing was changed
};
// Puts the text in place of the file as a whole, in one rename from a file
// "Nopi.ini.new" of ours beside it that has the old file's attributes; while
// held, that file waits there for the next try. Refused for a read-only
// Nopi.ini, a folder that takes no new file, a full disk, and a
// "Nopi.ini.new" that is not ours, which is left alone.
int32_t SysReplaceSettingsFile(const char* data, size_t size);
// Writes the text into the file itself; refused for a read-only Nopi.ini.
int32_t SysRewriteSettingsFile(const char* data, size_t size);
// Removes a "Nopi.ini.new" of ours: done once none of ours is left.
int32_t SysRemoveSettingsTemp();

// --- start with Windows -------------------------------------------------
// The value "Nopi" under the current user's Run key: 1 while it exists.
int32_t SysRunEntryExists();
// 1 writes the executable's quoted path into it, 0 deletes it.
void SysSetRunEntry(int32_t on);
