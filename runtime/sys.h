// The one seam between the portable program and the system. Every call that
// behaviour/, render/, ui/ and app/ make to the system goes through these
// plain functions, and nothing of theirs sees <windows.h>. Three sets of
// files implement all of it, each picked by a build's file list:
//   runtime/win32/*_win.cpp     Win32, for Nopi.exe and the Wine tests
//                               (NOPI_WIN32_SOURCES; entry_win.cpp beside
//                               them is Nopi.exe's own WinMain)
//   tests/fake/fake_sys.cpp     the unit tests' fake: fields a test sets and
//                               reads, and a log line per call that acts
//   bench/bench_sys.cpp         the benchmark's stand-in, as cheap as it can
//                               be, so that a pass counts its own work only
// The one call the other way is NopiMain, the program that an entry runs.
//
// Adding a platform call: declare it here, in the section of its kind, with
// what it gives when the system can't; implement it in the runtime/win32
// file of its job (a new *_win.cpp there goes into NOPI_WIN32_SOURCES);
// give the fake a version a test can steer, logged when it acts on the
// system; give the stand-in the cheapest honest version. A missing one is a
// link error in the build that lacks it.
//
// Nothing here reads or writes MascotState: what a call needs comes in as
// arguments and goes out as results. Texts are ANSI, as the program keeps
// them; paths are UTF-8, so that any folder can be named.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "base/types.h"

// --- clocks -------------------------------------------------------------
int64_t SysTick();               // millisecond tick since system start; never wraps
// The low 32 bits of the tick at the user's last keyboard or mouse input,
// asked through info, whose size field the caller has set: only ever
// compared with its previous value.
int32_t SysLastInputTick(InputInfoRecord* info);
int64_t SysLocalTime();          // local date and time, s since 1970 counted as if UTC
// Sleeps at least ms; it ends on a step of the system's timer, so with
// Windows' default of 15.625 ms a sleep of 5 ms takes 15.6.
void SysSleep(int32_t ms);
// A fine clock in us, to time a wait by: only differences count.
int64_t SysClockUs();
// Waits ms on a high-resolution timer, which ends on time whatever the
// timer's step, and changes nothing for the rest of the system: 1 when it
// waited; 0 when the system has no such timer (Windows before 10 version
// 1803), and it did not wait at all.
int32_t SysWaitPrecise(int32_t ms);

// --- the program, which each platform's entry runs ---------------------
// Start-up, the main loop and shutdown (app/startup.cpp): all of the
// program's life after what its platform must do before anything else.
// The entry then ends the process.
void NopiMain();

// --- start and stop -----------------------------------------------------
void SysStart();                 // the runtime, before any window
// Start-up is over and the main loop comes next: what start-up alone
// needed of the system goes back to it.
void SysStartUpDone();
// Removes the tray icon, closes every window, frees every image, menu and
// sound and lets the sound system go.
void SysShutdown();
// Holds a semaphore of that name for the life of the process: 1 when it
// existed already, that is another instance runs; 0 otherwise, also when
// it could not be made.
int32_t SysAnotherInstance(const char* name);
// What runs when the user logs off or the system shuts down: called once,
// from inside the system's word that the session ends, on her own thread;
// once it returns the process may be ended at any moment, with no exit of
// its own.
void SysOnSessionEnd(void (*lastTry)());
// Runs job(data) on a thread of its own; 0 when none could start, and the
// caller then runs the job itself.
WorkerRef SysStartWorker(void (*job)(void*), void* data);
void SysFinishWorker(WorkerRef worker);   // returns once the job has ended
std::string SysModulePath();     // the running executable's full path
SizeI SysPrimaryDisplaySize();
// The displays' rectangles on the screen, at most max of them; the count.
int32_t SysDisplayRects(RectI* rects, int32_t max);
struct DisplayFacts {
    RectI area;    // the display's whole rectangle on the screen
    int32_t dpi;   // its dots per inch, as a per-monitor-aware program is told: 96 is 100 %
};
// The display that holds most of the rectangle, or the one nearest to it.
DisplayFacts SysDisplayOf(RectI r);
// The shell's word on the user (SHQueryUserNotificationState): 2 a program
// fills the screen, 3 a Direct3D program runs full-screen, 4 a presentation
// is on; anything else, or 0 where the shell can't say, is no such thing.
int32_t SysUserNotificationState();
WindowRef SysFindTaskbar();      // the taskbar's window, 0 = none

