// The benchmark's stand-in for the system: as plain as the seam allows, so
// that what callgrind counts for a pass is the portable steps' own work and
// not a fake's bookkeeping. The clock moves only when the pass sleeps.
#pragma once

#include <stdint.h>

#include "app/state.h"

struct BenchSystem {
    int64_t tick;              // SysTick, ms
    int32_t tickStep;          // added to tick by every SysSleep
    int64_t startTick;
    int64_t startLocalTime;    // SysLocalTime at startTick; it follows the tick
    int32_t lastInput;         // SysLastInputTick
    WindowRef handles[WindowCount];
    WindowRef foreground;
    int32_t passesLeft;        // the SysSleep that brings this to 0 sets Quit
    int32_t composed;          // frames ComposeFrame was asked for
    int32_t played;            // clips started
};

extern BenchSystem Bench;
