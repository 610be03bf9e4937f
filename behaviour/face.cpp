#include "behaviour/behaviour.h"

#include "base/random.h"
#include "base/state.h"
#include "base/tick.h"
#include "runtime/sys.h"

// One row per blink phase, in BlinkPhase order: the picture it shows next
// (an EyeFrame: 0 open, 1 half closed, 2 closed), the phase after it and how
// long that picture stays. The rest after the eyes open is drawn afresh.
struct BlinkRow {
    int32_t eyeFrame;
    int32_t nextState;   // BlinkPhase
    int32_t delay;       // ms; -1 = a rest of 3000 to 6000 ms
};
static const BlinkRow BlinkCycle[BlinkPhases] = {
    {1, BlinkClosing, 100},   // open -> half closed
    {2, BlinkClosed, 75},     // half closed -> closed
    {1, BlinkOpening, 75},    // closed -> half closed
    {0, BlinkOpen, -1},       // half closed -> open, then rest
};

// While a clip holds her eyes shut, only the closing half of the cycle runs;
// from BlinkClosed or BlinkOpening the picture stays as it is until the
// hold ends.
static const BlinkRow HoldCycle[2] = {
    {1, BlinkClosing, 25},    // open -> half closed, briefly
    {2, BlinkClosed, 0},      // half closed -> closed; the deadline stays as it was
};

void StepLipSync() {
    if (!TickDue(SysTick(), S.NextLipStepAt) || S.Talking != 1 || S.LipSteps[0] <= 0)
        return;
    // Unsigned, so that no value of LipStep can index outside LipSteps.
    if ((uint32_t)S.LipStep >= (uint32_t)LipStepCount)
        return;
    S.MouthFrame = S.MouthFrame + 1 > 1 ? 0 : S.MouthFrame + 1;
    S.LipStep++;
    S.Redraw = 1;
    if (S.LipStep < LipStepCount)
        S.NextLipStepAt = TickAdd(SysTick(), S.LipSteps[S.LipStep]);
}

void StepBlink() {
    if (!TickDue(SysTick(), S.NextBlinkAt))
        return;
    if (S.EyesClosedHold == 0) {
        if (S.BlinkState < BlinkOpen || S.BlinkState >= BlinkPhases)
            return;
        const BlinkRow& row = BlinkCycle[S.BlinkState];
        S.EyeFrame = row.eyeFrame;
        S.BlinkState = row.nextState;
        int32_t delay = row.delay >= 0 ? row.delay : Random(3000) + 3000;
        S.NextBlinkAt = TickAdd(SysTick(), delay);
        S.Redraw = 1;
    } else if (S.EyesClosedHold == 1) {
        if (S.BlinkState != BlinkOpen && S.BlinkState != BlinkClosing)
            return;
        const BlinkRow& row = HoldCycle[S.BlinkState];
        S.EyeFrame = row.eyeFrame;
        if (row.delay > 0)
            S.NextBlinkAt = TickAdd(SysTick(), row.delay);
        S.BlinkState = row.nextState;
        S.Redraw = 1;
    }
}
