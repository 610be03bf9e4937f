// Drives the main loop natively over the benchmark's stand-in system, one
// pass per RunMainLoop call, so that callgrind, told to collect only inside
// RunMainLoop (--toggle-collect), counts the passes and nothing of the
// set-up between them. Modes:
//   idle     nothing is due on any pass: the cost of a pass that only looks
//   compose  a blink step is due on every pass, so every pass draws a frame
//   minute   a minute of her life after start-up, as it comes
// Prints "mode <m> passes <n> composed <c> played <p>".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/app.h"
#include "app/state.h"
#include "behaviour/behaviour.h"
#include "bench/bench_sys.h"
#include "render/render.h"
#include "runtime/random.h"
#include "runtime/tick.h"
#include "ui/ui.h"

static const int32_t ClipSounds[12] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// What start-up leaves behind, without the windows: default settings,
// model 0 (150 x 99), the clip rows, the menus and the first deadlines.
static void StartUp() {
    memset(&S, 0, sizeof S);
    Bench = BenchSystem();
    Bench.tick = 50000000;
    Bench.startTick = Bench.tick;
    Bench.startLocalTime = 1715680800;     // 2024-05-14 10:00:00, a morning
    Bench.lastInput = (int32_t)(Bench.tick - 1000);
    Bench.tickStep = 5;
    Bench.handles[MascotWindow] = 100;
    Bench.handles[AboutWindow] = 104;
    Bench.foreground = 100;
    RandomSeed(12345);

    strcpy(S.AppName, "Nopi");
    LoadSettings();
    S.LayerBlend = BlendSpec{0, 0, 255, 1};
    for (int32_t sound : ClipSounds)
        FillClipRow(sound);
    const ModelConstants& m = ModelTable[0];
    S.WindowWidth = 150;
    S.WindowHeight = 99;
    S.AnchorOffset = m.anchorOffset;
    S.ClothPos = m.clothPos;
    S.EyePos = m.eyePos;
    S.MouthPos = m.mouthPos;
    S.TintDivisor = m.tintDivisor;
    S.ClothOpacity = m.clothOpacity;
    RebuildMenus();
    SetClothTint(S.ClothColor);

    int64_t tick = Bench.tick;
    S.NextBlinkAt = TickAdd(tick, Random(3000) + 1000);
    S.NextTalkAt = TickAdd(tick, 1000);
    S.LastActiveAt = tick;
    S.ScreenWidth = 1280;
    S.ScreenHeight = 1024;
    S.TalkInterval = TalkIntervalFor(S.VoiceDist);
    if (S.Anchor.x == NoAnchor && S.Anchor.y == NoAnchor) {
        S.Anchor.x = S.ScreenWidth / 2 - S.WindowWidth / 2;
        S.Anchor.y = S.ScreenHeight / 2 + S.WindowHeight / 2;
    }
    if (S.Snap == 1)
        S.OnTaskbar = 1;
    S.TaskbarWindow = 108;
}

static void OnePass() {
    S.Quit = 0;
    Bench.passesLeft = 1;
    RunMainLoop();
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "idle";
    int32_t passes = argc > 2 ? atoi(argv[2]) : 0;
    StartUp();
    if (strcmp(mode, "idle") == 0) {
        if (passes <= 0)
            passes = 10000;
        // Past the greeting, and no deadline within reach of this run.
        for (int32_t i = 0; i < passes; i++) {
            S.NextTalkAt = TickAdd(Bench.tick, 100000000);
            S.NextBlinkAt = TickAdd(Bench.tick, 100000000);
            OnePass();
        }
    } else if (strcmp(mode, "compose") == 0) {
        if (passes <= 0)
            passes = 10000;
        for (int32_t i = 0; i < passes; i++) {
            S.NextTalkAt = TickAdd(Bench.tick, 100000000);
            S.NextBlinkAt = TickAlreadyDue(Bench.tick);
            OnePass();
        }
    } else if (strcmp(mode, "minute") == 0) {
        if (passes <= 0)
            passes = 12000;
        for (int32_t i = 0; i < passes; i++)
            OnePass();
    } else {
        fprintf(stderr, "usage: %s idle|compose|minute [passes]\n", argv[0]);
        return 2;
    }
    printf("mode %s passes %d composed %d played %d\n", mode, (int)passes, (int)Bench.composed,
           (int)Bench.played);
    return 0;
}
