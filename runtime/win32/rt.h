// What the files of the Win32 runtime share among themselves, and what the
// Wine tests reach beyond the seam. Each file keeps its own record of what
// it holds for us by number; these are the calls between them. Only files
// of runtime/win32/ and the Wine test programs include it.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>
#include <string>

#include "base/types.h"
#include "runtime/sys.h"

// Each file's table of what it holds for us by number (windows, controls,
// menus, images): the entry of a number, 0 for one out of range; the
// number of a handle, -1 for 0 or a handle that is not in the table.
template <typename Handle, size_t Count>
Handle RtByNumber(Handle (&table)[Count], int32_t number) {
    return number >= 0 && (size_t)number < Count ? table[number] : Handle();
}
template <typename Handle, size_t Count>
int32_t RtNumberOf(Handle (&table)[Count], Handle handle) {
    for (size_t i = 0; i < Count; i++)
        if (handle != 0 && table[i] == handle)
            return (int32_t)i;
    return -1;
}

// Menu commands carry the item number plus this, because a command of 0
// can't be told from a dismissed menu; the tray icon reports with this
// message to its window.
enum : UINT { MenuCommandBase = 100, TrayCallback = WM_APP + 1 };

// --- windows and the event poll (windows_win.cpp) -----------------------
void RtStartWindows();                // registers the window class
void RtStopWindows();                 // closes every window
HINSTANCE RtInstance();
HWND RtWindow(int32_t number);        // 0 while not open
int32_t RtLayoutDpi(int32_t number);  // a WindowScaled window's scale, 96 for any other
int32_t RtWindowNumber(HWND window);  // -1 for a window that is not ours
// Queues an event raised inside a window procedure for the poll to return.
void RtRaise(int32_t code, int32_t source, int32_t arg);

// Notes a call by which her process takes the foreground or activates a
// window (activations.h says for whom), right before it, as the system then
// judges whether she may: `call` is an ActivationCall, `target` the window.
void RtNoteActivation(int32_t call, HWND target);

// --- controls (controls_win.cpp) ----------------------------------------
void RtStartControls();               // the face the dialogs were laid out for
void RtStopControls();
HWND RtControl(int32_t number);       // 0 unless its window holds it
int32_t RtControlNumber(HWND control);   // -1 for one that is not ours
void RtForgetControls(int32_t window);   // its window is going
// Its window is now at `dpi`: each control's place, size, font and picture
// at that scale.
void RtRelayoutControls(int32_t window, int32_t dpi);
// Its window is about to be shown: the pictures it waited with are made.
void RtShowingControls(int32_t window);
int32_t RtDefaultControl(int32_t window);  // its default push button, -1 = none
// The brush a text control that lies on a band of one colour is drawn on,
// with the colour set in dc; 0 for any other control.
HBRUSH RtTextBrush(int32_t control, HDC dc);

// --- menus and the tray icon (menus_win.cpp) ----------------------------
HMENU RtMenu(int32_t number);
// The shell made the notification area anew: true when `window` hosts the
// icon, which is then added again.
bool RtTrayRecreated(int32_t window);
void RtTrayWindowClosing(int32_t window);
void RtStopMenus();                       // the tray icon removed, every menu destroyed

// --- images (images_win.cpp) --------------------------------------------
HANDLE RtImage(int32_t number);
bool RtIsOurImage(HANDLE image);
// A 32-bit bitmap of a whole BMP file, the caller's to delete; 0 if it is
// no BMP.
HBITMAP RtBitmapFromFile(const unsigned char* data, size_t size);
void RtStopImages();                      // every image freed

// --- facts of the system and its libraries (system_win.cpp) -------------
// The running executable's full path, however long.
std::wstring RtModulePathW();
// The same in the ANSI code page, for the texts that are stored as such.
std::string RtModulePathA();
std::wstring RtWideFromUtf8(const char* text);
std::string RtUtf8FromWide(const wchar_t* text, size_t length);
std::string RtAnsiFromWide(const wchar_t* text, size_t length);
// Called by a thread of ours whose deepest steps are behind it, the last
// thing before it ends or before the main loop: the stack below the
// caller's frame goes back to the system.
void RtGiveBackStack();
// Loads a DLL from the system directory only, never from beside the exe or
// from the working folder; the DLLs it imports come from there too.
HMODULE RtLoadSystemLibrary(const wchar_t* name);
// The dots per inch of a display (0: the primary) as a per-monitor-aware
// program is told, and of one of its windows; where the system is too old
// to say (before Windows 8.1), the system's own.
int32_t RtDisplayDpi(HMONITOR monitor);
int32_t RtWindowDpi(HWND window);
// A dpi the system gave, bounded to what that display can have
// (DpiTheDisplayCanHave, base/scale.h); those two are already.
int32_t RtDpiTheDisplayCanHave(HMONITOR monitor, int32_t dpi);

// --- sounds (sound_win.cpp) ---------------------------------------------
void RtStopSound();   // frees every sound and the device
// For the tests: waits until the sound's thread has handled every request,
// then the buffer that sound `number` last played from (0 while it has
// none), and whether the device is open.
void RtSoundSettle();
struct IDirectSoundBuffer;
IDirectSoundBuffer* RtSoundBuffer(int32_t number);
int32_t RtSoundDeviceOpen();
// 1 while the sound's own thread lives (it ends when the device is let go
// and nothing is asked of it), without waiting for anything.
int32_t RtSoundThreadAlive();
