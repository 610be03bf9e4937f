// The real pass of the main loop over the fake, for tests that follow her
// over many passes, and the state start-up leaves for the behaviour steps.
#pragma once

#include "app/app.h"
#include "behaviour/behaviour.h"
#include "tests/fake/fake_sys.h"

// Passes until the tick has advanced by ms, step ms apart; returns at once
// after the last one.
inline void PassFor(int32_t ms, int32_t step = 5) {
    for (int32_t t = 0; t < ms; t += step) {
        Fake.tick += step;
        RunPass();
    }
}

// The fake's fresh state plus what start-up sets before the first pass
// that the behaviour steps read: the short talk distance, an away time of
// 5 minutes, every clip row, and no new input pending. The windows, the
// model and the first deadlines are each test's own.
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
