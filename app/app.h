// The top floor: start-up, the main loop and what each event does.
#pragma once

#include <stdint.h>

// startup.cpp: the portable part of the program's entry, which the entry
// of each platform (through NopiMain, runtime/sys.h), the unit tests and
// the benchmark all run.
// Start-up steps 1 to 22; 1 when she runs, 0 when another instance does.
int32_t StartUp();
void ShutDown();         // shutdown step 1, after the main loop

// mainloop.cpp
void RunMainLoop();      // start-up step 23: passes until Quit
void RunPass();          // one pass of it
void StepMascotMenu();
void DispatchEvent();
void StepDragEnd();             // after a drag: a last move of hers that came late, saved