// --- windows by number --------------------------------------------------
enum WindowFlags {
    WindowCaption = 1,     // a caption with a close box and no other frame buttons
    WindowPopup = 2,       // borderless, without title
    WindowCentred = 4,     // centred on the primary screen (x and y ignored)
    WindowTool = 8,        // a tool window in the topmost band, no taskbar button
    // Laid out for 96 dpi: its size, its controls, their pictures and their
    // font come out as large as the display it opens on asks for, and
    // follow it to a display of another scale.
    WindowScaled = 16,
};
// Opens window `number` hidden, with the given client size; an open one of
// that number closes first. x and y are the outer top-left corner unless
// WindowCentred. owner is a window number or -1.
WindowRef SysOpenWindow(int32_t number, const char* title, int32_t x, int32_t y, int32_t clientW,
                        int32_t clientH, uint32_t flags, int32_t owner);
void SysCloseWindow(int32_t window);   // with the windows it owns and all their controls
// Makes the window layered and a tool window, keeping its other extended
// styles, and puts it in the topmost band where it stands.
void SysLayerWindow(int32_t window);
WindowRef SysWindowHandle(int32_t window);      // 0 while that window is not open
int32_t SysWindowDpi(int32_t window);           // the dpi the system gives it: its display's
int32_t SysLayoutDpi(int32_t window);           // a WindowScaled window's scale; 96 for any other
WindowRef SysForegroundWindow();
RectI SysWindowRect(WindowRef window);          // outer screen rectangle
// Its visible frame, inside the rectangle by the invisible border that
// Windows 10 and 11 give a window (about 7 px); the rectangle where the
// system reports no frame.
RectI SysWindowFrame(WindowRef window);
// 1 for a window of the shell's that belongs with the taskbar: a taskbar on
// any display, the Start menu, search, the notification and quick-settings
// panels, the flyout of hidden tray icons, the widgets board.
int32_t SysIsShellWindow(WindowRef window);
// 1 for a window that the system keeps out of sight while it counts as
// shown: one on another virtual desktop, a suspended app's.
int32_t SysIsCloaked(WindowRef window);
int32_t SysIsDesktopWindow(WindowRef window);   // 1 for the shell's desktop, which fills every screen
int32_t SysWindowHasCaption(WindowRef window);  // 1 when it has a title bar
// 1 while the window exists, is visible and is not minimised; 0 once it has
// been closed, hidden or minimised.
int32_t SysWindowShown(WindowRef window);
// The system's word on the windows (SetWinEventHook, out of context): while
// watching, it tells when another window comes to the front and when a
// window moves or changes size. Its word comes through her own message
// queue as she takes a message, on her own thread.
void SysWatchWindows(int32_t on);
// 1: the system told of a new window in front since the last call; 0: it
// told of none; -1: it has told of none since the watch began, and may not
// be able to at all (Wine tells of neither kind): ask.
int32_t SysFrontChanged();
// The same for the moves and changes of size of `window`; what was told of
// every other window goes with the call.
int32_t SysWindowMoved(WindowRef window);
PointI SysWindowPos(int32_t window);            // outer left and top on the screen
// Moves without activating and without touching the stacking order.
void SysMoveWindow(int32_t window, int32_t left, int32_t top);
void SysMoveSizeWindow(int32_t window, int32_t left, int32_t top, int32_t w, int32_t h);
void SysShowWindow(int32_t window);             // a normal show, which activates
void SysShowWindowInactive(int32_t window);     // shown, the active window kept
void SysHideWindow(int32_t window);
void SysActivateWindow(int32_t window);         // made the foreground window

// --- input --------------------------------------------------------------
// Takes one event without waiting, 0 when none is waiting: an event the
// runtime raised, or the number of a message it took off the queue and
// dispatched. Gives its window or control, its detail, and the low 32 bits
// of the tick at which the input behind it was made (0 for the runtime's own).
int32_t SysPollEvent(int32_t* source, int32_t* arg, int32_t* inputTime);
int32_t SysSecondaryButtonDown();               // 1 while the secondary button is held, as read now
WindowRef SysWindowUnderPointer();              // the top-level window the pointer is over
int32_t SysPointerPos(PointI* at);              // 1 when read
WindowRef SysWindowAt(PointI at);               // the window or control right under the point
// MascotWindow follows the pointer while the button that pressed on her
// (0 the primary, 1 the secondary) stays down; returns when the drag ends.
void SysDragMascot(int32_t button);
// A press on her makes her the active window, which her menu and the drag
// need; once the press is answered the keyboard goes back to the window
// that had it, if she still has it.
void SysReturnKeyboard();

