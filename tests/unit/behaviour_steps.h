// The behaviour steps of one pass, in the main loop's order, for tests that
// follow her over many passes without the event and drawing half.
#pragma once

#include "behaviour/behaviour.h"
#include "tests/fake/fake_sys.h"

inline void BehaviourPass() {
    StepClock();
    if (S.Snap == 1)
        StepPlacement();
    StepPresence();
    StepAlarm();
    StepSpeech();
    StepLipSync();
    StepBlink();
}

// Passes until the tick has advanced by ms, step ms apart; returns at once
// after the last one.
inline void PassFor(int32_t ms, int32_t step = 5) {
    for (int32_t t = 0; t < ms; t += step) {
        Fake.tick += step;
        BehaviourPass();
    }
}

// The fake's fresh state plus what start-up sets before the first pass:
// the short talk distance, an away time of 5 minutes, every clip row, and
// no new input pending.
inline void BehaviourReset() {
    FakeReset();
    S.VoiceDist = 0;
    S.TalkInterval = TalkIntervalFor(0);
    S.AwayTime = 5;
    for (const ClipInfo& c : ClipCatalogue)
        FillClipRow(c.sound);
    S.LastInputTick = Fake.lastInput;
    S.LastActiveAt = Fake.tick;
    Fake.localTime = 1700000000;   // 2023-11-14 22:13:20
}
