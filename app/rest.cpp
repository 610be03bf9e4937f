#include "app/rest.h"

#include "runtime/sys.h"

// Her pass is 5 ms long, and a plain sleep ends on a step of the system's
// timer: 15.6 ms by default. What the system says its step is tells nothing
// of our own sleeps: since Windows 10 version 2004 another program's fine
// timer no longer applies to us ("For processes which have not called this
// function, Windows does not guarantee a higher resolution than the default
// system resolution", Microsoft's documentation of timeBeginPeriod), while
// the step it reports is that program's. So each plain sleep is timed, and
// once they keep ending late she waits on a high-resolution timer instead
// (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, Windows 10 version 1803 and
// later), which ends on time whatever the step and changes nothing for the
// rest of the system. The plain sleep stays wherever it is measured to end
// on time, as under Wine, where it asks the server nothing and a timer
// costs two requests a wait.

// A step of 1 ms lets a 5 ms sleep run 6 ms at most, which the lip-sync's
// 20 to 45 ms steps absorb; a sleep more than this late was a coarse one.
constexpr int64_t LateUs = 2000;
// A late sleep is the scheduler of a loaded machine, and under load late
// sleeps come in runs: with a load of 50 on 15 cores one 5 ms sleep in
// fifteen ended more than 2 ms late, in runs of up to four (6,000 sleeps
// under Wine). Three in a row put her on the timer every few seconds, and
// so for most of every minute, each pass then asking the system twice
// more. On a coarse timer every sleep is late; this many in a row are its
// step, and cost her a quarter of a second of long passes, once.
constexpr int32_t LateInARow = 16;
// On the timer, one plain sleep in this many rests (about ten seconds) is
// timed again, so that a run of late sleeps under load does not keep the
// dearer wait for good.
constexpr int32_t RestsBetweenTrials = 2000;

static struct {
    int32_t lateRun;        // plain sleeps in a row that ended late
    int32_t onTimer;        // 1: the rests wait on the high-resolution timer
    int32_t untilTrial;     // rests on the timer before the plain sleep is timed again
    int32_t timerMissing;   // 1: the system has no high-resolution timer
} R;

void RestReset() { R = {}; }

void Rest(int32_t ms) {
    if (R.onTimer == 1 && R.timerMissing == 0 && --R.untilTrial > 0) {
        if (SysWaitPrecise(ms) == 1)
            return;
        R.timerMissing = 1;   // refused once, refused for good
    }
    int64_t start = SysClockUs();
    SysSleep(ms);
    bool late = SysClockUs() - start > (int64_t)ms * 1000 + LateUs;
    if (!late) {
        R.lateRun = 0;
        R.onTimer = 0;
    } else if (R.onTimer == 1 || ++R.lateRun >= LateInARow) {
        R.onTimer = 1;
        R.untilTrial = RestsBetweenTrials;
    }
}
