// Drives the main loop's passes natively over the benchmark's stand-in
// system, so that callgrind, told to collect only inside RunPass
// (--toggle-collect), counts the passes and nothing of the set-up between
// them. Modes:
//   idle     nothing is due on any pass: the cost of a pass that only looks
//   compose  a blink step is due on every pass, so every pass draws a frame
//   minute   a minute of her life after start-up, as it comes
// Prints "mode <m> passes <n> composed <c> played <p>".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app.h"
#include "base/random.h"
#include "base/state.h"
#include "base/tick.h"
#include "bench/bench_sys.h"

// The program's own start-up over the stand-in: default settings, model 0
// (150 x 99 from its pictures' headers), the clip rows, the menus and the
// first deadlines, on a 1280 x 1024 display, with her window in front.
static void StartUpOverTheStandIn() {
    Bench = BenchSystem();
    Bench.tick = 50000000;
    Bench.startTick = Bench.tick;
    Bench.startLocalTime = 1715680800;     // 2024-05-14 10:00:00, a morning
    Bench.lastInput = (int32_t)(Bench.tick - 1000);
    Bench.tickStep = 5;
    RandomSeed(12345);
    StartUp();
    Bench.foreground = Bench.handles[MascotWindow];
    Bench.composed = 0;   // start-up's first frame is not a pass's

}


int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "idle";
    int32_t passes = argc > 2 ? atoi(argv[2]) : 0;
    StartUpOverTheStandIn();
    if (strcmp(mode, "idle") == 0) {
        if (passes <= 0)
            passes = 10000;
        // Past the greeting, and no deadline within reach of this run.
        for (int32_t i = 0; i < passes; i++) {
            S.NextTalkAt = TickAdd(Bench.tick, 100000000);
            S.NextBlinkAt = TickAdd(Bench.tick, 100000000);
            RunPass();
        }
    } else if (strcmp(mode, "compose") == 0) {
        if (passes <= 0)
            passes = 10000;
        for (int32_t i = 0; i < passes; i++) {
            S.NextTalkAt = TickAdd(Bench.tick, 100000000);
            S.NextBlinkAt = TickAlreadyDue(Bench.tick);
            RunPass();
        }
    } else if (strcmp(mode, "minute") == 0) {
        if (passes <= 0)
            passes = 12000;
        for (int32_t i = 0; i < passes; i++)
            RunPass();
    } else {
        fprintf(stderr, "usage: %s idle|compose|minute [passes]\n", argv[0]);
        return 2;
    }
    printf("mode %s passes %d composed %d played %d\n", mode, (int)passes, (int)Bench.composed,
           (int)Bench.played);
    return 0;
}
