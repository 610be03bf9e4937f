#include "runtime/rest.h"

#include "runtime/sys.h"

// A step of 1 ms lets a 5 ms sleep run 6 ms at most, which the lip-sync's
// 20 to 45 ms steps absorb. The plain sleep is the cheaper of the two
// wherever it is precise: under Wine it asks the server nothing, where a
// timer costs two requests a wait.
constexpr int32_t FineStepUs = 1000;

void Rest(int32_t ms) {
    if (SysSleepStepUs() <= FineStepUs || SysWaitPrecise(ms) != 1)
        SysSleep(ms);
}
