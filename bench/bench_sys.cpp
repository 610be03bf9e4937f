#include "bench/bench_sys.h"

#include "render/render.h"
#include "runtime/sys.h"

BenchSystem Bench;

int64_t SysTick() { return Bench.tick; }
int32_t SysLastInputTick() { return Bench.lastInput; }
int64_t SysLocalTime() {
    return Bench.startLocalTime + (Bench.tick - Bench.startTick) / 1000;
}
void SysSleep(int32_t) {
    Bench.tick += Bench.tickStep;
    if (--Bench.passesLeft <= 0)
        S.Quit = 1;
}

WindowRef SysWindowHandle(int32_t window) {
    return window >= 0 && window < WindowCount ? Bench.handles[window] : 0;
}
WindowRef SysForegroundWindow() { return Bench.foreground; }
RectI SysWindowRect(WindowRef) { return RectI{0, 0, 0, 0}; }
PointI SysWindowPos(int32_t) { return PointI{0, 0}; }
void SysMoveWindow(int32_t, int32_t, int32_t) {}
void SysMoveSizeWindow(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void SysShowWindow(int32_t) {}
void SysHideWindow(int32_t) {}
int32_t SysDisplayRects(RectI*, int32_t) { return 0; }

int32_t SysPollEvent() {
    S.EventSource = 0;
    S.EventArg = 0;
    return 0;
}
int32_t SysSecondaryButtonDown() { return 0; }
WindowRef SysWindowUnderPointer() { return 0; }
void SysDragMascot() {}
void SysReturnKeyboard() {}

void SysBuildMenu(int32_t, const MenuEntry*, int32_t) {}
int32_t SysMenuChecked(int32_t, int32_t) { return 0; }
void SysSetMenuCheck(int32_t, int32_t, int32_t) {}
void SysShowMenu(int32_t, int32_t) {}

void SysSoundVolume(int32_t, int32_t) {}
void SysSoundPan(int32_t, int32_t) {}
void SysSoundPlay(int32_t) { Bench.played++; }

int32_t SysReadSettingsFile(std::string*) { return 0; }
int32_t SysReplaceSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRewriteSettingsFile(const char*, size_t) { return FileDone; }
int32_t SysRemoveSettingsTemp() { return FileDone; }

int32_t SysRunEntryExists() { return 0; }
void SysSetRunEntry(int32_t) {}

// The frame itself is drawn by GDI+ on the Win32 side; here only the
// request is counted, so a composing pass shows the steps' share of it.
void ComposeFrame(int32_t, int32_t) { Bench.composed++; }
void BodyAlpha(std::vector<uint8_t>* alpha) { alpha->clear(); }
void RunOptionsDialog() {}
void RunAlertDialog() {}
void SwitchModel(int32_t model) { S.Model = model; }