// --- menus and the tray icon --------------------------------------------
struct MenuEntry {
    int32_t item;         // item number reported when chosen; -1 = separator
    const char* text;
    int32_t checked;
};
void SysBuildMenu(int32_t menu, const MenuEntry* entries, int32_t count);
int32_t SysMenuChecked(int32_t menu, int32_t item);
void SysSetMenuCheck(int32_t menu, int32_t item, int32_t checked);
// Brings the owner to the front and tracks the menu at the pointer; returns
// when the menu closes, with the item chosen, -1 for none.
int32_t SysShowMenu(int32_t menu, int32_t ownerWindow);
// Icon `image` in the notification area, reporting through `window`: 1
// once the shell holds it, 0 when the shell did not take it (at logon it
// may not be ready yet, or too busy to answer in time). Added again by the
// runtime itself should the notification area be made anew.
int32_t SysAddTrayIcon(int32_t window, int32_t image, const char* tip);
// 1 while the shell holds the icon added last, as far as the runtime knows:
// 0 after an add the shell did not take, the runtime's own included.
int32_t SysTrayIconShown();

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
// One row of a dialog's table of controls.
struct ControlRow {
    int32_t number;
    int32_t kind;         // ControlKind
    int32_t x, y, w, h;   // in the window's client coordinates
    const char* text;     // caption, or the items of a list separated by '\n'
};
WindowRef SysCreateControl(int32_t window, const ControlRow& row);
WindowRef SysControlHandle(int32_t control);    // 0 unless its window holds it
std::string SysControlText(int32_t control);
void SysSetControlText(int32_t control, const char* text);
int32_t SysChecked(int32_t control);            // check box or toggle: 1 = checked / down
void SysSetChecked(int32_t control, int32_t checked);
int32_t SysListSelection(int32_t control);      // -1 when nothing is selected
void SysSetListSelection(int32_t control, int32_t index);
// Shows the image again; the control takes the image's size plus its border.
void SysSetPicture(int32_t control, int32_t image);
// A text control that lies on a band of one colour (0x00BBGGRR) is drawn on it.
void SysSetTextBackground(int32_t control, int32_t colour);
// The date and time picker, in timestamps (s since 1970, local as if UTC).
void SysSetPickerFormat(int32_t control, const char* format);
void SysSetPickerRange(int32_t control, int64_t first, int64_t last);
void SysSetPickerTime(int32_t control, int64_t timestamp);   // its seconds become 0
int64_t SysPickerTime(int32_t control);                      // with 0 seconds; 0 unread

// --- images by number ---------------------------------------------------
// Colours are 0x00BBGGRR; -1 is one that could not be read.
int32_t SysCatchImage(int32_t image, const unsigned char* data, size_t size);  // a whole BMP or ICO; 1 made
int32_t SysCreateImage(int32_t image, int32_t w, int32_t h);   // 32 bits, every byte zero; 1 made
int32_t SysImageExists(int32_t image);
void SysFreeImage(int32_t image);
void SysClearImage(int32_t image);                             // every byte zero again
// The 32-bit pixels of an image made by SysCreateImage, with everything
// drawn on it so far: its top row, and in *stride how many pixels on the
// next row lies (negative where the image lies bottom-up in memory, as a
// canvas does); 0 where it has none to lend. They can be written too.
uint32_t* SysImagePixels(int32_t image, int32_t* stride);
void SysFillImage(int32_t image, int32_t colour);              // opaque
ContextRef SysStartDrawing(int32_t image);   // the image selected into a new context; 0 = none
void SysStopDrawing(int32_t image);          // that context deleted; the image stays
ContextRef SysScreenContext();               // the whole screen's, 0 = none
void SysReleaseScreenContext(ContextRef screen);
int32_t SysContextPixel(ContextRef context, int32_t x, int32_t y);

// --- the graphics library: pictures and the frames drawn of them --------
// Returns the library's token whatever came of its start.
uintptr_t SysStartGraphics(uint32_t version, void* debugCallback, int32_t suppressBackgroundThread,
                           int32_t suppressExternalCodecs);
void SysStopGraphics(uintptr_t token);
// A picture decoded from a whole PNG file, which it goes on reading from a
// copy until it is freed; 0 when it can't be made.
PictureRef SysPictureFromPng(const unsigned char* data, size_t size);
void SysFreePicture(PictureRef picture);
SizeI SysPictureSize(PictureRef picture);        // 0 x 0 for none
// The alpha of every pixel, row by row from the top; empty when unread.
void SysPictureAlpha(PictureRef picture, std::vector<uint8_t>* alpha);
GraphicsRef SysCreateGraphics(ContextRef context);   // source over, 0 = none
// Source over straight onto a 32-bit image's own pixels, not through a
// context; 0 = none. SysDeleteGraphics lets it go; the image stays.
GraphicsRef SysImageGraphics(int32_t image);
void SysDeleteGraphics(GraphicsRef graphics);
// Each at its own pixel size, source over what lies beneath.
void SysDrawPicture(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                    int32_t h);
// A blank picture, every pixel transparent, to compose a frame on in its own
// pixels; freed with SysFreePicture. 0 when it can't be made.
PictureRef SysCreatePicture(int32_t w, int32_t h);
GraphicsRef SysPictureGraphics(PictureRef picture);  // drawing on it, 0 = none
// The whole picture scaled to w x h with the library's finest filter.
void SysDrawPictureSmooth(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                          int32_t h);
// Through the 5 x 5 colour matrix, row by row; drawn not at all where the
// matrix can't be set.
void SysDrawTinted(GraphicsRef graphics, PictureRef picture, int32_t x, int32_t y, int32_t w,
                   int32_t h, const float* matrix);
