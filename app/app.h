// The top floor: start-up, the main loop and what each event does.
//
// The program's life, as NopiMain (startup.cpp; each platform's entry runs
// it, runtime/sys.h) goes through it:
//
// StartUp, in this order; startup.cpp names each step where it runs it.
//   Record     the record zeroed and the runtime started
//   Name       AppName, "Nopi"
//   Instance   another instance running ends start-up here: StartUp gives 0
//   Sound      the sound output
//   Graphics   the graphics library
//   Version    AppVersion, from the executable's version resource
//   Settings   Nopi.ini read; a held save's last try armed for a logoff
//   Blend      LayerBlend, for every frame pushed to her window
//   Pictures   the About, tray icon and palette images
//   Clips      the voice clips' rows of ClipTable; the clips decoded on a
//              worker meanwhile
//   Model      her pictures at the scale of the display she will stand
//              on, decoded on a worker beside About and Tray
//   About      the About window, hidden
//   Tray       the tray icon (tried again until the shell takes it) and
//              both menus
//   Window     her window: at her anchor or, with none (or one off every
//              display), centred on the primary display; layered, topmost
//   Frame      her first frame, and her window shown unless a fullscreen
//              program is in front
//   Timers     Random's seed, the first blink and clip, LastActiveAt and
//              InputInfo for presence
//   Display    the primary display's size
//   Interval   TalkInterval
//   Anchor     the first anchor, where none is stored
//   Snap       with snapping on she starts at home
//   Scale      the scale the system gives her window
//   Taskbar    the taskbar's window
//   Ready      the clips decoded, before the first pass can play one
// SysStartUpDone: what start-up alone needed of the system goes back.
// RunMainLoop: passes until Quit.
// ShutDown: a held save's last try, the graphics library stopped. Then,
// for a second instance too, SysShutdown: the tray icon, every window,
// image, menu and sound. The entry then ends the process.
#pragma once

#include <stdint.h>

// startup.cpp; the unit tests and the benchmark run StartUp themselves.
int32_t StartUp();       // 1 when she runs, 0 when another instance does
void ShutDown();

// mainloop.cpp
void RunMainLoop();      // passes until Quit
void RunPass();          // one pass of it
void StepMascotMenu();
void DispatchEvent();
void StepDragEnd();      // after a drag: a last move of hers that came late, saved
