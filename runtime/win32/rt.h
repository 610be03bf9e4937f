// Our runtime over Win32: windows, controls, menus, images, sounds and the
// tray icon kept by number, the event poll, and the few facts of the system
// that start-up reads once. Only code of the Windows build includes this.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>
#include <string>

#include "app/state.h"

// --- start and stop -----------------------------------------------------
void RtStart(HINSTANCE instance);
// Removes the tray icon, closes every window, frees every image and sound.
void RtShutdown();
HINSTANCE RtInstance();

// --- windows by number --------------------------------------------------
enum WindowFlags {
    WindowCaption = 1,     // a caption with a close box and no other frame buttons
    WindowPopup = 2,       // borderless, without title
    WindowCentred = 4,     // centred on the primary screen (x and y ignored)
    WindowTool = 8,        // a tool window in the topmost band, no taskbar button
};
// Opens window `number` hidden, with the given client size. x and y are the
// outer top-left corner unless WindowCentred. owner is a window number or -1.
HWND RtOpenWindow(int32_t number, const char* title, int32_t x, int32_t y, int32_t clientW,
                  int32_t clientH, uint32_t flags, int32_t owner);
void RtCloseWindow(int32_t number);   // also forgets the controls it held
HWND RtWindow(int32_t number);        // 0 while not open
int32_t RtWindowNumber(HWND window);  // -1 for a window that is not ours

// --- controls by number -------------------------------------------------
enum ControlKind {
    ControlText,          // static text, left-aligned
    ControlTextCentred,   // static text, centred
    ControlPicture,       // a bitmap that reports clicks
    ControlPictureFramed, // the same with a sunken border
    ControlPush,          // push button
    ControlDefaultPush,   // the window's default push button
    ControlToggle,        // push button that stays down
    ControlDropList,      // drop-down list, not editable
    ControlDigits,        // one-line edit field taking digits only
    ControlCheck,         // check box
    ControlDatePicker,    // date and time picker with a drop-down calendar
};
struct ControlSpec {
    int32_t number;
    int32_t kind;         // ControlKind
    int32_t x, y, w, h;   // in the window's client coordinates
    const char* text;     // caption, or the items of a list separated by '\n'
};
HWND RtCreateControl(int32_t window, const ControlSpec& row);
HWND RtControl(int32_t number);       // 0 unless its window holds it
std::string RtControlText(int32_t number);
void RtSetControlText(int32_t number, const char* text);
int32_t RtChecked(int32_t number);    // check box or toggle: 1 = checked / down
void RtSetChecked(int32_t number, int32_t checked);
int32_t RtListSelection(int32_t number);  // -1 when nothing is selected
void RtSetListSelection(int32_t number, int32_t index);
// Shows the image again; the control takes the image's size plus its border.
void RtSetPicture(int32_t control, int32_t image);
// A text control that lies on a band of one colour is drawn on that colour.
void RtSetTextBackground(int32_t control, COLORREF colour);

// --- events -------------------------------------------------------------
// Queues an event raised inside a window procedure for the poll to return.
void RtRaise(int32_t code, int32_t source, int32_t arg);
// Takes the oldest raised event, or else one message off the queue, which
// it dispatches; returns what that raised or else the message's number.
int32_t RtPoll(int32_t* source, int32_t* arg);
// True when what the last poll returned is a message of input made before
// the last popup menu opened: that menu has answered it already.
bool RtEventBeforeLastMenu();

// The window that had the keyboard before a press made her the active
// window, 0 = none; the first call after it is read forgets it.
HWND RtTakeKeyboardOwner();

// --- menus and the tray icon --------------------------------------------
HMENU RtMenu(int32_t number);
void RtAddTrayIcon(int32_t window, int32_t image, const char* tip);

// --- images by number ---------------------------------------------------
// Makes an image from a whole BMP or ICO file in memory.
HANDLE RtCatchImage(int32_t number, const unsigned char* data, size_t size);
// A new 32-bit device-independent bitmap with every byte zero.
HBITMAP RtCreateImage(int32_t number, int32_t w, int32_t h);
HANDLE RtImage(int32_t number);
void RtFreeImage(int32_t number);
HDC RtStartDrawing(int32_t image);    // selects the image into a new memory context
void RtStopDrawing(int32_t image);    // deletes that context; the image stays
void RtFillImage(int32_t image, COLORREF colour);

// --- facts of the system ------------------------------------------------
// The running executable's full path, however long.
std::wstring RtModulePathW();
// The same in the ANSI code page, for the texts that are stored as such.
std::string RtModulePathA();
SIZE RtPrimaryDisplaySize();

// --- system libraries (syslib_win.cpp) -----------------------------------
// Loads a DLL from the system directory only, never from beside the exe or
// from the working folder; the DLLs it imports come from there too.
HMODULE RtLoadSystemLibrary(const wchar_t* name);
// Shell_NotifyIconA of the system's own shell32.dll; FALSE without it.
BOOL RtShellNotifyIcon(DWORD action, struct _NOTIFYICONDATAA* data);

// --- sounds by number (sound_win.cpp) -----------------------------------
struct PcmClip;
// DirectSound at the priority level; without a device every sound is silent.
void RtStartSound(HWND window);
// Makes sound `number` from decoded audio; a failure leaves it silent.
void RtLoadSound(int32_t number, const PcmClip& clip);
// Makes sound `number` for `bytes` of 16-bit PCM with the channels and rate
// and lends out its memory, which another thread may fill meanwhile; 0 when
// it can't be made. RtCloseSound takes the memory back: kept (1), the sound
// plays what was written, else it is dropped and stays silent. These and
// RtLoadSound act only on the thread that started the sound output.
void* RtOpenSound(int32_t number, int32_t channels, int32_t rate, size_t bytes);
void RtCloseSound(int32_t number, int32_t keep);
void RtStopSound();   // frees every sound and the device
// The buffer behind sound `number`, 0 while that sound is silent.
struct IDirectSoundBuffer;
IDirectSoundBuffer* RtSoundBuffer(int32_t number);