// The canvas, premultiplied, into the layered window, which keeps its place;
// or, with `at`, is moved there in the same step (its outer left and top).
void SysPushFrame(int32_t window, ContextRef canvas, int32_t w, int32_t h, BlendSpec blend, const PointI* at);
// The same where only `part` of the canvas changed since the last frame
// pushed to that window, and the window stays where it is: the rest of
// the window's picture is kept as it was.
void SysPushFramePart(int32_t window, ContextRef canvas, int32_t w, int32_t h, BlendSpec blend, RectI part);

// --- sounds by number ---------------------------------------------------
void SysStartSound();            // without a device every sound stays silent
// Makes the sound for `bytes` of 16-bit PCM with the channels and rate and
// lends out its memory, which a worker may fill meanwhile; 0 when it can't
// be made. SysCloseSound takes it back: kept (1), the sound plays what was
// written, else it is dropped and stays silent. These two and SysLoadSound
// belong to the thread that started the sound.
void* SysOpenSound(int32_t sound, int32_t channels, int32_t rate, size_t bytes);
void SysCloseSound(int32_t sound, int32_t keep);
void SysLoadSound(int32_t sound, int32_t channels, int32_t rate, const int16_t* samples,
                  size_t count);
void SysSoundVolume(int32_t sound, int32_t volume);  // 0..100
void SysSoundPan(int32_t sound, int32_t pan);        // -100..100, limited by the player
void SysSoundPlay(int32_t sound);                    // from the start, once
// 1: the sound device open, or opening, on a thread of the sound's own, so
// that neither opening nor letting go ever waits in the caller; 0: let it
// go there once every sound playing has ended. A sound played while the
// device is closed opens it and plays as soon as it is open.
void SysSoundDevice(int32_t open);

// --- the settings file beside the executable ----------------------------
// Reads the whole file into *text, the caller's, so that what reading took
// goes with it; past 64 MB the rest is not read. Says how it went.
enum ReadTry {
    ReadMissing = 0,   // no such file (nor one of that name that is a folder): *text is empty
    ReadDone = 1,      // *text holds the file, which may be empty
    // The file is there but could not be read just now: another program
    // holds it open sharing nothing, or locks a range of it, or it may not
    // be read at all. *text is empty, and that is not what the file holds.
    ReadHeld = 2,
};
int32_t SysReadSettingsFile(std::string* text);
// Each write below is one try that never waits, and says how it went.
enum FileTry {
    FileHeld = 0,      // another program's hold on a file stood in the way: try again later
    FileDone = 1,      // the file holds the text
    FileRefused = 2,   // this way can't work: nothing was changed
};
// Puts the text in place of the file as a whole, in one rename from a new
// file beside it of this run's own ("Nopi.ini.", 16 hex digits, ".new")
// that has the old file's attributes; while held, that file waits there
// for the next try. Refused for a read-only Nopi.ini, a folder that takes
// no new file, a full disk, and a file of that name that is not ours, which
// is left alone.
int32_t SysReplaceSettingsFile(const char* data, size_t size);
// Writes the text into the file itself; refused for a read-only Nopi.ini.
int32_t SysRewriteSettingsFile(const char* data, size_t size);
// Removes every new file of ours beside it, this run's and what killed
// saves of any run left (their names, and "Nopi.ini.new"): done once none
// is left; one that is not ours stays.
int32_t SysRemoveSettingsTemp();

// --- start with Windows -------------------------------------------------
// The value "Nopi" under the current user's Run key: 1 while it exists.
int32_t SysRunEntryExists();
// 1 writes the executable's quoted path into it, 0 deletes it.
void SysSetRunEntry(int32_t on);

// --- a file's version resource ------------------------------------------
// Held from SysOpenVersion, 1 when it could be read, to SysCloseVersion;
// the version services are loaded for that time only.
int32_t SysOpenVersion(const char* path);
// The first entry of its translation table; 0 without one.
int32_t SysVersionTranslation(int32_t* language, int32_t* codePage);
// The text at a query path such as "\\StringFileInfo\\000004E4\\ProductVersion"
// (a separator may be doubled); 0 when it has none.
int32_t SysVersionValue(const char* query, std::string* text);
// The system's name of a language, into *name; 0 when it has none.
int32_t SysLanguageName(int32_t language, std::string* name);
void SysCloseVersion();
