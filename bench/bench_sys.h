// The benchmark's stand-in for the system: as plain as the seam allows, so
// that what callgrind counts for a pass is the portable steps' own work and
// not a fake's bookkeeping. The clock moves only when the pass sleeps.
#pragma once

#include <stdint.h>

#include "base/types.h"

struct BenchSystem {
    int64_t tick;              // SysTick, ms
    int32_t tickStep;          // added to tick by every SysSleep
    int64_t startTick;
    int64_t startLocalTime;    // SysLocalTime at startTick; it follows the tick
    int32_t lastInput;         // SysLastInputTick
    WindowRef handles[WindowCount];   // SysOpenWindow gives 100 + n
    WindowRef foreground;
    int32_t composed;          // frames pushed to her window
    int32_t played;            // clips started
    int32_t pictures;          // pictures made
    SizeI pictureSize[16];     // their sizes, from the files' headers
};

extern BenchSystem Bench;
